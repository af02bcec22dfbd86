// Window classes of the forms runtime and of modules built on it, registered on first use
// (and again after the window system was reset, as tests do).
#pragma once

#include "user/User.h"

namespace forms {

// Registers `name` with `proc` and the system cursor `cursor` unless it exists already.
void EnsureWindowClass(const char* name, win::WNDPROC proc, const char* cursor,
                       win::UINT style = win::CS_DBLCLKS);

}  // namespace forms
