#include "PaintEffects.h"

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

// Whether a transparent paint composes at the size shown rather than at source size.
bool ComposeAtShownSize(int width, int height, int wRequired, int hRequired) {
    if (width <= 0 || height <= 0 || wRequired == 0 || hRequired == 0 ||
        wRequired == std::numeric_limits<int>::min() ||
        hRequired == std::numeric_limits<int>::min())
        return false;
    switch (gComposition) {
        case PaintEffects::Composition::AtSourceSize:
            return false;
        case PaintEffects::Composition::AtShownSize:
            return true;
        case PaintEffects::Composition::Automatic:
            break;
    }
    const long long shown = static_cast<long long>(std::abs(wRequired)) * std::abs(hRequired);
    return shown < static_cast<long long>(width) * height;
}

bool IsBitmapOrIcon(const ole::Picture* pic) {
    return pic && (pic->Type() == ole::PICTYPE_BITMAP || pic->Type() == ole::PICTYPE_ICON);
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
// the same stretch into a bitmap of the size shown, through a DC of the same colours.
HDC PaintEffects::Samples(const ole::Picture& pic, HDC work, int xSrc, int ySrc, int Width,
                          int Height, int wRequired, int hRequired) {
    SampleCache& c = m_Samples;
    if (c.dc && c.picture == &pic && c.handle == pic.Handle() && c.xSrc == xSrc &&
        c.ySrc == ySrc && c.width == Width && c.height == Height && c.wRequired == wRequired &&
        c.hRequired == hRequired)
        return c.dc;
    DropSamples();
    const int workW = std::abs(wRequired), workH = std::abs(hRequired);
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
    StretchBlt(c.dc, wRequired < 0 ? workW - 1 : 0, hRequired < 0 ? workH - 1 : 0, wRequired,
               hRequired, work, xSrc, ySrc, Width, Height, SRCCOPY);
    c.picture = &pic;
    c.handle = pic.Handle();
    c.xSrc = xSrc;
    c.ySrc = ySrc;
    c.width = Width;
    c.height = Height;
    c.wRequired = wRequired;
    c.hRequired = hRequired;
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
    const HDC screen = GetDC(0);
    if (hPal == 0) hPal = m_hPalHalftone;
    const COLORREF maskColor = Translate(clrMask, hPal);

    // Composed at source size and then stretched, or, when the picture is shown smaller,
    // composed at the size shown from samples taken by the same stretch (the same pixels for
    // work that grows with the destination instead of the source). A mirrored stretch keeps
    // its orientation in the work bitmaps and is placed unmirrored at the end.
    const bool shownSize = ComposeAtShownSize(Width, Height, wRequired, hRequired);
    const int workW = shownSize ? std::abs(wRequired) : Width;
    const int workH = shownSize ? std::abs(hRequired) : Height;
    const int sampleX = wRequired < 0 ? workW - 1 : 0;
    const int sampleY = hRequired < 0 ? workH - 1 : 0;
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
        BitBlt(hdcDest, wRequired < 0 ? xDest + wRequired + 1 : xDest,
               hRequired < 0 ? yDest + hRequired + 1 : yDest, workW, workH, backDC, 0, 0, SRCCOPY);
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
        const HDC sampled = m_KeepSamples && ComposeAtShownSize(Width, Height, wRequired, hRequired)
                                ? Samples(*picSource, work, xSrc, ySrc, Width, Height, wRequired,
                                          hRequired)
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
        const HDC screen = GetDC(0);
        if (hPal == 0) hPal = m_hPalHalftone;
        const HDC work = CreateCompatibleDC(screen);
        const HBITMAP workBmp = CreateCompatibleBitmap(screen, Width, Height);
        const HGDIOBJ oldBmp = SelectObject(work, workBmp);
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
    const HDC screen = GetDC(0);

    // A two-colour top-down DIB: black at index 0, white at index 1.
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = Width;
    info.bmiHeader.biHeight = -Height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 1;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiColors[0] = RGBQUAD{0, 0, 0, 0};
    info.bmiColors[1] = RGBQUAD{255, 255, 255, 255};
    const HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, nullptr, 0, 0);
    const HDC dibDC = CreateCompatibleDC(screen);
    const HGDIOBJ dibOld = SelectObject(dibDC, dib);

    const COLORREF white = Translate(kWhite, hPal);
    const COLORREF maskColor = Translate(clrMask, hPal);

    // Reduce the source to two colours, with its transparent parts counting as white.
    if (maskColor == white) {
        BitBlt(dibDC, 0, 0, Width, Height, hdcSrc, xSrc, ySrc, SRCCOPY);
    } else {
        const HBITMAP flatBmp = CreateCompatibleBitmap(screen, Width, Height);
        const HDC flatDC = CreateCompatibleDC(screen);
        const HGDIOBJ flatOld = SelectObject(flatDC, flatBmp);
        const HPALETTE flatOldPal = UsePalette(flatDC, hPal);
        FillWithColor(flatDC, Width, Height, kWhite);
        self.PaintTransparentDC(flatDC, 0, 0, Width, Height, hdcSrc, xSrc, ySrc, wRequired,
                                hRequired, maskColor, hPal);
        BitBlt(dibDC, 0, 0, Width, Height, flatDC, 0, 0, SRCCOPY);
        RestorePalette(flatDC, flatOldPal);
        SelectObject(flatDC, flatOld);
        DeleteObject(flatBmp);
        DeleteDC(flatDC);
    }

    // The destination, on which both passes are painted.
    const HBITMAP resultBmp = CreateCompatibleBitmap(screen, Width, Height);
    const HDC resultDC = CreateCompatibleDC(screen);
    const HGDIOBJ resultOld = SelectObject(resultDC, resultBmp);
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

    const HBITMAP maskBmp = CreateBitmap(Width, Height, 1, 1, nullptr);
    const HDC maskDC = CreateCompatibleDC(screen);
    const HGDIOBJ maskOld = SelectObject(maskDC, maskBmp);
    SetMapMode(maskDC, GetMapMode(hdcSrc));
    SetBkColor(maskDC, highlight);
    SetTextColor(maskDC, key);
    const HPALETTE maskOldPal = UsePalette(maskDC, hPal);
    BitBlt(maskDC, 0, 0, Width, Height, dibDC, 0, 0, SRCCOPY);

    // The mask's 1-bits arrive in the DC's background colour, its 0-bits in the key colour.
    self.PaintTransparentDC(resultDC, 1, 1, Width, Height, maskDC, 0, 0, wRequired, hRequired, key,
                            hPal);
    SetBkColor(maskDC, shadow);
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
        const HDC screen = GetDC(0);
        if (hPal == 0) hPal = m_hPalHalftone;
        const HDC work = CreateCompatibleDC(screen);
        const HBITMAP workBmp = CreateCompatibleBitmap(screen, Width, Height);
        const HGDIOBJ oldBmp = SelectObject(work, workBmp);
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
