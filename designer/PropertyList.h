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

    // A row was chosen by the mouse (`start`: begin editing), or double-clicked.
    std::function<void(int row)> rowClicked;
    std::function<void(int row)> rowDoubleClicked;

protected:
    void Draw(win::HDC hdc) override;
    bool OnMouse(const forms::MouseEvent& e) override;
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    int RowAt(int y) const;
    void ScrollTo(int top);

    std::vector<Row> rows_;
    int selected_ = -1;
    int top_ = 0;  // the first row shown
};

}  // namespace designer
