/*
 * Keeps the state of a form's menu: a mode (Inactive, Bar with one title highlighted, Open), the
 * title index, a stack of open menus with a matching stack of selected item indexes, and flags for
 * keyboard use and a pressed command title. Keyboard calls (StartKeyboard, Key, Char,
 * OpenByAccessKey) and mouse calls (PressTitle, ReleaseTitle, HoverTitle, HoverItem, ReleaseItem)
 * change that state and return the item to run, or null. Every path that returns an item to run
 * calls Cancel first, so the menu is closed when the caller runs it. open_ and sel_ are pushed,
 * popped, resized and cleared together, and `opened` fires whenever a title or submenu drops down.
 */
#include "forms/MenuTracker.h"

#include "core/Ansi.h"
#include "forms/Mnemonic.h"
#include "user/VirtualKeys.h"

namespace forms {

Menu* MenuTracker::TitleItem(int index) const {
    const auto& items = bar_->Items();
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    return items[static_cast<std::size_t>(index)].get();
}

int MenuTracker::NextTitle(int from, int step) const {
    return NextItem(*bar_, from, step);
}

// The next selectable item after `from` in direction `step`, wrapping; -1 when none. From -1
// the first (or, going back, the last) selectable item.
int MenuTracker::NextItem(const Menu& menu, int from, int step) const {
    // The tries counter caps the walk at n steps, so a menu with no selectable item (or no items)
    // gives -1 instead of looping forever.
    const int n = static_cast<int>(menu.Items().size());
    int i = from;
    for (int tries = 0; tries < n; ++tries) {
        if (i < 0) i = step > 0 ? 0 : n - 1;
        else i = ((i + step) % n + n) % n;
        if (menu.Items()[static_cast<std::size_t>(i)]->Selectable()) return i;
    }
    return -1;
}

void MenuTracker::Cancel() {
    mode_ = Mode::Inactive;
    title_ = -1;
    open_.clear();
    sel_.clear();
    keyboard_ = false;
    pressedCommand_ = false;
}

void MenuTracker::StartKeyboard() {
    Cancel();
    // With no selectable title the tracker stays Inactive.
    const int first = NextTitle(-1, 1);
    if (first < 0) return;
    mode_ = Mode::Bar;
    title_ = first;
    keyboard_ = true;
}

void MenuTracker::OpenTitle(int index, bool selectFirst) {
    Menu* title = TitleItem(index);
    title_ = index;
    open_.clear();
    sel_.clear();
    pressedCommand_ = false;
    if (!title) return;
    mode_ = Mode::Open;
    // A disabled or empty title still leaves the mode Open with nothing in open_, so Key handles
    // it in its open_.empty() branch.
    if (!title->HasItems() || !title->Enabled()) return;  // highlighted, nothing to drop down
    open_.push_back(title);
    // Keyboard opening selects the first selectable item; mouse opening passes false and selects
    // nothing (-1).
    sel_.push_back(selectFirst ? NextItem(*title, -1, 1) : -1);
    if (opened) opened(*title);
}

void MenuTracker::OpenSubmenu(Menu& item, bool selectFirst) {
    if (!item.Enabled() || !item.HasItems()) return;
    open_.push_back(&item);
    sel_.push_back(selectFirst ? NextItem(item, -1, 1) : -1);
    if (opened) opened(item);
}

Menu* MenuTracker::Choose(Menu& item) {
    // Only an enabled, selectable item without children is returned; a submenu item opens instead,
    // with its first item selected only when the keyboard is in use.
    if (!item.Selectable()) return nullptr;
    if (item.HasItems()) {
        // Opening a submenu that is already open keeps it.
        if (open_.empty() || open_.back() != &item) OpenSubmenu(item, keyboard_);
        return nullptr;
    }
    if (!item.Enabled()) return nullptr;
    Cancel();
    return &item;
}

int MenuTracker::FindByKey(const Menu& menu, char32_t ch, int after) const {
    const char32_t key = AccessKeyUpper(ch);
    const auto& items = menu.Items();
    const int n = static_cast<int>(items.size());
    // Items with an access key are matched by it; a menu with none matches first letters.
    bool anyAccessKey = false;
    for (const auto& item : items)
        if (item->Selectable() && ParseMnemonic(item->Caption()).key) anyAccessKey = true;
    // The search starts just after `after` and wraps, reaching `after` itself last: with n = 3 and
    // after = 2 it tries 0, 1, 2; after = -1 starts at 0.
    for (int k = 1; k <= n; ++k) {
        const int i = ((after + k) % n + n) % n;
        const Menu& item = *items[static_cast<std::size_t>(i)];
        if (!item.Selectable()) continue;
        const Mnemonic m = ParseMnemonic(item.Caption());
        char32_t itemKey = m.key;
        // Without access keys, the upper-cased first code point of the caption text serves as the
        // key.
        if (!anyAccessKey && !m.text.empty()) {
            std::size_t pos = 0;
            itemKey = AccessKeyUpper(core::NextCodePoint(m.text, pos));
        }
        if (itemKey == key) return i;
    }
    return -1;
}

Menu* MenuTracker::Key(unsigned vk, bool* handled) {
    // handled is false only when the menu is inactive; every key is consumed while it is active.
    if (handled) *handled = true;
    if (mode_ == Mode::Inactive) {
        if (handled) *handled = false;
        return nullptr;
    }
    keyboard_ = true;
    // Alt or F10 while active closes the whole menu.
    if (vk == win::VK_MENU || vk == win::VK_F10) {
        Cancel();
        return nullptr;
    }
    // A highlighted title with nothing open.
    if (open_.empty()) {
        switch (vk) {
            case win::VK_LEFT:
            case win::VK_RIGHT: {
                const int next = NextTitle(title_, vk == win::VK_RIGHT ? 1 : -1);
                // In Open mode with nothing dropped down, moving opens the neighbour title; in Bar
                // mode only the highlight moves.
                if (mode_ == Mode::Open) OpenTitle(next, true);
                else title_ = next;
                return nullptr;
            }
            case win::VK_DOWN:
            case win::VK_UP:
            case win::VK_RETURN: {
                Menu* title = TitleItem(title_);
                if (!title) return nullptr;
                if (title->HasItems()) {
                    OpenTitle(title_, true);
                    // Up opens the drop-down with its last selectable item selected rather than
                    // its first.
                    if (vk == win::VK_UP && !open_.empty())
                        sel_.back() = NextItem(*open_.back(), -1, -1);
                    return nullptr;
                }
                if (vk == win::VK_RETURN && title->Enabled()) {
                    Cancel();
                    return title;
                }
                return nullptr;
            }
            case win::VK_ESCAPE:
                Cancel();
                return nullptr;
            default:
                return nullptr;
        }
    }
    // Every key from here acts on the innermost open menu.
    const std::size_t level = open_.size() - 1;
    Menu& menu = *open_[level];
    switch (vk) {
        case win::VK_UP:
        case win::VK_DOWN:
            sel_[level] = NextItem(menu, sel_[level], vk == win::VK_DOWN ? 1 : -1);
            return nullptr;
        case win::VK_RETURN: {
            const int s = sel_[level];
            if (s < 0) return nullptr;
            return Choose(*menu.Items()[static_cast<std::size_t>(s)]);
        }
        case win::VK_RIGHT: {
            const int s = sel_[level];
            if (s >= 0) {
                Menu& item = *menu.Items()[static_cast<std::size_t>(s)];
                if (item.HasItems() && item.Enabled()) {
                    OpenSubmenu(item, true);
                    return nullptr;
                }
            }
            // Right on an item without an enabled submenu moves on to the next title's drop-down.
            OpenTitle(NextTitle(title_, 1), true);
            return nullptr;
        }
        case win::VK_LEFT:
            if (level > 0) {
                open_.pop_back();
                sel_.pop_back();
            } else {
                OpenTitle(NextTitle(title_, -1), true);
            }
            return nullptr;
        case win::VK_ESCAPE:
            // Escape closes only the innermost menu; closing the last leaves its title highlighted
            // in Bar mode.
            open_.pop_back();
            sel_.pop_back();
            if (open_.empty()) mode_ = Mode::Bar;
            return nullptr;
        default:
            return nullptr;
    }
}

Menu* MenuTracker::Char(char32_t ch) {
    if (mode_ == Mode::Inactive) return nullptr;
    keyboard_ = true;
    if (open_.empty()) {
        const int i = FindByKey(*bar_, ch, title_);
        if (i < 0) return nullptr;
        Menu* title = TitleItem(i);
        if (title->HasItems()) {
            OpenTitle(i, true);
            return nullptr;
        }
        title_ = i;
        if (!title->Enabled()) return nullptr;
        Cancel();
        return title;
    }
    const std::size_t level = open_.size() - 1;
    Menu& menu = *open_[level];
    const int first = FindByKey(menu, ch, sel_[level]);
    if (first < 0) return nullptr;
    // Several items with one key: each press selects the next of them.
    const int second = FindByKey(menu, ch, first);
    sel_[level] = first;
    if (second != first) return nullptr;
    return Choose(*menu.Items()[static_cast<std::size_t>(first)]);
}

// Works from any mode. It returns true once a title matches, even a disabled one that neither
// opens nor runs.
bool MenuTracker::OpenByAccessKey(char32_t ch, Menu** run) {
    *run = nullptr;
    const char32_t key = AccessKeyUpper(ch);
    const auto& items = bar_->Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        Menu& title = *items[i];
        if (!title.Selectable() || ParseMnemonic(title.Caption()).key != key) continue;
        Cancel();
        keyboard_ = true;
        if (title.HasItems()) {
            OpenTitle(static_cast<int>(i), true);
        } else if (title.Enabled()) {
            *run = &title;
        }
        return true;
    }
    return false;
}

