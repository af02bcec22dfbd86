#include "PaintEffects.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "gdi/Gdi.h"

namespace clearpane {

using namespace win;

namespace {

constexpr DWORD kDestAndNotSource = 0x00220326;
constexpr COLORREF kWhite = 0xFFFFFF;

// A failed translation leaves the colour at 0, as the statement-by-statement error handling
// of the painter does.
COLORREF Translate(OLE_COLOR color, HPALETTE pal) {
    COLORREF out = 0;
    if (OleTranslateColor(color, pal, &out) != S_OK) return 0;
    return out;
}

// Selects a palette into a work DC, forced to the background, and realises it; returns the
// palette that was selected before.
HPALETTE UsePalette(HDC dc, HPALETTE pal) {
    const HPALETTE old = SelectPalette(dc, pal, TRUE);
    RealizePalette(dc);
    return old;
}

void RestorePalette(HDC dc, HPALETTE old) {
    SelectPalette(dc, old, TRUE);
    RealizePalette(dc);
}

void FillWithColor(HDC dc, int width, int height, COLORREF color) {
    const RECT rect{0, 0, width, height};
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

PaintEffects::Composition gComposition = PaintEffects::Composition::Automatic;

bool Degenerate(int width, int height, int wRequired, int hRequired) {
    return width <= 0 || height <= 0 || wRequired == 0 || hRequired == 0 ||
           wRequired == std::numeric_limits<int>::min() ||
           hRequired == std::numeric_limits<int>::min();
}

// The source positions [from, to) that shown positions [a, b) of a nearest-neighbour stretch
// of n source positions over `shown` take, as the blitter maps them (a mirrored stretch reads
// from the far end).
void SourceSpan(std::int64_t a, std::int64_t b, int n, int shown, bool mirror, int* from,
                int* to) {
    const std::int64_t q0 = a * n / shown, q1 = (b - 1) * n / shown;
    *from = static_cast<int>(mirror ? n - 1 - q1 : q0);
    *to = static_cast<int>(mirror ? n - q0 : q1 + 1);
}

// What a transparent paint reads and writes. Only the part of the shown rectangle inside the
// destination's clip can change a pixel, and each pixel of the result depends only on the
// source and background pixels its own position maps to, so composing that part alone gives
// the same pixels for work that grows with what shows rather than with the picture.
struct Plan {
    bool draws = true;       // false when nothing of the paint can show
    bool shownSize = false;  // composed at the size shown (within `part`), else at source size
    RECT part{};             // the visible part of the shown rectangle (destination, logical)
    RECT source{};           // the source pixels read, relative to the source origin
    int offsetX = 0, offsetY = 0;  // where `part` starts within the shown rectangle
};

Plan MakePlan(const RECT& clip, int xDest, int yDest, int width, int height, int wRequired,
              int hRequired) {
    Plan p;
    p.source = {0, 0, width, height};
    if (width <= 0 || height <= 0) return p;  // makes no work bitmaps: nothing to spare
    if (Degenerate(width, height, wRequired, hRequired)) {
        p.draws = false;  // a stretch of no size, or one the blitter refuses, draws nothing
        return p;
    }
    // The shown rectangle as the blitter normalises it: width -w at x covers x - w + 1 .. x.
    const std::int64_t left = wRequired < 0 ? std::int64_t{xDest} + wRequired + 1 : xDest;
    const std::int64_t top = hRequired < 0 ? std::int64_t{yDest} + hRequired + 1 : yDest;
    const int shownW = std::abs(wRequired), shownH = std::abs(hRequired);
    if (left < std::numeric_limits<int>::min() || top < std::numeric_limits<int>::min()) {
        p.draws = false;
        return p;
    }
    const std::int64_t x0 = std::max<std::int64_t>(left, clip.left);
    const std::int64_t y0 = std::max<std::int64_t>(top, clip.top);
    const std::int64_t x1 = std::min<std::int64_t>(left + shownW, clip.right);
    const std::int64_t y1 = std::min<std::int64_t>(top + shownH, clip.bottom);
    if (x0 >= x1 || y0 >= y1) {
        p.draws = false;
        return p;
    }
    p.part = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
              static_cast<int>(y1)};
    p.offsetX = static_cast<int>(x0 - left);
    p.offsetY = static_cast<int>(y0 - top);
    const long long visible = static_cast<long long>(x1 - x0) * (y1 - y0);
    switch (gComposition) {
        case PaintEffects::Composition::AtSourceSize:
            p.shownSize = false;
            break;
        case PaintEffects::Composition::AtShownSize:
            p.shownSize = true;
            break;
        case PaintEffects::Composition::Automatic:
            p.shownSize = visible < static_cast<long long>(width) * height;
            break;
    }
    if (p.shownSize) {
        SourceSpan(x0 - left, x1 - left, width, shownW, wRequired < 0, &p.source.left,
                   &p.source.right);
        SourceSpan(y0 - top, y1 - top, height, shownH, hRequired < 0, &p.source.top,
                   &p.source.bottom);
    }
    return p;
}

// The destination's clip box in logical units; empty when the DC cannot be drawn on.
RECT ClipBoxOf(HDC dc) {
    RECT box{};
    if (GetClipBox(dc, &box) == 0) return RECT{};
    return box;
}

RECT Union(const RECT& a, const RECT& b) {
    if (a.left >= a.right || a.top >= a.bottom) return b;
    if (b.left >= b.right || b.top >= b.bottom) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// A work bitmap that stands for the rectangle `r` of a larger one: its DC's origin puts the
// rectangle where the larger bitmap would have it, so the steps of a paint address it with
// the coordinates of the whole and the blitter leaves out what lies outside it.
void ShowOnly(HDC dc, const RECT& r) {
    SetViewportOrgEx(dc, -r.left, -r.top, nullptr);
}

// What a disabled paint works on, each in the coordinates of the full-sized step it stands
// for. The result's part that can show decides the rest: the shadow pass computes that part,
// reading the result (as the highlight pass left it) and the mask where its stretch takes its
// samples; the highlight pass computes what the shadow pass reads, reading in turn where its
// samples lie; the mask and two-colour image hold what both passes read, the flattening what
// they are made of. A pass paints the result through a clip of what it must compute, since it
// reads its background from the result. Rectangles that bound each set keep every pixel a step
// reads, so the pixels that show are those of the whole steps.
struct DisabledPlan {
    bool draws = true;
    RECT result{};      // the result bitmap's part (from the destination corner)
    RECT highlight{};   // what the highlight pass computes, and the shadow pass
    RECT shadow{};
    RECT mask{};        // the two-colour image's and mask's part (source-relative)
    RECT flat{};        // the flattening bitmap's part, and what its paint computes (= mask)
    RECT source{};      // the source pixels read
};

DisabledPlan MakeDisabledPlan(const RECT& clip, int xDest, int yDest, int width, int height,
                              int wRequired, int hRequired, bool flatten) {
    DisabledPlan p;
    const RECT whole{0, 0, width, height};
    p.result = p.highlight = p.shadow = p.mask = p.flat = p.source = whole;
    if (width <= 0 || height <= 0) return p;
    const std::int64_t x0 = std::max<std::int64_t>(xDest, clip.left);
    const std::int64_t y0 = std::max<std::int64_t>(yDest, clip.top);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{xDest} + width, clip.right);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{yDest} + height, clip.bottom);
    if (x0 >= x1 || y0 >= y1) {
        p.draws = false;
        return p;
    }
    p.shadow = {static_cast<int>(x0 - xDest), static_cast<int>(y0 - yDest),
                static_cast<int>(x1 - xDest), static_cast<int>(y1 - yDest)};
    auto reads = [](const Plan& plan, int dx, int dy) {
        if (!plan.draws) return RECT{};
        return RECT{plan.source.left + dx, plan.source.top + dy, plan.source.right + dx,
                    plan.source.bottom + dy};
    };
    const Plan second = MakePlan(p.shadow, 0, 0, width, height, wRequired, hRequired);
    p.highlight = Union(p.shadow, reads(second, 0, 0));
    const Plan first = MakePlan(p.highlight, 1, 1, width, height, wRequired, hRequired);
    p.result = Union(p.highlight, reads(first, 1, 1));
    p.mask = Union(reads(first, 0, 0), reads(second, 0, 0));
    // Passes that draw nothing read nothing; a pixel keeps the work bitmaps from being empty.
    if (p.mask.left >= p.mask.right) p.mask = {0, 0, 1, 1};
    p.flat = p.source = p.mask;
    if (flatten) {
        const Plan flat = MakePlan(p.mask, 0, 0, width, height, wRequired, hRequired);
        p.flat = Union(p.mask, reads(flat, 0, 0));
        p.source = flat.draws ? flat.source : RECT{0, 0, 1, 1};
    }
    return p;
}

bool IsBitmapOrIcon(const ole::Picture* pic) {
    return pic && (pic->Type() == ole::PICTYPE_BITMAP || pic->Type() == ole::PICTYPE_ICON);
}

// Limits what a nested paint computes to `r` (logical units).
void ClipTo(HDC dc, const RECT& r) {
    SelectClipRgn(dc, 0);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
}

}  // namespace

