/*
 * Puts a design-time layer over a form's client window, made of a transparent overlay child, eight
 * small handle windows per selected rectangle, an inverted outline and a popup context menu.
 * Attach subclasses the client window through the static Hooked map so that each of its paints is
 * followed by the designer's client painter. Mouse and key input lands on the overlay, or on a
 * handle, and is passed to the Events callbacks in client pixels. While the menu is open the
 * overlay holds the capture and routes the mouse to the menu first. Detach, also run by the
 * destructor, takes everything down again in reverse.
 */
#include "DesignSurface.h"

#include <algorithm>
#include <map>

#include "forms/WindowBinding.h"
#include "forms/WindowClass.h"
#include "gdi/Gdi.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace designer {

namespace {

constexpr const char* kOverlayClass = "LqDesignOverlay";
constexpr const char* kHandleClass = "LqDesignHandle";
constexpr const char* kMenuClass = "LqDesignMenu";
constexpr int kMenuRow = 20;
constexpr int kMenuWidth = 150;

// Bit 1 is Shift and bit 2 is Control, read from the mouse message's key flags; Ctrl+Shift gives
// 3.
int ShiftOf(win::WPARAM keys) {
    return ((keys & win::MK_SHIFT) ? 1 : 0) | ((keys & win::MK_CONTROL) ? 2 : 0);
}

// The same bits as ShiftOf, read from the keyboard state, plus bit 4 for Alt; a negative
// GetKeyState means the key is down.
int KeyShift() {
    return (win::GetKeyState(win::VK_SHIFT) < 0 ? 1 : 0) |
           (win::GetKeyState(win::VK_CONTROL) < 0 ? 2 : 0) |
           (win::GetKeyState(win::VK_MENU) < 0 ? 4 : 0);
}

win::POINT PointOf(win::LPARAM lParam) {
    return {win::GET_X_LPARAM(lParam), win::GET_Y_LPARAM(lParam)};
}

// The cursor over each handle, clockwise from the top-left corner.
const char* HandleCursor(int which) {
    // 0 and 4 are the top-left and bottom-right corners, 2 and 6 the other two corners, 1 and 5
    // the top and bottom edges; the default covers the side edges 3 and 7.
    switch (which) {
        case 0: case 4: return win::IDC_SIZENWSE;
        case 2: case 6: return win::IDC_SIZENESW;
        case 1: case 5: return win::IDC_SIZENS;
        default: return win::IDC_SIZEWE;
    }
}

}  // namespace

namespace {

// The surface hooked into each designed form's client window.
std::map<win::HWND, DesignSurface*>& Hooked() {
    static std::map<win::HWND, DesignSurface*> hooked;
    return hooked;
}

}  // namespace

DesignSurface::DesignSurface(Events events) : events_(std::move(events)) {}

// The subclass procedure of every hooked client window; it finds its surface in Hooked(), and a
// window that is not listed gets the default procedure.
win::LRESULT DesignSurface::ClientProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                       win::LPARAM lParam) {
    auto it = Hooked().find(hwnd);
    if (it == Hooked().end()) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    DesignSurface* self = it->second;
    // Copied first because Unhook zeroes clientProc_, and the original procedure must still
    // receive WM_NCDESTROY.
    const win::LONG_PTR proc = self->clientProc_;
    if (msg == win::WM_NCDESTROY) {
        self->Unhook();
        return win::CallWindowProcA(proc, hwnd, msg, wParam, lParam);
    }
    if (msg != win::WM_PAINT || !self->clientPainter_)
        return win::CallWindowProcA(proc, hwnd, msg, wParam, lParam);
    // The form paints its back colour; then the grid goes on it, before anything above.
    win::RECT area{};
    // Read before the original procedure runs, since its BeginPaint validates the region and the
    // update rect would then be empty.
    const bool any = win::GetUpdateRect(hwnd, &area, win::FALSE);
    const win::LRESULT result = win::CallWindowProcA(proc, hwnd, msg, wParam, lParam);
    if (any && win::IsWindow(hwnd)) {
        // The painter draws through a fresh DC after the form's own paint, limited by the caller
        // to `area`; it runs only if the window still exists.
        if (const win::HDC hdc = win::GetDC(hwnd)) {
            self->clientPainter_(hdc, area);
            win::ReleaseDC(hwnd, hdc);
        }
    }
    return result;
}

