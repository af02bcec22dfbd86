// Pens, lines and single pixels.
#include <cstdlib>
#include <vector>

#include "DrawSupport.h"
#include "Rop.h"
#include "Stroke.h"
#include "gdi/Gdi.h"

namespace win {

using gdi::detail::DeviceContext;

// Styles outside PS_SOLID..PS_INSIDEFRAME fail, and a width below 1 becomes 1.
HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    return gdi::detail::NewPen(style, width < 1 ? 1 : width, color);
}

// Custom dash arrays are rejected through styleCount, and any end-cap or join bits make the call
// fail. Cosmetic pens must be 1 wide and cannot use style 7 or anything past PS_ALTERNATE.
// Geometric pens cannot use PS_ALTERNATE, and widths above INT_MAX are refused so the cast to int
// stays positive.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                  const DWORD* styles) {
    (void)styles;
    const DWORD type = style & PS_TYPE_MASK;
    const int basic = static_cast<int>(style & PS_STYLE_MASK);
    // Solid brushes only; round ends and joins, which are what wide pens draw.
    if (!brush || brush->lbStyle != 0 || styleCount != 0 || (style & ~(PS_TYPE_MASK | PS_STYLE_MASK))) {
        return 0;
    }
    if (type == PS_COSMETIC) {
        if (width != 1 || basic > PS_ALTERNATE || basic == 7) return 0;
        return gdi::detail::NewPen(basic, 1, brush->lbColor);
    }
    if (type != PS_GEOMETRIC || basic >= PS_ALTERNATE || width > 0x7FFFFFFF) return 0;
    return gdi::detail::NewPen(basic, width < 1 ? 1 : static_cast<int>(width), brush->lbColor);
}

// Stores the position in logical coordinates. It is mapped to device space only when a line is
// drawn.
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

// The current position moves even when nothing is drawn. A DC without a surface or without a valid
// pen still returns TRUE.
BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = nullptr;
    const gdi::detail::Surface* surface = gdi::detail::DCSurface(hdc, &dc);
    if (!dc) return FALSE;
    const POINT from = dc->st.position;
    dc->st.position = {x, y};
    const gdi::detail::Pen* pen = gdi::detail::LookupPen(dc->st.pen);
    if (!surface || !pen) return TRUE;
    const POINT pts[2] = {{dc->DeviceX(from.x), dc->DeviceY(from.y)},
                          {dc->DeviceX(x), dc->DeviceY(y)}};
    gdi::detail::StrokeFigure(*dc, *pen, pts, 2);
    return TRUE;
}

// Unlike LineTo, this leaves the current position alone. Fewer than two points fail.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = nullptr;
    const gdi::detail::Surface* surface = gdi::detail::DCSurface(hdc, &dc);
    if (!dc || !points || count < 2) return FALSE;
    const gdi::detail::Pen* pen = gdi::detail::LookupPen(dc->st.pen);
    if (!surface || !pen) return TRUE;
    std::vector<POINT> device(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        device[static_cast<std::size_t>(i)] = {dc->DeviceX(points[i].x),
                                               dc->DeviceY(points[i].y)};
    }
    gdi::detail::StrokeFigure(*dc, *pen, device.data(), count);
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    const DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    const int px = dc->DeviceX(x), py = dc->DeviceY(y);
    // Points outside the visible area report CLR_INVALID rather than a colour.
    if (!dc->Visible(px, py)) return CLR_INVALID;
    return gdi::detail::RgbToColorRef(gdi::detail::PixelRgb(dc->target->Pixels(), px, py));
}

// Returns the colour actually stored: the written native value is converted back to RGB. On a
// palette surface, for example, this is the nearest entry's colour rather than the one requested.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    const DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    const int px = dc->DeviceX(x), py = dc->DeviceY(y);
    if (!dc->Visible(px, py)) return CLR_INVALID;
    const gdi::detail::Surface& s = dc->target->Pixels();
    std::uint32_t v = gdi::detail::InkNative(*dc, s, dc->ResolveColor(color));
    gdi::detail::StoreRow(s, px, py, 1, &v);
    gdi::detail::NativeToRgb(s, &v, 1, 0, 0xFFFFFF);
    return gdi::detail::RgbToColorRef(v & 0xFFFFFFu);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

}  // namespace win
