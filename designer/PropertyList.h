// The designer's property list: one row per property of the selection, its name on the left
// and its value on the right. A click chooses a row; the designer edits its value in place
// with a text box laid over the value column.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "forms/Control.h"

namespace designer {

class PropertyList : public forms::Control {
public:
    struct Row {
        std::string name;
        std::string value;
        bool readOnly = false;
        // Values the row steps through on a double click (booleans, enumerations).
        std::vector<std::string> choices;
    };

    explicit PropertyList(std::string name);
    const char* Kind() const override { return "PropertyList"; }

    void SetRows(std::vector<Row> rows);
    const std::vector<Row>& Rows() const { return rows_; }
    int Selected() const { return selected_; }
    void Select(int row);
    int RowOf(const std::string& name) const;
    // The value cell of a row, in the list's client pixels (empty when scrolled away).
    win::RECT ValueRect(int row) const;
    int RowHeight() const;
    int NameWidth() const;
    // The rows that fit whole; more than that and a scroll bar stands at the right.
    int VisibleRows() const;
    bool Scrolls() const { return static_cast<int>(rows_.size()) > VisibleRows(); }
    int TopRow() const { return top_; }
    static constexpr int kScrollWidth = 16;

    // A row was chosen by the mouse (`start`: begin editing), or double-clicked.
    std::function<void(int row)> rowClicked;
    std::function<void(int row)> rowDoubleClicked;
    // The rows moved under the value box, which follows or goes.
    std::function<void()> scrolled;

protected:
    void Draw(win::HDC hdc) override;
    bool OnMouse(const forms::MouseEvent& e) override;
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    int RowAt(int y) const;
    void ScrollTo(int top);
    // The width of the rows, left of the scroll bar.
    int RowsWidth() const;

    std::vector<Row> rows_;
    int selected_ = -1;
    int top_ = 0;  // the first row shown
    int thumbDrag_ = -1;  // the pointer's offset in the thumb while it is dragged
};

}  // namespace designer
