/*
 * Draws a form's menu bar as a child window and its open drop-downs as top-level popup windows,
 * following the state of the form's MenuTracker. Mouse input on the bar or a popup goes to
 * OnMouse, which maps the point to a title or item, updates the tracker and calls Sync. Sync
 * closes popups that no longer match the tracker's open menus, opens new ones level by level, and
 * holds mouse capture on the bar while a menu is active. Geometry is measured on demand, and
 * popups_ keeps one entry per level. Opened menus and chosen items reach the form as posted
 * WM_COMMAND messages carrying the Menu pointer.
 */
#include "MenuBar.h"

#include <algorithm>

#include "Draw.h"
#include "WindowClasses.h"
#include "forms/WindowBinding.h"
#include "forms/Form.h"
#include "forms/Mnemonic.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace forms {

namespace {

constexpr int kTitlePad = 6;      // room left and right of a title's text
constexpr int kPopupBorder = 3;   // raised edge and one pixel of face
constexpr int kCheckRoom = 18;    // left column for check marks
constexpr int kArrowRoom = 18;    // right column for submenu arrows
// Height of a separator row in a popup.
constexpr int kSeparator = 9;

// Finds the object bound by BindWindow; callers treat null as a window that is not bound.
MenuBarWindow* From(win::HWND hwnd) {
    return BoundObject<MenuBarWindow>(hwnd);
}

}  // namespace

MenuBarWindow::MenuBarWindow(Form& form) : form_(form) {}

// Releases the popups, the bar, mouse capture and the font.
MenuBarWindow::~MenuBarWindow() { Destroy(); }

// One pixel taller than the system menu height.
int MenuBarWindow::Height() { return win::GetSystemMetrics(win::SM_CYMENU) + 1; }

// Any earlier bar and font are released first, so Create may be called again for a new top-level
// window.
void MenuBarWindow::Create(win::HWND topLevel) {
    Destroy();
    top_ = topLevel;
    // CS_SAVEBITS lets the system restore what a closed popup covered without repainting it.
    EnsureWindowClass("LqMenuBar", BarProc, win::IDC_ARROW, 0);
    EnsureWindowClass("LqMenuPopup", PopupProc, win::IDC_ARROW, win::CS_SAVEBITS);
    font_ = win::CreateFontA(-11, 0, 0, 0, win::FW_NORMAL, 0, 0, 0, win::ANSI_CHARSET, 0, 0, 0, 0,
                             "MS Sans Serif");
    // Created 1 pixel wide; Layout gives it the form's width.
    bar_ = win::CreateWindowExA(0, "LqMenuBar", "", win::WS_CHILD | win::WS_VISIBLE, 0, 0, 1,
                                Height(), topLevel, 0, 0, nullptr);
    // Binding lets BarProc find this object; if creation fails, bar_ stays 0 and the methods that
    // check it do nothing.
    if (bar_) BindWindow(bar_, this);
}

void MenuBarWindow::Destroy() {
    // Popups are unbound and destroyed first, and capture is released before the bar goes.
    ClosePopups(0);
    if (bar_) {
        if (win::GetCapture() == bar_) win::ReleaseCapture();
        UnbindWindow(bar_);
        win::DestroyWindow(bar_);
        bar_ = 0;
    }
    if (font_) {
        win::DeleteObject(font_);
        font_ = 0;
    }
    top_ = 0;
}

void MenuBarWindow::Layout(int width) {
    if (bar_) win::MoveWindow(bar_, 0, 0, width, Height(), win::TRUE);
}

void MenuBarWindow::Refresh() {
    // No erase is needed, since WM_ERASEBKGND is answered as done and painting fills everything.
    if (bar_) win::InvalidateRect(bar_, nullptr, win::FALSE);
    // Sizes may have changed with a caption or a check mark: measure again.
    for (std::size_t level = 0; level < popups_.size(); ++level) {
        Popup& p = popups_[level];
        if (!p.hwnd) continue;
        Measure(p);
        win::RECT r;
        win::GetWindowRect(p.hwnd, &r);
        // Each popup keeps its position and takes its newly measured size.
        win::MoveWindow(p.hwnd, r.left, r.top, p.size.cx, p.size.cy, win::TRUE);
        win::InvalidateRect(p.hwnd, nullptr, win::FALSE);
    }
}

// ---- Geometry --------------------------------------------------------------------------------