PaintEffects::PaintEffects() {
    const HDC screen = GetDC(0);
    m_hPalHalftone = CreateHalftonePalette(screen);
    ReleaseDC(0, screen);
}

PaintEffects::~PaintEffects() {
    DropSamples();
    DeleteObject(m_hPalHalftone);
}

void PaintEffects::SetComposition(Composition how) { gComposition = how; }

void PaintEffects::KeepSamples(bool keep) {
    m_KeepSamples = keep;
    if (!keep) DropSamples();
}

void PaintEffects::DropSamples() {
    SampleCache& c = m_Samples;
    if (c.dc) {
        SelectObject(c.dc, c.oldBitmap);
        DeleteDC(c.dc);
    }
    if (c.bitmap) DeleteObject(c.bitmap);
    c = SampleCache{};
}

// The samples are what the composition at the size shown takes from the picture's work DC:
// the same stretch into a bitmap of the visible part, through a DC of the same colours.
HDC PaintEffects::Samples(const ole::Picture& pic, HDC work, int xSrc, int ySrc, int Width,
                          int Height, int wRequired, int hRequired, const RECT& part, int offsetX,
                          int offsetY) {
    SampleCache& c = m_Samples;
    const int workW = part.right - part.left, workH = part.bottom - part.top;
    if (c.dc && c.picture == &pic && c.handle == pic.Handle() && c.xSrc == xSrc &&
        c.ySrc == ySrc && c.width == Width && c.height == Height && c.wRequired == wRequired &&
        c.hRequired == hRequired && c.offsetX == offsetX && c.offsetY == offsetY &&
        c.partW == workW && c.partH == workH)
        return c.dc;
    DropSamples();
    const HDC screen = GetDC(0);
    c.bitmap = CreateCompatibleBitmap(screen, workW, workH);
    c.dc = CreateCompatibleDC(screen);
    ReleaseDC(0, screen);
    if (!c.bitmap || !c.dc) {
        DropSamples();
        return 0;
    }
    c.oldBitmap = SelectObject(c.dc, c.bitmap);
    SetBkColor(c.dc, GetBkColor(work));
    SetTextColor(c.dc, GetTextColor(work));
    StretchBlt(c.dc, (wRequired < 0 ? std::abs(wRequired) - 1 : 0) - offsetX,
               (hRequired < 0 ? std::abs(hRequired) - 1 : 0) - offsetY, wRequired, hRequired,
               work, xSrc, ySrc, Width, Height, SRCCOPY);
    c.picture = &pic;
    c.handle = pic.Handle();
    c.xSrc = xSrc;
    c.ySrc = ySrc;
    c.width = Width;
    c.height = Height;
    c.wRequired = wRequired;
    c.hRequired = hRequired;
    c.offsetX = offsetX;
    c.offsetY = offsetY;
    c.partW = workW;
    c.partH = workH;
    return c.dc;
}

