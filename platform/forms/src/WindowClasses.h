// The cursors of MousePointer values.
#pragma once

#include "forms/WindowClass.h"
#include "user/User.h"

namespace forms {

// The system cursor of a MousePointer value, 0 for the default.
win::HCURSOR PointerCursor(int mousePointer);

}  // namespace forms
