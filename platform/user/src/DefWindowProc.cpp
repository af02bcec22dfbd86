// What a window does with a message its own procedure leaves alone.
#include <algorithm>
#include <cstring>

#include "Internal.h"
#include "core/Ansi.h"

namespace user::detail {
namespace {

// A class background is a brush handle or a system colour index + 1.
win::HBRUSH ResolveBrush(win::HBRUSH b) {
    // Values from 1 to COLOR_COUNT are colour indexes plus one; for example, COLOR_WINDOW + 1
    // gives GetSysColorBrush(COLOR_WINDOW). Any other value, 0 included, is returned unchanged as
    // a brush.
    if (b > 0 && b <= static_cast<win::HBRUSH>(win::COLOR_COUNT))
        return win::GetSysColorBrush(static_cast<int>(b) - 1);
    return b;
}

// Fills only the DC's clip box, so erasing stays within what the DC may draw. It returns 1 when it
// filled, and 0 when there is no brush, no DC, or GetClipBox returns 0.
win::LRESULT EraseBackground(Window& w, win::HDC hdc) {
    const win::HBRUSH brush = ResolveBrush(w.cls->background);
    if (!brush || !hdc) return 0;
    win::RECT r;
    if (win::GetClipBox(hdc, &r) == 0) return 0;
    win::FillRect(hdc, &r, brush);
    return 1;
}

// The parent gets the first say, and a nonzero answer ends the search. The window is then looked
// up again by handle because the parent's procedure may have destroyed it during the Send. The
// hit-test code is the signed low word of lParam. In the client area the class cursor is used, and
// a class without one returns FALSE with the cursor unchanged. Frame edges give sizing arrows;
// anything else gives the arrow.
win::LRESULT SetCursorFor(Window& w, win::WPARAM wParam, win::LPARAM lParam) {
    const win::HWND hwnd = w.hwnd;
    if (w.IsChild()) {
        if (Send(w.parent, win::WM_SETCURSOR, wParam, lParam)) return win::TRUE;
    }
    Window* self = Win(hwnd);
    if (!self) return win::FALSE;
    const auto hit = static_cast<win::SHORT>(win::LOWORD(static_cast<std::uintptr_t>(lParam)));
    const char* shape = win::IDC_ARROW;
    switch (hit) {
        case win::HTCLIENT:
            if (!self->cls->cursor) return win::FALSE;
            win::SetCursor(self->cls->cursor);
            return win::TRUE;
        case win::HTLEFT:
        case win::HTRIGHT:
            shape = win::IDC_SIZEWE;
            break;
        case win::HTTOP:
        case win::HTBOTTOM:
            shape = win::IDC_SIZENS;
            break;
        case win::HTTOPLEFT:
        case win::HTBOTTOMRIGHT:
            shape = win::IDC_SIZENWSE;
            break;
        case win::HTTOPRIGHT:
        case win::HTBOTTOMLEFT:
            shape = win::IDC_SIZENESW;
            break;
        default:
            break;
    }
    win::SetCursor(win::LoadCursorA(0, shape));
    return win::TRUE;
}

// Any wParam other than ICON_BIG sets the small slot. The native window shows the big icon, or the
// small one when there is no big icon.
void SetIconSlot(Window& w, win::WPARAM which, win::HICON icon) {
    if (which == win::ICON_BIG) {
        w.iconBig = icon;
    } else {
        w.iconSmall = icon;
    }
    if (IsTopLevel(w) && w.native) {
        St().driver->SetNativeIcon(w.hwnd, w.iconBig ? w.iconBig : w.iconSmall);
    }
}

}  // namespace
}  // namespace user::detail

