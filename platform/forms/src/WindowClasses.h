// The window procedure of windowed controls and the cursors of MousePointer values.
#pragma once

#include "forms/WindowClass.h"
#include "user/User.h"

namespace forms {

win::LRESULT ControlWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam);

// The system cursor of a MousePointer value, 0 for the default.
win::HCURSOR PointerCursor(int mousePointer);

}  // namespace forms
