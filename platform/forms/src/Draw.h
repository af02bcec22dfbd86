// Drawing pieces of the classic 3D look, shared by the controls, menus and dialogs. All take
// pixel rectangles in the DC's coordinates and free every GDI object they make.
#pragma once

#include <string_view>

#include "gdi/DcState.h"
#include "gdi/Gdi.h"

namespace forms::draw {

win::COLORREF Sys(int index);
void Fill(win::HDC hdc, const win::RECT& r, win::COLORREF color);
void HLine(win::HDC hdc, int x1, int x2, int y, win::COLORREF color);  // [x1, x2)
void VLine(win::HDC hdc, int x, int y1, int y2, win::COLORREF color);  // [y1, y2)
// A one-pixel frame: top and left in one colour, bottom and right in the other.
void Bevel(win::HDC hdc, const win::RECT& r, win::COLORREF topLeft, win::COLORREF bottomRight);
void Frame(win::HDC hdc, const win::RECT& r, win::COLORREF color);

// The two-pixel edges: a raised button, a pushed one, a sunken field, an etched groove.
void RaisedEdge(win::HDC hdc, const win::RECT& r);
void PushedEdge(win::HDC hdc, const win::RECT& r);
void SunkenEdge(win::HDC hdc, const win::RECT& r);
void EtchedFrame(win::HDC hdc, const win::RECT& r);
// A dotted focus rectangle.
void FocusRect(win::HDC hdc, const win::RECT& r);

// Text in UTF-8 through DrawTextA; with `embossed` the disabled look (white shadow, grey).
void Text(win::HDC hdc, std::string_view utf8, win::RECT r, win::UINT format,
          win::COLORREF color, bool embossed = false);
win::SIZE Measure(win::HDC hdc, std::string_view utf8, bool prefixes = false);

// Glyphs.
void CheckMark(win::HDC hdc, int x, int y, win::COLORREF color);  // 7 x 7
void RadioButton(win::HDC hdc, int x, int y, bool checked, bool enabled, bool pushed);  // 12 x 12
void CheckBox(win::HDC hdc, int x, int y, int value, bool enabled, bool pushed);       // 13 x 13
enum class Direction { Up, Down, Left, Right };
void Arrow(win::HDC hdc, int cx, int cy, Direction dir, int size, win::COLORREF color);

}  // namespace forms::draw
