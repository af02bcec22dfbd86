/*
 * An owner-drawn drop-down list combo. Items and the selected index live in items_. Opening
 * creates a separate top-level popup window, bound back to this object and painted through
 * PopupProc and PaintPopup. While the list is open, the combo's own window holds mouse capture, so
 * every click and move reaches OnMouse in combo client coordinates; OnMouse converts these to
 * screen points to test against the popup. hot_ is the highlighted row and popupTop_ is the first
 * visible row. The selection changes only through Select, which raises Click.
 */
#include "forms/ComboBox.h"

#include <algorithm>

#include "Draw.h"
#include "WindowClasses.h"
#include "forms/WindowBinding.h"
#include "core/Ansi.h"
#include "forms/ListBox.h"
#include "forms/Mnemonic.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace forms {

namespace {
// Width in pixels of the drop-down button at the right of the field.
constexpr int kButtonWidth = 16;
// The most rows the open list shows before it scrolls.
constexpr int kMaxRows = 8;
// Width taken from the list's right side for its scroll bar when there are more items than rows.
constexpr int kScrollWidth = 16;
}  // namespace

ComboBox::ComboBox(std::string name) : Control(std::move(name)) {
    Prop<ComboBox>("ListIndex", &ComboBox::ListIndex, &ComboBox::SetListIndex);
    Prop<ComboBox>("Style", &ComboBox::Style, &ComboBox::SetStyle);
    Prop<ComboBox>("Sorted", &ComboBox::Sorted, &ComboBox::SetSorted);
    ReadOnlyProp("ListCount", [this] { return ListCount(); });
    ReadOnlyProp("Text", [this] { return Text(); });
    ResetState();
}

// Closing here makes sure the popup window does not outlive the control.
ComboBox::~ComboBox() { DropDown(false); }

void ComboBox::ResetState() {
    Control::ResetState();
    SetBackColor(vbWindowBackground);
    SetForeColor(vbWindowText);
    items_.Clear();
    style_ = 0;
    sorted_ = false;
    hot_ = -1;
    popupTop_ = 0;
}

void ComboBox::AddItem(const std::string& item, int index) {
    items_.Add(item, index, sorted_);
    Invalidate();
}

void ComboBox::RemoveItem(int index) {
    if (items_.Remove(index)) Invalidate();
}

void ComboBox::Clear() {
    DropDown(false);
    items_.Clear();
    Invalidate();
}

std::string ComboBox::List(int index) const { return items_.Text(index); }

int ComboBox::ItemData(int index) const { return items_.Data(index); }

void ComboBox::SetItemData(int index, int data) {
    if (items_.Valid(index)) items_.At(index).data = data;
}

void ComboBox::SetListIndex(int index) { Select(index); }

void ComboBox::Select(int index) {
    // Any index outside the list clears the selection. For example, Select(5) with three items
    // stores -1.
    if (index < -1 || index >= ListCount()) index = -1;
    if (index == items_.selected) return;
    items_.selected = index;
    Invalidate();
    Click();
}

int ComboBox::ItemHeight() {
    // The height is measured once and cached. OnDestroyed clears the cache.
    if (itemHeight_ > 0) return itemHeight_;
    const win::HDC hdc = win::CreateCompatibleDC(0);
    int h = 13;
    {
        gdi::Selected font(hdc, HFont());
        win::TEXTMETRICA tm;
        // If the font metrics cannot be read, the default of 13 is kept. Two pixels are added for
        // row spacing, so a 16-pixel font gives 18-pixel rows.
        if (win::GetTextMetricsA(hdc, &tm)) h = tm.tmHeight;
    }
    win::DeleteDC(hdc);
    itemHeight_ = h + 2;
    return itemHeight_;
}

// An empty list still gets one row. Twenty items show eight rows.
int ComboBox::PopupRows() const { return std::clamp(ListCount(), 1, kMaxRows); }

// ---- The drop-down list ----------------------------------------------------------------------