void PaintEffects::PaintTransparentDC(HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                      HDC hdcSrc, int xSrc, int ySrc, int wRequired, int hRequired,
                                      OLE_COLOR clrMask, HPALETTE hPal) {
    PaintTransparent(hdcDest, xDest, yDest, Width, Height, hdcSrc, xSrc, ySrc, wRequired,
                     hRequired, clrMask, hPal, 0);
}

void PaintEffects::PaintTransparent(HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                    HDC hdcSrc, int xSrc, int ySrc, int wRequired, int hRequired,
                                    OLE_COLOR clrMask, HPALETTE hPal, HDC sampled) {
    // Composed at source size and then stretched, or, when what shows of the picture is
    // smaller than it, composed over the visible part of the size shown from samples taken by
    // the same stretch (the same pixels for work that grows with what shows instead of the
    // source). A mirrored stretch keeps its orientation in the work bitmaps and is placed
    // unmirrored at the end.
    const Plan plan =
        MakePlan(ClipBoxOf(hdcDest), xDest, yDest, Width, Height, wRequired, hRequired);
    if (!plan.draws) return;
    const HDC screen = GetDC(0);
    if (hPal == 0) hPal = m_hPalHalftone;
    const COLORREF maskColor = Translate(clrMask, hPal);

    const bool shownSize = plan.shownSize;
    const int workW = shownSize ? plan.part.right - plan.part.left : Width;
    const int workH = shownSize ? plan.part.bottom - plan.part.top : Height;
    const int sampleX = (wRequired < 0 ? std::abs(wRequired) - 1 : 0) - plan.offsetX;
    const int sampleY = (hRequired < 0 ? std::abs(hRequired) - 1 : 0) - plan.offsetY;
    auto take = [&](HDC work, HDC from, int x, int y) {
        if (shownSize)
            StretchBlt(work, sampleX, sampleY, wRequired, hRequired, from, x, y, Width, Height,
                       SRCCOPY);
        else
            BitBlt(work, 0, 0, Width, Height, from, x, y, SRCCOPY);
    };

    // The destination area under the picture.
    const HBITMAP backBmp = CreateCompatibleBitmap(screen, workW, workH);
    const HDC backDC = CreateCompatibleDC(screen);
    const HGDIOBJ backOld = SelectObject(backDC, backBmp);
    const HPALETTE backOldPal = UsePalette(backDC, hPal);
    take(backDC, hdcDest, xDest, yDest);

    // The image, taking the source DC's colours so that a monochrome source converts with them.
    const HBITMAP imageBmp = CreateCompatibleBitmap(screen, workW, workH);
    const HBITMAP maskBmp = CreateBitmap(workW, workH, 1, 1, nullptr);
    const HDC imageDC = CreateCompatibleDC(screen);
    const HGDIOBJ imageOld = SelectObject(imageDC, imageBmp);
    const HPALETTE imageOldPal = UsePalette(imageDC, hPal);
    SetBkColor(imageDC, GetBkColor(hdcSrc));
    SetTextColor(imageDC, GetTextColor(hdcSrc));
    if (shownSize && sampled)
        BitBlt(imageDC, 0, 0, workW, workH, sampled, 0, 0, SRCCOPY);
    else
        take(imageDC, hdcSrc, xSrc, ySrc);

    // Mask: pixels of the mask colour become 1, all others 0.
    const HDC maskDC = CreateCompatibleDC(screen);
    const HGDIOBJ maskOld = SelectObject(maskDC, maskBmp);
    SetBkColor(imageDC, maskColor);
    SetTextColor(imageDC, kWhite);
    BitBlt(maskDC, 0, 0, workW, workH, imageDC, 0, 0, SRCCOPY);

    // Transparent pixels of the image become black.
    SetTextColor(imageDC, 0);
    SetBkColor(imageDC, kWhite);
    BitBlt(imageDC, 0, 0, workW, workH, maskDC, 0, 0, kDestAndNotSource);

    // Opaque pixels of the background become black, then the image is merged in.
    BitBlt(backDC, 0, 0, workW, workH, maskDC, 0, 0, SRCAND);
    BitBlt(backDC, 0, 0, workW, workH, imageDC, 0, 0, SRCPAINT);

    if (shownSize)
        BitBlt(hdcDest, plan.part.left, plan.part.top, workW, workH, backDC, 0, 0, SRCCOPY);
    else
        StretchBlt(hdcDest, xDest, yDest, wRequired, hRequired, backDC, 0, 0, Width, Height,
                   SRCCOPY);

    SelectObject(imageDC, imageOld);
    DeleteObject(imageBmp);
    RestorePalette(imageDC, imageOldPal);
    DeleteDC(imageDC);

    SelectObject(backDC, backOld);
    DeleteObject(backBmp);
    RestorePalette(backDC, backOldPal);
    DeleteDC(backDC);

    SelectObject(maskDC, maskOld);
    DeleteObject(maskBmp);
    DeleteDC(maskDC);

    ReleaseDC(0, screen);
}

