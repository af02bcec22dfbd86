// How the menu bar and its drop-downs answer the keyboard and the mouse, as a state machine
// without windows. The form's menu-bar window feeds it keys and pointer events and draws what
// it reports; a call that chooses a command returns that item, after the tracker has closed
// every drop-down, and the caller runs it.
//
// Keyboard: F10 or a press and release of Alt highlights the first title; Left and Right move
// along the bar; Down or Enter opens the highlighted title's drop-down; Up and Down move in it;
// Right opens a submenu (or goes on to the next title), Left closes one (or goes back); Enter
// chooses; Escape closes one level and then leaves the bar; a letter picks the item with that
// access key (or, without one, that first letter).
#pragma once

#include <functional>
#include <vector>

#include "forms/Menu.h"

namespace forms {

class MenuTracker {
public:
    enum class Mode {
        Inactive,  // nothing highlighted
        Bar,       // a title highlighted, nothing open (keyboard, or a pressed command title)
        Open,      // a title's drop-down open (and maybe submenus of it)
    };

    // `bar` is the invisible root whose items are the titles.
    explicit MenuTracker(Menu& bar) : bar_(&bar) {}

    // Called as a drop-down opens (the host raises the title's or submenu's Click).
    std::function<void(Menu&)> opened;

    Mode GetMode() const { return mode_; }
    bool Active() const { return mode_ != Mode::Inactive; }
    int Title() const { return title_; }  // index in the bar's items, -1 for none
    // The open drop-downs, outermost first: the title's, then each open submenu's.
    const std::vector<Menu*>& OpenMenus() const { return open_; }
    int Selection(std::size_t level) const { return level < sel_.size() ? sel_[level] : -1; }
    bool ByKeyboard() const { return keyboard_; }

    // ---- Keyboard ----
    void StartKeyboard();
    // Handles a key while active; returns the item to run, if any. `handled` tells whether
    // the key belonged to the menu.
    Menu* Key(unsigned vk, bool* handled = nullptr);
    Menu* Char(char32_t ch);
    // Alt+letter from the form: opens the title with that access key. False when none has it.
    bool OpenByAccessKey(char32_t ch, Menu** run);

    // ---- Mouse ----
    Menu* PressTitle(int index);
    Menu* ReleaseTitle(int index);
    void HoverTitle(int index);
    void HoverItem(std::size_t level, int index);
    Menu* ReleaseItem(std::size_t level, int index);
    void Cancel();

private:
    Menu* TitleItem(int index) const;
    int NextTitle(int from, int step) const;
    int NextItem(const Menu& menu, int from, int step) const;
    void OpenTitle(int index, bool selectFirst);
    void OpenSubmenu(Menu& item, bool selectFirst);
    Menu* Choose(Menu& item);  // Enter or a click on an item
    int FindByKey(const Menu& menu, char32_t ch, int after) const;

    Menu* bar_;
    Mode mode_ = Mode::Inactive;
    int title_ = -1;
    std::vector<Menu*> open_;
    std::vector<int> sel_;
    bool keyboard_ = false;
    bool pressedCommand_ = false;
};

}  // namespace forms