void ComboBox::DropDown(bool open) {
    if (!open) {
        if (!popup_) return;
        const win::HWND p = popup_;
        // popup_ is cleared before the window is destroyed, so messages sent during destruction
        // already see the list as closed.
        popup_ = 0;
        UnbindWindow(p);
        if (win::IsWindow(p)) win::DestroyWindow(p);
        // Capture is released only when the combo holds it, so another window's capture is not
        // taken away.
        if (hWnd() && win::GetCapture() == hWnd()) win::ReleaseCapture();
        Invalidate();
        return;
    }
    if (popup_ || !hWnd()) return;
    EnsureWindowClass("LqComboList", PopupProc, win::IDC_ARROW, win::CS_SAVEBITS);
    const win::RECT r = ScreenRect();
    // Two pixels are added for the list's one-pixel frame at the top and the bottom.
    const int h = PopupRows() * ItemHeight() + 2;
    int y = r.bottom;
    // The list opens below the field unless it would run past the screen bottom. In that case it
    // opens above the field, but no higher than the screen top.
    if (y + h > win::GetSystemMetrics(win::SM_CYSCREEN)) y = std::max<int>(0, r.top - h);
    win::HWND root = win::GetAncestor(hWnd(), win::GA_ROOT);
    popup_ = win::CreateWindowExA(win::WS_EX_TOPMOST | win::WS_EX_NOACTIVATE | win::WS_EX_TOOLWINDOW,
                                  "LqComboList", "", win::WS_POPUP, r.left, y, r.right - r.left, h,
                                  root, 0, 0, nullptr);
    if (!popup_) return;
    // The window must be bound before it is shown, because PopupProc sends unbound windows to the
    // default handler.
    BindWindow(popup_, this);
    user::SetWindowRole(popup_, user::WindowRole::Menu);
    hot_ = items_.selected;
    popupTop_ = 0;
    // The selected row is kept visible. For example, with selection 10 and eight rows, the list
    // starts at row 3; with no selection it starts at 0.
    ScrollPopup(std::max(0, hot_ - PopupRows() + 1));
    win::ShowWindow(popup_, win::SW_SHOWNA);
    // Capturing on the combo routes every later mouse message, even those over the popup, through
    // OnMouse.
    win::SetCapture(hWnd());
    Invalidate();
}

void ComboBox::ScrollPopup(int top) {
    // With 20 items and eight rows, the first visible row stays within 0..12.
    popupTop_ = std::clamp(top, 0, std::max(0, ListCount() - PopupRows()));
    if (popup_) win::InvalidateRect(popup_, nullptr, win::FALSE);
}

int ComboBox::PopupItemAt(win::POINT screen) const {
    if (!popup_) return -1;
    win::RECT wr;
    win::GetWindowRect(popup_, &wr);
    // The one-pixel frame at the top and bottom belongs to no row.
    if (screen.x < wr.left || screen.x >= wr.right || screen.y < wr.top + 1 || screen.y >= wr.bottom - 1)
        return -1;
    // With 18-pixel rows, a point 40 pixels below the window top falls in row (40 - 1) / 18 = 2.
    const int row = (screen.y - wr.top - 1) / const_cast<ComboBox*>(this)->ItemHeight();
    const int i = popupTop_ + row;
    // A point below the last item gives -1 when the list has fewer items than rows.
    return i < ListCount() ? i : -1;
}

bool ComboBox::ItemScreenRect(int index, win::RECT* rect) const {
    // Only rows currently scrolled into view have a rectangle.
    if (!popup_ || index < popupTop_ || index >= popupTop_ + PopupRows()) return false;
    win::RECT wr;
    win::GetWindowRect(popup_, &wr);
    const int h = const_cast<ComboBox*>(this)->ItemHeight();
    const int y = wr.top + 1 + (index - popupTop_) * h;
    *rect = {wr.left + 1, y, wr.right - 1, y + h};
    return true;
}

