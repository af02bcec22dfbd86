// SDL key codes to virtual-key codes.
#pragma once

#include <SDL.h>

#include "user/Types.h"

namespace display::detail {

// 0 for keys that have no virtual-key code.
win::UINT SdlKeyToVk(const SDL_Keysym& key);

}  // namespace display::detail