void PaintEffects::PaintTransparentStdPic(HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                          const ole::Picture* picSource, int xSrc, int ySrc,
                                          int wRequired, int hRequired, OLE_COLOR clrMask,
                                          HPALETTE hPal) {
    if (!picSource) return;
    IPaintEffects& self = *this;

    if (picSource->Type() == ole::PICTYPE_BITMAP) {
        const HDC screen = GetDC(0);
        if (hPal == 0) hPal = m_hPalHalftone;
        const HDC work = CreateCompatibleDC(screen);
        const HGDIOBJ oldBmp = SelectObject(work, picSource->Handle());
        const HPALETTE oldPal = UsePalette(work, hPal);
        const Plan plan =
            MakePlan(ClipBoxOf(hdcDest), xDest, yDest, Width, Height, wRequired, hRequired);
        const HDC sampled = m_KeepSamples && plan.draws && plan.shownSize
                                ? Samples(*picSource, work, xSrc, ySrc, Width, Height, wRequired,
                                          hRequired, plan.part, plan.offsetX, plan.offsetY)
                                : 0;
        if (sampled)
            PaintTransparent(hdcDest, xDest, yDest, Width, Height, work, xSrc, ySrc, wRequired,
                             hRequired, clrMask, hPal, sampled);
        else
            self.PaintTransparentDC(hdcDest, xDest, yDest, Width, Height, work, xSrc, ySrc,
                                    wRequired, hRequired, clrMask, hPal);
        SelectObject(work, oldBmp);  // the picture keeps its bitmap
        RestorePalette(work, oldPal);
        DeleteDC(work);
        ReleaseDC(0, screen);
    } else if (picSource->Type() == ole::PICTYPE_ICON) {
        // The work bitmap holds only the part of the picture's area that the paint reads.
        const Plan plan =
            MakePlan(ClipBoxOf(hdcDest), xDest, yDest, Width, Height, wRequired, hRequired);
        if (!plan.draws) return;
        const RECT& area = plan.source;
        const HDC screen = GetDC(0);
        if (hPal == 0) hPal = m_hPalHalftone;
        const HDC work = CreateCompatibleDC(screen);
        const HBITMAP workBmp =
            CreateCompatibleBitmap(screen, area.right - area.left, area.bottom - area.top);
        const HGDIOBJ oldBmp = SelectObject(work, workBmp);
        ShowOnly(work, area);
        const HPALETTE oldPal = UsePalette(work, hPal);
        // The icon's transparent parts keep the mask colour, so they stay transparent.
        const COLORREF maskColor = Translate(clrMask, 0);
        FillWithColor(work, Width, Height, maskColor);
        DrawIcon(work, 0, 0, picSource->Handle());
        self.PaintTransparentDC(hdcDest, xDest, yDest, Width, Height, work, 0, 0, wRequired,
                                hRequired, maskColor, hPal);
        SelectObject(work, oldBmp);
        DeleteObject(workBmp);
        RestorePalette(work, oldPal);
        DeleteDC(work);
        ReleaseDC(0, screen);
    }
}

