// A drop-down list: a sunken field showing the selected item with a button that drops the list
// down below it. The arrows change the selection while it is closed; F4 or Alt+Down opens it;
// in the open list the mouse or the arrows pick an item and Enter or a click takes it, Escape or
// a click elsewhere closes it. Click runs when the selection changes. (Style 0, an editable
// combo, shows and behaves as the drop-down list here.)
#pragma once

#include <string>
#include <vector>

#include "forms/Control.h"
#include "forms/ListItems.h"

namespace forms {

class ComboBox : public Control {
public:
    explicit ComboBox(std::string name);
    ~ComboBox() override;
    const char* Kind() const override { return "ComboBox"; }

    void AddItem(const std::string& item, int index = -1);
    void RemoveItem(int index);
    void Clear();
    int ListCount() const { return items_.Count(); }
    std::string List(int index) const;
    int ListIndex() const { return items_.selected; }
    void SetListIndex(int index);
    int ItemData(int index) const;
    void SetItemData(int index, int data);
    std::string Text() const { return List(items_.selected); }
    int Style() const { return style_; }
    void SetStyle(int style) { style_ = style; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool on) { sorted_ = on; }

    bool DroppedDown() const { return popup_ != 0; }
    bool WantsChars() const override { return true; }
    bool WantsKey(win::UINT vk) const override {
        return popup_ && (vk == win::VK_RETURN || vk == win::VK_ESCAPE);
    }
    void DropDown(bool open);
    // Where an item of the open list is on the screen (tests aim the mouse with it).
    bool ItemScreenRect(int index, win::RECT* rect) const;

protected:
    const char* WindowClass() const override { return "LqComboBox"; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    bool OnMouse(const MouseEvent& e) override;
    void OnKeyDown(win::UINT vk, int shift) override;
    void OnChar(char32_t ch) override;
    void OnFocus(bool gained) override;
    void OnDestroyed() override;
    bool HandlesClickItself() const override { return true; }
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    static win::LRESULT PopupProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam);
    void Select(int index);
    int ItemHeight();
    int PopupRows() const;
    int PopupItemAt(win::POINT screen) const;
    void PaintPopup(win::HDC hdc);
    void ScrollPopup(int top);

    ListItems items_;
    int style_ = 0;
    bool sorted_ = false;
    win::HWND popup_ = 0;
    int hot_ = -1;      // highlighted row of the open list
    int popupTop_ = 0;  // first row shown
    bool openedByPress_ = false;
    int itemHeight_ = 0;
};

}  // namespace forms