// The original procedure goes back only while ClientProc is still the installed one, so a
// procedure set later by others is not overwritten; the map entry and clientProc_ are cleared
// either way.
void DesignSurface::Unhook() {
    if (!client_ || !clientProc_) return;
    if (win::IsWindow(client_) &&
        win::GetWindowLongPtrA(client_, win::GWLP_WNDPROC) == reinterpret_cast<win::LONG_PTR>(&ClientProc))
        win::SetWindowLongPtrA(client_, win::GWLP_WNDPROC, clientProc_);
    Hooked().erase(client_);
    clientProc_ = 0;
}

DesignSurface::~DesignSurface() { Detach(); }

void DesignSurface::Attach(win::HWND client) {
    // One surface serves one client at a time, so any earlier attachment is taken down first.
    Detach();
    client_ = client;
    forms::EnsureWindowClass(kOverlayClass, &OverlayProc, win::IDC_ARROW);
    forms::EnsureWindowClass(kHandleClass, &HandleProc, win::IDC_ARROW);
    win::RECT r{};
    win::GetClientRect(client, &r);
    // Transparent: the controls below are not cut out of it and paint as they would.
    overlay_ = win::CreateWindowExA(win::WS_EX_TRANSPARENT, kOverlayClass, "",
                                    win::WS_CHILD | win::WS_VISIBLE, 0, 0, r.right, r.bottom,
                                    client, 0, 0, nullptr);
    if (overlay_) forms::BindWindow(overlay_, this);
    // The map entry is made before the procedure is swapped, so ClientProc can find this surface
    // from the first message it gets; a failed swap (returned 0) removes it again.
    Hooked()[client] = this;
    clientProc_ = win::SetWindowLongPtrA(client, win::GWLP_WNDPROC,
                                         reinterpret_cast<win::LONG_PTR>(&ClientProc));
    if (!clientProc_) Hooked().erase(client);
    // Repaints the whole client so that the first pass through ClientProc draws the grid.
    win::InvalidateRect(client, nullptr, win::TRUE);
    // The overlay is created on top of the siblings that already exist; Raise also sets the
    // handles above it.
    Raise();
}

void DesignSurface::Detach() {
    // The menu is closed and the outline inverted back while the overlay still exists, because
    // both use it for the capture and for drawing.
    CloseMenu();
    Outline(nullptr);
    for (HandleWindow& h : handles_) {
        forms::UnbindWindow(h.hwnd);
        if (win::IsWindow(h.hwnd)) win::DestroyWindow(h.hwnd);
    }
    handles_.clear();
    if (overlay_) {
        forms::UnbindWindow(overlay_);
        if (win::IsWindow(overlay_)) win::DestroyWindow(overlay_);
    }
    overlay_ = 0;
    if (clientProc_) {
        Unhook();
        // Repaints the client so that the grid drawn through the hook disappears.
        if (win::IsWindow(client_)) win::InvalidateRect(client_, nullptr, win::TRUE);
    }
    client_ = 0;
    dragging_ = false;
}