core::Error PaintEffects::PaintNormalStdPic(HDC hdcDest, int xDest, int yDest, int Width,
                                            int Height, const ole::Picture* picSource, int xSrc,
                                            int ySrc, int wRequired, int hRequired, HPALETTE hPal) {
    if (!IsBitmapOrIcon(picSource)) return core::Error(core::kErrInvalidPicture, "Invalid picture");

    if (picSource->Type() == ole::PICTYPE_BITMAP) {
        if (hPal == 0) hPal = m_hPalHalftone;
        const HDC screen = GetDC(0);
        const HDC work = CreateCompatibleDC(screen);
        const HPALETTE oldPal = UsePalette(work, hPal);
        const HGDIOBJ oldBmp = SelectObject(work, picSource->Handle());
        StretchBlt(hdcDest, xDest, yDest, wRequired, hRequired, work, xSrc, ySrc, Width, Height,
                   SRCCOPY);
        SelectObject(work, oldBmp);
        RestorePalette(work, oldPal);
        DeleteDC(work);
        ReleaseDC(0, screen);
    } else {
        DrawIconEx(hdcDest, xDest, yDest, picSource->Handle(), Width, Height, 0, 0, DI_NORMAL);
    }
    return {};
}

void PaintEffects::PaintDisabledDC(HDC hdcDest, int xDest, int yDest, int Width, int Height,
                                   HDC hdcSrc, int xSrc, int ySrc, int wRequired, int hRequired,
                                   OLE_COLOR clrMask, OLE_COLOR clrHighlight, OLE_COLOR clrShadow,
                                   HPALETTE hPal) {
    IPaintEffects& self = *this;
    if (hPal == 0) hPal = m_hPalHalftone;
    const COLORREF shadow = Translate(clrShadow, hPal);
    const COLORREF highlight = Translate(clrHighlight, hPal);
    const COLORREF white = Translate(kWhite, hPal);
    const COLORREF maskColor = Translate(clrMask, hPal);
    // Every work bitmap holds only the part of its step that leads to pixels that can show.
    const DisabledPlan plan = MakeDisabledPlan(ClipBoxOf(hdcDest), xDest, yDest, Width, Height,
                                               wRequired, hRequired, maskColor != white);
    if (!plan.draws) return;
    const RECT& part = plan.mask;
    const int partW = part.right - part.left, partH = part.bottom - part.top;
    const HDC screen = GetDC(0);

    // A two-colour top-down DIB: black at index 0, white at index 1.
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = partW;
    info.bmiHeader.biHeight = -partH;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 1;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info.bmiColors[1] = RGBQUAD{255, 255, 255, 255};
    const HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, nullptr, 0, 0);
    const HDC dibDC = CreateCompatibleDC(screen);
    const HGDIOBJ dibOld = SelectObject(dibDC, dib);
    ShowOnly(dibDC, part);

    // Reduce the source to two colours, with its transparent parts counting as white.
    if (maskColor == white) {
        BitBlt(dibDC, 0, 0, Width, Height, hdcSrc, xSrc, ySrc, SRCCOPY);
    } else {
        const RECT& flatPart = plan.flat;
        const HBITMAP flatBmp = CreateCompatibleBitmap(screen, flatPart.right - flatPart.left,
                                                       flatPart.bottom - flatPart.top);
        const HDC flatDC = CreateCompatibleDC(screen);
        const HGDIOBJ flatOld = SelectObject(flatDC, flatBmp);
        ShowOnly(flatDC, flatPart);
        const HPALETTE flatOldPal = UsePalette(flatDC, hPal);
        FillWithColor(flatDC, Width, Height, kWhite);
        ClipTo(flatDC, part);
        self.PaintTransparentDC(flatDC, 0, 0, Width, Height, hdcSrc, xSrc, ySrc, wRequired,
                                hRequired, maskColor, hPal);
        BitBlt(dibDC, 0, 0, Width, Height, flatDC, 0, 0, SRCCOPY);
        RestorePalette(flatDC, flatOldPal);
        SelectObject(flatDC, flatOld);
        DeleteObject(flatBmp);
        DeleteDC(flatDC);
    }

    // The destination, on which both passes are painted.
    const RECT& shows = plan.result;
    const HBITMAP resultBmp =
        CreateCompatibleBitmap(screen, shows.right - shows.left, shows.bottom - shows.top);
    const HDC resultDC = CreateCompatibleDC(screen);
    const HGDIOBJ resultOld = SelectObject(resultDC, resultBmp);
    ShowOnly(resultDC, shows);
    const HPALETTE resultOldPal = UsePalette(resultDC, hPal);
    BitBlt(resultDC, 0, 0, Width, Height, hdcDest, xDest, yDest, SRCCOPY);

    // A key colour that is neither the highlight nor the shadow serves as transparent.
    COLORREF key = 0;
    for (const COLORREF candidate : {COLORREF{0}, COLORREF{0xFF}, COLORREF{0xFF0000}}) {
        key = Translate(candidate, hPal);
        if (key != highlight && key != shadow) break;
    }

    // Swap the table: the dark pixels now read white, the light and transparent ones black.
    const RGBQUAD swapped[2] = {RGBQUAD{255, 255, 255, 0}, RGBQUAD{0, 0, 0, 0}};
    SetDIBColorTable(dibDC, 0, 2, swapped);

    const HBITMAP maskBmp = CreateBitmap(partW, partH, 1, 1, nullptr);
    const HDC maskDC = CreateCompatibleDC(screen);
    const HGDIOBJ maskOld = SelectObject(maskDC, maskBmp);
    ShowOnly(maskDC, part);
    SetMapMode(maskDC, GetMapMode(hdcSrc));
    SetBkColor(maskDC, highlight);
    SetTextColor(maskDC, key);
    const HPALETTE maskOldPal = UsePalette(maskDC, hPal);
    BitBlt(maskDC, 0, 0, Width, Height, dibDC, 0, 0, SRCCOPY);

    // The mask's 1-bits arrive in the DC's background colour, its 0-bits in the key colour.
    ClipTo(resultDC, plan.highlight);
    self.PaintTransparentDC(resultDC, 1, 1, Width, Height, maskDC, 0, 0, wRequired, hRequired, key,
                            hPal);
    SetBkColor(maskDC, shadow);
    ClipTo(resultDC, plan.shadow);
    self.PaintTransparentDC(resultDC, 0, 0, Width, Height, maskDC, 0, 0, wRequired, hRequired, key,
                            hPal);

    BitBlt(hdcDest, xDest, yDest, Width, Height, resultDC, 0, 0, SRCCOPY);

    RestorePalette(resultDC, resultOldPal);
    SelectObject(dibDC, dibOld);
    DeleteObject(dib);
    DeleteDC(dibDC);
    SelectObject(resultDC, resultOld);
    DeleteObject(resultBmp);
    DeleteDC(resultDC);
    SelectObject(maskDC, maskOld);
    DeleteObject(maskBmp);
    RestorePalette(maskDC, maskOldPal);
    DeleteDC(maskDC);
    ReleaseDC(0, screen);
}

