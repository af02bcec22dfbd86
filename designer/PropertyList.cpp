#include "PropertyList.h"

#include <algorithm>

#include "forms/FormFile.h"
#include "forms/MouseEvent.h"
#include "gdi/DcState.h"
#include "gdi/Gdi.h"

namespace designer {

PropertyList::PropertyList(std::string name) : Control(std::move(name)) {}

int PropertyList::RowHeight() const { return 18; }

int PropertyList::NameWidth() const {
    const win::RECT r = PixelRect();
    return std::max(40, (r.right - r.left) * 2 / 5);
}

void PropertyList::SetRows(std::vector<Row> rows) {
    // The row chosen before stays chosen when the new list has it.
    const std::string was = selected_ >= 0 && selected_ < static_cast<int>(rows_.size())
                                ? rows_[selected_].name
                                : std::string();
    rows_ = std::move(rows);
    selected_ = was.empty() ? -1 : RowOf(was);
    ScrollTo(top_);
    Invalidate();
}

int PropertyList::RowOf(const std::string& name) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (forms::EqualsNoCase(rows_[i].name, name)) return static_cast<int>(i);
    return -1;
}

void PropertyList::Select(int row) {
    if (row < -1 || row >= static_cast<int>(rows_.size())) return;
    selected_ = row;
    // Keep the chosen row in view.
    const win::RECT r = PixelRect();
    const int visible = std::max(1, (r.bottom - r.top) / RowHeight());
    if (row >= 0 && row < top_) ScrollTo(row);
    else if (row >= top_ + visible) ScrollTo(row - visible + 1);
    Invalidate();
}

void PropertyList::ScrollTo(int top) {
    const win::RECT r = PixelRect();
    const int visible = std::max(1, (r.bottom - r.top) / RowHeight());
    top_ = std::clamp(top, 0, std::max(0, static_cast<int>(rows_.size()) - visible));
}

int PropertyList::RowAt(int y) const {
    const int row = top_ + y / RowHeight();
    return y >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

win::RECT PropertyList::ValueRect(int row) const {
    const win::RECT r = PixelRect();
    const int y = (row - top_) * RowHeight();
    if (row < top_ || y + RowHeight() > r.bottom - r.top) return {0, 0, 0, 0};
    return {NameWidth() + 1, y, r.right - r.left, y + RowHeight() - 1};
}

void PropertyList::Draw(win::HDC hdc) {
    const win::RECT pr = PixelRect();
    const win::RECT all{0, 0, pr.right - pr.left, pr.bottom - pr.top};
    win::FillRect(hdc, &all, win::GetSysColorBrush(win::COLOR_WINDOW));
    gdi::Selected font(hdc, HFont());
    win::SetBkMode(hdc, win::TRANSPARENT);
    const win::HBRUSH grid = win::CreateSolidBrush(win::RGB(192, 192, 192));
    const int nameW = NameWidth();
    for (int row = top_; row < static_cast<int>(rows_.size()); ++row) {
        const int y = (row - top_) * RowHeight();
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
        const win::RECT below{0, y + RowHeight() - 1, all.right, y + RowHeight()};
        win::FillRect(hdc, &below, grid);
        const win::RECT between{nameW, y, nameW + 1, y + RowHeight()};
        win::FillRect(hdc, &between, grid);
    }
    win::DeleteObject(grid);
}

bool PropertyList::OnMouse(const forms::MouseEvent& e) {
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
        ScrollTo(top_ - delta / 40);
        Invalidate();
        return 0;
    }
    return Control::WndProc(msg, wParam, lParam);
}

}  // namespace designer