win::LRESULT ComboBox::PopupProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                 win::LPARAM lParam) {
    auto* self = BoundObject<ComboBox>(hwnd);
    if (!self) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
        case win::WM_ERASEBKGND: return 1;
        // Clicking the list never activates it, so the form keeps its focus.
        case win::WM_MOUSEACTIVATE: return win::MA_NOACTIVATE;
        case win::WM_PAINT: {
            win::PAINTSTRUCT ps;
            const win::HDC hdc = win::BeginPaint(hwnd, &ps);
            if (hdc) {
                self->PaintPopup(hdc);
                win::EndPaint(hwnd, &ps);
            }
            return 0;
        }
        default: return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

void ComboBox::PaintPopup(win::HDC hdc) {
    win::RECT r;
    win::GetClientRect(popup_, &r);
    draw::Fill(hdc, r, ToColorRef(BackColor()));
    draw::Frame(hdc, r, draw::Sys(win::COLOR_WINDOWFRAME));
    // When items overflow, the item rows end where the scroll bar strip begins.
    const bool scrolls = ListCount() > PopupRows();
    const int right = r.right - 1 - (scrolls ? kScrollWidth : 0);
    gdi::Selected font(hdc, HFont());
    const int h = ItemHeight();
    for (int row = 0; row < PopupRows() && popupTop_ + row < ListCount(); ++row) {
        const int i = popupTop_ + row;
        const win::RECT item{1, 1 + row * h, right, 1 + (row + 1) * h};
        const bool hot = i == hot_;
        if (hot) draw::Fill(hdc, item, draw::Sys(win::COLOR_HIGHLIGHT));
        draw::Text(hdc, items_.At(i).text,
                   {item.left + 2, item.top, item.right, item.bottom},
                   win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX,
                   hot ? draw::Sys(win::COLOR_HIGHLIGHTTEXT) : ToColorRef(ForeColor()));
    }
    if (scrolls)
        listlook::PaintScrollBar(hdc, listlook::Layout({right, 1, r.right - 1, r.bottom - 1},
                                                       ListCount(), PopupRows(), popupTop_));
}

// ---- Input -----------------------------------------------------------------------------------

bool ComboBox::OnMouse(const MouseEvent& e) {
    // Mouse coordinates are in combo client space, even over the popup, because the combo holds
    // capture.
    win::POINT screen{e.x, e.y};
    if (hWnd()) win::ClientToScreen(hWnd(), &screen);
    const bool onSelf = MouseInside(e.x, e.y);
    if (e.IsLeftPress()) {
        if (!popup_) {
            if (onSelf) {
                DropDown(true);
                openedByPress_ = true;
            }
        } else if (const int i = PopupItemAt(screen); i >= 0) {
            // A press on an item only highlights it. The selection is made on release.
            hot_ = i;
            win::InvalidateRect(popup_, nullptr, win::FALSE);
        } else {
            // On the open list's scroll bar: scroll; anywhere else: close.
            win::RECT wr{};
            win::GetWindowRect(popup_, &wr);
            const bool inPopup = screen.x >= wr.left && screen.x < wr.right && screen.y >= wr.top &&
                                 screen.y < wr.bottom;
            if (inPopup) {
                // The upper half of the list scrolls up one row and the lower half scrolls down
                // one row.
                ScrollPopup(popupTop_ + (screen.y < (wr.top + wr.bottom) / 2 ? -1 : 1));
            } else {
                DropDown(false);
            }
        }
    } else if (e.kind == MouseEvent::Kind::Move) {
        if (popup_) {
            const int i = PopupItemAt(screen);
            if (i >= 0 && i != hot_) {
                hot_ = i;
                win::InvalidateRect(popup_, nullptr, win::FALSE);
            }
        }
    } else if (e.IsUp(vbLeftButton)) {
        if (popup_) {
            if (const int i = PopupItemAt(screen); i >= 0) {
                // The list is closed before Select, so Click handlers run with the list already
                // closed.
                DropDown(false);
                Select(i);
            } else if (openedByPress_) {
                // The press that opened the list ends on the field: the list stays open.
                if (hWnd() && win::GetCapture() != hWnd()) win::SetCapture(hWnd());
            } else if (popup_ && hWnd() && win::GetCapture() != hWnd()) {
                win::SetCapture(hWnd());
            }
        }
        // The flag lasts for one press and release only.
        openedByPress_ = false;
    }
    // The base handler runs only while the combo window exists. The event is always reported as
    // handled.
    if (hWnd()) Control::OnMouse(e);
    return true;
}

void ComboBox::OnKeyDown(win::UINT vk, int shift) {
    (void)shift;
    const int n = ListCount();
    if (popup_) {
        int h = hot_;
        switch (vk) {
            case win::VK_UP: h = std::max(0, h - 1); break;
            // With no highlighted row (-1), Down moves to the first row.
            case win::VK_DOWN: h = std::min(n - 1, h + 1); break;
            case win::VK_PRIOR: h = std::max(0, h - PopupRows()); break;
            case win::VK_NEXT: h = std::min(n - 1, h + PopupRows()); break;
            case win::VK_HOME: h = 0; break;
            case win::VK_END: h = n - 1; break;
            case win::VK_RETURN: {
                // The highlighted row is read before DropDown(false) closes the list.
                const int take = hot_;
                DropDown(false);
                if (take >= 0) Select(take);
                return;
            }
            case win::VK_ESCAPE:
            case win::VK_F4:
                DropDown(false);
                return;
            default: return;
        }
        hot_ = h;
        // After a key move, the highlighted row is scrolled into view at the top or bottom edge.
        if (hot_ < popupTop_) ScrollPopup(hot_);
        else if (hot_ >= popupTop_ + PopupRows()) ScrollPopup(hot_ - PopupRows() + 1);
        win::InvalidateRect(popup_, nullptr, win::FALSE);
        return;
    }
    if (n == 0) return;
    switch (vk) {
        case win::VK_UP:
        // With nothing selected, both Up and Down select the first item.
        case win::VK_LEFT: Select(std::max(0, items_.selected - 1)); break;
        case win::VK_DOWN:
        case win::VK_RIGHT: Select(std::min(n - 1, items_.selected + 1)); break;
        case win::VK_HOME: Select(0); break;
        case win::VK_END: Select(n - 1); break;
        case win::VK_F4: DropDown(true); break;
        default: break;
    }
}

void ComboBox::OnChar(char32_t ch) {
    // Space and control characters do not search.
    if (ch <= 0x20 || ListCount() == 0) return;
    const char32_t key = AccessKeyUpper(ch);
    const int n = ListCount();
    const int from = popup_ ? hot_ : items_.selected;
    for (int k = 1; k <= n; ++k) {
        // The search starts after the current row and wraps around. From row 2 of five it tries 3,
        // 4, 0, 1, 2. From -1 it starts at 0.
        const int i = (std::max(from, -1) + k + n) % n;
        const std::string& text = items_.At(i).text;
        std::size_t pos = 0;
        if (!text.empty() && AccessKeyUpper(core::NextCodePoint(text, pos)) == key) {
            if (popup_) {
                hot_ = i;
                if (hot_ < popupTop_ || hot_ >= popupTop_ + PopupRows()) ScrollPopup(hot_);
                win::InvalidateRect(popup_, nullptr, win::FALSE);
            } else {
                Select(i);
            }
            return;
        }
    }
}

void ComboBox::OnFocus(bool gained) {
    // Losing focus closes the list.
    if (!gained) DropDown(false);
    Invalidate();
}

void ComboBox::OnDestroyed() {
    const win::HWND p = popup_;
    popup_ = 0;
    if (p && win::IsWindow(p)) {
        UnbindWindow(p);
        win::DestroyWindow(p);
    }
    // The cached row height is cleared so it is measured again from the font the next time it is
    // needed.
    itemHeight_ = 0;
}

win::LRESULT ComboBox::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    switch (msg) {
        case win::WM_SYSKEYDOWN:
            // Alt+Down and Alt+Up both toggle the list open or closed.
            if (wParam == win::VK_DOWN || wParam == win::VK_UP) {
                DropDown(!popup_);
                return 0;
            }
            break;
        case win::WM_MOUSEWHEEL: {
            // One forward wheel notch gives -1. An open list scrolls three rows per notch, while a
            // closed combo moves the selection one item.
            const int steps = -win::GET_WHEEL_DELTA_WPARAM(wParam) / win::WHEEL_DELTA;
            if (popup_) ScrollPopup(popupTop_ + 3 * steps);
            else if (ListCount() > 0) Select(std::clamp(items_.selected + steps, 0, ListCount() - 1));
            return 0;
        }
        default: break;
    }
    return Control::WndProc(msg, wParam, lParam);
}

