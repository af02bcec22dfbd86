// A list box: a sunken list of text items with one selected, a vertical scroll bar when they do
// not fit, the keyboard (arrows, Page Up and Down, Home, End, first letters) and the mouse
// (click, drag, double click, wheel). Click runs when the selection changes. Items may carry a
// small icon and an indent (the file dialog's folder tree uses them).
#pragma once

#include <string>
#include <vector>

#include "forms/Control.h"
#include "forms/ListItems.h"

namespace forms {

class ListBox : public Control {
public:
    explicit ListBox(std::string name);
    const char* Kind() const override { return "ListBox"; }

    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return items_.Count(); }
    std::string List(int index) const;
    void SetList(int index, const std::string& text);
    int ListIndex() const { return items_.selected; }
    void SetListIndex(int index);  // -1 for none; Click runs when it changes
    int TopIndex() const { return top_; }
    void SetTopIndex(int index);
    int ItemData(int index) const;
    void SetItemData(int index, int data);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on) { sorted_ = on; }
    std::string Text() const { return List(items_.selected); }
    void SetItemLook(int index, ListIcon icon, int indent);
    // Where an item is on the screen (tests aim the mouse with it).
    win::RECT ItemScreenRect(int index) const;
    // Letters pick items by their first letter, so access keys need Alt here.
    bool WantsChars() const override { return true; }

protected:
    const char* WindowClass() const override { return "LqListBox"; }
    win::DWORD WindowExStyle() const override { return win::WS_EX_CLIENTEDGE; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    bool OnMouse(const MouseEvent& e) override;
    void OnKeyDown(win::UINT vk, int shift) override;
    void OnChar(char32_t ch) override;
    void OnFocus(bool gained) override { (void)gained; Invalidate(); }
    void OnFontChanged() override { Invalidate(); }
    bool HandlesClickItself() const override { return true; }
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    int ItemHeight();
    int Rows();
    bool Scrolls();
    win::RECT Client() const;
    void EnsureVisible(int index);
    void Select(int index, bool raiseClick);
    int ItemAt(int y);
    void ScrollTo(int top);

    ListItems items_;
    int top_ = 0;
    bool sorted_ = false;
    bool selecting_ = false;
    int thumbDrag_ = -1;  // offset of the pointer in the thumb while it is dragged
    int itemHeight_ = 0;
};

// The scroll bar and the item glyphs, shared with the combo box's drop-down list.
namespace listlook {
struct ScrollBar {
    win::RECT whole, up, down, track, thumb;
};
ScrollBar Layout(const win::RECT& bar, int count, int rows, int top);
void PaintScrollBar(win::HDC hdc, const ScrollBar& sb);
void PaintIcon(win::HDC hdc, ListIcon icon, int x, int y);
}  // namespace listlook

}  // namespace forms
