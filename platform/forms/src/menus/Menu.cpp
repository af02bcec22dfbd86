/*
 * Builds a menu tree in which each Menu owns its child items, records its parent and shares one
 * MenuHost with the whole tree. Setters store a property and notify the host through Changed only
 * when the value actually changes. Add and SetHost keep the host pointer the same all the way down
 * the tree.
 */
#include "forms/Menu.h"

#include "forms/FormFile.h"

namespace forms {

// Registers each property by name with its getter and setter.
Menu::Menu(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {
    Prop<Menu>("Caption", &Menu::Caption, &Menu::SetCaption);
    Prop<Menu>("Checked", &Menu::Checked, &Menu::SetChecked);
    Prop<Menu>("Enabled", &Menu::Enabled, &Menu::SetEnabled);
    Prop<Menu>("Visible", &Menu::Visible, &Menu::SetVisible);
    Prop<Menu>("Tag", &Menu::Tag, &Menu::SetTag);
}

void Menu::Changed() {
    if (host_) host_->MenuChanged(*this);
}

void Menu::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed();
}

void Menu::SetChecked(bool checked) {
    if (checked == checked_) return;
    checked_ = checked;
    Changed();
}

void Menu::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed();
}

void Menu::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed();
}

// True only when at least one child is visible, so a submenu whose children are all hidden shows
// no arrow in a popup.
bool Menu::HasItems() const {
    for (const auto& item : items_)
        if (item->Visible()) return true;
    return false;
}

// The new item takes this menu's current host; items added before SetHost are updated when SetHost
// recurses.
Menu* Menu::Add(std::string name, std::string caption) {
    items_.push_back(std::make_unique<Menu>(std::move(name), std::move(caption)));
    Menu* item = items_.back().get();
    item->parent_ = this;
    item->host_ = host_;
    return item;
}

Menu* Menu::Find(std::string_view name) {
    // Searches depth-first, this menu first, ignoring case; when names repeat, the first match
    // wins.
    if (EqualsNoCase(name_, name)) return this;
    for (const auto& item : items_)
        if (Menu* found = item->Find(name)) return found;
    return nullptr;
}

void Menu::SetHost(MenuHost* host) {
    host_ = host;
    for (const auto& item : items_) item->SetHost(host);
}

void Menu::Reset() {
    caption_.clear();
    checked_ = false;
    enabled_ = true;
    visible_ = true;
    tag_.clear();
}

}  // namespace forms
