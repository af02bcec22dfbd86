/*
 * A scrolling list with a hand-drawn scroll bar. ListItems holds each item's text, data, icon and
 * indent, along with the selected index. ListBox keeps top_, the first visible row, within
 * 0..ListCount()-Rows() through ScrollTo. listlook::Layout splits the bar into arrow buttons,
 * track and thumb; OnMouse and Draw call it with the same arguments, so hit tests match what is
 * painted. Mouse, keys, typed letters and the wheel all end in Select or ScrollTo. ItemHeight is
 * cached in itemHeight_ and recomputed after an item's look changes.
 */
#include "forms/ListBox.h"

#include <algorithm>

#include "Draw.h"
#include "core/Ansi.h"
#include "forms/FormFile.h"
#include "forms/Mnemonic.h"
#include "user/User.h"

namespace forms {

namespace listlook {

// Lays out a vertical bar for count items, with rows of them visible and top as the first.
ScrollBar Layout(const win::RECT& bar, int count, int rows, int top) {
    ScrollBar sb;
    sb.whole = bar;
    const int w = bar.right - bar.left;
    const int h = bar.bottom - bar.top;
    // The arrow buttons are squares as wide as the bar, unless the bar is shorter than two widths,
    // when each button takes half the height.
    const int button = std::min(w, h / 2);
    sb.up = {bar.left, bar.top, bar.right, bar.top + button};
    sb.down = {bar.left, bar.bottom - button, bar.right, bar.bottom};
    sb.track = {bar.left, sb.up.bottom, bar.right, sb.down.top};
    const int trackH = sb.track.bottom - sb.track.top;
    // range is the number of scroll positions, kept at least 1 so an unscrolled list never divides
    // by zero.
    const int range = std::max(1, count - rows);
    // The thumb's height is the visible share of the track, at least 8 pixels unless the track is
    // shorter; a 100-pixel track with 10 of 40 rows shown gives 25.
    const int thumbH = std::clamp(count > 0 ? trackH * rows / count : trackH, std::min(8, trackH), trackH);
    // The thumb's offset is proportional to top over range; track 100, thumb 25, count 40, rows 10
    // (range 30) and top 15 put it 37 pixels down.
    const int y = sb.track.top + (trackH - thumbH) * std::clamp(top, 0, range) / range;
    sb.thumb = {bar.left, y, bar.right, y + thumbH};
    return sb;
}

void PaintScrollBar(win::HDC hdc, const ScrollBar& sb) {
    // The track: a fine check of highlight and face, as the classic scroll bar has it.
    const win::COLORREF light = draw::Sys(win::COLOR_BTNHIGHLIGHT);
    const win::COLORREF face = draw::Sys(win::COLOR_BTNFACE);
    draw::Fill(hdc, sb.track, face);
    // Adding (y + left) & 1 shifts the start by one pixel on alternate rows, which makes the check
    // pattern.
    for (int y = sb.track.top; y < sb.track.bottom; ++y)
        for (int x = sb.track.left + ((y + sb.track.left) & 1); x < sb.track.right; x += 2)
            win::SetPixelV(hdc, x, y, light);
    for (const win::RECT* r : {&sb.up, &sb.down, &sb.thumb}) {
        draw::Fill(hdc, *r, face);
        draw::RaisedEdge(hdc, *r);
    }
    const win::COLORREF arrow = draw::Sys(win::COLOR_BTNTEXT);
    draw::Arrow(hdc, (sb.up.left + sb.up.right) / 2, (sb.up.top + sb.up.bottom) / 2,
                draw::Direction::Up, 4, arrow);
    draw::Arrow(hdc, (sb.down.left + sb.down.right) / 2, (sb.down.top + sb.down.bottom) / 2,
                draw::Direction::Down, 4, arrow);
}

void PaintIcon(win::HDC hdc, ListIcon icon, int x, int y) {
    // 16 x 13 glyphs from the classic file dialogs: folders yellow, a drive grey.
    const win::COLORREF dark = win::RGB(0, 0, 0);
    const win::COLORREF yellow = win::RGB(255, 255, 0);
    const win::COLORREF olive = win::RGB(128, 128, 0);
    const win::COLORREF grey = win::RGB(128, 128, 128);
    const win::COLORREF silver = win::RGB(192, 192, 192);
    // ListIcon::None draws nothing; ListBox only calls this for items that have an icon.
    switch (icon) {
        case ListIcon::FolderClosed:
            draw::Fill(hdc, {x + 1, y + 2, x + 7, y + 4}, yellow);
            draw::Fill(hdc, {x + 1, y + 4, x + 15, y + 12}, yellow);
            draw::Frame(hdc, {x, y + 3, x + 15, y + 13}, dark);
            draw::HLine(hdc, x + 1, x + 7, y + 1, dark);
            draw::VLine(hdc, x, y + 2, y + 4, dark);
            draw::HLine(hdc, x + 1, x + 14, y + 4, win::RGB(255, 255, 255));
            break;
        case ListIcon::FolderOpen:
            draw::Fill(hdc, {x + 1, y + 2, x + 7, y + 4}, yellow);
            draw::Fill(hdc, {x + 1, y + 4, x + 13, y + 12}, yellow);
            draw::Frame(hdc, {x, y + 3, x + 13, y + 13}, dark);
            draw::HLine(hdc, x + 1, x + 7, y + 1, dark);
            // The open flap, leaning forward.
            for (int i = 0; i < 6; ++i) draw::HLine(hdc, x + 3 + i / 2, x + 16 - i / 2 - 1, y + 6 + i, olive);
            draw::HLine(hdc, x + 3, x + 16, y + 6, dark);
            draw::HLine(hdc, x + 1, x + 13, y + 12, dark);
            break;
        case ListIcon::Drive:
            draw::Fill(hdc, {x + 1, y + 4, x + 15, y + 11}, silver);
            draw::Bevel(hdc, {x, y + 3, x + 16, y + 12}, win::RGB(255, 255, 255), dark);
            draw::HLine(hdc, x + 2, x + 6, y + 9, grey);
            draw::Fill(hdc, {x + 11, y + 8, x + 13, y + 10}, win::RGB(0, 192, 0));
            break;
        case ListIcon::File:
            draw::Fill(hdc, {x + 3, y, x + 12, y + 13}, win::RGB(255, 255, 255));
            draw::Frame(hdc, {x + 2, y, x + 13, y + 13}, dark);
            break;
        case ListIcon::None:
            break;
    }
}

}  // namespace listlook

namespace {
// Width in pixels of the scroll bar, which takes the client's right edge only when the items
// overflow.
constexpr int kScrollWidth = 16;
}  // namespace

ListBox::ListBox(std::string name) : Control(std::move(name)) {
    Prop<ListBox>("ListIndex", &ListBox::ListIndex, &ListBox::SetListIndex);
    Prop<ListBox>("TopIndex", &ListBox::TopIndex, &ListBox::SetTopIndex);
    Prop<ListBox>("Sorted", &ListBox::Sorted, &ListBox::SetSorted);
    ReadOnlyProp("ListCount", [this] { return ListCount(); });
    ReadOnlyProp("Text", [this] { return Text(); });
    ResetState();
}

void ListBox::ResetState() {
    Control::ResetState();
    SetBackColor(vbWindowBackground);
    SetForeColor(vbWindowText);
    items_.Clear();
    top_ = 0;
    sorted_ = false;
    selecting_ = false;
    // -1 means no thumb drag is in progress; otherwise it is the press offset within the thumb.
    thumbDrag_ = -1;
}

// ---- Items -----------------------------------------------------------------------------------

void ListBox::AddItem(const std::string& item, int index) {
    // With Sorted on, ListItems::Add ignores index and inserts in case-insensitive order.
    items_.Add(item, index, sorted_);
    Invalidate();
}

void ListBox::RemoveItem(int index) {
    if (!items_.Remove(index)) return;
    // Re-clamps top_, since the shorter list may leave it past the last full view.
    ScrollTo(top_);
    Invalidate();
}

void ListBox::Clear() {
    items_.Clear();
    top_ = 0;
    Invalidate();
}

std::string ListBox::List(int index) const { return items_.Text(index); }

void ListBox::SetList(int index, const std::string& text) {
    if (!items_.Valid(index)) return;
    items_.At(index).text = text;
    Invalidate();
}

int ListBox::ItemData(int index) const { return items_.Data(index); }

void ListBox::SetItemData(int index, int data) {
    if (items_.Valid(index)) items_.At(index).data = data;
}

void ListBox::SetItemLook(int index, ListIcon icon, int indent) {
    if (!items_.Valid(index)) return;
    items_.At(index).icon = icon;
    items_.At(index).indent = std::max(0, indent);
    // Setting itemHeight_ to 0 forces ItemHeight to recompute, because any icon raises rows to at
    // least 16 pixels.
    itemHeight_ = 0;
    Invalidate();
}

void ListBox::SetListIndex(int index) { Select(index, true); }

void ListBox::Select(int index, bool raiseClick) {
    // Any out-of-range index becomes -1, meaning no selection.
    if (index < -1 || index >= ListCount()) index = -1;
    // Reselecting the current item does nothing and raises no Click.
    if (index == items_.selected) return;
    items_.selected = index;
    EnsureVisible(index);
    Invalidate();
    if (raiseClick) Click();
}

void ListBox::SetTopIndex(int index) { ScrollTo(index); }

// ---- Geometry --------------------------------------------------------------------------------

win::RECT ListBox::Client() const {
    win::RECT r{};
    // Without a window the rectangle stays empty, so Rows() is 1.
    if (hWnd()) win::GetClientRect(hWnd(), &r);
    return r;
}

int ListBox::ItemHeight() {
    if (itemHeight_ > 0) return itemHeight_;
    const win::HDC hdc = win::CreateCompatibleDC(0);
    // Rows are 13 pixels high if the text metrics can't be read.
    int h = 13;
    {
        gdi::Selected font(hdc, HFont());
        win::TEXTMETRICA tm;
        if (win::GetTextMetricsA(hdc, &tm)) h = tm.tmHeight;
    }
    win::DeleteDC(hdc);
    for (const ListItems::Item& it : items_.All())
        if (it.icon != ListIcon::None) h = std::max(h, 16);
    itemHeight_ = std::max(1, h);
    return itemHeight_;
}

// Partly visible rows don't count, so 100 pixels at 13 per row give 7.
int ListBox::Rows() { return std::max(1, static_cast<int>(Client().bottom) / ItemHeight()); }

bool ListBox::Scrolls() { return ListCount() > Rows(); }

void ListBox::ScrollTo(int top) {
    // most is the last top that still fills the view; 50 items in 7 rows give 43.
    const int most = std::max(0, ListCount() - Rows());
    top = std::clamp(top, 0, most);
    if (top == top_) return;
    top_ = top;
    Invalidate();
}

void ListBox::EnsureVisible(int index) {
    if (index < 0) return;
    if (index < top_) ScrollTo(index);
    else if (index >= top_ + Rows()) ScrollTo(index - Rows() + 1);
}

int ListBox::ItemAt(int y) {
    // A y below 0 or past the last item gives -1.
    const int i = top_ + y / ItemHeight();
    return y >= 0 && i < ListCount() ? i : -1;
}

win::RECT ListBox::ItemScreenRect(int index) const {
    // ItemHeight and Scrolls may fill the height cache, which is why the const is cast away.
    auto* self = const_cast<ListBox*>(this);
    const int h = self->ItemHeight();
    // This is the row's rectangle in client pixels, left of any scroll bar, even if the row is
    // scrolled out of view; it is then mapped to the screen when there is a window.
    win::RECT r{0, (index - top_) * h, Client().right - (self->Scrolls() ? kScrollWidth : 0),
                (index - top_ + 1) * h};
    win::POINT tl{r.left, r.top}, br{r.right, r.bottom};
    if (hWnd()) {
        win::ClientToScreen(hWnd(), &tl);
        win::ClientToScreen(hWnd(), &br);
    }
    return {tl.x, tl.y, br.x, br.y};
}

// ---- Input -----------------------------------------------------------------------------------

bool ListBox::OnMouse(const MouseEvent& e) {
    const int x = e.x, y = e.y;
    const win::RECT client = Client();
    const bool scrolls = Scrolls();
    const int listRight = client.right - (scrolls ? kScrollWidth : 0);
    // Input goes to the scroll bar when it is to the right of the list, or at any time during a
    // thumb drag, but not while a drag-select begun in the list is going on.
    if (scrolls && (thumbDrag_ >= 0 || x >= listRight) && !selecting_) {
        const listlook::ScrollBar sb = listlook::Layout(
            {listRight, 0, client.right, client.bottom}, ListCount(), Rows(), top_);
        // Only y is tested, because x has already placed the event in the bar or a drag is
        // running.
        auto in = [&](const win::RECT& r) { return y >= r.top && y < r.bottom; };
        if (e.IsLeftPress()) {
            if (in(sb.up)) ScrollTo(top_ - 1);
            else if (in(sb.down)) ScrollTo(top_ + 1);
            else if (in(sb.thumb)) thumbDrag_ = y - sb.thumb.top;
            else if (y < sb.thumb.top) ScrollTo(top_ - Rows());
            else ScrollTo(top_ + Rows());
        } else if (e.kind == MouseEvent::Kind::Move && thumbDrag_ >= 0 && e.Held(vbLeftButton)) {
            const int trackH = sb.track.bottom - sb.track.top;
            const int thumbH = sb.thumb.bottom - sb.thumb.top;
            const int range = std::max(1, trackH - thumbH);
            const int pos = std::clamp(y - thumbDrag_ - static_cast<int>(sb.track.top), 0, range);
            // Maps the thumb's offset back to a top row with rounding; with track 100, thumb 25
            // (range 75), 30 scroll positions and pos 40, the result is (1200 + 37) / 75 = 16.
            ScrollTo((pos * std::max(0, ListCount() - Rows()) + range / 2) / range);
        } else if (e.IsUp(vbLeftButton)) {
            thumbDrag_ = -1;
        }
        // Scroll-bar events are consumed here and never reach Control::OnMouse.
        return true;
    }
    if (e.IsDown(vbLeftButton)) {
        // selecting_ keeps the drag-select going until the button is released, even when the
        // pointer moves over the bar.
        selecting_ = true;
        if (const int i = ItemAt(y); i >= 0) Select(i, true);
    } else if (e.kind == MouseEvent::Kind::Move) {
        if (selecting_ && e.Held(vbLeftButton)) {
            // Dragging above or below the list selects one row past the visible ones, so
            // EnsureVisible scrolls a row per move.
            if (y < 0) Select(std::max(0, top_ - 1), true);
            else if (y >= client.bottom) Select(std::min(ListCount() - 1, top_ + Rows()), true);
            else if (const int i = ItemAt(y); i >= 0) Select(i, true);
        }
    } else if (e.IsUp(vbLeftButton)) {
        selecting_ = false;
    } else if (e.IsDoubleClick()) {
        if (const int i = ItemAt(y); i >= 0) {
            Select(i, true);
            // DblClick is raised only with a window, and the double click returns without going on
            // to Control::OnMouse.
            if (hWnd()) DblClick();
        }
        return true;
    }
    if (hWnd()) Control::OnMouse(e);
    return true;
}

void ListBox::OnKeyDown(win::UINT vk, int shift) {
    (void)shift;
    // Keys do nothing on an empty list.
    if (ListCount() == 0) return;
    const int cur = items_.selected;
    switch (vk) {
        // With no selection (cur is -1), both Up and Down select item 0.
        case win::VK_UP: Select(std::max(0, cur - 1), true); break;
        case win::VK_DOWN: Select(std::min(ListCount() - 1, cur + 1), true); break;
        // Page keys move by one less than a view so the old item stays in sight; with 7 rows, from
        // item 10 they go to 4 or 16.
        case win::VK_PRIOR: Select(std::max(0, cur - Rows() + 1), true); break;
        case win::VK_NEXT: Select(std::min(ListCount() - 1, std::max(0, cur) + Rows() - 1), true); break;
        case win::VK_HOME: Select(0, true); break;
        case win::VK_END: Select(ListCount() - 1, true); break;
        default: break;
    }
}

void ListBox::OnChar(char32_t ch) {
    // Control characters and space are ignored.
    if (ch <= 0x20 || ListCount() == 0) return;
    // The next item after the selection that starts with the letter.
    const char32_t key = AccessKeyUpper(ch);
    const int n = ListCount();
    for (int k = 1; k <= n; ++k) {
        // The search starts just after the selection and wraps around; with 5 items and item 3
        // selected it tries 4, 0, 1, 2, 3, and with no selection it starts at 0.
        const int i = (std::max(items_.selected, -1) + k + n) % n;
        const std::string& text = items_.At(i).text;
        if (text.empty()) continue;
        std::size_t pos = 0;
        // Compares the text's first code point, upper-cased, with the typed key.
        if (AccessKeyUpper(core::NextCodePoint(text, pos)) == key) {
            Select(i, true);
            return;
        }
    }
}

win::LRESULT ListBox::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_MOUSEWHEEL) {
        // Each WHEEL_DELTA of wheel movement scrolls 3 rows, and a positive delta (wheel forward)
        // scrolls up.
        ScrollTo(top_ - 3 * win::GET_WHEEL_DELTA_WPARAM(wParam) / win::WHEEL_DELTA);
        return 0;
    }
    // A resize changes Rows(), so top_ is re-clamped; the message still goes on to
    // Control::WndProc.
    if (msg == win::WM_SIZE) ScrollTo(top_);
    return Control::WndProc(msg, wParam, lParam);
}