std::vector<win::RECT> MenuBarWindow::TitleRects() const {
    // One rectangle per title, in the order of the root's items, so an index here is a title
    // index; hidden titles get an empty rectangle at the current x. Titles 30 and 24 pixels wide
    // give 0..42 and 42..78.
    std::vector<win::RECT> rects;
    const win::HDC hdc = win::CreateCompatibleDC(0);
    int x = 0;
    {
        gdi::Selected font(hdc, font_);
        for (const auto& title : form_.MenuRoot().Items()) {
            if (!title->Visible()) {
                rects.push_back({x, 0, x, 0});
                continue;
            }
            const win::SIZE s = draw::Measure(hdc, title->Caption(), true);
            const int w = s.cx + 2 * kTitlePad;
            rects.push_back({x, 1, x + w, Height() - 1});
            x += w;
        }
    }
    win::DeleteDC(hdc);
    return rects;
}

void MenuBarWindow::Measure(Popup& popup) const {
    // One rectangle per child in popup client coordinates: hidden children get an empty one so
    // indices still match Items(), separators are 9 high and other rows at least 17. Widths are
    // set afterwards, once the widest caption is known.
    popup.items.clear();
    const win::HDC hdc = win::CreateCompatibleDC(0);
    int maxText = 0;
    int y = kPopupBorder;
    {
        gdi::Selected font(hdc, font_);
        win::TEXTMETRICA tm;
        win::GetTextMetricsA(hdc, &tm);
        // At least 17 pixels, or the font height plus 4 if that is taller.
        const int itemHeight = std::max<int>(17, tm.tmHeight + 4);
        for (const auto& entry : popup.menu->Items()) {
            const Menu* item = entry.get();
            if (!item->Visible()) {
                popup.items.push_back({0, y, 0, y});
                continue;
            }
            const int h = item->IsSeparator() ? kSeparator : itemHeight;
            popup.items.push_back({kPopupBorder, y, 0, y + h});
            y += h;
            if (!item->IsSeparator())
                maxText = std::max<int>(maxText, draw::Measure(hdc, item->Caption(), true).cx);
        }
    }
    win::DeleteDC(hdc);
    // With a widest caption of 60 pixels: 6 + 18 + 60 + 18 + 8 = 110.
    const int width = kPopupBorder * 2 + kCheckRoom + maxText + kArrowRoom + 8;
    for (win::RECT& r : popup.items)
        if (r.bottom > r.top) r.right = width - kPopupBorder;
    popup.size = {width, y + kPopupBorder};
}

// Index of the title under a screen point, or -1; hidden titles have no width and never match.
int MenuBarWindow::TitleAt(win::POINT screen) const {
    if (!bar_) return -1;
    win::POINT p = screen;
    win::ScreenToClient(bar_, &p);
    const std::vector<win::RECT> rects = TitleRects();
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const win::RECT& r = rects[i];
        if (r.right > r.left && p.x >= r.left && p.x < r.right && p.y >= 0 && p.y < Height())
            return static_cast<int>(i);
    }
    return -1;
}

bool MenuBarWindow::ItemAt(win::POINT screen, std::size_t* level, int* index) const {
    // Searches from the deepest level, so a submenu drawn over its parent wins. Returns true for
    // any point in a popup, with index -1 over a border or hidden row.
    for (std::size_t l = popups_.size(); l-- > 0;) {
        const Popup& p = popups_[l];
        if (!p.hwnd) continue;
        win::RECT wr;
        win::GetWindowRect(p.hwnd, &wr);
        if (screen.x < wr.left || screen.x >= wr.right || screen.y < wr.top || screen.y >= wr.bottom)
            continue;
        *level = l;
        *index = -1;
        const win::POINT local{screen.x - wr.left, screen.y - wr.top};
        for (std::size_t i = 0; i < p.items.size(); ++i) {
            const win::RECT& r = p.items[i];
            if (local.x >= r.left && local.x < r.right && local.y >= r.top && local.y < r.bottom)
                *index = static_cast<int>(i);
        }
        return true;
    }
    return false;
}

// Screen rectangle of a title or of an item in an open popup; false when the item is neither.
bool MenuBarWindow::ItemScreenRect(const Menu& item, win::RECT* rect) const {
    const auto& titles = form_.MenuRoot().Items();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        if (titles[i].get() != &item || !bar_) continue;
        win::RECT r = TitleRects()[i];
        win::POINT tl{r.left, r.top}, br{r.right, r.bottom};
        win::ClientToScreen(bar_, &tl);
        win::ClientToScreen(bar_, &br);
        *rect = {tl.x, tl.y, br.x, br.y};
        return true;
    }
    for (const Popup& p : popups_) {
        if (!p.hwnd) continue;
        const auto& items = p.menu->Items();
        for (std::size_t i = 0; i < items.size() && i < p.items.size(); ++i) {
            if (items[i].get() != &item) continue;
            win::RECT wr;
            win::GetWindowRect(p.hwnd, &wr);
            const win::RECT& r = p.items[i];
            *rect = {wr.left + r.left, wr.top + r.top, wr.left + r.right, wr.top + r.bottom};
            return true;
        }
    }
    return false;
}

