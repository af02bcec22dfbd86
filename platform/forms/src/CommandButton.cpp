/*
 * A push button with Caption, Default, Cancel and Value. The mouse, Space (pressed, then
 * released), Enter and the access key all lead to Press, which raises Click only while the button
 * is enabled. Turning Default or Cancel on, while the button has a form, turns it off on the
 * form's other buttons. Draw frames the button as default following LooksDefault, which gives that
 * frame to the focused button, or to the Default button while the active control is no button.
 */
#include "forms/CommandButton.h"

#include "Draw.h"
#include "forms/Form.h"
#include "forms/Mnemonic.h"

namespace forms {

CommandButton::CommandButton(std::string name) : Control(std::move(name)) {
    Prop<CommandButton>("Caption", &CommandButton::Caption, &CommandButton::SetCaption);
    Prop<CommandButton>("Default", &CommandButton::Default, &CommandButton::SetDefault);
    Prop<CommandButton>("Cancel", &CommandButton::Cancel, &CommandButton::SetCancel);
    Prop<CommandButton>("Value", &CommandButton::Value, &CommandButton::SetValue);
    ResetState();
}

void CommandButton::ResetState() {
    Control::ResetState();
    caption_.clear();
    default_ = cancel_ = false;
    push_.Reset();
}

void CommandButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    Invalidate();
}

void CommandButton::SetDefault(bool on) {
    // Without a form nothing is cleared, so two buttons can both hold Default.
    if (on && GetForm()) {
        for (const auto& c : GetForm()->Controls())
            if (auto* b = dynamic_cast<CommandButton*>(c.get()); b && b != this && b->default_) {
                b->default_ = false;
                b->Invalidate();
            }
    }
    default_ = on;
    Invalidate();
}

void CommandButton::SetCancel(bool on) {
    if (on && GetForm()) {
        for (const auto& c : GetForm()->Controls())
            if (auto* b = dynamic_cast<CommandButton*>(c.get()); b && b != this) b->cancel_ = false;
    }
    cancel_ = on;
}

char32_t CommandButton::AccessKey() const { return ParseMnemonic(caption_).key; }

void CommandButton::OnAccessKey() {
    SetFocus();
    Press();
}

void CommandButton::Press() {
    if (!Enabled()) return;
    Click();
}

// Button A is Default and a text box is active: A gets the frame. Focus moves to button B: B is
// framed through HasFocus, and A loses it because the active control is a CommandButton. With no
// active control the dynamic_cast gives null and A keeps it.
bool CommandButton::LooksDefault() const {
    if (HasFocus()) return true;
    if (!default_) return false;
    // Another button with the focus takes the default frame for itself.
    const Form* form = GetForm();
    const Control* active = form ? form->ActiveControl() : nullptr;
    return !dynamic_cast<const CommandButton*>(active);
}

void CommandButton::OnFocus(bool gained) {
    if (!gained) push_.LoseFocus();
    Invalidate();
}

void CommandButton::OnMouse(win::UINT msg, int x, int y, int keys) {
    const win::RECT r = PixelRect();
    const bool inside = x >= 0 && y >= 0 && x < r.right - r.left && y < r.bottom - r.top;
    bool click = false;
    if (push_.Mouse(msg, inside, &click)) Invalidate();
    Control::OnMouse(msg == win::WM_LBUTTONDBLCLK ? win::WM_LBUTTONDOWN : msg, x, y, keys);
    if (click && hWnd()) Press();
}

void CommandButton::OnKeyDown(win::UINT vk, int shift) {
    (void)shift;
    if (vk == win::VK_SPACE) {
        push_.PressSpace();
        Invalidate();
    } else if (vk == win::VK_RETURN) {
        Press();
    }
}

win::LRESULT CommandButton::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_KEYUP && wParam == win::VK_SPACE && push_.ReleaseSpace()) {
        Invalidate();
        const win::LRESULT r = Control::WndProc(msg, wParam, lParam);
        if (hWnd()) Press();
        return r;
    }
    return Control::WndProc(msg, wParam, lParam);
}

void CommandButton::Draw(win::HDC hdc) {
    win::RECT r;
    win::GetClientRect(hWnd(), &r);
    draw::Fill(hdc, r, ToColorRef(BackColor()));
    win::RECT inner = r;
    // The default frame takes the outermost pixel; the raised or pushed edge is drawn one pixel
    // inside it.
    if (LooksDefault()) {
        draw::Frame(hdc, r, draw::Sys(win::COLOR_3DDKSHADOW));
        inner = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    }
    if (push_.pushed) {
        draw::Frame(hdc, inner, draw::Sys(win::COLOR_BTNSHADOW));
    } else {
        draw::RaisedEdge(hdc, inner);
    }
    win::RECT text = r;
    // The pushed caption moves one pixel right and down.
    if (push_.pushed) win::OffsetRect(&text, 1, 1);
    draw::Selected font(hdc, HFont());
    draw::Text(hdc, caption_, text, win::DT_CENTER | win::DT_VCENTER | win::DT_SINGLELINE,
               ToColorRef(ForeColor()), !Enabled());
    // The focus rectangle sits 4 pixels inside the client area.
    if (HasFocus()) draw::FocusRect(hdc, {r.left + 4, r.top + 4, r.right - 4, r.bottom - 4});
}

}  // namespace forms
