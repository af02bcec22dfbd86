/*
 * A radio button built on PushControl. Buttons with the same parent form a group. Turning one on
 * through SetValue(true), Press or an arrow key sets every other button in the group to false.
 * SetValue raises Click only when it turns the value on, while Press raises Click on every enabled
 * press, even when the button is already on. Draw paints the caption and a radio glyph through
 * PaintToggle.
 */
#include "forms/OptionButton.h"

#include <algorithm>

#include "Draw.h"
#include "ToggleLook.h"
#include "forms/Form.h"
#include "user/User.h"

namespace forms {

OptionButton::OptionButton(std::string name) : PushControl(std::move(name)) {
    Prop<OptionButton>("Value", &OptionButton::Value, &OptionButton::SetValue);
    Prop<OptionButton>("Alignment", &OptionButton::Alignment, &OptionButton::SetAlignment);
    ResetState();
}

void OptionButton::ResetState() {
    PushControl::ResetState();
    value_ = false;
    alignment_ = 0;
}

void OptionButton::SetAlignment(int alignment) {
    alignment_ = alignment ? 1 : 0;
    Invalidate();
}

std::vector<OptionButton*> OptionButton::Group() {
    // The options of one container form a group; those on the form itself, another.
    std::vector<OptionButton*> group;
    // Without a parent the button forms a group of its own.
    if (!Parent()) return {this};
    for (Control* c : Parent()->Children())
        if (c->IsOptionButton()) group.push_back(static_cast<OptionButton*>(c));
    return group;
}

void OptionButton::ClearGroup() {
    for (OptionButton* o : Group())
        if (o != this) o->SetValue(false);
}

void OptionButton::SetValue(bool on) {
    // The early return also ends the cascade, since the others are set false and never reach
    // ClearGroup.
    if (on == value_) return;
    value_ = on;
    Invalidate();
    if (!on) return;
    ClearGroup();
    Click();
}

void OptionButton::Press() {
    if (!Enabled()) return;
    if (!value_) {
        // Sets value_ directly instead of calling SetValue, so that Click below is raised only
        // once.
        value_ = true;
        Invalidate();
        ClearGroup();
    }
    Click();
}

void OptionButton::OnKeyDown(win::UINT vk, int shift) {
    PushControl::OnKeyDown(vk, shift);
    if (vk != win::VK_UP && vk != win::VK_DOWN && vk != win::VK_LEFT && vk != win::VK_RIGHT) return;
    // The arrows move to the previous or next option of the group and select it.
    std::vector<OptionButton*> group;
    // Only usable buttons that have windows take part, ordered by TabIndex; stable_sort keeps
    // child order for equal indexes.
    for (OptionButton* o : Group())
        if (o->Usable() && o->hWnd()) group.push_back(o);
    std::stable_sort(group.begin(), group.end(), [](const OptionButton* a, const OptionButton* b) {
        return a->TabIndex() < b->TabIndex();
    });
    const auto it = std::find(group.begin(), group.end(), this);
    if (group.size() < 2 || it == group.end()) return;
    const std::size_t i = static_cast<std::size_t>(it - group.begin());
    const bool forward = vk == win::VK_DOWN || vk == win::VK_RIGHT;
    // Adding size - 1 steps back one place with wraparound; among 3 buttons, going back from 0
    // lands on 2.
    OptionButton* next = group[(i + (forward ? 1 : group.size() - 1)) % group.size()];
    next->SetFocus();
    // Press turns the next button on, clears the rest of the group and raises its Click.
    next->Press();
}

void OptionButton::Draw(win::HDC hdc) {
    win::RECT r;
    win::GetClientRect(hWnd(), &r);
    gdi::Selected font(hdc, HFont());
    PaintToggle(hdc, r, 12, alignment_ == 1, Caption(), ToColorRef(BackColor()),
                ToColorRef(ForeColor()), Enabled(), HasFocus(), [&](int x, int y) {
                    draw::RadioButton(hdc, x, y, value_, Enabled(), Pushed());
                });
}

}  // namespace forms
