// Pens drawing figures: one-pixel (cosmetic) lines with the pen styles, and wide (geometric)
// lines with round caps and joins.
#pragma once

#include "GdiState.h"

namespace gdi::detail {

// Draws the connected segments pts[0] -> pts[1] -> ... (device coordinates) with `pen`
// through the DC's mix mode, clip and background. A cosmetic figure leaves out its last point
// and carries its dash pattern on from one segment to the next; a wide one covers the whole
// outline once, so a mix mode that reads the destination sees each pixel once.
void StrokeFigure(const DeviceContext& dc, const Pen& pen, const win::POINT* pts, int count);

// The pixel a cosmetic line from `a` to `b` covers at step `i` (0 is `a`): the pixel nearest
// the ideal line in the minor direction, the upper or left one when the line passes exactly
// half-way between two.
win::POINT LinePixel(win::POINT a, win::POINT b, long long i);

}  // namespace gdi::detail
