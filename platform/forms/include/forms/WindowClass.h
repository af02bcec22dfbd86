// Window classes of the forms runtime and of modules built on it, registered on first use
// (and again after the window system was reset, as tests do).
#pragma once

#include "forms/Forward.h"

namespace forms {

// Where our window procedures keep their object: the first pointer of the windows' extra
// bytes, which every class registered here has. The user-data slot stays free for whoever
// subclasses the window.
constexpr int kObjectSlot = 0;

// Registers `name` with `proc` and the system cursor `cursor` unless it exists already.
void EnsureWindowClass(const char* name, win::WNDPROC proc, const char* cursor,
                       win::UINT style = win::CS_DBLCLKS);

}  // namespace forms
