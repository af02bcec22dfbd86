// Paints a small picture transparently, stretched and embossed over a patterned background
// and writes the result as a PNG: a quick look at what the painter does.
#include <cstdio>
#include <cstring>

#include "PaintEffects.h"
#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"
#include "ole/Picture.h"

using namespace win;

namespace {

// Pixels of exactly this colour are the transparent ones: the picture is drawn on it, and the
// transparent and disabled paints are given it as their mask.
constexpr COLORREF kMask = RGB(255, 0, 255);

// The brush is made for a single fill and deleted straight after, so repeated calls leave no GDI
// objects behind.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    const RECT rc{l, t, r, b};
    const HBRUSH br = CreateSolidBrush(c);
    FillRect(dc, &rc, br);
    DeleteObject(br);
}

// A 32 x 32 picture: a globe-like disc with a dark outline on the mask colour.
HBITMAP MakePicture() {
    // A bitmap compatible with the screen has the screen's colour format, whereas one made
    // compatible with a fresh memory DC would be monochrome; the screen DC is released as soon as
    // the bitmap exists.
    const HDC screen = GetDC(0);
    const HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(0, screen);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bmp);
    Fill(dc, 0, 0, 32, 32, kMask);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A squared distance below 169 (radius 13) gives the shaded disc, and 169 to 224 gives
            // the dark ring. At the centre (16, 16) the colour is RGB(40, 174, 172).
            const int dx = x - 16, dy = y - 16, d2 = dx * dx + dy * dy;
            if (d2 < 13 * 13) SetPixelV(dc, x, y, RGB(40, 110 + y * 4, 220 - x * 3));
            else if (d2 < 15 * 15) SetPixelV(dc, x, y, RGB(0, 0, 60));
        }
    }
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 4, 16, nullptr);
    LineTo(dc, 29, 16);
    MoveToEx(dc, 16, 4, nullptr);
    LineTo(dc, 16, 29);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // The original bitmap is selected back before DeleteDC so that bmp is no longer selected into
    // a DC and can be returned and used.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = argc > 1 ? argv[1] : "paintdemo.png";
    const int W = 440, H = 150;
    const HDC screen = GetDC(0);
    const HBITMAP canvas = CreateCompatibleBitmap(screen, W, H);
    ReleaseDC(0, screen);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, canvas);

    // A checkered, shaded background so transparency shows.
    for (int y = 0; y < H; y += 10)
        for (int x = 0; x < W; x += 10) {
            // (x + y) / 10 counts cells along the diagonals, so its parity alternates from cell to
            // cell into a checkerboard. The shading also varies with x and y, so the transparent
            // areas stay visible.
            const bool dark = ((x + y) / 10) % 2;
            Fill(dc, x, y, x + 10, y + 10,
                 dark ? RGB(150 + x / 8, 170, 120 + y / 2) : RGB(235, 225 - x / 10, 200));
        }

    int status = 0;
    {
        clearpane::PaintEffects painter;
        auto pic = ole::Picture::FromBitmap(MakePicture(), true);
        painter.PaintNormalStdPic(dc, 20, 20, 32, 32, pic.Get(), 0, 0, 32, 32, 0);
        painter.PaintTransparentStdPic(dc, 95, 20, 32, 32, pic.Get(), 0, 0, 32, 32, kMask, 0);
        painter.PaintTransparentStdPic(dc, 165, 20, 32, 32, pic.Get(), 0, 0, 96, 96, kMask, 0);
        // The first disabled paint takes its two colours as these encoded values, and the next
        // takes explicit RGB colours for comparison.
        painter.PaintDisabledStdPic(dc, 300, 20, 32, 32, pic.Get(), 0, 0, 32, 32, kMask,
                                    0x80000014, 0x80000010, 0);
        painter.PaintDisabledStdPic(dc, 375, 20, 32, 32, pic.Get(), 0, 0, 32, 32, kMask,
                                    RGB(255, 255, 255), RGB(90, 90, 90), 0);
        const HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                       "Arial");
        const HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        const struct {
            int x;
            const char* text;
        } labels[] = {{14, "opaque"}, {80, "transparent"}, {178, "stretched x3"},
                      {293, "disabled"}, {355, "other colours"}};
        // The captions sit at y = 125, under the row of pictures painted at y = 20.
        for (const auto& l : labels) TextOutA(dc, l.x, 125, l.text, static_cast<int>(std::strlen(l.text)));
        SelectObject(dc, oldFont);
        DeleteObject(font);
        // The canvas is saved while it is still selected in dc and while the painter and picture
        // are alive, so it holds every paint and the labels.
        if (!gdi::SaveBitmapPng(canvas, out)) {
            std::fprintf(stderr, "paintdemo: cannot write %s\n", out);
            status = 1;
        }
    }
    // The old bitmap is selected back before the canvas is deleted, since a bitmap still selected
    // into a DC is not freed.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(canvas);
    if (status == 0) std::printf("paintdemo: wrote %s\n", out);
    return status;
}