// ---- Popups ----------------------------------------------------------------------------------

void MenuBarWindow::ShowPopup(std::size_t level, Menu* menu) {
    // Grows popups_ so the level exists; if the same menu is already shown there, it is only
    // repainted.
    if (popups_.size() <= level) popups_.resize(level + 1);
    Popup& p = popups_[level];
    if (p.hwnd && p.menu == menu) {
        win::InvalidateRect(p.hwnd, nullptr, win::FALSE);
        return;
    }
    // A different menu at this level closes this popup and every deeper one first.
    ClosePopups(level);
    // ClosePopups left only level entries and destroyed the element p referred to, so the slot is
    // restored and taken afresh as np.
    popups_.resize(level + 1);
    Popup& np = popups_[level];
    np.menu = menu;
    Measure(np);

    // Below the title for the first level, beside the parent item for submenus.
    win::POINT at{0, 0};
    const MenuTracker& t = form_.Tracker();
    if (level == 0) {
        const std::vector<win::RECT> rects = TitleRects();
        const int title = t.Title();
        if (title >= 0 && title < static_cast<int>(rects.size())) {
            // Level 0 opens under the tracker's title, over the bar's bottom pixel.
            at = {rects[static_cast<std::size_t>(title)].left, Height() - 1};
            win::ClientToScreen(bar_, &at);
        }
    } else {
        const Popup& parent = popups_[level - 1];
        win::RECT wr;
        win::GetWindowRect(parent.hwnd, &wr);
        const int sel = t.Selection(level - 1);
        const int top = sel >= 0 && sel < static_cast<int>(parent.items.size())
                            ? parent.items[static_cast<std::size_t>(sel)].top
                            : 0;
        // A submenu overlaps its parent's right border, and the offset of kPopupBorder puts its
        // first row level with the parent's selected row.
        at = {wr.right - kPopupBorder, wr.top + top - kPopupBorder};
    }
    // Kept on the screen.
    const int sw = win::GetSystemMetrics(win::SM_CXSCREEN);
    const int sh = win::GetSystemMetrics(win::SM_CYSCREEN);
    // Moved left or up to fit the screen but never past 0: a 110-wide popup at x = 1000 on a 1024
    // screen moves to 914.
    if (at.x + np.size.cx > sw) at.x = std::max(0, sw - np.size.cx);
    if (at.y + np.size.cy > sh) at.y = std::max(0, sh - np.size.cy);

    // WS_EX_NOACTIVATE and SW_SHOWNA keep activation with the form, and WS_EX_TOOLWINDOW keeps the
    // popup out of the taskbar.
    np.hwnd = win::CreateWindowExA(win::WS_EX_TOPMOST | win::WS_EX_NOACTIVATE | win::WS_EX_TOOLWINDOW,
                                   "LqMenuPopup", "", win::WS_POPUP, at.x, at.y, np.size.cx,
                                   np.size.cy, top_, 0, 0, nullptr);
    // On failure the slot keeps a null hwnd; other methods skip it and the next Sync tries again.
    if (!np.hwnd) return;
    BindWindow(np.hwnd, this);
    user::SetWindowRole(np.hwnd, user::WindowRole::Menu);
    win::ShowWindow(np.hwnd, win::SW_SHOWNA);
}

void MenuBarWindow::ClosePopups(std::size_t from) {
    // Drops entries from the deepest up until from remain; windows already destroyed are only
    // dropped.
    while (popups_.size() > from) {
        const win::HWND h = popups_.back().hwnd;
        popups_.pop_back();
        if (h && win::IsWindow(h)) {
            UnbindWindow(h);
            win::DestroyWindow(h);
        }
    }
}