void DesignSurface::Raise() {
    if (!overlay_) return;
    win::SetWindowPos(overlay_, win::HWND_TOP, 0, 0, 0, 0,
                      win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    // Handles are raised after the overlay so they stay above it and receive their own clicks.
    for (const HandleWindow& h : handles_)
        win::SetWindowPos(h.hwnd, win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

void DesignSurface::FitClient() {
    if (!overlay_ || !client_) return;
    win::RECT r{};
    win::GetClientRect(client_, &r);
    // The overlay stays at 0,0 and as large as the client, which makes overlay coordinates equal
    // client pixels; FALSE leaves repainting to later messages.
    win::MoveWindow(overlay_, 0, 0, r.right, r.bottom, win::FALSE);
}

void DesignSurface::Repaint() {
    if (!overlay_ || !client_ || !overlayPainter_) return;
    // An inverted outline would not survive the repaint; the marks come with the next one.
    if (!outlines_.empty()) {
        win::InvalidateRect(overlay_, nullptr, win::FALSE);
        return;
    }
    // What lies under the surface painted first, so that the marks lie over it: a control
    // painted after the surface's own paint would cover them.
    win::RedrawWindow(client_, nullptr, 0, win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    if (const win::HDC hdc = win::GetDC(overlay_)) {
        overlayPainter_(hdc);
        win::ReleaseDC(overlay_, hdc);
    }
}

void DesignSurface::Focus() {
    if (overlay_ && win::GetFocus() != overlay_) win::SetFocus(overlay_);
}

void DesignSurface::ShowHandles(const std::vector<win::RECT>& rects) {
    // Eight handles per rectangle; extra windows are destroyed from the back, so entry i always
    // keeps the handle position i % 8 it was created with.
    const std::size_t want = rects.size() * 8;
    while (handles_.size() > want) {
        const win::HWND h = handles_.back().hwnd;
        handles_.pop_back();
        forms::UnbindWindow(h);
        if (win::IsWindow(h)) win::DestroyWindow(h);
    }
    const int s = kHandleSize;
    for (std::size_t i = 0; i < want; ++i) {
        const win::RECT& r = rects[i / 8];
        const int which = static_cast<int>(i % 8);
        // Example: rect {10,20,110,60} gives cx 60 and cy 40; handle 2 is centred on (109,20), so
        // with size 6 its window starts at (106,17).
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        // Clockwise from the top-left corner, centred on the outline's corners and edges.
        const win::POINT at[8] = {{r.left, r.top},   {cx, r.top},      {r.right - 1, r.top},
                                  {r.right - 1, cy}, {r.right - 1, r.bottom - 1},
                                  {cx, r.bottom - 1}, {r.left, r.bottom - 1}, {r.left, cy}};
        const int x = at[which].x - s / 2, y = at[which].y - s / 2;
        // Only the first rectangle's eight handles are primary, and they are painted filled.
        const bool primary = i < 8;
        if (i >= handles_.size()) {
            HandleWindow h;
            h.which = which;
            h.primary = primary;
            h.hwnd = win::CreateWindowExA(0, kHandleClass, "", win::WS_CHILD | win::WS_VISIBLE, x, y,
                                          s, s, client_, 0, 0, nullptr);
            // A handle that fails to be created is left out, so later handles move up to lower
            // indexes.
            if (!h.hwnd) continue;
            forms::BindWindow(h.hwnd, this);
            // The tag packs the position into the low three bits and primary into bit 8: position
            // 5 primary gives 13, which HandleProc decodes.
            win::SetWindowLongPtrA(h.hwnd, win::GWLP_USERDATA, which | (primary ? 8 : 0));
            handles_.push_back(h);
        } else {
            HandleWindow& h = handles_[i];
            if (h.primary != primary) {
                h.primary = primary;
                win::SetWindowLongPtrA(h.hwnd, win::GWLP_USERDATA, which | (primary ? 8 : 0));
                win::InvalidateRect(h.hwnd, nullptr, win::FALSE);
            }
            win::RECT now{};
            // The current place is turned from screen into client pixels, so a handle is moved
            // only when it really changes place.
            win::GetWindowRect(h.hwnd, &now);
            win::POINT tl{now.left, now.top};
            win::ScreenToClient(client_, &tl);
            if (tl.x != x || tl.y != y) win::MoveWindow(h.hwnd, x, y, s, s, win::TRUE);
        }
        win::SetWindowPos(handles_.back().hwnd, win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
    }
    // A second pass raises every handle in order, so all of them end above the overlay.
    for (const HandleWindow& h : handles_)
        win::SetWindowPos(h.hwnd, win::HWND_TOP, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOACTIVATE);
}

// ---- The outline -----------------------------------------------------------------------------

void DesignSurface::Outline(const win::RECT* rect) {
    Outline(rect ? std::vector<win::RECT>{*rect} : std::vector<win::RECT>{});
}

void DesignSurface::Outline(std::vector<win::RECT> rects) {
    // PatBlt with DSTINVERT undoes itself, so drawing the current outlines again erases them
    // before the new ones are stored and drawn.
    DrawOutline();  // inverting again takes it away
    // Without an overlay nothing can be drawn, so the list stays empty and Outlined() stays null.
    outlines_ = overlay_ ? std::move(rects) : std::vector<win::RECT>{};
    DrawOutline();
}

void DesignSurface::DrawOutline() {
    if (!overlay_ || outlines_.empty()) return;
    const win::HDC hdc = win::GetDC(overlay_);
    if (!hdc) return;
    for (const win::RECT& r : outlines_) {
        // Each side gets at least one pixel; rows and columns are drawn so that no pixel is
        // inverted twice, which would cancel it.
        const int w = std::max(1, static_cast<int>(r.right - r.left));
        const int h = std::max(1, static_cast<int>(r.bottom - r.top));
        win::PatBlt(hdc, r.left, r.top, w, 1, win::DSTINVERT);
        if (h > 1) win::PatBlt(hdc, r.left, r.top + h - 1, w, 1, win::DSTINVERT);
        // Sides are drawn only between the top and bottom rows: for w 4 and h 3, the rows take y
        // top and top+2 and each side takes the single pixel at top+1.
        if (h > 2) {
            win::PatBlt(hdc, r.left, r.top + 1, 1, h - 2, win::DSTINVERT);
            if (w > 1) win::PatBlt(hdc, r.left + w - 1, r.top + 1, 1, h - 2, win::DSTINVERT);
        }
    }
    win::ReleaseDC(overlay_, hdc);
}

// ---- The context menu ------------------------------------------------------------------------

void DesignSurface::ShowMenu(win::POINT clientPt, std::vector<std::string> items) {
    CloseMenu();
    if (!overlay_ || items.empty()) return;
    // CS_SAVEBITS lets the system restore what the popup covered when it closes, without
    // repainting the form.
    forms::EnsureWindowClass(kMenuClass, &MenuProc, win::IDC_ARROW, win::CS_SAVEBITS);
    menuItems_ = std::move(items);
    menuHot_ = -1;
    win::POINT at = clientPt;
    win::ClientToScreen(client_, &at);
    // Two pixels of border above and below the rows: three items give 3 * 20 + 4 = 64.
    const int h = static_cast<int>(menuItems_.size()) * kMenuRow + 4;
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN), sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    // The menu is kept on the primary screen; max(0, ...) keeps the clamp's upper bound at or
    // above 0 when the menu is larger than the screen.
    at.x = std::clamp<int>(at.x, 0, std::max(0, sw - kMenuWidth));
    at.y = std::clamp<int>(at.y, 0, std::max(0, sh - h));
    // The popup is owned by the form's top-level window and never activated, so focus stays on the
    // overlay for the keys the menu uses.
    menu_ = win::CreateWindowExA(win::WS_EX_TOPMOST | win::WS_EX_NOACTIVATE | win::WS_EX_TOOLWINDOW,
                                 kMenuClass, "", win::WS_POPUP, at.x, at.y, kMenuWidth, h,
                                 win::GetAncestor(client_, win::GA_ROOT), 0, 0, nullptr);
    if (!menu_) return;
    forms::BindWindow(menu_, this);
    user::SetWindowRole(menu_, user::WindowRole::Menu);
    win::ShowWindow(menu_, win::SW_SHOWNA);
    // The overlay takes the capture, so every click, including one outside the menu, comes to
    // Overlay and then MenuMouse.
    win::SetCapture(overlay_);
}

void DesignSurface::CloseMenu() {
    if (!menu_) return;
    const win::HWND m = menu_;
    // menu_ is cleared before the window is destroyed, so MenuProc passes that window's last
    // messages to the default procedure.
    menu_ = 0;
    forms::UnbindWindow(m);
    if (win::IsWindow(m)) win::DestroyWindow(m);
    if (overlay_ && win::GetCapture() == overlay_) win::ReleaseCapture();
}

int DesignSurface::MenuItemAt(win::POINT screen) const {
    if (!menu_) return -1;
    win::RECT wr{};
    win::GetWindowRect(menu_, &wr);
    if (screen.x < wr.left || screen.x >= wr.right || screen.y < wr.top + 2 ||
        screen.y >= wr.bottom - 2)
        return -1;
    // Rows begin two pixels under the window top: with wr.top at 100, y 145 gives (145 - 102) / 20
    // = 2.
    const int i = (screen.y - wr.top - 2) / kMenuRow;
    return i < static_cast<int>(menuItems_.size()) ? i : -1;
}

win::RECT DesignSurface::MenuItemScreenRect(int index) const {
    win::RECT wr{};
    if (!menu_) return wr;
    win::GetWindowRect(menu_, &wr);
    const int top = wr.top + 2 + index * kMenuRow;
    return {wr.left + 2, top, wr.right - 2, top + kMenuRow};
}

// Returns true for the mouse messages it consumes while the menu is open, with the point in screen
// pixels; other messages go on to Overlay.
bool DesignSurface::MenuMouse(win::UINT msg, win::POINT screen) {
    const int i = MenuItemAt(screen);
    switch (msg) {
        case win::WM_MOUSEMOVE:
            if (i != menuHot_) {
                menuHot_ = i;
                win::InvalidateRect(menu_, nullptr, win::FALSE);
            }
            return true;
        case win::WM_LBUTTONDOWN:
        case win::WM_RBUTTONDOWN:
            if (i < 0) CloseMenu();
            return true;
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONUP:
            if (i >= 0) {
                // The menu is closed before menuChosen runs, so the handler can open another menu.
                CloseMenu();
                if (events_.menuChosen) events_.menuChosen(i);
            } else if (menu_ && overlay_) {
                win::SetCapture(overlay_);  // the release of the press that opened it
            }
            return true;
        default:
            return false;
    }
}

void DesignSurface::PaintMenu(win::HDC hdc) {
    win::RECT r{};
    win::GetClientRect(menu_, &r);
    win::FillRect(hdc, &r, win::GetSysColorBrush(win::COLOR_MENU));
    win::FrameRect(hdc, &r, win::GetSysColorBrush(win::COLOR_3DSHADOW));
    win::SetBkMode(hdc, win::TRANSPARENT);
    const win::HGDIOBJ old = win::SelectObject(hdc, win::GetStockObject(win::DEFAULT_GUI_FONT));
    for (std::size_t i = 0; i < menuItems_.size(); ++i) {
        win::RECT row{2, 2 + static_cast<int>(i) * kMenuRow, r.right - 2,
                      2 + static_cast<int>(i + 1) * kMenuRow};
        const bool hot = static_cast<int>(i) == menuHot_;
        // The hot row, set by mouse moves or arrow keys, is drawn in the system highlight colours.
        if (hot) win::FillRect(hdc, &row, win::GetSysColorBrush(win::COLOR_HIGHLIGHT));
        win::SetTextColor(hdc, win::GetSysColor(hot ? win::COLOR_HIGHLIGHTTEXT : win::COLOR_MENUTEXT));
        win::RECT text{row.left + 16, row.top, row.right - 4, row.bottom};
        win::DrawTextA(hdc, menuItems_[i].c_str(), static_cast<int>(menuItems_[i].size()), &text,
                       win::DT_SINGLELINE | win::DT_VCENTER);
    }
    win::SelectObject(hdc, old);
}

// ---- Window procedures -----------------------------------------------------------------------

win::LRESULT DesignSurface::OverlayProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                        win::LPARAM lParam) {
    auto* self = forms::BoundObject<DesignSurface>(hwnd);
    // Messages for a window that is not this surface's current overlay fall to the default
    // procedure.
    if (!self || hwnd != self->overlay_) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    return self->Overlay(msg, wParam, lParam);
}

win::LRESULT DesignSurface::Overlay(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    const win::HWND self = overlay_;
    if (menu_) {
        // Only mouse messages use this point; MenuMouse returns false for the rest.
        win::POINT screen = PointOf(lParam);
        win::ClientToScreen(self, &screen);
        if (MenuMouse(msg, screen)) return 0;
        if (msg == win::WM_KEYDOWN) {
            // ShowMenu refuses an empty list, so n is at least 1 here and the modulo is defined;
            // Down from -1 gives 0, and Up from 0 with three items gives 2.
            const int n = static_cast<int>(menuItems_.size());
            if (wParam == win::VK_ESCAPE) CloseMenu();
            else if (wParam == win::VK_DOWN) menuHot_ = (menuHot_ + 1) % n;
            else if (wParam == win::VK_UP) menuHot_ = (menuHot_ + n - 1) % n;
            else if (wParam == win::VK_RETURN && menuHot_ >= 0) {
                const int chosen = menuHot_;
                CloseMenu();
                if (events_.menuChosen) events_.menuChosen(chosen);
                // The menu is already gone, so the repaint below is skipped.
                return 0;
            }
            if (menu_) win::InvalidateRect(menu_, nullptr, win::FALSE);
            // While the menu is open every key is consumed, even one it does not use.
            return 0;
        }
    }
    switch (msg) {
        case win::WM_ERASEBKGND:
            // Nothing is erased, so the form and its controls stay visible through the overlay.
            return 1;
        case win::WM_PAINT: {
            // The form and its controls show through; only the designer's marks go over them.
            win::PAINTSTRUCT ps;
            if (const win::HDC hdc = win::BeginPaint(self, &ps)) {
                if (overlayPainter_) overlayPainter_(hdc);
                win::EndPaint(self, &ps);
            }
            return 0;
        }
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONDBLCLK:
            Focus();
            dragging_ = true;
            // The capture keeps moves and the release coming to the overlay when the pointer
            // leaves it during a drag.
            win::SetCapture(self);
            if (events_.press) events_.press(PointOf(lParam), ShiftOf(wParam));
            return 0;
        case win::WM_MOUSEMOVE:
            if (dragging_ && (wParam & win::MK_LBUTTON) && events_.drag)
                events_.drag(PointOf(lParam), ShiftOf(wParam));
            return 0;
        case win::WM_LBUTTONUP:
            if (dragging_) {
                dragging_ = false;
                if (win::GetCapture() == self) win::ReleaseCapture();
                if (events_.release) events_.release(PointOf(lParam), ShiftOf(wParam));
            }
            return 0;
        case win::WM_RBUTTONDOWN:
            Focus();
            return 0;
        case win::WM_RBUTTONUP:
            // The menu is asked for on release; the press only took focus.
            if (events_.contextMenu) events_.contextMenu(PointOf(lParam));
            return 0;
        case win::WM_KEYDOWN:
        case win::WM_SYSKEYDOWN:
            // Keys the key callback does not use go to the default procedure, so system key
            // combinations still work.
            if (events_.key && events_.key(static_cast<win::UINT>(wParam), KeyShift())) return 0;
            break;
        case win::WM_CHAR:
            // Characters are consumed, so they reach nothing beneath.
            return 0;
        default:
            break;
    }
    return win::DefWindowProcA(self, msg, wParam, lParam);
}

win::LRESULT DesignSurface::HandleProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                       win::LPARAM lParam) {
    auto* self = forms::BoundObject<DesignSurface>(hwnd);
    if (!self) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    // The tag set by ShowHandles gives this handle's position and whether it is primary.
    const int tag = static_cast<int>(win::GetWindowLongPtrA(hwnd, win::GWLP_USERDATA));
    const int which = tag & 7;
    const bool primary = (tag & 8) != 0;
    // Moves and the release under the handle's capture count where the overlay would see them.
    auto inOverlay = [&](win::LPARAM lp) {
        win::POINT p = PointOf(lp);
        // Points are turned into overlay coordinates, which equal client pixels, so drag and
        // release report the same space as the overlay does.
        win::MapWindowPoints(hwnd, self->overlay_, &p, 1);
        return p;
    };
    switch (msg) {
        case win::WM_ERASEBKGND:
            return 1;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            const win::HDC hdc = win::BeginPaint(hwnd, &ps);
            if (hdc) {
                win::RECT r{};
                win::GetClientRect(hwnd, &r);
                const win::HBRUSH black = static_cast<win::HBRUSH>(win::GetStockObject(win::BLACK_BRUSH));
                const win::HBRUSH white = static_cast<win::HBRUSH>(win::GetStockObject(win::WHITE_BRUSH));
                win::FillRect(hdc, &r, primary ? black : white);
                win::FrameRect(hdc, &r, black);
                win::EndPaint(hwnd, &ps);
            }
            return 0;
        }
        case win::WM_SETCURSOR:
            win::SetCursor(win::LoadCursorA(0, HandleCursor(which)));
            // Returning TRUE keeps the default processing from putting back the class's arrow
            // cursor.
            return win::TRUE;
        case win::WM_LBUTTONDOWN:
            self->Focus();
            self->dragging_ = true;
            // The press reports only the handle's position; the following moves come through drag.
            if (self->events_.handlePressed) self->events_.handlePressed(which);
            return 0;
        case win::WM_MOUSEMOVE:
            if (self->dragging_ && (wParam & win::MK_LBUTTON) && self->events_.drag)
                self->events_.drag(inOverlay(lParam), ShiftOf(wParam));
            return 0;
        case win::WM_LBUTTONUP:
            if (self->dragging_) {
                self->dragging_ = false;
                if (self->events_.release) self->events_.release(inOverlay(lParam), ShiftOf(wParam));
            }
            return 0;
        default:
            return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

win::LRESULT DesignSurface::MenuProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                     win::LPARAM lParam) {
    auto* self = forms::BoundObject<DesignSurface>(hwnd);
    // Messages for a menu window that is no longer current get only the default procedure.
    if (!self || hwnd != self->menu_) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case win::WM_ERASEBKGND:
            return 1;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            const win::HDC hdc = win::BeginPaint(hwnd, &ps);
            if (hdc) {
                self->PaintMenu(hdc);
                win::EndPaint(hwnd, &ps);
            }
            return 0;
        }
        case win::WM_MOUSEACTIVATE:
            // Clicking the menu does not activate it; its clicks reach the overlay, which holds
            // the capture.
            return win::MA_NOACTIVATE;
        default:
            return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace designer
