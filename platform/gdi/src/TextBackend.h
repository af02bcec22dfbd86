// The narrow contract between the raster engine and the text renderer, private to this module.
// The engine owns the font table and DCs; the text renderer turns a DC's selected font into
// glyph coverage and asks the engine to put it on the DC's surface.
#pragma once

#include <cstdint>

#include "gdi/Gdi.h"

namespace gdi::detail {

// The logical font selected into a DC (the stock system font when none was selected);
// nullptr for a bad DC.
const win::LOGFONTA* SelectedFont(win::HDC hdc);

// The logical font behind a font handle (stock fonts included); nullptr for a bad handle.
const win::LOGFONTA* FontDescription(win::HFONT font);

// Blends `color` into the DC's surface through an 8-bit coverage mask (0 keeps the
// destination, 255 replaces it) placed with its top-left at logical (x, y). Honours the DC's
// origin and clipping. On a monochrome surface coverage of 128 and more sets the pixel.
bool DrawCoverage(win::HDC hdc, int x, int y, const std::uint8_t* coverage, int width, int height,
                  int stride, win::COLORREF color);

// Fills a logical rectangle with a colour (the opaque background of text), clipped.
bool FillSolid(win::HDC hdc, const win::RECT& rect, win::COLORREF color);

}  // namespace gdi::detail
