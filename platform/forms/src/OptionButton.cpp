/*
 * An option button control: it registers Caption, Value and Alignment as properties, draws a radio
 * glyph with its caption, and turns mouse clicks, Space, its access key and the arrow keys into
 * selections. Selecting tells the form through OptionClicked and raises Click; push_ tracks a
 * press from the mouse or Space, so a click comes only when a press is completed. Arrow keys move
 * among the usable options that share its container, ordered by TabIndex.
 */
#include "forms/OptionButton.h"

#include <algorithm>

#include "Draw.h"
#include "ToggleLook.h"
#include "forms/Form.h"
#include "forms/Mnemonic.h"

namespace forms {

OptionButton::OptionButton(std::string name) : Control(std::move(name)) {
    Prop<OptionButton>("Caption", &OptionButton::Caption, &OptionButton::SetCaption);
    Prop<OptionButton>("Value", &OptionButton::Value, &OptionButton::SetValue);
    Prop<OptionButton>("Alignment", &OptionButton::Alignment, &OptionButton::SetAlignment);
    // ResetState sets the defaults once the properties are registered.
    ResetState();
}

void OptionButton::ResetState() {
    Control::ResetState();
    caption_.clear();
    value_ = false;
    alignment_ = 0;
    push_.Reset();
}

void OptionButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    Invalidate();
}

void OptionButton::SetAlignment(int alignment) {
    // Any non-zero alignment is stored as 1, the value Draw checks.
    alignment_ = alignment ? 1 : 0;
    Invalidate();
}

void OptionButton::SetValue(bool on) {
    // Only a change acts: turning on tells the form and raises Click, turning off only repaints
    // and raises nothing.
    if (on == value_) return;
    value_ = on;
    Invalidate();
    if (!on) return;
    if (GetForm()) GetForm()->OptionClicked(this);
    Click();
}

// Unlike SetValue, a user click raises Click even when the button is already on; the form is told
// only on a change. A disabled button ignores it.
void OptionButton::UserClick() {
    if (!Enabled()) return;
    if (!value_) {
        value_ = true;
        Invalidate();
        if (GetForm()) GetForm()->OptionClicked(this);
    }
    Click();
}

char32_t OptionButton::AccessKey() const { return ParseMnemonic(caption_).key; }

void OptionButton::OnAccessKey() {
    SetFocus();
    UserClick();
}

void OptionButton::OnFocus(bool gained) {
    if (!gained) push_.LoseFocus();
    Invalidate();
}

void OptionButton::OnMouse(win::UINT msg, int x, int y, int keys) {
    const win::RECT r = PixelRect();
    // x and y are relative to the control, so inside means within its pixel size.
    const bool inside = x >= 0 && y >= 0 && x < r.right - r.left && y < r.bottom - r.top;
    bool click = false;
    if (push_.Mouse(msg, inside, &click)) Invalidate();
    // The base handler gets a double-click as a plain button-down.
    Control::OnMouse(msg == win::WM_LBUTTONDBLCLK ? win::WM_LBUTTONDOWN : msg, x, y, keys);
    // The click runs last, and only while the window still exists after the base handler.
    if (click && hWnd()) UserClick();
}

void OptionButton::OnKeyDown(win::UINT vk, int shift) {
    (void)shift;
    if (vk == win::VK_SPACE) {
        // Space only presses; the click comes on its release, in WndProc.
        push_.PressSpace();
        Invalidate();
        return;
    }
    if (vk != win::VK_UP && vk != win::VK_DOWN && vk != win::VK_LEFT && vk != win::VK_RIGHT) return;
    // The arrows move to the previous or next option of the group and select it.
    Form* form = GetForm();
    if (!form) return;
    std::vector<OptionButton*> group;
    for (const auto& c : form->Controls())
        if (auto* o = dynamic_cast<OptionButton*>(c.get());
            o && o->Container() == Container() && o->Usable() && o->hWnd())
            group.push_back(o);
    // The stable sort keeps Controls order among equal TabIndex values.
    std::stable_sort(group.begin(), group.end(), [](const OptionButton* a, const OptionButton* b) {
        return a->TabIndex() < b->TabIndex();
    });
    const auto it = std::find(group.begin(), group.end(), this);
    // With fewer than two options, or this one unusable or windowless, arrows do nothing.
    if (group.size() < 2 || it == group.end()) return;
    const std::size_t i = static_cast<std::size_t>(it - group.begin());
    const bool forward = vk == win::VK_DOWN || vk == win::VK_RIGHT;
    // Adding size-1 modulo size steps back with wrap-around: with 3 options, Up from index 0 goes
    // to 2, Down from 2 back to 0.
    OptionButton* next = group[(i + (forward ? 1 : group.size() - 1)) % group.size()];
    next->SetFocus();
    next->UserClick();
}

win::LRESULT OptionButton::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Only a Space release that ends a press push_ recorded clicks; the base handler runs first,
    // and the click only if the window survives it.
    if (msg == win::WM_KEYUP && wParam == win::VK_SPACE && push_.ReleaseSpace()) {
        Invalidate();
        const win::LRESULT r = Control::WndProc(msg, wParam, lParam);
        if (hWnd()) UserClick();
        return r;
    }
    return Control::WndProc(msg, wParam, lParam);
}

void OptionButton::Draw(win::HDC hdc) {
    win::RECT r;
    win::GetClientRect(hWnd(), &r);
    draw::Selected font(hdc, HFont());
    PaintToggle(hdc, r, 12, alignment_ == 1, caption_, ToColorRef(BackColor()),
                ToColorRef(ForeColor()), Enabled(), HasFocus(), [&](int x, int y) {
                    draw::RadioButton(hdc, x, y, value_, Enabled(), push_.pushed);
                });
}

}  // namespace forms
