/*
 * A push button that can hold the form's Default and Cancel roles. Setting either role reports the
 * change to the form site when there is one. Enter and Press raise Click only while enabled.
 * LooksDefault decides whether Draw gives the button its dark outer frame.
 */
#include "forms/CommandButton.h"

#include "Draw.h"
#include "forms/Form.h"
#include "user/User.h"

namespace forms {

CommandButton::CommandButton(std::string name) : PushControl(std::move(name)) {
    Prop<CommandButton>("Default", &CommandButton::Default, &CommandButton::SetDefault);
    Prop<CommandButton>("Cancel", &CommandButton::Cancel, &CommandButton::SetCancel);
    Prop<CommandButton>("Value", &CommandButton::Value, &CommandButton::SetValue);
    ResetState();
}

void CommandButton::ResetState() {
    PushControl::ResetState();
    // Role changes are reported only when a value changes, so a button that never held a role
    // tells the site nothing here.
    SetDefault(false);
    SetCancel(false);
}

void CommandButton::SetDefault(bool on) {
    if (on == default_) return;
    default_ = on;
    if (FormSite* site = Site()) site->ButtonRoleChanged(this, FormSite::ButtonRole::Default, on);
    Invalidate();
}

void CommandButton::SetCancel(bool on) {
    if (on == cancel_) return;
    cancel_ = on;
    if (FormSite* site = Site()) site->ButtonRoleChanged(this, FormSite::ButtonRole::Cancel, on);
}

void CommandButton::Press() {
    if (!Enabled()) return;
    Click();
}

bool CommandButton::LooksDefault() const {
    // A focused button always shows the default frame.
    if (HasFocus()) return true;
    if (!default_) return false;
    // Another button with the focus takes the default frame for itself.
    const Form* form = GetForm();
    const Control* active = form ? form->ActiveControl() : nullptr;
    // With no form or no active control, the default button keeps its frame.
    return !(active && active->AnswersEnter());
}

void CommandButton::OnKeyDown(win::UINT vk, int shift) {
    PushControl::OnKeyDown(vk, shift);
    // Enter presses the button after the base key handling has run.
    if (vk == win::VK_RETURN) Press();
}

void CommandButton::Draw(win::HDC hdc) {
    win::RECT r;
    win::GetClientRect(hWnd(), &r);
    draw::Fill(hdc, r, ToColorRef(BackColor()));
    win::RECT inner = r;
    if (LooksDefault()) {
        // The dark outer frame takes one pixel, and the raised or pushed edge is drawn inside it.
        draw::Frame(hdc, r, draw::Sys(win::COLOR_3DDKSHADOW));
        inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if (Pushed()) {
        draw::Frame(hdc, inner, draw::Sys(win::COLOR_BTNSHADOW));
    } else {
        draw::RaisedEdge(hdc, inner);
    }
    win::RECT text = r;
    // Pushed text moves one pixel right and down.
    if (Pushed()) win::OffsetRect(&text, 1, 1);
    gdi::Selected font(hdc, HFont());
    draw::Text(hdc, Caption(), text, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE,
               ToColorRef(ForeColor()), !Enabled());
    if (HasFocus()) draw::FocusRect(hdc, {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
}

}  // namespace forms