// Brings the windows in line with the tracker; OnMouse calls it after every event it handles.
void MenuBarWindow::Sync() {
    if (!bar_ || !win::IsWindow(bar_)) return;
    const MenuTracker& t = form_.Tracker();
    if (!t.Active()) {
        ClosePopups(0);
        if (win::GetCapture() == bar_) win::ReleaseCapture();
        win::InvalidateRect(bar_, nullptr, win::FALSE);
        return;
    }
    const std::vector<Menu*>& open = t.OpenMenus();
    // A drop-down that opens raises its title's (or submenu's) Click.
    for (std::size_t l = 0; l < open.size(); ++l)
        if (l >= popups_.size() || popups_[l].menu != open[l] || !popups_[l].hwnd)
            Post(kMenuOpenedCommand, open[l]);
    // keep counts the leading levels still shown for the same menu; the rest close and ShowPopup
    // rebuilds or repaints each open level. Open [File, Recent] over popups [File, Edit] keeps 1.
    std::size_t keep = 0;
    while (keep < open.size() && keep < popups_.size() && popups_[keep].menu == open[keep] &&
           popups_[keep].hwnd)
        ++keep;
    ClosePopups(keep);
    for (std::size_t level = 0; level < open.size(); ++level) ShowPopup(level, open[level]);
    // Capture on the bar routes all mouse input to OnMouse while a menu is active, so a click
    // anywhere reaches the tracker.
    if (win::GetCapture() != bar_) win::SetCapture(bar_);
    win::InvalidateRect(bar_, nullptr, win::FALSE);
}

void MenuBarWindow::Post(win::WPARAM code, Menu* item) {
    // Posted rather than sent, so the form handles it after the current message; nothing is posted
    // once Destroy has cleared top_.
    if (top_) win::PostMessageA(top_, win::WM_COMMAND, code, reinterpret_cast<win::LPARAM>(item));
}

// ---- Input -----------------------------------------------------------------------------------

bool MenuBarWindow::OnMouse(const MouseEvent& e, win::HWND from) {
    // The middle button plays no part in menus.
    if (e.button == vbMiddleButton) return false;
    // Events arrive in the client coordinates of the window that received them; everything after
    // this works in screen coordinates.
    win::POINT screen{e.x, e.y};
    win::ClientToScreen(from, &screen);
    MenuTracker& t = form_.Tracker();
    const int title = TitleAt(screen);
    std::size_t level = 0;
    int index = -1;
    const bool inPopup = ItemAt(screen, &level, &index);
    Menu* run = nullptr;
    switch (e.kind) {
        case MouseEvent::Kind::Down:
        case MouseEvent::Kind::DoubleClick:
            if (title >= 0) t.PressTitle(title);
            else if (inPopup) t.HoverItem(level, index);
            else t.Cancel();  // a click elsewhere closes the menu and goes no further
            break;
        case MouseEvent::Kind::Move:
            // Moves matter only while a menu is active; otherwise the event is consumed without a
            // Sync.
            if (!t.Active()) return true;
            if (title >= 0) t.HoverTitle(title);
            else if (inPopup && index >= 0) t.HoverItem(level, index);
            break;
        case MouseEvent::Kind::Up:
            if (title >= 0) run = t.ReleaseTitle(title);
            else if (inPopup && index >= 0) run = t.ReleaseItem(level, index);
            break;
    }
    // Sync runs first, so the windows match the tracker before the chosen item is posted.
    Sync();
    if (run) Post(kMenuRunCommand, run);
    return true;
}

win::LRESULT MenuBarWindow::OnBar(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        // Erasing is skipped because PaintBar fills the whole client area.
        case win::WM_ERASEBKGND: return 1;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            const win::HDC hdc = win::BeginPaint(bar_, &ps);
            if (hdc) {
                PaintBar(hdc);
                win::EndPaint(bar_, &ps);
            }
            return 0;
        }
        // Losing capture leaves the tracker as it is.
        case win::WM_CAPTURECHANGED:
            return 0;
        default:
            // Decoded mouse events go to OnMouse; other messages and middle-button events go to
            // DefWindowProc.
            if (auto e = MouseEvent::Decode(msg, wParam, lParam); e && OnMouse(*e, bar_)) return 0;
            return win::DefWindowProcA(bar_, msg, wParam, lParam);
    }
}

win::LRESULT MenuBarWindow::BarProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                    win::LPARAM lParam) {
    MenuBarWindow* self = From(hwnd);
    // The popups are bound to the same object, so only the bar's own handle is handled here.
    if (!self || self->bar_ != hwnd) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    return self->OnBar(msg, wParam, lParam);
}

win::LRESULT MenuBarWindow::PopupProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                      win::LPARAM lParam) {
    MenuBarWindow* self = From(hwnd);
    if (!self) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case win::WM_ERASEBKGND: return 1;
        // Clicking a popup never activates it.
        case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            const win::HDC hdc = win::BeginPaint(hwnd, &ps);
            if (hdc) {
                // The popup's level is found by its handle, because PaintPopup needs it to read
                // the tracker's selection.
                for (std::size_t l = 0; l < self->popups_.size(); ++l)
                    if (self->popups_[l].hwnd == hwnd) self->PaintPopup(self->popups_[l], l, hdc);
                win::EndPaint(hwnd, &ps);
            }
            return 0;
        }
        default:
            // Only without the bar's capture (it normally has it): handled the same way.
            if (auto e = MouseEvent::Decode(msg, wParam, lParam); e && self->OnMouse(*e, hwnd))
                return 0;
            return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// ---- Painting --------------------------------------------------------------------------------

