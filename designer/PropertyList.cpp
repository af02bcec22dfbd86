/*
 * Draws and drives a two-column list of name and value rows with at most one chosen row and a
 * scroll bar it paints itself. Every size comes from the fixed 18-pixel row height and the
 * control's pixel rectangle, and `top_`, the first row shown, is kept in range by `ScrollTo`.
 * `SetRows`, `Select`, the mouse and the wheel all change `top_` or `selected_` through `ScrollTo`
 * and then call `Invalidate`, and `Draw` repaints from those fields alone. Mouse events over the
 * scroll-bar column, or during a thumb drag, are used up there and reported through `scrolled`;
 * other presses choose rows and are reported through `rowClicked` and `rowDoubleClicked`.
 */
#include "PropertyList.h"

#include <algorithm>

#include "forms/FormFile.h"
#include "forms/ListBox.h"
#include "forms/MouseEvent.h"
#include "gdi/DcState.h"
#include "gdi/Gdi.h"

namespace designer {

PropertyList::PropertyList(std::string name) : Control(std::move(name)) {}

int PropertyList::RowHeight() const { return 18; }

int PropertyList::VisibleRows() const {
    const win::RECT r = PixelRect();
    // Integer division leaves out a partly shown row: a height of 100 gives 100 / 18 = 5. The
    // floor of 1 holds even for a control shorter than one row.
    return std::max(1, static_cast<int>(r.bottom - r.top) / RowHeight());
}

int PropertyList::RowsWidth() const {
    const win::RECT r = PixelRect();
    // `Scrolls` depends only on the height, through `VisibleRows`, so asking it here cannot loop
    // back into the width.
    return std::max(0, static_cast<int>(r.right - r.left) - (Scrolls() ? kScrollWidth : 0));
}

// The name column takes two fifths of the row width, with at least 40 pixels: 300 gives 120, and
// 80 gives 32, raised to 40.
int PropertyList::NameWidth() const { return std::max(40, RowsWidth() * 2 / 5); }

void PropertyList::SetRows(std::vector<Row> rows) {
    // The row chosen before stays chosen when the new list has it.
    const std::string was = selected_ >= 0 && selected_ < static_cast<int>(rows_.size())
                                ? rows_[selected_].name
                                : std::string();
    rows_ = std::move(rows);
    // The old name is matched again without regard to case, so the selection becomes -1 when that
    // name is gone or nothing was chosen before.
    selected_ = was.empty() ? -1 : RowOf(was);
    // The new list may be shorter, so `top_` is clamped again.
    ScrollTo(top_);
    Invalidate();
}

int PropertyList::RowOf(const std::string& name) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (forms::EqualsNoCase(rows_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void PropertyList::Select(int row) {
    // -1 clears the choice, and any other row outside the list leaves everything unchanged.
    if (row < -1 || row >= static_cast<int>(rows_.size())) return;
    selected_ = row;
    // Keep the chosen row in view.
    const int visible = VisibleRows();
    if (row >= 0 && row < top_) ScrollTo(row);
    else if (row >= top_ + visible) ScrollTo(row - visible + 1);
    Invalidate();
}

void PropertyList::ScrollTo(int top) {
    // The top row runs from 0 to count minus visible rows: 20 rows with 5 visible gives 0 to 15,
    // and fewer rows than fit gives 0.
    top_ = std::clamp(top, 0, std::max(0, static_cast<int>(rows_.size()) - VisibleRows()));
}

int PropertyList::RowAt(int y) const {
    const int row = top_ + y / RowHeight();
    // Division truncates toward zero, so y from -17 to -1 would map to `top_`; the y >= 0 test
    // rejects those values.
    return y >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

win::RECT PropertyList::ValueRect(int row) const {
    const win::RECT r = PixelRect();
    const int y = (row - top_) * RowHeight();
    // The rectangle is empty for a row above the top, or one whose cell does not fit whole above
    // the bottom edge.
    if (row < top_ || y + RowHeight() > r.bottom - r.top) return {0, 0, 0, 0};
    // The cell starts one pixel right of the grid line at `NameWidth` and stops above the row's
    // bottom grid line.
    return {NameWidth() + 1, y, RowsWidth(), y + RowHeight() - 1};
}

void PropertyList::Draw(win::HDC hdc) {
    const win::RECT pr = PixelRect();
    const win::RECT whole{0, 0, pr.right - pr.left, pr.bottom - pr.top};
    const win::RECT all{0, 0, RowsWidth(), whole.bottom};
    win::FillRect(hdc, &all, win::GetSysColorBrush(win::COLOR_WINDOW));
    if (Scrolls())
        forms::listlook::PaintScrollBar(
            hdc, forms::listlook::Layout({all.right, 0, whole.right, whole.bottom},
                                         static_cast<int>(rows_.size()), VisibleRows(), top_));
    gdi::Selected font(hdc, HFont());
    win::SetBkMode(hdc, win::TRANSPARENT);
    const win::HBRUSH grid = win::CreateSolidBrush(win::RGB(192, 192, 192));
    const int nameW = NameWidth();
    for (int row = top_; row < static_cast<int>(rows_.size()); ++row) {
        const int y = (row - top_) * RowHeight();
        // The loop stops at the first row starting below the area, so the last row drawn may be
        // cut off.
        if (y >= all.bottom) break;
        const Row& r = rows_[row];
        win::RECT name{0, y, nameW, y + RowHeight() - 1};
        win::RECT value{nameW + 1, y, all.right, y + RowHeight() - 1};
        const bool chosen = row == selected_;
        win::FillRect(hdc, &name,
                      win::GetSysColorBrush(chosen ? win::COLOR_HIGHLIGHT : win::COLOR_BTNFACE));
        win::SetTextColor(hdc, win::GetSysColor(chosen ? win::COLOR_HIGHLIGHTTEXT : win::COLOR_BTNTEXT));
        win::RECT text{name.left + 3, name.top, name.right - 2, name.bottom};
        win::DrawTextA(hdc, r.name.c_str(), static_cast<int>(r.name.size()), &text,
                       win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
        win::SetTextColor(hdc, win::GetSysColor(r.readOnly ? win::COLOR_GRAYTEXT : win::COLOR_WINDOWTEXT));
        text = {value.left + 3, value.top, value.right - 2, value.bottom};
        win::DrawTextA(hdc, r.value.c_str(), static_cast<int>(r.value.size()), &text,
                       win::DT_SINGLELINE | win::DT_VCENTER | win::DT_NOPREFIX | win::DT_END_ELLIPSIS);
        // Each row's last pixel line and the column at `nameW` hold the one-pixel grid.
        const win::RECT below{0, y + RowHeight() - 1, all.right, y + RowHeight()};
        win::FillRect(hdc, &below, grid);
        const win::RECT between{nameW, y, nameW + 1, y + RowHeight()};
        win::FillRect(hdc, &between, grid);
    }
    win::DeleteObject(grid);
}

bool PropertyList::OnMouse(const forms::MouseEvent& e) {
    const win::RECT pr = PixelRect();
    // Once a thumb drag has started, every event goes to the scroll bar, even after the pointer
    // leaves its column.
    if (Scrolls() && (thumbDrag_ >= 0 || e.x >= RowsWidth())) {
        const int count = static_cast<int>(rows_.size()), rows = VisibleRows();
        const forms::listlook::ScrollBar sb = forms::listlook::Layout(
            {RowsWidth(), 0, pr.right - pr.left, pr.bottom - pr.top}, count, rows, top_);
        auto in = [&](const win::RECT& r) { return e.y >= r.top && e.y < r.bottom; };
        if (e.IsLeftPress()) {
            if (in(sb.up)) ScrollTo(top_ - 1);
            else if (in(sb.down)) ScrollTo(top_ + 1);
            else if (in(sb.thumb)) thumbDrag_ = e.y - sb.thumb.top;
            else ScrollTo(e.y < sb.thumb.top ? top_ - rows : top_ + rows);
        } else if (e.kind == forms::MouseEvent::Kind::Move && thumbDrag_ >= 0 &&
                   e.Held(forms::vbLeftButton)) {
            const int range = std::max(1, static_cast<int>(sb.track.bottom - sb.track.top) -
                                              static_cast<int>(sb.thumb.bottom - sb.thumb.top));
            const int pos = std::clamp(e.y - thumbDrag_ - static_cast<int>(sb.track.top), 0, range);
            // The thumb's pixel position maps to a top row, rounded to the nearest: range 100, 15
            // rows of travel and pos 50 give (750 + 50) / 100 = 8.
            ScrollTo((pos * std::max(0, count - rows) + range / 2) / range);
        } else if (e.IsUp(forms::vbLeftButton)) {
            thumbDrag_ = -1;
        }
        Invalidate();
        // `scrolled` fires for every event in the bar, moved or not.
        if (scrolled) scrolled();
        return true;
    }
    if (e.IsDown(forms::vbLeftButton)) {
        const int row = RowAt(e.y);
        if (row >= 0) {
            Select(row);
            if (rowClicked) rowClicked(row);
        }
    } else if (e.IsDoubleClick()) {
        const int row = RowAt(e.y);
        if (row >= 0 && rowDoubleClicked) rowDoubleClicked(row);
    }
    return Control::OnMouse(e);
}

win::LRESULT PropertyList::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_MOUSEWHEEL) {
        const int delta = static_cast<short>(win::HIWORD(wParam));
        // Each wheel notch of 120 moves 3 rows, and a positive delta scrolls toward the first row.
        ScrollTo(top_ - delta / 40);
        Invalidate();
        if (scrolled) scrolled();
        return 0;
    }
    return Control::WndProc(msg, wParam, lParam);
}

}  // namespace designer
