// The window classes of forms and controls, registered on first use (and again after the
// window system was reset, as tests do).
#pragma once

#include "user/User.h"

namespace forms {

// Registers `name` with `proc` and the system cursor `cursor` unless it exists already.
void EnsureWindowClass(const char* name, win::WNDPROC proc, const char* cursor,
                       win::UINT style = win::CS_DBLCLKS);

win::LRESULT ControlWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                               win::LPARAM lParam);

// The system cursor of a MousePointer value, 0 for the default.
win::HCURSOR PointerCursor(int mousePointer);

}  // namespace forms