// ---- Painting --------------------------------------------------------------------------------

void ListBox::Draw(win::HDC hdc) {
    const win::RECT client = Client();
    const bool scrolls = Scrolls();
    const int listRight = client.right - (scrolls ? kScrollWidth : 0);
    draw::Fill(hdc, {0, 0, listRight, client.bottom}, ToColorRef(BackColor()));
    gdi::Selected font(hdc, HFont());
    const int h = ItemHeight();
    const win::COLORREF text = Enabled() ? ToColorRef(ForeColor()) : draw::Sys(win::COLOR_GRAYTEXT);
    // Only rows that start within the client height are painted, so the last one may be cut off.
    for (int i = top_; i < ListCount() && (i - top_) * h < client.bottom; ++i) {
        const ListItems::Item& it = items_.At(i);
        const int y = (i - top_) * h;
        // Each indent level adds 8 pixels; an icon is centred vertically and the text starts 19
        // pixels after it.
        int x = 2 + it.indent * 8;
        if (it.icon != ListIcon::None) {
            listlook::PaintIcon(hdc, it.icon, x, y + (h - 13) / 2);
            x += 19;
        }
        const bool selected = i == items_.selected;
        const win::SIZE size = draw::Measure(hdc, it.text);
        win::RECT textRect{x, y, listRight, y + h};
        // With an icon the highlight box hugs the text; without one it spans the whole row up to
        // the scroll bar.
        win::RECT box = {x - 1, y, std::min<int>(x + size.cx + 2, listRight), y + h};
        if (it.icon == ListIcon::None) box = {0, y, listRight, y + h};
        if (selected) draw::Fill(hdc, box, draw::Sys(win::COLOR_HIGHLIGHT));
        draw::Text(hdc, it.text, textRect,
                   win::DT_LEFT | win::DT_VCENTER | win::DT_SINGLELINE | win::DT_NOPREFIX,
                   selected ? draw::Sys(win::COLOR_HIGHLIGHTTEXT) : text);
        if (selected && HasFocus()) draw::FocusRect(hdc, box);
    }
    // With focus but no selection, a focus rectangle marks the top visible row.
    if (HasFocus() && items_.selected < 0 && ListCount() > 0)
        draw::FocusRect(hdc, {0, 0, listRight, h});
    // The bar uses the same Layout arguments as OnMouse, so what is painted matches the hit tests.
    if (scrolls)
        listlook::PaintScrollBar(hdc, listlook::Layout({listRight, 0, client.right, client.bottom},
                                                       ListCount(), Rows(), top_));
}

}  // namespace forms