void MenuBarWindow::PaintBar(win::HDC hdc) {
    win::RECT client;
    win::GetClientRect(bar_, &client);
    draw::Fill(hdc, client, draw::Sys(win::COLOR_MENU));
    gdi::Selected font(hdc, font_);
    const MenuTracker& t = form_.Tracker();
    const std::vector<win::RECT> rects = TitleRects();
    const auto& titles = form_.MenuRoot().Items();
    for (std::size_t i = 0; i < titles.size() && i < rects.size(); ++i) {
        const Menu& title = *titles[i];
        if (!title.Visible()) continue;
        win::RECT r = rects[i];
        // The tracker's title is drawn raised while hot, and sunken with its text moved one pixel
        // right and down while its menu is open.
        const bool hot = t.Active() && t.Title() == static_cast<int>(i);
        const bool open = hot && !t.OpenMenus().empty();
        if (hot) {
            if (open) draw::Bevel(hdc, r, draw::Sys(win::COLOR_BTNSHADOW), draw::Sys(win::COLOR_BTNHIGHLIGHT));
            else draw::Bevel(hdc, r, draw::Sys(win::COLOR_BTNHIGHLIGHT), draw::Sys(win::COLOR_BTNSHADOW));
        }
        win::RECT text = r;
        if (open) win::OffsetRect(&text, 1, 1);
        draw::Text(hdc, title.Caption(), text, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE,
                   draw::Sys(win::COLOR_MENUTEXT), !title.Enabled());
    }
}

void MenuBarWindow::PaintPopup(const Popup& popup, std::size_t level, win::HDC hdc) {
    const win::RECT all{0, 0, popup.size.cx, popup.size.cy};
    draw::Fill(hdc, all, draw::Sys(win::COLOR_MENU));
    draw::RaisedEdge(hdc, all);
    gdi::Selected font(hdc, font_);
    const int sel = form_.Tracker().Selection(level);
    const auto& items = popup.menu->Items();
    for (std::size_t i = 0; i < items.size() && i < popup.items.size(); ++i) {
        const Menu& item = *items[i];
        const win::RECT r = popup.items[i];
        if (r.bottom <= r.top) continue;
        if (item.IsSeparator()) {
            // A separator is an etched pair of lines, shadow over highlight, centred in its row.
            const int y = (r.top + r.bottom) / 2 - 1;
            draw::HLine(hdc, r.left + 1, r.right - 1, y, draw::Sys(win::COLOR_BTNSHADOW));
            draw::HLine(hdc, r.left + 1, r.right - 1, y + 1, draw::Sys(win::COLOR_BTNHIGHLIGHT));
            continue;
        }
        const bool selected = sel == static_cast<int>(i);
        if (selected) draw::Fill(hdc, r, draw::Sys(win::COLOR_HIGHLIGHT));
        win::COLORREF color = selected ? draw::Sys(win::COLOR_HIGHLIGHTTEXT) : draw::Sys(win::COLOR_MENUTEXT);
        // Disabled rows are embossed unless selected; a selected one shows grey text on the
        // highlight instead.
        const bool embossed = !item.Enabled() && !selected;
        if (!item.Enabled() && selected) color = draw::Sys(win::COLOR_GRAYTEXT);
        if (item.Checked()) {
            const int cy = (r.top + r.bottom) / 2;
            // An embossed check is drawn twice: highlight one pixel right and down, then shadow on
            // top.
            if (embossed) draw::CheckMark(hdc, r.left + 6, cy - 3, draw::Sys(win::COLOR_BTNHIGHLIGHT));
            draw::CheckMark(hdc, r.left + 5, cy - 4, embossed ? draw::Sys(win::COLOR_BTNSHADOW) : color);
        }
        win::RECT text{r.left + kCheckRoom, r.top, r.right - kArrowRoom, r.bottom};
        draw::Text(hdc, item.Caption(), text, win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE,
                   color, embossed);
        // The arrow appears only when the item has a visible child.
        if (item.HasItems()) {
            draw::Arrow(hdc, r.right - 9, (r.top + r.bottom) / 2, draw::Direction::Right, 4,
                        embossed ? draw::Sys(win::COLOR_BTNSHADOW) : color);
        }
    }
}

}  // namespace forms
