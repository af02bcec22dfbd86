// Relations and coordinates of windows in the tree under the desktop.
#pragma once

#include <vector>

#include "Window.h"

namespace user::detail {

bool IsTopLevel(const Window& w);
// The top-level window a window belongs to (itself when top-level); 0 for the desktop.
win::HWND RootOf(win::HWND hwnd);
// Whether `hwnd` is `ancestor` or lies below it.
bool IsSelfOrDescendant(win::HWND ancestor, win::HWND hwnd);

// The non-client frame's thickness on each side, from the styles alone.
win::RECT NcInsets(win::DWORD style, win::DWORD exStyle);
int CaptionHeight();
win::RECT NcInsets(const Window& w);

win::POINT ClientOriginScreen(const Window& w);
win::RECT WindowRectScreen(const Window& w);
win::RECT ClientRectScreen(const Window& w);
win::SIZE ClientSize(const Window& w);
// The client rectangle in the window's own window coordinates.
win::RECT ClientRectInWindow(const Window& w);

// The window and every ancestor visible / enabled.
bool VisibleChain(const Window& w);
bool EnabledChain(const Window& w);

// Z-order links. Children lists run topmost first.
void Unlink(Window& child);
void LinkAt(Window& parent, Window& child, win::HWND insertAfter);
// Places a top-level window at the top of its band (topmost or not), and its owned windows
// above it.
void RaiseTopLevel(Window& w);

std::vector<win::HWND> Descendants(const Window& w);  // depth first, parents before children

}  // namespace user::detail
