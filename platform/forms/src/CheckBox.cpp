/*
 * A check box with Caption, Value (0, 1 or 2) and Alignment, drawn by PaintToggle with the box
 * from draw::CheckBox. push_ holds the pressed look for the mouse and Space; a completed mouse
 * click, a Space release or the access key toggles it through UserClick. SetValue raises Click
 * whenever the value really changes, whether code or the user set it.
 */
#include "forms/CheckBox.h"

#include "Draw.h"
#include "ToggleLook.h"
#include "forms/Form.h"
#include "forms/Mnemonic.h"

namespace forms {

CheckBox::CheckBox(std::string name) : Control(std::move(name)) {
    Prop<CheckBox>("Caption", &CheckBox::Caption, &CheckBox::SetCaption);
    Prop<CheckBox>("Value", &CheckBox::Value, &CheckBox::SetValue);
    Prop<CheckBox>("Alignment", &CheckBox::Alignment, &CheckBox::SetAlignment);
    ResetState();
}

void CheckBox::ResetState() {
    Control::ResetState();
    caption_.clear();
    value_ = 0;
    alignment_ = 0;
    push_.Reset();
}

void CheckBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    Invalidate();
}

void CheckBox::SetAlignment(int alignment) {
    alignment_ = alignment ? 1 : 0;
    Invalidate();
}

void CheckBox::SetValue(int value) {
    // Values outside 0 to 2 become 0, so SetValue(5) unchecks; an unchanged value raises no Click.
    if (value < 0 || value > 2) value = 0;
    if (value == value_) return;
    value_ = value;
    Invalidate();
    Click();
}

void CheckBox::UserClick() {
    if (!Enabled()) return;
    // Every value other than vbChecked, grayed included, becomes vbChecked.
    SetValue(value_ == vbChecked ? vbUnchecked : vbChecked);
}

char32_t CheckBox::AccessKey() const { return ParseMnemonic(caption_).key; }

void CheckBox::OnAccessKey() {
    SetFocus();
    UserClick();
}

void CheckBox::OnFocus(bool gained) {
    if (!gained) push_.LoseFocus();
    Invalidate();
}

void CheckBox::OnMouse(win::UINT msg, int x, int y, int keys) {
    const win::RECT r = PixelRect();
    const bool inside = x >= 0 && y >= 0 && x < r.right - r.left && y < r.bottom - r.top;
    bool click = false;
    if (push_.Mouse(msg, inside, &click)) Invalidate();
    // A double click is handed to the base as a button-down.
    Control::OnMouse(msg == win::WM_LBUTTONDBLCLK ? win::WM_LBUTTONDOWN : msg, x, y, keys);
    // hWnd() is checked again because the base handler may have run code that destroyed the
    // window; no click then.
    if (click && hWnd()) UserClick();
}

void CheckBox::OnKeyDown(win::UINT vk, int shift) {
    (void)shift;
    if (vk == win::VK_SPACE) {
        push_.PressSpace();
        Invalidate();
    }
}

win::LRESULT CheckBox::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // The base handler runs first, so KeyUp is raised before the Click.
    if (msg == win::WM_KEYUP && wParam == win::VK_SPACE && push_.ReleaseSpace()) {
        Invalidate();
        const win::LRESULT r = Control::WndProc(msg, wParam, lParam);
        if (hWnd()) UserClick();
        return r;
    }
    return Control::WndProc(msg, wParam, lParam);
}

void CheckBox::Draw(win::HDC hdc) {
    win::RECT r;
    win::GetClientRect(hWnd(), &r);
    draw::Selected font(hdc, HFont());
    PaintToggle(hdc, r, 13, alignment_ == 1, caption_, ToColorRef(BackColor()),
                ToColorRef(ForeColor()), Enabled(), HasFocus(), [&](int x, int y) {
                    draw::CheckBox(hdc, x, y, value_, Enabled(), push_.pushed);
                });
}

}  // namespace forms