core::Error PaintEffects::PaintDisabledStdPic(HDC hdcDest, int xDest, int yDest, int Width,
                                              int Height, const ole::Picture* picSource, int xSrc,
                                              int ySrc, int wRequired, int hRequired,
                                              OLE_COLOR clrMask, OLE_COLOR clrHighlight,
                                              OLE_COLOR clrShadow, HPALETTE hPal) {
    if (!IsBitmapOrIcon(picSource)) return core::Error(core::kErrInvalidPicture, "Invalid picture");
    IPaintEffects& self = *this;

    if (picSource->Type() == ole::PICTYPE_BITMAP) {
        const HDC screen = GetDC(0);
        if (hPal == 0) hPal = m_hPalHalftone;
        const HDC work = CreateCompatibleDC(screen);
        const HGDIOBJ oldBmp = SelectObject(work, picSource->Handle());
        const HPALETTE oldPal = UsePalette(work, hPal);
        self.PaintDisabledDC(hdcDest, xDest, yDest, Width, Height, work, xSrc, ySrc, wRequired,
                             hRequired, clrMask, clrHighlight, clrShadow, hPal);
        SelectObject(work, oldBmp);  // the picture keeps its bitmap
        RestorePalette(work, oldPal);
        DeleteDC(work);
        ReleaseDC(0, screen);
    } else {
        if (hPal == 0) hPal = m_hPalHalftone;
        // The work bitmap holds only the part of the picture's area that the paint reads.
        const DisabledPlan plan =
            MakeDisabledPlan(ClipBoxOf(hdcDest), xDest, yDest, Width, Height, wRequired,
                             hRequired, Translate(clrMask, hPal) != Translate(kWhite, hPal));
        if (!plan.draws) return {};
        const RECT& area = plan.source;
        const HDC screen = GetDC(0);
        const HDC work = CreateCompatibleDC(screen);
        const HBITMAP workBmp =
            CreateCompatibleBitmap(screen, area.right - area.left, area.bottom - area.top);
        const HGDIOBJ oldBmp = SelectObject(work, workBmp);
        ShowOnly(work, area);
        const HPALETTE oldPal = UsePalette(work, hPal);
        const COLORREF maskColor = Translate(clrMask, 0);
        SetBkColor(work, maskColor);
        FillWithColor(work, Width, Height, maskColor);
        DrawIcon(work, 0, 0, picSource->Handle());
        self.PaintDisabledDC(hdcDest, xDest, yDest, Width, Height, work, 0, 0, wRequired,
                             hRequired, clrMask, clrHighlight, clrShadow, hPal);
        RestorePalette(work, oldPal);
        SelectObject(work, oldBmp);
        DeleteObject(workBmp);
        DeleteDC(work);
        ReleaseDC(0, screen);
    }
    return {};
}

}  // namespace clearpane
