// Brushes and the calls that fill with them.
#include <algorithm>
#include <cstring>

#include "DrawSupport.h"
#include "Rop.h"
#include "Stroke.h"
#include "gdi/Gdi.h"

namespace win {

using gdi::detail::Brush;
using gdi::detail::DeviceContext;
using gdi::detail::Pattern;

namespace {
// 1 << 24 is 16777216 pixels, which at four bytes each is 64 MiB of brush.
constexpr std::int64_t kMaxPatternPixels = std::int64_t{1} << 24;
}  // namespace

HBRUSH CreateSolidBrush(COLORREF color) {
    Brush* b = nullptr;
    // NewBrush returns 0 when it fails, and then no brush is set up and 0 is returned.
    const HBRUSH h = gdi::detail::NewBrush(&b);
    if (h) {
        b->style = gdi::detail::kBrushSolid;
        b->color = color;
    }
    return h;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (!brush) return 0;
    if (brush->lbStyle == gdi::detail::kBrushNull) {
        Brush* b = nullptr;
        const HBRUSH h = gdi::detail::NewBrush(&b);
        if (h) b->style = gdi::detail::kBrushNull;
        return h;
    }
    if (brush->lbStyle == gdi::detail::kBrushSolid) return CreateSolidBrush(brush->lbColor);
    if (brush->lbStyle == gdi::detail::kBrushHatched) {
        return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    }
    // Any other style, pattern styles included, makes no brush here.
    return 0;
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    // Only the six hatch styles are accepted; OnHatch draws any style it doesn't name as
    // HS_DIAGCROSS.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    Brush* b = nullptr;
    const HBRUSH h = gdi::detail::NewBrush(&b);
    if (h) {
        b->style = gdi::detail::kBrushHatched;
        b->hatch = hatch;
        b->color = color;
    }
    return h;
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
    gdi::detail::Bitmap* src = gdi::detail::LookupBitmap(bmp);
    if (!src || !src->HasPixels()) return 0;
    // The brush keeps four bytes a pixel and every fill converts them all: a tile larger than
    // any screen is refused rather than copied at a gigabyte.
    if (static_cast<std::int64_t>(src->Width()) * src->Height() > kMaxPatternPixels) return 0;
    Brush* b = nullptr;
    const HBRUSH h = gdi::detail::NewBrush(&b);
    if (!h) return 0;
    const gdi::detail::Surface& s = src->Pixels();
    b->style = gdi::detail::kBrushPattern;
    b->patternMono = s.format == gdi::detail::PixelFormat::Mono;
    b->patternWidth = s.width;
    b->patternHeight = s.height;
    b->pattern.resize(static_cast<std::size_t>(s.width) * s.height);
    // A masked 16-bit source also keeps its raw values and masks, so MakePattern can copy them
    // onto a destination with the same masks.
    const bool raw16 = s.format == gdi::detail::PixelFormat::Bits16 && s.table;
    if (raw16) {
        b->pattern16.resize(b->pattern.size());
        for (int k = 0; k < 3; ++k) b->patternMasks16[k] = s.table[k];
    }
    // The brush keeps its own copy: the bitmap may be deleted afterwards.
    for (int y = 0; y < s.height; ++y) {
        std::uint32_t* row = b->pattern.data() + static_cast<std::size_t>(y) * s.width;
        gdi::detail::FetchRow(s, 0, y, s.width, row);
        if (raw16)
            std::copy(row, row + s.width,
                      b->pattern16.data() + static_cast<std::size_t>(y) * s.width);
        if (b->patternMono) {
            // Monochrome patterns keep one bit per pixel; colour patterns are stored as 0xRRGGBB.
            for (int x = 0; x < s.width; ++x) row[x] &= 1u;
        } else {
            gdi::detail::NativeToRgb(s, row, s.width, 0, 0xFFFFFF);
            for (int x = 0; x < s.width; ++x) row[x] &= 0xFFFFFFu;
        }
    }
    return h;
}

HBRUSH CreateDIBPatternBrushPt(const void* packedDib, UINT usage) {
    // Only DIB_RGB_COLORS is accepted.
    if (!packedDib || usage != DIB_RGB_COLORS) return 0;
    // The colour table follows the header, whatever its size, and the bits follow the table.
    BITMAPINFO info;
    std::memcpy(static_cast<void*>(&info.bmiHeader), packedDib, sizeof info.bmiHeader);
    const BITMAPINFOHEADER& h = info.bmiHeader;
    // The header size must be at least that of a BITMAPINFOHEADER and at most 4096, because it is
    // used as the offset to the table.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 4096) return 0;
    std::size_t tableBytes = 0;
    if (h.biCompression == BI_BITFIELDS) {
        tableBytes = 3 * sizeof(DWORD);
    } else if (h.biBitCount >= 1 && h.biBitCount <= 8) {
        const DWORD max = 1u << h.biBitCount;
        tableBytes = (h.biClrUsed == 0 || h.biClrUsed > max ? max : h.biClrUsed) * sizeof(RGBQUAD);
    }
    const auto* table = static_cast<const std::uint8_t*>(packedDib) + h.biSize;
    std::memcpy(static_cast<void*>(info.bmiColors), table, tableBytes);
    // The header copied here is passed on as a plain BITMAPINFOHEADER, since the table has been
    // moved directly behind it.
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    void* bits = nullptr;
    const HBITMAP bmp = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    if (!bmp) return 0;
    const std::size_t stride =
        (static_cast<std::size_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const std::size_t rows = static_cast<std::size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    std::memcpy(bits, table + tableBytes, stride * rows);
    const HBRUSH brush = CreatePatternBrush(bmp);
    // The temporary bitmap can be deleted at once, because CreatePatternBrush keeps its own copy
    // of the pixels.
    DeleteObject(bmp);
    return brush;
}

namespace {

// Edges of device rectangles, worked out in 64 bits and saturated like device coordinates.
int Sat(std::int64_t v) {
    return gdi::detail::SaturateCoord(v);
}

RECT DeviceRect(const DeviceContext& dc, int left, int top, int right, int bottom) {
    return {dc.DeviceX(left), dc.DeviceY(top), dc.DeviceX(right), dc.DeviceY(bottom)};
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = nullptr;
    const gdi::detail::Bitmap* target = gdi::detail::DCTarget(hdc, &dc);
    const Brush* b = gdi::detail::BrushForFill(brush);
    if (!target || !rect || !b) return 0;
    Pattern pattern;
    // A null brush draws nothing, but the call still succeeds.
    if (!gdi::detail::MakePattern(*dc, *b, target->Shape(), &pattern)) return 1;
    gdi::detail::FillDeviceRect(*dc,
                                DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom),
                                gdi::detail::RopTable(PATCOPY), pattern);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    DeviceContext* dc = nullptr;
    const gdi::detail::Bitmap* target = gdi::detail::DCTarget(hdc, &dc);
    const Brush* b = gdi::detail::BrushForFill(brush);
    if (!target || !rect || !b) return 0;
    // An empty or inverted rectangle draws nothing, but the call succeeds.
    if (rect->left >= rect->right || rect->top >= rect->bottom) return 1;
    Pattern pattern;
    if (!gdi::detail::MakePattern(*dc, *b, target->Shape(), &pattern)) return 1;
    const RECT r = DeviceRect(*dc, rect->left, rect->top, rect->right, rect->bottom);
    const std::uint8_t rop = gdi::detail::RopTable(PATCOPY);
    // The inner edges in 64 bits: a device edge may sit at either end of the int range.
    const int top1 = Sat(std::int64_t{r.top} + 1), bottom1 = Sat(std::int64_t{r.bottom} - 1);
    const int left1 = Sat(std::int64_t{r.left} + 1), right1 = Sat(std::int64_t{r.right} - 1);
    // Four strips one pixel wide. For r = {0, 0, 10, 5}: top {0, 0, 10, 1}, bottom {0, 4, 10, 5},
    // left {0, 1, 1, 4}, right {9, 1, 10, 4}.
    gdi::detail::FillDeviceRect(*dc, {r.left, r.top, r.right, top1}, rop, pattern);
    // A rectangle one pixel high has bottom1 equal to top, so its only row is not filled a second
    // time.
    if (bottom1 > r.top) {
        gdi::detail::FillDeviceRect(*dc, {r.left, bottom1, r.right, r.bottom}, rop, pattern);
    }
    gdi::detail::FillDeviceRect(*dc, {r.left, top1, left1, bottom1}, rop, pattern);
    if (right1 > r.left) {
        gdi::detail::FillDeviceRect(*dc, {right1, top1, r.right, bottom1}, rop, pattern);
    }
    return 1;
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
    DeviceContext* dc = nullptr;
    const gdi::detail::Bitmap* target = gdi::detail::DCTarget(hdc, &dc);
    const std::uint8_t table = gdi::detail::RopTable(rop);
    // Rops that read a source are refused, since PatBlt has none.
    if (!target || gdi::detail::RopUsesSource(table)) return FALSE;
    // Edges in 64 bits: x + w may pass the range of an int.
    std::int64_t x0 = x, x1 = std::int64_t{x} + w, y0 = y, y1 = std::int64_t{y} + h;
    // A negative size extends to the left or up: x 10 with w -4 covers 6 to 10.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    Pattern pattern;
    if (gdi::detail::RopUsesPattern(table)) {
        const Brush* b = gdi::detail::LookupBrush(dc->st.brush);
        // A rop that needs a pattern when the brush makes none draws nothing, yet returns TRUE.
        if (!b || !gdi::detail::MakePattern(*dc, *b, target->Shape(), &pattern)) return TRUE;
    }
    gdi::detail::FillDeviceRect(
        *dc, {dc->DeviceX(x0), dc->DeviceY(y0), dc->DeviceX(x1), dc->DeviceY(y1)}, table, pattern);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = nullptr;
    const gdi::detail::Bitmap* target = gdi::detail::DCTarget(hdc, &dc);
    if (!target) return FALSE;
    // The corners are put in order first, so a flipped rectangle draws the same as the upright
    // one.
    RECT r = DeviceRect(*dc, std::min(left, right), std::min(top, bottom), std::max(left, right),
                        std::max(top, bottom));
    const std::uint8_t rop = gdi::detail::Rop2ToRop3(dc->st.rop2);
    const gdi::detail::Pen* pen = gdi::detail::LookupPen(dc->st.pen);
    const bool outline = pen && pen->style != PS_NULL;
    // Thin non-solid pens are stroked as one figure; wide pens and solid ones are drawn as filled
    // strips.
    const bool styled = outline && pen->width <= 1 && pen->style != PS_SOLID &&
                        pen->style != PS_INSIDEFRAME;
    // With a one-pixel solid or dashed pen, a rectangle with no width or no height, or of one
    // pixel, draws nothing at all, as on the platform.
    const std::int64_t width = std::int64_t{r.right} - r.left, height = std::int64_t{r.bottom} - r.top;
    if ((styled || (outline && pen->width <= 1 && pen->style == PS_SOLID)) &&
        (width == 0 || height == 0 || (width == 1 && height == 1)))
        return TRUE;
    RECT inner;
    if (styled) {
        // A dashed outline is one closed figure, so its pattern runs on round the corners. It
        // starts afresh at the top-right corner and runs counter-clockwise, as the platform's.
        const int right1 = Sat(std::int64_t{r.right} - 1), bottom1 = Sat(std::int64_t{r.bottom} - 1);
        // Right and bottom edges are drawn one pixel inside, as the solid outline does.
        const POINT corners[5] = {{right1, r.top},
                                  {r.left, r.top},
                                  {r.left, bottom1},
                                  {right1, bottom1},
                                  {right1, r.top}};
        gdi::detail::StrokeFigure(*dc, *pen, corners, 5);
        inner = {Sat(std::int64_t{r.left} + 1), Sat(std::int64_t{r.top} + 1),
                 Sat(std::int64_t{r.right} - 1), Sat(std::int64_t{r.bottom} - 1)};
    } else if (outline) {
        // A wide pen is centred on the edge: width 3 on {0, 0, 10, 10} gives outer {-1, -1, 11,
        // 11} and inner {2, 2, 8, 8}.
        const std::int64_t w = std::max(1, pen->width);
        const RECT outer{Sat(r.left - (w - 1) / 2), Sat(r.top - (w - 1) / 2), Sat(r.right + w / 2),
                         Sat(r.bottom + w / 2)};
        inner = {Sat(outer.left + w), Sat(outer.top + w), Sat(outer.right - w),
                 Sat(outer.bottom - w)};
        const Pattern ink =
            gdi::detail::SolidPattern(*dc, target->Shape(), dc->ResolveColor(pen->color));
        // When the pen fills the whole rectangle it is drawn as one block; otherwise as four
        // strips around the inner area.
        if (inner.left >= inner.right || inner.top >= inner.bottom) {
            gdi::detail::FillDeviceRect(*dc, outer, rop, ink);
        } else {
            gdi::detail::FillDeviceRect(*dc, {outer.left, outer.top, outer.right, inner.top}, rop,
                                        ink);
            gdi::detail::FillDeviceRect(*dc, {outer.left, inner.bottom, outer.right, outer.bottom},
                                        rop, ink);
            gdi::detail::FillDeviceRect(*dc, {outer.left, inner.top, inner.left, inner.bottom}, rop,
                                        ink);
            gdi::detail::FillDeviceRect(*dc, {inner.right, inner.top, outer.right, inner.bottom},
                                        rop, ink);
        }
    } else {
        // Without an outline the filled area is one pixel smaller, as on the original.
        inner = {r.left, r.top, Sat(std::int64_t{r.right} - 1), Sat(std::int64_t{r.bottom} - 1)};
    }
    const Brush* b = gdi::detail::LookupBrush(dc->st.brush);
    Pattern fill;
    // The brush fills only the inner area, after the outline, through the same rop2; a null brush
    // leaves it as it was.
    if (b && gdi::detail::MakePattern(*dc, *b, target->Shape(), &fill)) {
        gdi::detail::FillDeviceRect(*dc, inner, rop, fill);
    }
    return TRUE;
}

}  // namespace win
