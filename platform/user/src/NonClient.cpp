// The non-client frame: hit testing and drawing of borders, the caption and its buttons.
#include <algorithm>
#include <string>

#include "Internal.h"
#include "core/Ansi.h"

namespace user::detail {

namespace {

// The left inset is taken as the frame thickness on every side.
int FrameThickness(const Window& w) {
    const win::RECT in = NcInsets(w);
    return in.left;
}

bool HasCaption(const Window& w) {
    return (w.style & win::WS_CAPTION) == win::WS_CAPTION;
}

// The caption bar and the close box, in window coordinates.
win::RECT CaptionRect(const Window& w) {
    // The bar starts inside the frame and leaves one row under it for DrawNonClient: frame 4,
    // width 200 and CaptionHeight 19 give {4,4,196,22}.
    const int f = FrameThickness(w);
    const int width = w.rect.right - w.rect.left;
    return {f, f, width - f, f + CaptionHeight() - 1};
}

win::RECT CloseBoxRect(const Window& w) {
    const win::RECT c = CaptionRect(w);
    // The box is 2 pixels wider than it is tall and inset 2 from the bar's top and right; a bar 18
    // high gives size 14 and, for the caption above, {178,6,194,20}. A very short bar clamps size
    // at 0.
    const int size = std::max(0, (c.bottom - c.top) - 4);
    return {c.right - 2 - size - 2, c.top + 2, c.right - 2, c.top + 2 + size};
}

// A window with either a minimise or a maximise button shows both, the one it lacks disabled.
bool HasMinMaxPair(const Window& w) {
    // Both buttons need WS_SYSMENU as well as at least one of the two box styles.
    return (w.style & win::WS_SYSMENU) && (w.style & (win::WS_MINIMIZEBOX | win::WS_MAXIMIZEBOX));
}

// The maximise button two pixels left of the close box, the minimise button touching it.
win::RECT MaxBoxRect(const Window& w) {
    const win::RECT close = CloseBoxRect(w);
    const int width = close.right - close.left;
    // Both buttons are as wide as the close box: with the close box at {178,6,194,20}, maximise is
    // {160,6,176,20} and minimise {144,6,160,20}.
    return {close.left - 2 - width, close.top, close.left - 2, close.bottom};
}

win::RECT MinBoxRect(const Window& w) {
    const win::RECT max = MaxBoxRect(w);
    return {max.left - (max.right - max.left), max.top, max.left, max.bottom};
}

void Fill(win::HDC hdc, win::RECT r, int sysColor) {
    win::FillRect(hdc, &r, win::GetSysColorBrush(sysColor));
}

// A two-pixel raised (or sunken) edge just inside `r`.
void Edge(win::HDC hdc, win::RECT r, bool raised) {
    // A raised edge is light on the top and left and dark on the bottom and right; sunken swaps
    // them, and the outer and inner passes use different shades.
    const int outerLight = raised ? win::COLOR_3DLIGHT : win::COLOR_BTNSHADOW;
    const int outerDark = raised ? win::COLOR_3DDKSHADOW : win::COLOR_BTNHIGHLIGHT;
    const int innerLight = raised ? win::COLOR_BTNHIGHLIGHT : win::COLOR_3DDKSHADOW;
    const int innerDark = raised ? win::COLOR_BTNSHADOW : win::COLOR_3DLIGHT;
    for (int pass = 0; pass < 2; ++pass) {
        const int light = pass == 0 ? outerLight : innerLight;
        const int dark = pass == 0 ? outerDark : innerDark;
        // The light top and left lines stop one pixel short, so the dark lines own the far
        // corners.
        Fill(hdc, {r.left, r.top, r.right - 1, r.top + 1}, light);
        Fill(hdc, {r.left, r.top, r.left + 1, r.bottom - 1}, light);
        Fill(hdc, {r.left, r.bottom - 1, r.right, r.bottom}, dark);
        Fill(hdc, {r.right - 1, r.top, r.right, r.bottom}, dark);
        r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
}

// The glyph of a minimise, maximise or restore button, from its pixel rows: '#' drawn. A
// disabled glyph is etched: highlight one pixel down and right, then shadow.
void Glyph(win::HDC hdc, const win::RECT& box, const char* const* rows, int height, bool enabled) {
    // Rows are read up to the length of the first row, so each row must be at least that long.
    const int width = static_cast<int>(std::char_traits<char>::length(rows[0]));
    // The glyph is centred with integer division; a 9-wide glyph in a 16-wide box starts 3 pixels
    // in.
    const int x0 = box.left + ((box.right - box.left) - width) / 2;
    const int y0 = box.top + ((box.bottom - box.top) - height) / 2;
    auto draw = [&](int dx, int dy, win::COLORREF colour) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (rows[y][x] == '#') win::SetPixelV(hdc, x0 + x + dx, y0 + y + dy, colour);
    };
    if (enabled) {
        draw(0, 0, win::GetSysColor(win::COLOR_BTNTEXT));
    } else {
        // The highlight goes first and the shadow over it, so only the offset edge of the
        // highlight shows.
        draw(1, 1, win::GetSysColor(win::COLOR_BTNHIGHLIGHT));
        draw(0, 0, win::GetSysColor(win::COLOR_BTNSHADOW));
    }
}

constexpr const char* kMinimizeGlyph[] = {"######", "######"};
constexpr const char* kMaximizeGlyph[] = {
    "#########", "#########", "#.......#", "#.......#", "#.......#",
    "#.......#", "#.......#", "#.......#", "#########",
};
constexpr const char* kRestoreGlyph[] = {
    "..######", "..######", "..#....#", "######.#", "######.#",
    "#....###", "#....#..", "#....#..", "######..",
};

void MinMaxButtons(win::HDC hdc, const Window& w) {
    const win::RECT min = MinBoxRect(w);
    const win::RECT max = MaxBoxRect(w);
    for (const win::RECT& box : {min, max}) {
        Fill(hdc, box, win::COLOR_BTNFACE);
        Edge(hdc, box, true);
    }
    // The minimise bar sits low in its box, as an underscore does.
    win::RECT low = min;
    // Moves the top to just below the middle, so the 2-row bar sits low: a box from 6 to 20 gets a
    // top of 14 and the bar drawn at rows 16 and 17.
    low.top += (min.bottom - min.top) / 2 + 1;
    Glyph(hdc, low, kMinimizeGlyph, 2, (w.style & win::WS_MINIMIZEBOX) != 0);
    const bool zoomed = (w.style & win::WS_MAXIMIZE) != 0;
    // A maximised window shows the restore glyph in the maximise box.
    Glyph(hdc, max, zoomed ? kRestoreGlyph : kMaximizeGlyph, 9,
          (w.style & win::WS_MAXIMIZEBOX) != 0);
}

}  // namespace

// The caption looks active for the active window, and also for its owner when the active window is
// an owned popup with a non-default role.
bool IsActiveCaption(const Window& w) {
    const win::HWND active = St().active;
    if (active == w.hwnd) return true;
    // An owner keeps its active look while one of its owned popups (a menu) is active.
    Window* a = Win(active);
    return a && a->owner == w.hwnd && a->role != WindowRole::Default;
}

win::LRESULT NcHitTest(Window& w, win::POINT pt) {
    const win::RECT wr = WindowRectScreen(w);
    // Points are tested outward from the client: client area, then the caption and its buttons,
    // then resize borders, else plain border.
    if (!Contains(wr, pt)) return win::HTNOWHERE;
    if (Contains(ClientRectScreen(w), pt)) return win::HTCLIENT;
    const win::POINT local{pt.x - wr.left, pt.y - wr.top};
    // Caption and box rectangles are in window coordinates, so the point is first made relative to
    // the window's corner.
    if (HasCaption(w) && Contains(CaptionRect(w), local)) {
        if ((w.style & win::WS_SYSMENU) && Contains(CloseBoxRect(w), local)) return win::HTCLOSE;
        // A disabled button is part of the caption.
        if (HasMinMaxPair(w) && (w.style & win::WS_MAXIMIZEBOX) && Contains(MaxBoxRect(w), local))
            return win::HTMAXBUTTON;
        if (HasMinMaxPair(w) && (w.style & win::WS_MINIMIZEBOX) && Contains(MinBoxRect(w), local))
            return win::HTMINBUTTON;
        return win::HTCAPTION;
    }
    if (w.style & win::WS_THICKFRAME) {
        const int width = wr.right - wr.left;
        const int height = wr.bottom - wr.top;
        // Corner zones reach one caption height along each edge from a corner.
        const int corner = CaptionHeight();
        const bool left = local.x < FrameThickness(w);
        const bool right = local.x >= width - FrameThickness(w);
        const bool top = local.y < FrameThickness(w);
        const bool bottom = local.y >= height - FrameThickness(w);
        const bool nearLeft = local.x < corner;
        const bool nearRight = local.x >= width - corner;
        const bool nearTop = local.y < corner;
        const bool nearBottom = local.y >= height - corner;
        // Width 300, frame 4, caption height 18: local (2,10) is on the left edge near the top, so
        // HTTOPLEFT; (2,100) is only HTLEFT.
        if ((top && nearLeft) || (left && nearTop)) return win::HTTOPLEFT;
        if ((top && nearRight) || (right && nearTop)) return win::HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return win::HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return win::HTBOTTOMRIGHT;
        if (left) return win::HTLEFT;
        if (right) return win::HTRIGHT;
        if (top) return win::HTTOP;
        if (bottom) return win::HTBOTTOM;
    }
    return win::HTBORDER;
}

namespace {

// The part of a title the caption bar can show. The bar ends the title with an ellipsis where it
// stops fitting, and a start of the title already wider than the bar ends the same way, so a
// title of megabytes is converted and laid out only as far as that start.
std::string ShownTitle(win::HDC hdc, std::string_view utf8, int width) {
    // Converts 256 code points, then 512 and so on, until the whole title is converted or the
    // converted start is wider than the bar; DrawTextA then cuts it with an ellipsis. If the
    // extent cannot be measured, doubling goes on until the whole title is converted.
    for (std::size_t chars = 256;; chars *= 2) {
        std::size_t end = 0;
        for (std::size_t n = 0; n < chars && end < utf8.size(); ++n) core::NextCodePoint(utf8, end);
        std::string ansi = core::Utf8ToAnsi(utf8.substr(0, end));
        if (end == utf8.size()) return ansi;
        win::SIZE size{0, 0};
        if (win::GetTextExtentPoint32A(hdc, ansi.data(), static_cast<int>(ansi.size()), &size) &&
            size.cx > width)
            return ansi;
    }
}

}  // namespace

void DrawNonClient(win::HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w) return;
    const win::RECT in = NcInsets(*w);
    // A window with no insets has no frame to draw.
    if (!in.left && !in.top && !in.right && !in.bottom) return;
    const int width = w->rect.right - w->rect.left;
    const int height = w->rect.bottom - w->rect.top;
    const win::HDC hdc = win::GetWindowDC(hwnd);
    if (!hdc) return;
    const win::RECT client = ClientRectInWindow(*w);
    // Excluding the client area keeps frame drawing from touching what the client painted.
    win::ExcludeClipRect(hdc, client.left, client.top, client.right, client.bottom);