// ---- Mouse -----------------------------------------------------------------------------------

Menu* MenuTracker::PressTitle(int index) {
    Menu* title = TitleItem(index);
    if (!title || !title->Selectable()) {
        Cancel();
        return nullptr;
    }
    if (mode_ == Mode::Open && title_ == index && !open_.empty()) {
        Cancel();  // a second click on an open title closes it
        return nullptr;
    }
    keyboard_ = false;
    if (title->HasItems()) {
        OpenTitle(index, false);
    } else {
        // A title without items is held highlighted in Bar mode until the button is released over
        // it.
        open_.clear();
        sel_.clear();
        mode_ = Mode::Bar;
        title_ = index;
        pressedCommand_ = true;
    }
    return nullptr;
}

Menu* MenuTracker::ReleaseTitle(int index) {
    if (pressedCommand_) {
        Menu* title = TitleItem(index);
        // Releasing over another title closes the menu and runs nothing.
        const bool same = index == title_;
        Cancel();
        if (same && title && title->Enabled()) return title;
    }
    return nullptr;
}

void MenuTracker::HoverTitle(int index) {
    if (mode_ == Mode::Inactive || index == title_) return;
    // Hovering does not move a keyboard highlight; only a press being dragged or an open drop-down
    // follows the mouse.
    if (mode_ == Mode::Bar && !pressedCommand_) return;  // the keyboard's highlight stays
    Menu* title = TitleItem(index);
    if (!title || !title->Selectable()) return;
    if (pressedCommand_) {
        title_ = index;
        // Dragging a pressed command onto a title with items opens it, which clears
        // pressedCommand_ and switches to Open mode.
        if (title->HasItems()) OpenTitle(index, false);
        return;
    }
    if (mode_ == Mode::Open) OpenTitle(index, false);
}

void MenuTracker::HoverItem(std::size_t level, int index) {
    if (level >= open_.size()) return;
    keyboard_ = false;
    // Hovering an item at some level closes every deeper menu first.
    open_.resize(level + 1);
    sel_.resize(level + 1);
    const auto& items = open_[level]->Items();
    if (index < 0 || index >= static_cast<int>(items.size()) ||
        !items[static_cast<std::size_t>(index)]->Selectable()) {
        sel_[level] = -1;
        return;
    }
    sel_[level] = index;
    Menu& item = *items[static_cast<std::size_t>(index)];
    if (item.HasItems()) OpenSubmenu(item, false);
}

Menu* MenuTracker::ReleaseItem(std::size_t level, int index) {
    if (level >= open_.size()) return nullptr;
    const auto& items = open_[level]->Items();
    if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
    // Deeper levels are closed before choosing; a released submenu item stays open, since Choose
    // keeps a submenu that is already the innermost.
    open_.resize(level + 1);
    sel_.resize(level + 1);
    sel_[level] = index;
    return Choose(*items[static_cast<std::size_t>(index)]);
}

}  // namespace forms
