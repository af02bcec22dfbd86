/*
 * Paints the four message box icons pixel by pixel into a 32 x 32 cell at a given origin, with
 * DrawMessageIcon choosing the painter from the icon value. The exclamation triangle and the
 * information and question bubbles go through Shape, which tests each pixel against a shape
 * predicate, blackens the pixels on its rim and lays a grey shadow offset by two pixels. The
 * critical disc draws its own dark rim and shadow. The glyphs are then painted on top with filled
 * rectangles or, for the question mark, bold text.
 */
#include "MessageIcons.h"

#include <cmath>

#include "Draw.h"

namespace forms {

namespace {

// SetPixelV sets one pixel without returning the colour actually used.
void Pixel(win::HDC hdc, int x, int y, win::COLORREF c) { win::SetPixelV(hdc, x, y, c); }

// Squared distance from the centre (cx, cy) in half pixels, for round shapes.
double Dist(int x, int y, double cx, double cy) {
    // Measures from the pixel's centre, so pixel (15, 15) lies about 0.71 from the centre (15,
    // 15).
    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
    return std::sqrt(dx * dx + dy * dy);
}

void Critical(win::HDC hdc, int ox, int oy) {
    const win::COLORREF red = win::RGB(255, 0, 0), dark = win::RGB(128, 0, 0), white = win::RGB(255, 255, 255);
    const win::COLORREF shadow = win::RGB(128, 128, 128);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A disc of radius 14.5 about (15, 15); the band beyond 13.4 is dark red and forms the
            // rim.
            const double d = Dist(x, y, 15, 15);
            if (d <= 14.5) {
                Pixel(hdc, ox + x, oy + y, d > 13.4 ? dark : red);
            } else if (Dist(x, y, 17, 17) <= 14.5) {
                Pixel(hdc, ox + x, oy + y, shadow);
            }
        }
    }
    // The white cross: two strokes three pixels wide.
    for (int i = 0; i <= 11; ++i) {
        // For i from 0 to 11, the strokes run from (9, 9) to (20, 20) and from (20, 9) to (9, 20),
        // and t widens each to three pixels.
        for (int t = -1; t <= 1; ++t) {
            Pixel(hdc, ox + 9 + i + t, oy + 9 + i, white);
            Pixel(hdc, ox + 20 - i + t, oy + 9 + i, white);
        }
    }
}

// Fills a shape given by `inside`, black along its rim, with a grey shadow two pixels down
// and to the right.
template <class Inside>
void Shape(win::HDC hdc, int ox, int oy, win::COLORREF fill, Inside inside) {
    const win::COLORREF black = win::RGB(0, 0, 0), shadow = win::RGB(128, 128, 128);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A pixel is on the rim when any of its four neighbours is outside, so the outline is
            // one pixel thick; the predicate must accept coordinates outside 0..31.
            if (inside(x, y)) {
                const bool rim = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                 !inside(x, y + 1);
                Pixel(hdc, ox + x, oy + y, rim ? black : fill);
            } else if (inside(x - 2, y - 2)) {
                Pixel(hdc, ox + x, oy + y, shadow);
            }
        }
    }
}

void Exclamation(win::HDC hdc, int ox, int oy) {
    const win::COLORREF black = win::RGB(0, 0, 0);
    Shape(hdc, ox, oy, win::RGB(255, 255, 0), [](int x, int y) {
        // Apex at the top centre, base along y = 28.
        const double px = x + 0.5, py = y + 0.5;
        // The triangle spans half-pixel rows 1 to 29, and its half width grows linearly from 0 at
        // the apex; at py = 15 it is 14 * 14.5 / 28 = 7.25.
        if (py < 1 || py > 29) return false;
        return std::abs(px - 15.5) <= (py - 1) * 14.5 / 28;
    });
    // The exclamation mark: a bar 4 pixels wide, a 2-pixel taper below it, then the dot.
    draw::Fill(hdc, {ox + 14, oy + 9, ox + 18, oy + 19}, black);
    draw::Fill(hdc, {ox + 15, oy + 19, ox + 17, oy + 21}, black);
    draw::Fill(hdc, {ox + 14, oy + 23, ox + 18, oy + 26}, black);
}

// The speech bubble of the information and question icons: a disc with a tail down and to
// the left.
void Bubble(win::HDC hdc, int ox, int oy) {
    Shape(hdc, ox, oy, win::RGB(255, 255, 255), [](int x, int y) {
        // A disc of radius 13 about (15.5, 13.5), measured from pixel centres.
        if (Dist(x, y, 15.5, 13.5) <= 13) return true;
        const double px = x + 0.5, py = y + 0.5;
        // The triangle (8, 22), (15, 22), (6, 30).
        if (py < 22 || py > 30) return false;
        // t runs from 0 to 1 down the tail; at py = 26, t = 0.5 and the tail spans 7 to 10.5.
        const double t = (py - 22) / 8;
        const double left = 8 - 2 * t, right = 15 - 9 * t;
        return px >= left && px <= right;
    });
}

void Information(win::HDC hdc, int ox, int oy) {
    Bubble(hdc, ox, oy);
    const win::COLORREF blue = win::RGB(0, 0, 255);
    // The blue letter i: the dot, the stem, a serif to the left at the top of the stem, and a foot
    // across the bottom.
    draw::Fill(hdc, {ox + 14, oy + 5, ox + 18, oy + 9}, blue);
    draw::Fill(hdc, {ox + 14, oy + 11, ox + 18, oy + 21}, blue);
    draw::Fill(hdc, {ox + 12, oy + 11, ox + 14, oy + 13}, blue);
    draw::Fill(hdc, {ox + 12, oy + 20, ox + 20, oy + 22}, blue);
}

void Question(win::HDC hdc, int ox, int oy) {
    Bubble(hdc, ox, oy);
    // A negative height asks GDI for a 22-pixel character height in bold Arial.
    const win::HFONT font = win::CreateFontA(-22, 0, 0, 0, win::FW_BOLD, 0, 0, 0, win::ANSI_CHARSET,
                                             0, 0, 0, 0, "Arial");
    gdi::Selected sel(hdc, font, true);
    // Centred in the rows above the tail.
    draw::Text(hdc, "?", {ox + 1, oy + 1, ox + 31, oy + 26},
               win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE, win::RGB(0, 0, 255));
}

}  // namespace

void DrawMessageIcon(win::HDC hdc, int x, int y, int icon) {
    switch (icon) {
        case 16: Critical(hdc, x, y); break;
        case 32: Question(hdc, x, y); break;
        case 48: Exclamation(hdc, x, y); break;
        case 64: Information(hdc, x, y); break;
        default: break;
    }
}

}  // namespace forms
