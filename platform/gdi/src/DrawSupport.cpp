/*
 * Turns a DC's brush into a pattern of native values for a given destination, and fills device
 * rectangles through a rop. MakePattern writes hatched and bitmap brush values into one shared
 * store, so a pattern it returns only lasts until its next call. Solid and system-colour brushes
 * need no store and go in the pattern's `solid` value. FillDeviceRect clips the rectangle to the
 * target surface, then hands it to Blit with the DC's clip and colours from DcBlit. BrushForFill
 * resolves FillRect's handles, which may stand for system colours instead of brushes.
 */
#include "DrawSupport.h"

#include <algorithm>
#include <vector>

#include "ClipList.h"

namespace gdi::detail {

namespace {

std::vector<std::uint32_t>& PatternStorage() {
    // Created once on the heap and never destroyed, so it outlives static destructors; reused by
    // every hatched and bitmap pattern.
    static auto* storage = new std::vector<std::uint32_t>;
    return *storage;
}

// The 8 x 8 cell of a hatch: whether (x, y) lies on one of its lines.
bool OnHatch(int hatch, int x, int y) {
    // The straight hatches' lines: the platform draws the horizontal one in row 3 and the
    // vertical one in column 4 of the cell.
    constexpr int kRow = 3, kColumn = 4;
    switch (hatch) {
        case win::HS_HORIZONTAL:
            return y == kRow;
        case win::HS_VERTICAL:
            return x == kColumn;
        case win::HS_FDIAGONAL:
            // The diagonals go through the cell's corners: (0, 0) to (7, 7) for the forward one,
            // and (7, 0) to (0, 7) for the backward one.
            return x == y;
        case win::HS_BDIAGONAL:
            return x + y == 7;
        case win::HS_CROSS:
            return x == kColumn || y == kRow;
        default:  // HS_DIAGCROSS
            return x == y || x + y == 7;
    }
}

}  // namespace

bool MakePattern(const DeviceContext& dc, const Brush& brush, const Surface& dst, Pattern* out) {
    *out = Pattern{};
    // The pattern is anchored at the DC's origin plus its brush origin, summed in 64 bits and
    // saturated to an int.
    out->originX = SaturateCoord(std::int64_t{dc.origin.x} + dc.st.brushOrg.x);
    out->originY = SaturateCoord(std::int64_t{dc.origin.y} + dc.st.brushOrg.y);
    switch (brush.style) {
        case kBrushNull:
            return false;
        case kBrushHatched: {
            // One skip mask per process beside the shared values, set only for a transparent
            // background.
            static auto* skipStorage = new std::vector<std::uint8_t>(64);
            std::vector<std::uint32_t>& values = PatternStorage();
            values.resize(64);
            const std::uint32_t ink = InkNative(dc, dst, dc.ResolveColor(brush.color));
            const std::uint32_t bk = InkNative(dc, dst, dc.ResolveColor(dc.st.bkColor));
            const bool transparent = dc.st.bkMode == win::TRANSPARENT;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const bool line = OnHatch(brush.hatch, x, y);
                    values[static_cast<std::size_t>(y * 8 + x)] = line ? ink : bk;
                    (*skipStorage)[static_cast<std::size_t>(y * 8 + x)] = !line && transparent;
                }
            }
            out->values = values.data();
            out->skip = transparent ? skipStorage->data() : nullptr;
            out->width = out->height = 8;
            return true;
        }
        case kBrushPattern: {
            // A brush with no width or height makes no pattern, and the caller draws nothing.
            if (brush.patternWidth <= 0 || brush.patternHeight <= 0) return false;
            const std::size_t n = brush.pattern.size();
            std::vector<std::uint32_t>& values = PatternStorage();
            values.resize(n);
            if (brush.patternMono) {
                // Monochrome patterns draw in the DC's text (0) and background (1) colours.
                const std::uint32_t zero = InkNative(dc, dst, dc.ResolveColor(dc.st.textColor));
                const std::uint32_t one = InkNative(dc, dst, dc.ResolveColor(dc.st.bkColor));
                const bool mono = dst.format == PixelFormat::Mono;
                for (std::size_t i = 0; i < n; ++i) {
                    // A monochrome destination takes pattern bits directly as all ones or zeros;
                    // on other destinations the text and background colours come into play.
                    values[i] = mono ? (brush.pattern[i] ? 0xFFFFFFFFu : 0u)
                                     : (brush.pattern[i] ? one : zero);
                }
            } else if (dst.format == PixelFormat::Bits16 && !brush.pattern16.empty() && dst.table &&
                       std::equal(dst.table, dst.table + 3, brush.patternMasks16)) {
                // A 16-bit source with the same masks as the destination keeps its raw values, so
                // no colour is rounded on the way.
                std::copy(brush.pattern16.begin(), brush.pattern16.end(), values.begin());
            } else if (IsIndexed(dst.format)) {
                NearestCache cache;
                cache.Reset(dst.table, dst.tableSize);
                for (std::size_t i = 0; i < n; ++i) values[i] = cache.Get(brush.pattern[i]);
            } else {
                for (std::size_t i = 0; i < n; ++i)
                    values[i] = RgbToNearestNative(dst, brush.pattern[i]);
            }
            out->values = values.data();
            out->width = brush.patternWidth;
            out->height = brush.patternHeight;
            return true;
        }
        default: {
            const win::COLORREF c =
                brush.sysColor >= 0 ? State().sysColors[brush.sysColor] : brush.color;
            out->solid = InkNative(dc, dst, dc.ResolveColor(c));
            return true;
        }
    }
}

std::uint32_t InkNative(const DeviceContext& dc, const Surface& dst, std::uint32_t rgb) {
    // Only Index1 destinations weigh the DC's background colour in choosing the value; all other
    // formats take the nearest value.
    if (dst.format != PixelFormat::Index1) return RgbToNearestNative(dst, rgb);
    return RgbToInkNative(dst, rgb, dc.ResolveColor(dc.st.bkColor));
}

Pattern SolidPattern(const DeviceContext& dc, const Surface& dst, std::uint32_t rgb) {
    Pattern p;
    p.solid = InkNative(dc, dst, rgb);
    return p;
}

void FillDeviceRect(const DeviceContext& dc, const win::RECT& r, std::uint8_t rop,
                    const Pattern& pattern) {
    if (!dc.target) return;
    // On the surface first, so that the size of a huge rectangle cannot overflow.
    const win::RECT on = IntersectRects(r, {0, 0, dc.target->Width(), dc.target->Height()});
    if (on.left >= on.right || on.top >= on.bottom) return;
    BlitOp op = DcBlit(dc);
    op.dx = on.left;
    op.dy = on.top;
    op.dw = on.right - on.left;
    op.dh = on.bottom - on.top;
    op.rop = rop;
    op.pattern = &pattern;
    Blit(op);
}

Brush* BrushForFill(win::HBRUSH h) {
    // Handles 1..COLOR_COUNT stand for a system colour index plus one: handle 6 uses
    // sysBrushes[5].
    if (h > 0 && h <= static_cast<win::HBRUSH>(win::COLOR_COUNT)) {
        return LookupBrush(State().sysBrushes[h - 1]);
    }
    return LookupBrush(h);
}

}  // namespace gdi::detail
