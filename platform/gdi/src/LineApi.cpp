// Pens, lines and single pixels.
#include <cstdlib>

#include "DrawSupport.h"
#include "Rop.h"
#include "gdi/Gdi.h"

namespace win {

using gdi::detail::DeviceContext;

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    return gdi::detail::NewPen(style, width < 1 ? 1 : width, color);
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old) {
    DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.position;
    dc->st.position = {x, y};
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pos) {
    const DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc || !pos) return FALSE;
    *pos = dc->st.position;
    return TRUE;
}

namespace {

// Combines one pixel with the pen through a binary mix mode.
void MixPixel(const DeviceContext& dc, int x, int y, std::uint8_t rop, std::uint32_t ink) {
    if (!dc.Visible(x, y)) return;
    const gdi::detail::Surface& s = dc.target->Pixels();
    std::uint32_t d, out;
    const std::uint32_t zero = 0;
    gdi::detail::FetchRow(s, x, y, 1, &d);
    gdi::detail::EvalRopRow(rop, &ink, &zero, &d, &out, 1);
    if (s.format == gdi::detail::PixelFormat::Rgb32) out &= 0xFFFFFFu;  // no alpha from drawing
    gdi::detail::StoreRow(s, x, y, 1, &out);
}

}  // namespace

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = nullptr;
    const gdi::detail::Surface* surface = gdi::detail::DCSurface(hdc, &dc);
    if (!dc) return FALSE;
    const POINT from = dc->st.position;
    dc->st.position = {x, y};
    const gdi::detail::Pen* pen = gdi::detail::LookupPen(dc->st.pen);
    if (!surface || !pen || pen->style == PS_NULL) return TRUE;

    const std::uint8_t rop = gdi::detail::Rop2ToRop3(dc->st.rop2);
    const gdi::detail::Pattern ink =
        gdi::detail::SolidPattern(*surface, dc->ResolveColor(pen->color));
    const int width = pen->width;
    int x0 = from.x + dc->OffsetX(), y0 = from.y + dc->OffsetY();
    const int x1 = x + dc->OffsetX(), y1 = y + dc->OffsetY();
    // Bresenham; the end point itself is left for the next segment.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        if (width <= 1) {
            MixPixel(*dc, x0, y0, rop, ink.solid);
        } else {
            const int half = width / 2;
            gdi::detail::FillDeviceRect(
                *dc, {x0 - half, y0 - half, x0 - half + width, y0 - half + width}, rop, ink);
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    const DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    const int px = x + dc->OffsetX(), py = y + dc->OffsetY();
    if (!dc->Visible(px, py)) return CLR_INVALID;
    return gdi::detail::RgbToColorRef(gdi::detail::PixelRgb(dc->target->Pixels(), px, py));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    const DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    const int px = x + dc->OffsetX(), py = y + dc->OffsetY();
    if (!dc->Visible(px, py)) return CLR_INVALID;
    const gdi::detail::Surface& s = dc->target->Pixels();
    std::uint32_t v = gdi::detail::RgbToNearestNative(s, dc->ResolveColor(color));
    gdi::detail::StoreRow(s, px, py, 1, &v);
    gdi::detail::NativeToRgb(s, &v, 1, 0, 0xFFFFFF);
    return gdi::detail::RgbToColorRef(v & 0xFFFFFFu);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

}  // namespace win
