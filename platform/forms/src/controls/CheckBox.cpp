/*
 * A check box built on PushControl, whose Value is 0, 1 or 2. Changing Value repaints and raises
 * Click, whether the change comes from code or from Press. The mark is drawn inside the common
 * toggle layout. Alignment 1 puts the box on the other side of the caption.
 */
#include "forms/CheckBox.h"

#include "Draw.h"
#include "ToggleLook.h"
#include "forms/Form.h"
#include "user/User.h"

namespace forms {

CheckBox::CheckBox(std::string name) : PushControl(std::move(name)) {
    Prop<CheckBox>("Value", &CheckBox::Value, &CheckBox::SetValue);
    Prop<CheckBox>("Alignment", &CheckBox::Alignment, &CheckBox::SetAlignment);
    ResetState();
}

void CheckBox::ResetState() {
    PushControl::ResetState();
    value_ = 0;
    alignment_ = 0;
}

void CheckBox::SetAlignment(int alignment) {
    // Any nonzero alignment is stored as 1.
    alignment_ = alignment ? 1 : 0;
    Invalidate();
}

void CheckBox::SetValue(int value) {
    // Out-of-range values become 0, and Click fires only when the value really changes.
    if (value < 0 || value > 2) value = 0;
    if (value == value_) return;
    value_ = value;
    Invalidate();
    Click();
}

void CheckBox::Press() {
    if (!Enabled()) return;
    // From the checked state it goes to unchecked, and from any other value it goes to checked.
    SetValue(value_ == vbChecked ? vbUnchecked : vbChecked);
}

void CheckBox::Draw(win::HDC hdc) {
    win::RECT r;
    win::GetClientRect(hWnd(), &r);
    gdi::Selected font(hdc, HFont());
    PaintToggle(hdc, r, 13, alignment_ == 1, Caption(), ToColorRef(BackColor()),
                ToColorRef(ForeColor()), Enabled(), HasFocus(), [&](int x, int y) {
                    draw::CheckBox(hdc, x, y, value_, Enabled(), Pushed());
                });
}

}  // namespace forms