namespace win {

using namespace user::detail;

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A stale handle gets 0 for every message.
    Window* w = Win(hwnd);
    if (!w) return 0;
    switch (msg) {
        // Takes the initial title from the creation record, converting ANSI to UTF-8; an
        // integer-resource name is skipped. Returning TRUE lets creation continue.
        case WM_NCCREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) {
                w->text = core::AnsiToUtf8(cs->lpszName);
            }
            return TRUE;
        }
        case WM_NCHITTEST:
            return NcHitTest(*w, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        case WM_NCPAINT:
            DrawNonClient(hwnd);
            return 0;
        case WM_NCACTIVATE:
            // Only windows with both WS_CAPTION bits get their frame marked for redrawing.
            if ((w->style & WS_CAPTION) == WS_CAPTION) w->ncDirty = true;
            return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint and EndPaint validate the update area; without them the window would stay
            // invalid and WM_PAINT would come back again and again.
            if (BeginPaint(hwnd, &ps)) EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return EraseBackground(*w, static_cast<HDC>(wParam));
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lParam);
            w->text = text ? core::AnsiToUtf8(text) : std::string();
            if ((w->style & WS_CAPTION) == WS_CAPTION) w->ncDirty = true;
            if (IsTopLevel(*w) && w->native) St().driver->SetNativeTitle(hwnd, NativeTitle(w->text));
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lParam);
            // wParam is the buffer size, terminator included. The text is converted to ANSI on
            // each call, cut to wParam - 1 bytes, and the count is returned without the
            // terminator. For example, Hello with wParam 4 copies Hel and returns 3.
            if (!buffer || wParam == 0) return 0;
            const std::string ansi = core::Utf8ToAnsi(w->text);
            const std::size_t n = std::min<std::size_t>(wParam - 1, ansi.size());
            std::memcpy(buffer, ansi.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            // The length is in ANSI bytes, so it matches what WM_GETTEXT copies.
            return static_cast<LRESULT>(core::Utf8ToAnsi(w->text).size());
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SETCURSOR:
            return SetCursorFor(*w, wParam, lParam);
        case WM_MOUSEACTIVATE:
            // A child defers to its parent chain first and uses the first nonzero answer;
            // otherwise the window activates.
            if (w->IsChild()) {
                if (const LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam)) return r;
            }
            return MA_ACTIVATE;
        case WM_ACTIVATE:
            // On activation the window takes the focus unless the focus is already on it or inside
            // it, so a focused child keeps it.
            if (LOWORD(wParam) != WA_INACTIVE && !IsSelfOrDescendant(hwnd, St().focus)) {
                SetFocus(hwnd);
            }
            return 0;
        case WM_CANCELMODE:
            if (St().capture == hwnd) ReleaseCapture();
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of the command are ignored.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    Send(hwnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    break;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                    break;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 is sent as SC_CLOSE to the root window, so the root's own procedure decides
            // whether to close.
            if (wParam == VK_F4 && (lParam & KF_ALTDOWN_BIT)) {
                Send(RootOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
            // Releasing Alt on its own, or F10, opens the key menu of the root window. The flag is
            // cleared so one release fires only once.
            if ((wParam == VK_MENU && St().altAlone) || wParam == VK_F10) {
                St().altAlone = false;
                Send(RootOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR:
            // The typed character is passed on as the command's lParam.
            if (lParam & KF_ALTDOWN_BIT) Send(RootOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, wParam);
            return 0;
        case WM_NCLBUTTONUP:
            // Clicks on the caption buttons become system commands. The maximize button toggles on
            // the current WS_MAXIMIZE bit, and the window is looked up again because the earlier
            // Sends may have destroyed it.
            if (wParam == static_cast<WPARAM>(HTCLOSE)) Send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            if (wParam == static_cast<WPARAM>(HTMINBUTTON)) Send(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            if (wParam == static_cast<WPARAM>(HTMAXBUTTON)) {
                const bool zoomed = Win(hwnd) && (Win(hwnd)->style & WS_MAXIMIZE);
                Send(hwnd, WM_SYSCOMMAND, zoomed ? SC_RESTORE : SC_MAXIMIZE, 0);
            }
            return 0;
        case WM_SETICON: {
            // Returns the icon that was in the same slot before.
            const HICON old = wParam == ICON_BIG ? w->iconBig : w->iconSmall;
            SetIconSlot(*w, wParam, static_cast<HICON>(lParam));
            return static_cast<LRESULT>(old);
        }
        case WM_GETICON:
            return static_cast<LRESULT>(wParam == ICON_BIG ? w->iconBig : w->iconSmall);
        case WM_MOUSEWHEEL:
        case WM_CONTEXTMENU:
            // Wheel and context-menu messages climb the parent chain; a top-level window returns
            // 0.
            if (w->IsChild()) return Send(w->parent, msg, wParam, lParam);
            return 0;
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            const HDC hdc = static_cast<HDC>(wParam);
            // Edit and list boxes get the window colours, and every other control gets the
            // button-face colours; the returned brush fills the control's background.
            const bool field = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
            const int back = field ? COLOR_WINDOW : COLOR_BTNFACE;
            SetTextColor(hdc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
            SetBkColor(hdc, GetSysColor(back));
            return static_cast<LRESULT>(GetSysColorBrush(back));
        }
        default:
            return 0;
    }
}

}  // namespace win
