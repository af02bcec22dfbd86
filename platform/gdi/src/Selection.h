// Creating DCs and moving objects in and out of them, with the bookkeeping that keeps a
// selected object from being deleted.
#pragma once

#include "GdiState.h"

namespace gdi::detail {

// A new DC with the default selections: a memory DC holds the 1 x 1 monochrome bitmap.
win::HDC NewDC(DcKind kind, win::HBITMAP target);
// Drops everything the DC holds (before it goes away).
void ReleaseSelections(DeviceContext& dc, win::HDC h);
// SelectObject for bitmaps, brushes, pens and fonts; the previous object or 0.
win::HGDIOBJ SelectInto(win::HDC h, DeviceContext& dc, win::HGDIOBJ obj);
win::HPALETTE SelectPaletteInto(DeviceContext& dc, win::HPALETTE pal);

}  // namespace gdi::detail
