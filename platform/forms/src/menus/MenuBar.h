// The menu bar of a form and its drop-downs: the bar is a child window across the top of the
// form, each open drop-down a popup window. While the menu is active the bar holds the mouse
// capture, so a click anywhere else closes it, as on the original platform. What is open and
// highlighted is the form's MenuTracker; this class shows it and feeds it the mouse.
#pragma once

#include <vector>

#include "forms/Menu.h"
#include "forms/MouseEvent.h"
#include "user/User.h"

namespace forms {

class Form;

// WM_COMMAND codes the bar posts to its form: run a chosen item, or raise the Click of a
// title or submenu as it opens. lParam is the item.
constexpr win::WPARAM kMenuRunCommand = 0x4C51;
constexpr win::WPARAM kMenuOpenedCommand = 0x4C52;

class MenuBarWindow {
public:
    explicit MenuBarWindow(Form& form);
    ~MenuBarWindow();
    MenuBarWindow(const MenuBarWindow&) = delete;
    MenuBarWindow& operator=(const MenuBarWindow&) = delete;

    void Create(win::HWND topLevel);
    void Destroy();
    win::HWND Hwnd() const { return bar_; }
    static int Height();
    void Layout(int width);

    // Shows what the tracker holds now: the drop-downs, the highlight and the capture.
    void Sync();
    // Redraws after an item changed.
    void Refresh();
    bool ItemScreenRect(const Menu& item, win::RECT* rect) const;

private:
    struct Popup {
        win::HWND hwnd = 0;
        Menu* menu = nullptr;
        std::vector<win::RECT> items;  // popup client coordinates
        win::SIZE size;
    };

    static win::LRESULT BarProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                win::LPARAM lParam);
    static win::LRESULT PopupProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                                  win::LPARAM lParam);
    win::LRESULT OnBar(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);
    // Whether the event was the menu's (the middle button is not).
    bool OnMouse(const MouseEvent& e, win::HWND from);

    std::vector<win::RECT> TitleRects() const;  // bar client coordinates
    int TitleAt(win::POINT screen) const;
    bool ItemAt(win::POINT screen, std::size_t* level, int* index) const;
    void Measure(Popup& popup) const;
    void ShowPopup(std::size_t level, Menu* menu);
    void ClosePopups(std::size_t from);
    void PaintBar(win::HDC hdc);
    void PaintPopup(const Popup& popup, std::size_t level, win::HDC hdc);
    void Post(win::WPARAM code, Menu* item);

    Form& form_;
    win::HWND top_ = 0;
    win::HWND bar_ = 0;
    win::HFONT font_ = 0;
    std::vector<Popup> popups_;
};

}  // namespace forms
