/*
 * Draws the classic 3D look with GDI: solid fills, one-pixel lines, two-tone bevels, dotted focus
 * frames, ANSI text, and pixel glyphs for check boxes, radio buttons and arrows. Fill is the
 * primitive under the lines, the lines build Bevel and Frame, and the two-pixel edges stack two
 * bevels, one inset by a pixel. Colours come from the system palette at each call, so a theme
 * change shows on the next paint. Every brush made is deleted before the call returns.
 */
#include "Draw.h"

#include <string>

#include "core/Ansi.h"

namespace forms::draw {

win::COLORREF Sys(int index) { return win::GetSysColor(index); }

void Fill(win::HDC hdc, const win::RECT& r, win::COLORREF color) {
    // Empty or inverted rectangles are skipped before any brush is made, so zero-width lines cost
    // nothing.
    if (r.right <= r.left || r.bottom <= r.top) return;
    const win::HBRUSH brush = win::CreateSolidBrush(color);
    win::FillRect(hdc, &r, brush);
    win::DeleteObject(brush);
}

void HLine(win::HDC hdc, int x1, int x2, int y, win::COLORREF color) {
    Fill(hdc, {x1, y, x2, y + 1}, color);
}

void VLine(win::HDC hdc, int x, int y1, int y2, win::COLORREF color) {
    Fill(hdc, {x, y1, x + 1, y2}, color);
}

// The top line stops one pixel short so the bottom-right colour owns the corners it shares. With
// {0,0,4,4}, the top covers x 0 to 2 and the right edge covers y 0 to 3.
void Bevel(win::HDC hdc, const win::RECT& r, win::COLORREF topLeft, win::COLORREF bottomRight) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
    HLine(hdc, r.left, r.right - 1, r.top, topLeft);
    VLine(hdc, r.left, r.top, r.bottom - 1, topLeft);
    HLine(hdc, r.left, r.right, r.bottom - 1, bottomRight);
    VLine(hdc, r.right - 1, r.top, r.bottom, bottomRight);
}

void Frame(win::HDC hdc, const win::RECT& r, win::COLORREF color) { Bevel(hdc, r, color, color); }

// A negative d grows the rectangle. A rectangle smaller than 2 * d turns inverted and then draws
// nothing.
static win::RECT Inset(const win::RECT& r, int d) {
    return {r.left + d, r.top + d, r.right - d, r.bottom - d};
}

void RaisedEdge(win::HDC hdc, const win::RECT& r) {
    Bevel(hdc, r, Sys(win::COLOR_BTNHIGHLIGHT), Sys(win::COLOR_3DDKSHADOW));
    Bevel(hdc, Inset(r, 1), Sys(win::COLOR_3DLIGHT), Sys(win::COLOR_BTNSHADOW));
}

void PushedEdge(win::HDC hdc, const win::RECT& r) {
    Frame(hdc, r, Sys(win::COLOR_3DDKSHADOW));
    Frame(hdc, Inset(r, 1), Sys(win::COLOR_BTNSHADOW));
}

void SunkenEdge(win::HDC hdc, const win::RECT& r) {
    Bevel(hdc, r, Sys(win::COLOR_BTNSHADOW), Sys(win::COLOR_BTNHIGHLIGHT));
    Bevel(hdc, Inset(r, 1), Sys(win::COLOR_3DDKSHADOW), Sys(win::COLOR_3DLIGHT));
}

// The light frame is shifted one pixel right and down under the shadow frame, which gives a groove
// two pixels wide.
void EtchedFrame(win::HDC hdc, const win::RECT& r) {
    const win::COLORREF shadow = Sys(win::COLOR_BTNSHADOW);
    const win::COLORREF light = Sys(win::COLOR_BTNHIGHLIGHT);
    Frame(hdc, {r.left + 1, r.top + 1, r.right, r.bottom}, light);
    Frame(hdc, {r.left, r.top, r.right - 1, r.bottom - 1}, shadow);
}

