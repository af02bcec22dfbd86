// The character a key makes on a US layout, as TranslateMessage needs it.
#pragma once

#include "user/Types.h"

namespace user::detail {

// 0 when the key makes no character.
int VkToChar(win::UINT vk, bool shift, bool ctrl, bool capsLock);

}  // namespace user::detail