void ComboBox::Draw(win::HDC hdc) {
    win::RECT r;
    win::GetClientRect(hWnd(), &r);
    draw::Fill(hdc, r, ToColorRef(BackColor()));
    draw::SunkenEdge(hdc, r);
    const win::RECT button{r.right - 2 - kButtonWidth, 2, r.right - 2, r.bottom - 2};
    draw::Fill(hdc, button, draw::Sys(win::COLOR_BTNFACE));
    // While the list is open, the button is drawn pressed and its arrow shifts by one pixel.
    if (popup_) draw::Frame(hdc, button, draw::Sys(win::COLOR_BTNSHADOW));
    else draw::RaisedEdge(hdc, button);
    const int off = popup_ ? 1 : 0;
    draw::Arrow(hdc, (button.left + button.right) / 2 + off, (button.top + button.bottom) / 2 + off,
                draw::Direction::Down, 4,
                Enabled() ? draw::Sys(win::COLOR_BTNTEXT) : draw::Sys(win::COLOR_GRAYTEXT));
    gdi::Selected font(hdc, HFont());
    const win::RECT field{3, 3, button.left - 1, r.bottom - 3};
    // The focus highlight is shown only while the list is closed.
    const bool focused = HasFocus() && !popup_;
    if (focused) draw::Fill(hdc, field, draw::Sys(win::COLOR_HIGHLIGHT));
    const win::COLORREF text = !Enabled()  ? draw::Sys(win::COLOR_GRAYTEXT)
                               : focused   ? draw::Sys(win::COLOR_HIGHLIGHTTEXT)
                                           : ToColorRef(ForeColor());
    draw::Text(hdc, Text(), {field.left + 2, field.top, field.right, field.bottom},
               win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX, text);
    if (focused) draw::FocusRect(hdc, field);
}

}  // namespace forms
