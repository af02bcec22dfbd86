// A menu item of a form: a title on the menu bar, a command or a submenu inside a drop-down,
// or a separator (caption "-"). Items form a tree under the form; the bar's items are the
// roots. A change that shows (caption, check mark, enabled, visible) tells the form, which
// redraws its bar and any open drop-down.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "forms/Event.h"
#include "forms/PropertyObject.h"

namespace forms {

class Menu;

// What a menu tells its owner (the form).
class MenuHost {
public:
    virtual ~MenuHost() = default;
    virtual void MenuChanged(Menu& item) = 0;
};

class Menu : public PropertyObject {
public:
    explicit Menu(std::string name, std::string caption = {});

    const std::string& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    const std::string& Tag() const { return tag_; }
    void SetTag(const std::string& tag) { tag_ = tag; }

    bool IsSeparator() const { return caption_ == "-"; }
    // Can be highlighted by the keyboard or the mouse (disabled items can, separators not).
    bool Selectable() const { return visible_ && !IsSeparator(); }
    // Runs when chosen: a command runs its handler, a submenu opens.
    bool HasItems() const;  // has visible items

    Menu* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<Menu>>& Items() const { return items_; }
    Menu* Add(std::string name, std::string caption);
    Menu* Find(std::string_view name);  // this item or one below it, by name

    // Raised when the user chooses the item, and also for a title or a submenu as it opens.
    Event<void()> Click;

    void SetHost(MenuHost* host);
    // Back to the state it was loaded in (the form does this when it unloads).
    void Reset();

private:
    void Changed();

    std::string name_;
    std::string caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    std::string tag_;
    Menu* parent_ = nullptr;
    MenuHost* host_ = nullptr;
    std::vector<std::unique_ptr<Menu>> items_;
};

}  // namespace forms
