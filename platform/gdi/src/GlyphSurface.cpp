// The engine's side of text: fonts of DCs, and putting glyph coverage on a DC's surface.
#include <algorithm>

#include "ClipList.h"
#include "DrawSupport.h"
#include "TextBackend.h"

namespace gdi::detail {

// Returns the LOGFONTA stored inside the font object, not a copy. If the DC's own font handle no
// longer resolves, the stock SYSTEM_FONT is used instead, so the result is null only for an
// unknown DC or when neither font resolves.
const win::LOGFONTA* SelectedFont(win::HDC hdc) {
    const DeviceContext* dc = LookupDC(hdc);
    if (!dc) return nullptr;
    const LogicalFont* f = LookupFont(dc->st.font);
    if (!f) f = LookupFont(State().stockObjects[win::SYSTEM_FONT]);
    return f ? &f->logFont : nullptr;
}

const win::LOGFONTA* FontDescription(win::HFONT font) {
    const LogicalFont* f = LookupFont(font);
    return f ? &f->logFont : nullptr;
}

// Blends an 8-bit coverage mask into the DC's surface in one colour. The mask is addressed in
// device pixels from the mapped origin: row py - dy times stride, column x - dx, with no scaling.
// Fails for an unknown surface or a null mask with a non-empty size. An empty size succeeds
// without touching anything.
bool DrawCoverage(win::HDC hdc, int x, int y, const std::uint8_t* coverage, int width, int height,
                  int stride, win::COLORREF color) {
    DeviceContext* dc = nullptr;
    const Surface* s = DCSurface(hdc, &dc);
    if (!s || (!coverage && width > 0 && height > 0)) return false;
    if (width <= 0 || height <= 0) return true;
    // rgb is kept for blending partial coverage; ink is the native value written where coverage is
    // full.
    const std::uint32_t rgb = dc->ResolveColor(color);
    const std::uint32_t ink = InkNative(*dc, *s, rgb);
    const int dx = dc->DeviceX(x), dy = dc->DeviceY(y);
    const win::RECT whole{0, 0, s->width, s->height};
    // The sums are done in 64 bits and saturated, so a large dx + width cannot overflow int when
    // forming the right and bottom edges.
    const win::RECT target{dx, dy, SaturateCoord(std::int64_t{dx} + width),
                           SaturateCoord(std::int64_t{dy} + height)};
    int clipCount = 0;
    const win::RECT* clips = dc->ClipRects(&clipCount);
    // With no clip list the whole surface counts as one clip rectangle.
    if (!clips) {
        clips = &whole;
        clipCount = 1;
    }
    NearestCache cache;
    // Only indexed surfaces need the cache, because each blended colour must be mapped back to a
    // palette index.
    if (IsIndexed(s->format)) cache.Reset(s->table, s->tableSize);
    // Spans wider than this 256-pixel buffer are handled in chunks of 256 by the x0 loop.
    std::uint32_t row[256];
    ClipList::ForEachNear(
        clips, static_cast<std::size_t>(clipCount), target, [&](const win::RECT& clip) {
            // Intersecting with the whole surface as well keeps a clip rectangle that lies partly
            // off the surface from reaching outside its rows.
            const win::RECT r = IntersectRects(IntersectRects(target, clip), whole);
            if (RectEmpty(r)) return;
            for (int py = r.top; py < r.bottom; ++py) {
                const std::uint8_t* cov = coverage + static_cast<std::ptrdiff_t>(py - dy) * stride;
                for (int x0 = r.left; x0 < r.right; x0 += 256) {
                    const int n = std::min(256, r.right - x0);
                    // The row is read first so pixels with zero coverage are written back
                    // unchanged by StoreRow.
                    FetchRow(*s, x0, py, n, row);
                    for (int i = 0; i < n; ++i) {
                        const std::uint32_t a = cov[x0 + i - dx];
                        if (a == 0) continue;
                        // A mono surface cannot blend, so coverage is thresholded: 127 leaves the
                        // pixel and 128 writes ink.
                        if (s->format == PixelFormat::Mono) {
                            if (a >= 128) row[i] = ink;
                            continue;
                        }
                        if (a == 255) {
                            row[i] = ink;
                            continue;
                        }
                        std::uint32_t d = row[i];
                        NativeToRgb(*s, &d, 1, 0, 0xFFFFFF);
                        std::uint32_t out = 0;
                        // Each channel is blended with rounding. For example cv = 255, dv = 0 and
                        // a = 128 gives (32640 + 127) / 255 = 128.
                        for (int shift = 0; shift <= 16; shift += 8) {
                            const std::uint32_t cv = (rgb >> shift) & 0xFF,
                                                dv = (d >> shift) & 0xFF;
                            out |= ((cv * a + dv * (255 - a) + 127) / 255) << shift;
                        }
                        // The blended RGB goes back to native form: indexed surfaces through the
                        // cache, masked formats by truncating to their channels, and others take
                        // RGB as is.
                        row[i] = IsIndexed(s->format)  ? cache.Get(out)
                                 : HasMasks(s->format) ? RgbToNearestNative(*s, out)
                                                       : out;
                    }
                    StoreRow(*s, x0, py, n, row);
                }
            }
        });
    return true;
}

// Maps both corners to device space and fills with a solid pattern. 0xF0 is the PATCOPY ternary
// raster operation, so the pattern replaces the destination. Fails only when the DC has no
// surface.
bool FillSolid(win::HDC hdc, const win::RECT& rect, win::COLORREF color) {
    DeviceContext* dc = nullptr;
    const Surface* s = DCSurface(hdc, &dc);
    if (!s) return false;
    const Pattern p = SolidPattern(*dc, *s, dc->ResolveColor(color));
    FillDeviceRect(*dc,
                   {dc->DeviceX(rect.left), dc->DeviceY(rect.top), dc->DeviceX(rect.right),
                    dc->DeviceY(rect.bottom)},
                   0xF0, p);
    return true;
}

}  // namespace gdi::detail
