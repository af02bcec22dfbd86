// The tooltip window class. Per tooltip window: its tools, the tool under the pointer, and
// three timers: the initial delay, the automatic pop, and a watch on the pointer that notices
// when it leaves the tool (the tool's window relays nothing once the pointer is elsewhere).
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Internal.h"
#include "user/CommCtrl.h"

namespace user::detail {

namespace {

// Timer ids are per tooltip window. The watch timer checks the pointer every 100 ms.
constexpr win::UINT_PTR kShowTimer = 1;
constexpr win::UINT_PTR kPopTimer = 2;
constexpr win::UINT_PTR kWatchTimer = 3;
constexpr win::UINT kWatchInterval = 100;

// A tool is identified by its hwnd and id. With TTF_IDISHWND the id holds the tool's window, and
// rect is not used.
struct Tool {
    win::UINT flags = 0;
    win::HWND hwnd = 0;
    win::UINT_PTR id = 0;
    win::RECT rect;
    win::HINSTANCE hinst = 0;
    // When set, the text is requested with TTN_NEEDTEXTA each time the tip is shown.
    bool callback = false;
    std::string text;  // ANSI
    win::LPARAM lParam = 0;
};

struct Tip {
    std::vector<Tool> tools;
    bool active = true;
    int current = -1;  // index of the tool under the pointer
    bool shown = false;
    bool suppressed = false;  // popped or clicked: no tip until the pointer leaves the tool
    // Delays are in milliseconds. The defaults keep the TTDT_AUTOMATIC ratios: autopop is ten
    // times initial, and reshow is a fifth of it.
    int initial = 500;
    int autopop = 5000;
    int reshow = 100;
    // A positive width wraps words at that width. Otherwise the text stays on one line.
    int maxWidth = -1;
    std::string text;  // ANSI, as shown
};

// Entries are keyed by tooltip window. One is made at WM_NCCREATE and erased at WM_NCDESTROY.
std::map<win::HWND, Tip>& Tips() {
    static std::map<win::HWND, Tip> tips;
    return tips;
}

win::HWND ToolWindow(const Tool& t) {
    return (t.flags & win::TTF_IDISHWND) ? static_cast<win::HWND>(t.id) : t.hwnd;
}

// The tool's area in screen coordinates.
win::RECT ToolArea(const Tool& t) {
    const win::HWND h = ToolWindow(t);
    Window* w = Win(h);
    // A destroyed tool window gives an empty area, which Contains never matches.
    if (!w) return {};
    if (t.flags & win::TTF_IDISHWND) return ClientRectScreen(*w);
    // A rectangle tool is in client coordinates. A client origin of (100,200) moves {5,5,25,15} to
    // {105,205,125,215}.
    const win::POINT o = ClientOriginScreen(*w);
    return Offset(t.rect, o.x, o.y);
}

int FindTool(const Tip& tip, win::HWND hwnd, win::UINT_PTR id) {
    for (std::size_t i = 0; i < tip.tools.size(); ++i) {
        if (tip.tools[i].hwnd == hwnd && tip.tools[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

// The point is in the client coordinates of from. When tools overlap, the one added first wins.
int ToolAt(const Tip& tip, win::HWND from, win::POINT client) {
    for (std::size_t i = 0; i < tip.tools.size(); ++i) {
        const Tool& t = tip.tools[i];
        if (t.flags & win::TTF_IDISHWND) {
            if (static_cast<win::HWND>(t.id) == from) return static_cast<int>(i);
        } else if (t.hwnd == from && Contains(t.rect, client)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// "&x" shows as "x" and "&&" as "&", as in menu captions.
std::string StripPrefixes(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            // A trailing lone '&' is dropped, so "&File && Edit" shows as "File & Edit".
            if (i + 1 < s.size()) out += s[++i];
            continue;
        }
        out += s[i];
    }
    return out;
}

void Notify(win::HWND tipHwnd, const Tool& t, win::UINT code) {
    win::NMHDR hdr;
    hdr.hwndFrom = tipHwnd;
    hdr.idFrom = t.id;
    hdr.code = code;
    // The notification goes to the tool's hwnd field, with the tool id as wParam.
    Send(t.hwnd, win::WM_NOTIFY, t.id, reinterpret_cast<win::LPARAM>(&hdr));
}

std::string TextOf(win::HWND tipHwnd, const Tool& t) {
    if (!t.callback) return t.text;
    win::NMTTDISPINFOA di;
    di.hdr.hwndFrom = tipHwnd;
    di.hdr.idFrom = t.id;
    di.hdr.code = win::TTN_NEEDTEXTA;
    // lpszText starts at the built-in buffer, so the handler can either fill that buffer or point
    // elsewhere.
    di.lpszText = di.szText;
    di.hinst = t.hinst;
    di.uFlags = t.flags;
    di.lParam = t.lParam;
    Send(t.hwnd, win::WM_NOTIFY, t.id, reinterpret_cast<win::LPARAM>(&di));
    if (di.lpszText == di.szText)
        return std::string(di.szText, strnlen(di.szText, sizeof di.szText));
    // A null pointer, a repeated callback marker or a resource id yields no text.
    if (!di.lpszText || di.lpszText == win::LPSTR_TEXTCALLBACKA ||
        win::IS_INTRESOURCE(di.lpszText)) {
        return {};
    }
    return di.lpszText;
}

void Hide(win::HWND hwnd, Tip& tip) {
    // The pop timer is killed even when nothing is shown. TTN_POP goes out only for a tip that was
    // visible.
    win::KillTimer(hwnd, kPopTimer);
    if (!tip.shown) return;
    tip.shown = false;
    win::ShowWindow(hwnd, win::SW_HIDE);
    if (tip.current >= 0 && tip.current < static_cast<int>(tip.tools.size())) {
        Notify(hwnd, tip.tools[static_cast<std::size_t>(tip.current)], win::TTN_POP);
    }
}

void Leave(win::HWND hwnd, Tip& tip) {
    win::KillTimer(hwnd, kShowTimer);
    win::KillTimer(hwnd, kWatchTimer);
    Hide(hwnd, tip);
    // Clearing the current tool and the suppression lets the next tool entered show its tip.
    tip.current = -1;
    tip.suppressed = false;
}

void Show(win::HWND hwnd) {
    auto it = Tips().find(hwnd);
    if (it == Tips().end()) return;
    Tip& tip = it->second;
    if (tip.current < 0 || tip.current >= static_cast<int>(tip.tools.size()) || !tip.active ||
        tip.suppressed) {
        return;
    }
    // The tool is copied because the text request can change the tool list.
    const Tool tool = tip.tools[static_cast<std::size_t>(tip.current)];
    Window* self = Win(hwnd);
    const win::HWND toolWindow = ToolWindow(tool);
    if (!self || !Win(toolWindow)) return;
    // Without TTS_ALWAYSTIP, a tip shows only while the tool's top-level window is active.
    if (!(self->style & win::TTS_ALWAYSTIP) && St().active != RootOf(toolWindow)) return;
    std::string text = TextOf(hwnd, tool);
    // The request may have destroyed the tooltip or changed its state.
    it = Tips().find(hwnd);
    if (it == Tips().end() || !Win(hwnd)) return;
    Tip& again = it->second;
    if (!(Win(hwnd)->style & win::TTS_NOPREFIX)) text = StripPrefixes(text);
    // With empty text nothing is shown, and shown stays false.
    if (text.empty()) return;
    again.text = text;
    // The window's text is the tip's, for whoever reads it (screen readers, tests).
    win::SetWindowTextA(hwnd, text.c_str());
    // Setting the text sends messages whose handlers may destroy the tooltip.
    if (!Win(hwnd)) return;

    const win::HDC screen = win::GetDC(0);
    const win::HGDIOBJ old = win::SelectObject(screen, win::GetStockObject(win::DEFAULT_GUI_FONT));
    // With width 0 and a single line, DrawTextA measures the text's natural width. With a maximum
    // width it wraps to that width.
    win::RECT measure{0, 0, again.maxWidth > 0 ? again.maxWidth : 0, 0};
    const win::UINT fmt = win::DT_CALCRECT | win::DT_NOPREFIX |
                          (again.maxWidth > 0 ? win::DT_WORDBREAK : win::DT_SINGLELINE);
    win::DrawTextA(screen, text.c_str(), static_cast<int>(text.size()), &measure, fmt);
    win::SelectObject(screen, old);
    win::ReleaseDC(0, screen);

    const win::RECT in = NcInsets(*Win(hwnd));
    // The padding is 4 on each side across and 2 down, matching Paint's inset, plus the frame.
    // Text of 60x13 with 1-pixel borders gives 70x19.
    const int w = (measure.right - measure.left) + 8 + in.left + in.right;
    const int h = (measure.bottom - measure.top) + 4 + in.top + in.bottom;
    const win::SIZE scr = St().driver->ScreenSize();
    const win::POINT cursor = St().cursorPos;
    int x = cursor.x;
    // The tip goes 20 pixels below the pointer. At the screen's right edge it moves left. At the
    // bottom it goes above the pointer: on an 800x600 screen with the pointer at (780,590) and a
    // 70x19 tip, x is 730 and y is 569.
    int y = cursor.y + 20;
    if (x + w > scr.cx) x = std::max(0, scr.cx - w);
    if (y + h > scr.cy) y = std::max(0, cursor.y - h - 2);
    again.shown = true;
    win::SetWindowPos(hwnd, win::HWND_TOPMOST, x, y, w, h,
                      win::SWP_NOACTIVATE | win::SWP_SHOWWINDOW);
    win::InvalidateRect(hwnd, nullptr, win::TRUE);
    Notify(hwnd, tool, win::TTN_SHOW);
    // Showing and notifying can destroy the tooltip, so it is looked up again before the pop timer
    // is armed.
    if (Win(hwnd) && again.autopop > 0) {
        win::SetTimer(hwnd, kPopTimer, static_cast<win::UINT>(again.autopop), nullptr);
    }
}

void Relay(win::HWND hwnd, Tip& tip, const win::MSG& m) {
    switch (m.message) {
        case win::WM_MOUSEMOVE: {
            // The coordinates are in the client area of the window that received the message.
            const int at =
                ToolAt(tip, m.hwnd, {win::GET_X_LPARAM(m.lParam), win::GET_Y_LPARAM(m.lParam)});
            if (at < 0) {
                Leave(hwnd, tip);
                return;
            }
            if (at != tip.current) {
                const bool wasShown = tip.shown;
                Leave(hwnd, tip);
                tip.current = at;
                win::SetTimer(hwnd, kWatchTimer, kWatchInterval, nullptr);
                // Moving straight from one visible tip to another tool uses the shorter reshow
                // delay.
                win::SetTimer(hwnd, kShowTimer,
                              static_cast<win::UINT>(wasShown ? tip.reshow : tip.initial), nullptr);
            } else if (!tip.shown && !tip.suppressed) {
                // The pointer has to rest: every move starts the wait again.
                win::SetTimer(hwnd, kShowTimer, static_cast<win::UINT>(tip.initial), nullptr);
            }
            return;
        }
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN:
        case win::WM_MBUTTONDOWN:
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONUP:
        case win::WM_MBUTTONUP:
            win::KillTimer(hwnd, kShowTimer);
            Hide(hwnd, tip);
            // A click keeps the tip hidden until the pointer leaves the tool. With no current
            // tool, nothing is suppressed.
            tip.suppressed = tip.current >= 0;
            return;
        default:
            return;
    }
}

void Watch(win::HWND hwnd, Tip& tip) {
    if (tip.current < 0 || tip.current >= static_cast<int>(tip.tools.size())) {
        Leave(hwnd, tip);
        return;
    }
    const Tool& t = tip.tools[static_cast<std::size_t>(tip.current)];
    const win::POINT p = St().cursorPos;
    const win::HWND toolWindow = ToolWindow(t);
    // A destroyed tool window, or a pointer outside the tool's screen area, ends the visit.
    if (!Win(toolWindow) || !Contains(ToolArea(t), p)) {
        Leave(hwnd, tip);
        return;
    }
    // Covered by another window: the pointer is not over the tool any more. A window tool is
    // that window alone; its child windows are tools of their own, or none. A window holding the
    // capture gets the mouse over its children too, so its area is all its own.
    const win::HWND under = HitTestWindow(p, 0, nullptr);
    const bool over = under == toolWindow ||
                      (St().capture == toolWindow && win::IsChild(toolWindow, under)) ||
                      (!(t.flags & win::TTF_IDISHWND) && win::IsChild(toolWindow, under));
    if (!over) Leave(hwnd, tip);
}

void Paint(win::HWND hwnd) {
    win::PAINTSTRUCT ps;
    const win::HDC hdc = win::BeginPaint(hwnd, &ps);
    if (!hdc) return;
    win::RECT r;
    win::GetClientRect(hwnd, &r);
    // The background fills the whole client area. The text is inset by the same padding Show
    // measured with.
    win::FillRect(hdc, &r, win::GetSysColorBrush(win::COLOR_INFOBK));
    auto it = Tips().find(hwnd);
    if (it != Tips().end() && !it->second.text.empty()) {
        const std::string& text = it->second.text;
        const win::HGDIOBJ old = win::SelectObject(hdc, win::GetStockObject(win::DEFAULT_GUI_FONT));
        win::SetBkMode(hdc, win::TRANSPARENT);
        win::SetTextColor(hdc, win::GetSysColor(win::COLOR_INFOTEXT));
        win::RECT tr{r.left + 4, r.top + 2, r.right - 4, r.bottom - 2};
        win::DrawTextA(
            hdc, text.c_str(), static_cast<int>(text.size()), &tr,
            win::DT_NOPREFIX | (it->second.maxWidth > 0 ? win::DT_WORDBREAK : win::DT_SINGLELINE));
        win::SelectObject(hdc, old);
    }
    win::EndPaint(hwnd, &ps);
}

win::LRESULT ToolTipProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_NCCREATE: {
            // Whatever style it was created with, a tooltip is a bordered, topmost popup.
            Window* w = Win(hwnd);
            if (!w) return win::FALSE;
            // Only TTS_ALWAYSTIP and TTS_NOPREFIX are kept from the creation style.
            w->style = win::WS_POPUP | win::WS_BORDER |
                       (w->style & (win::TTS_ALWAYSTIP | win::TTS_NOPREFIX));
            w->exStyle |= win::WS_EX_TOOLWINDOW | win::WS_EX_TOPMOST;
            w->owner = 0;
            w->rect = {0, 0, 0, 0};
            // Any stale entry for a reused handle is replaced.
            Tips()[hwnd] = Tip();
            return win::DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case win::WM_NCDESTROY:
            Tips().erase(hwnd);
            return 0;
        case win::WM_NCHITTEST:
            // Hit tests pass through the tip to the windows beneath it.
            return win::HTTRANSPARENT;
        case win::WM_MOUSEACTIVATE:
            return win::MA_NOACTIVATE;
        case win::WM_PAINT:
            Paint(hwnd);
            return 0;
        default:
            break;
    }
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY go to the default procedure.
    auto it = Tips().find(hwnd);
    if (it == Tips().end()) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    Tip& tip = it->second;
    switch (msg) {
        case win::TTM_ACTIVATE:
            tip.active = wParam != 0;
            if (!tip.active) Leave(hwnd, tip);
            return 0;
        case win::TTM_ADDTOOLA: {
            const auto* ti = reinterpret_cast<const win::TOOLINFOA*>(lParam);
            // cbSize must cover every field before lParam. lParam itself is read only when cbSize
            // covers it.
            if (!ti || ti->cbSize < offsetof(win::TOOLINFOA, lParam)) return win::FALSE;
            Tool t;
            t.flags = ti->uFlags;
            t.hwnd = ti->hwnd;
            t.id = ti->uId;
            t.rect = ti->rect;
            t.hinst = ti->hinst;
            t.callback = ti->lpszText == win::LPSTR_TEXTCALLBACKA;
            if (!t.callback && ti->lpszText && !win::IS_INTRESOURCE(ti->lpszText)) {
                t.text = ti->lpszText;
            }
            if (ti->cbSize >= offsetof(win::TOOLINFOA, lpReserved)) t.lParam = ti->lParam;
            // Adding the same hwnd and id again replaces the tool, so the count does not change.
            const int existing = FindTool(tip, t.hwnd, t.id);
            if (existing >= 0) {
                tip.tools[static_cast<std::size_t>(existing)] = t;
            } else {
                tip.tools.push_back(t);
            }
            return win::TRUE;
        }
        case win::TTM_DELTOOLA: {
            const auto* ti = reinterpret_cast<const win::TOOLINFOA*>(lParam);
            if (!ti) return 0;
            const int i = FindTool(tip, ti->hwnd, ti->uId);
            if (i < 0) return 0;
            // Leave reads the current tool, so it runs before the erase. A later current index
            // then shifts down by one.
            if (i == tip.current) Leave(hwnd, tip);
            tip.tools.erase(tip.tools.begin() + i);
            if (tip.current > i) --tip.current;
            return 0;
        }
        case win::TTM_NEWTOOLRECTA:
        case win::TTM_UPDATETIPTEXTA: {
            const auto* ti = reinterpret_cast<const win::TOOLINFOA*>(lParam);
            if (!ti) return 0;
            const int i = FindTool(tip, ti->hwnd, ti->uId);
            if (i < 0) return 0;
            Tool& t = tip.tools[static_cast<std::size_t>(i)];
            if (msg == win::TTM_NEWTOOLRECTA) {
                t.rect = ti->rect;
            } else {
                t.callback = ti->lpszText == win::LPSTR_TEXTCALLBACKA;
                t.text = (!t.callback && ti->lpszText && !win::IS_INTRESOURCE(ti->lpszText))
                             ? ti->lpszText
                             : "";
            }
            return 0;
        }
        case win::TTM_GETTOOLCOUNT:
            return static_cast<win::LRESULT>(tip.tools.size());
        case win::TTM_SETDELAYTIME: {
            // The low word is read as a signed short, so a negative value such as -1 restores the
            // default.
            const int ms =
                static_cast<win::SHORT>(win::LOWORD(static_cast<std::uintptr_t>(lParam)));
            switch (wParam) {
                case win::TTDT_AUTOMATIC:
                    tip.initial = ms < 0 ? 500 : ms;
                    // For example, 300 gives an autopop of 3000 and a reshow of 60.
                    tip.autopop = tip.initial * 10;
                    tip.reshow = tip.initial / 5;
                    break;
                case win::TTDT_INITIAL:
                    tip.initial = ms < 0 ? 500 : ms;
                    break;
                case win::TTDT_AUTOPOP:
                    tip.autopop = ms < 0 ? 5000 : ms;
                    break;
                case win::TTDT_RESHOW:
                    tip.reshow = ms < 0 ? 100 : ms;
                    break;
                default:
                    break;
            }
            return 0;
        }
        case win::TTM_SETMAXTIPWIDTH: {
            const int old = tip.maxWidth;
            tip.maxWidth = static_cast<int>(lParam);
            // The previous width is returned.
            return old;
        }
        case win::TTM_POP:
            Hide(hwnd, tip);
            return 0;
        case win::TTM_RELAYEVENT:
            if (const auto* m = reinterpret_cast<const win::MSG*>(lParam)) Relay(hwnd, tip, *m);
            return 0;
        case win::WM_TIMER:
            if (wParam == kShowTimer) {
                // The show timer fires once: it is killed before Show runs.
                win::KillTimer(hwnd, kShowTimer);
                Show(hwnd);
            } else if (wParam == kPopTimer) {
                Hide(hwnd, tip);
                // After the automatic pop, the tip stays hidden until the pointer leaves the tool.
                tip.suppressed = true;
            } else if (wParam == kWatchTimer) {
                Watch(hwnd, tip);
            }
            return 0;
        default:
            return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void RegisterToolTipClass() {
    win::WNDCLASSEXA wc;
    wc.style = win::CS_DBLCLKS | win::CS_SAVEBITS;
    wc.lpfnWndProc = ToolTipProc;
    wc.hCursor = win::LoadCursorA(0, win::IDC_ARROW);
    wc.lpszClassName = win::TOOLTIPS_CLASSA;
    // The class is registered with the same flag the desktop class uses.
    St().classes.Add(wc, true);
}

}  // namespace user::detail

namespace win {

void InitCommonControls() {
    // Setup registers the tooltip class, so this only makes sure setup has run.
    user::detail::EnsureInit();
}

}  // namespace win
