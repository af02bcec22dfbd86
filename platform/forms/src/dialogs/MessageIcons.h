// The 32 x 32 icons of message boxes, drawn from shapes: the critical stop (a red disc with a
// white cross), the question and information bubbles, the exclamation triangle.
#pragma once

#include "gdi/Gdi.h"

namespace forms {

// `icon` is one of the message box's icon values (16, 32, 48, 64); others draw nothing.
void DrawMessageIcon(win::HDC hdc, int x, int y, int icon);

}  // namespace forms