void FocusRect(win::HDC hdc, const win::RECT& r) {
    // Every other pixel inverted, as the original dotted focus rectangle looks.
    auto dot = [&](int x, int y) {
        // Only pixels where x + y is even are inverted. On {0,0,4,3} the top row flips x = 0 and
        // 2. Drawing the same rectangle twice restores it.
        if (((x + y) & 1) == 0) win::PatBlt(hdc, x, y, 1, 1, win::DSTINVERT);
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    // Starts one row below the top and stops one above the bottom so the corner pixels are not
    // inverted a second time.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
}

void Text(win::HDC hdc, std::string_view utf8, win::RECT r, win::UINT format, win::COLORREF color,
          bool embossed) {
    const std::string ansi = core::Utf8ToAnsi(utf8);
    win::SetBkMode(hdc, win::TRANSPARENT);
    // The highlight copy is drawn one pixel down and right, then the text itself in the button
    // shadow colour, which replaces the colour the caller gave.
    if (embossed) {
        win::RECT shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        win::SetTextColor(hdc, Sys(win::COLOR_BTNHIGHLIGHT));
        win::DrawTextA(hdc, ansi.c_str(), static_cast<int>(ansi.size()), &shadow, format);
        color = Sys(win::COLOR_BTNSHADOW);
    }
    win::SetTextColor(hdc, color);
    win::DrawTextA(hdc, ansi.c_str(), static_cast<int>(ansi.size()), &r, format);
}

win::SIZE Measure(win::HDC hdc, std::string_view utf8, bool prefixes) {
    const std::string ansi = core::Utf8ToAnsi(utf8);
    win::RECT r{0, 0, 0, 0};
    win::DrawTextA(hdc, ansi.c_str(), static_cast<int>(ansi.size()), &r,
                   win::DT_CALCRECT | win::DT_SINGLELINE | (prefixes ? 0 : win::DT_NOPREFIX));
    // Empty text returns width 0 and takes its height from the font's metrics, so a blank caption
    // still gets a line's height.
    if (ansi.empty()) {
        win::TEXTMETRICA tm;
        win::GetTextMetricsA(hdc, &tm);
        return {0, tm.tmHeight};
    }
    return {r.right - r.left, r.bottom - r.top};
}

void CheckMark(win::HDC hdc, int x, int y, win::COLORREF color) {
    static const char* kShape[7] = {"......#", ".....##", "#...###", "##.###.",
                                    "#####..", ".###...", "..#...."};
    // Each '#' in the 7 x 7 table sets one pixel at (x + col, y + row). Other pixels are left as
    // they are.
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 7; ++col)
            if (kShape[row][col] == '#') win::SetPixelV(hdc, x + col, y + row, color);
}

void RadioButton(win::HDC hdc, int x, int y, bool checked, bool enabled, bool pushed) {
    // The classic 12 x 12 radio: by squared distance from the centre (in quarter pixels) an
    // outer ring (shadow above the diagonal, highlight below), an inner ring (dark shadow,
    // light) and the well, white unless pushed or disabled.
    const win::COLORREF well =
        (pushed || !enabled) ? Sys(win::COLOR_BTNFACE) : Sys(win::COLOR_WINDOW);
    // Worked cases: the corner pixel (0,0) gives dx = dy = -11 and d = 242, so it is skipped. The
    // centre pixel (5,5) gives d = 2 and takes the well colour. Row + col below 11 puts a pixel
    // above the anti-diagonal.
    for (int row = 0; row < 12; ++row) {
        for (int col = 0; col < 12; ++col) {
            const int dx = 2 * col - 11, dy = 2 * row - 11;
            const int d = dx * dx + dy * dy;  // four times the squared distance
            const bool upper = row + col < 11;
            win::COLORREF c;
            if (d > 136) continue;  // outside the circle: the background stays
            if (d > 100) c = Sys(upper ? win::COLOR_BTNSHADOW : win::COLOR_BTNHIGHLIGHT);
            else if (d > 60) c = Sys(upper ? win::COLOR_3DDKSHADOW : win::COLOR_3DLIGHT);
            else c = well;
            win::SetPixelV(hdc, x + col, y + row, c);
        }
    }
    // The dot is a 4 x 4 block placed at offset 4, the middle of the 12 x 12 cell. When disabled
    // it is drawn in shadow grey.
    if (checked) {
        static const char* kDot[4] = {".##.", "####", "####", ".##."};
        const win::COLORREF dot = enabled ? Sys(win::COLOR_WINDOWTEXT) : Sys(win::COLOR_BTNSHADOW);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 4; ++col)
                if (kDot[row][col] == '#') win::SetPixelV(hdc, x + 4 + col, y + 4 + row, dot);
    }
}

void CheckBox(win::HDC hdc, int x, int y, int value, bool enabled, bool pushed) {
    const win::RECT r{x, y, x + 13, y + 13};
    SunkenEdge(hdc, r);
    // A value of 2 draws the grey state: the mark is shown, but on the face colour and in shadow
    // grey. Any value other than 0 draws the mark.
    const bool grayed = value == 2;
    Fill(hdc, {x + 2, y + 2, x + 11, y + 11},
         (pushed || !enabled || grayed) ? Sys(win::COLOR_BTNFACE) : Sys(win::COLOR_WINDOW));
    if (value != 0)
        CheckMark(hdc, x + 3, y + 3,
                  (enabled && !grayed) ? Sys(win::COLOR_WINDOWTEXT) : Sys(win::COLOR_BTNSHADOW));
}

void Arrow(win::HDC hdc, int cx, int cy, Direction dir, int size, win::COLORREF color) {
    // A filled triangle `size` rows deep pointing in `dir`, centred on (cx, cy).
    for (int i = 0; i < size; ++i) {
        // With size 4, Down, centred at (10,10), row 0 spans x 7 to 13 at y 8, and row 3 is the
        // single pixel (10,11).
        const int half = size - 1 - i;  // row i has 2 * half + 1 pixels
        switch (dir) {
            case Direction::Down:
                HLine(hdc, cx - half, cx + half + 1, cy - size / 2 + i, color);
                break;
            case Direction::Up:
                HLine(hdc, cx - half, cx + half + 1, cy + size / 2 - i, color);
                break;
            case Direction::Right:
                VLine(hdc, cx - size / 2 + i, cy - half, cy + half + 1, color);
                break;
            case Direction::Left:
                VLine(hdc, cx + size / 2 - i, cy - half, cy + half + 1, color);
                break;
        }
    }
}

}  // namespace forms::draw