    win::RECT r{0, 0, width, height};
    const bool framed = (w->style & (win::WS_THICKFRAME | win::WS_DLGFRAME)) ||
                        (w->exStyle & win::WS_EX_DLGMODALFRAME);
    if (framed) {
        Fill(hdc, r,
             (w->style & win::WS_THICKFRAME) ? win::COLOR_ACTIVEBORDER : win::COLOR_BTNFACE);
        Edge(hdc, r, true);
        const int f = FrameThickness(*w) - ((w->exStyle & win::WS_EX_CLIENTEDGE) ? 2 : 0) -
                      ((w->exStyle & win::WS_EX_STATICEDGE) ? 1 : 0);
        r = {f, f, width - f, height - f};
    } else if (w->style & win::WS_BORDER) {
        win::FrameRect(hdc, &r, win::GetSysColorBrush(win::COLOR_WINDOWFRAME));
        r = {1, 1, width - 1, height - 1};
    }
    if (HasCaption(*w)) {
        const bool active = IsActiveCaption(*w);
        win::RECT cap = CaptionRect(*w);
        Fill(hdc, cap, active ? win::COLOR_ACTIVECAPTION : win::COLOR_INACTIVECAPTION);
        // Fills the one row that CaptionRect leaves below the bar.
        Fill(hdc, {cap.left, cap.bottom, cap.right, cap.bottom + 1}, win::COLOR_BTNFACE);
        win::RECT text = cap;
        text.left += 4;
        if (w->style & win::WS_SYSMENU) {
            const win::RECT box = CloseBoxRect(*w);
            // The title stops 2 pixels left of the leftmost button.
            text.right = (HasMinMaxPair(*w) ? MinBoxRect(*w).left : box.left) - 2;
            if (HasMinMaxPair(*w)) MinMaxButtons(hdc, *w);
            Fill(hdc, box, win::COLOR_BTNFACE);
            Edge(hdc, box, true);
            // The cross: two diagonals, two pixels thick.
            const int m = 4;
            // Box {178,6,194,20} with m 4: i runs 0 to 7, x from 182 to 189; one diagonal goes
            // down from y 9 and the other up from y 16, each drawn again at x+1.
            for (int i = 0; box.left + m + i < box.right - m; ++i) {
                const int x = box.left + m + i;
                const int y1 = box.top + m - 1 + i;
                const int y2 = box.bottom - m - i;
                for (int t = 0; t < 2; ++t) {
                    win::SetPixelV(hdc, x + t, y1, win::GetSysColor(win::COLOR_BTNTEXT));
                    win::SetPixelV(hdc, x + t, y2, win::GetSysColor(win::COLOR_BTNTEXT));
                }
            }
        }
        if (!w->text.empty()) {
            // The font is made for this one draw and deleted afterwards; the old font is selected
            // back first.
            const win::HFONT font =
                win::CreateFontA(-11, 0, 0, 0, win::FW_BOLD, 0, 0, 0, win::ANSI_CHARSET, 0, 0, 0, 0,
                                 "MS Sans Serif");
            const win::HGDIOBJ oldFont = font ? win::SelectObject(hdc, font) : 0;
            const std::string title = ShownTitle(hdc, w->text, text.right - text.left);
            win::SetBkMode(hdc, win::TRANSPARENT);
            win::SetTextColor(hdc, win::GetSysColor(active ? win::COLOR_CAPTIONTEXT
                                                           : win::COLOR_INACTIVECAPTIONTEXT));
            win::DrawTextA(
                hdc, title.c_str(), static_cast<int>(title.size()), &text,
                win::DT_SINGLELINE | win::DT_VCENTER | win::DT_END_ELLIPSIS | win::DT_NOPREFIX);
            if (oldFont) win::SelectObject(hdc, oldFont);
            if (font) win::DeleteObject(font);
        }
        r.top = cap.bottom + 1;
    }
    if (w->exStyle & win::WS_EX_CLIENTEDGE) {
        // A client edge is a sunken 2-pixel edge just outside the client area; a static edge is a
        // single shadow line.
        Edge(hdc, {client.left - 2, client.top - 2, client.right + 2, client.bottom + 2}, false);
    } else if (w->exStyle & win::WS_EX_STATICEDGE) {
        win::RECT e{client.left - 1, client.top - 1, client.right + 1, client.bottom + 1};
        win::FrameRect(hdc, &e, win::GetSysColorBrush(win::COLOR_BTNSHADOW));
    }
    win::ReleaseDC(hwnd, hdc);
}

}  // namespace user::detail
