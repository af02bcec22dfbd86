// What the drawing calls share: turning a DC's brush into a pattern of native values and
// setting up a blit on a DC.
#pragma once

#include "Blitter.h"
#include "GdiState.h"

namespace gdi::detail {

// The brush as a pattern in the native values of `dst` (its format and table; no pixel is
// read), aligned to the DC's origin. False for a null brush: there is nothing to draw. The
// pattern's values stay valid until the next call.
bool MakePattern(const DeviceContext& dc, const Brush& brush, const Surface& dst, Pattern* out);
// The native value of a pen, brush or text colour on `dst` (see RgbToInkNative).
std::uint32_t InkNative(const DeviceContext& dc, const Surface& dst, std::uint32_t rgb);
// A solid pattern of one colour, as pens draw.
Pattern SolidPattern(const DeviceContext& dc, const Surface& dst, std::uint32_t rgb);

// A blit on the DC's surface with its clip and its text and background colours for
// monochrome sources; the caller sets the rectangle, source, rop and pattern. The DC must
// have a bitmap. The one way to draw on a bitmap's pixels without Bitmap::Pixels(): Blit
// gives a new bitmap its black first when it needs it.
// Inline, so that the caller's own settings replace the defaults without storing them twice.
inline BlitOp DcBlit(const DeviceContext& dc) {
    BlitOp op;
    op.dst = &dc.target->UnsettledPixels();
    op.dstBitmap = dc.target;
    op.monoZero = dc.ResolveColor(dc.st.textColor);
    op.monoOne = dc.ResolveColor(dc.st.bkColor);
    op.clip = dc.ClipRects(&op.clipCount);
    return op;
}

// Fills a device rectangle with a pattern through a rop (PatBlt, FillRect, pens, ...).
void FillDeviceRect(const DeviceContext& dc, const win::RECT& r, std::uint8_t rop,
                    const Pattern& pattern);

// A brush handle as FillRect takes it: a brush, or a system colour index plus one.
Brush* BrushForFill(win::HBRUSH h);

}  // namespace gdi::detail
