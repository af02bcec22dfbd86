// A check box with three states: 0 unchecked, 1 checked, 2 greyed. A click toggles between
// checked and unchecked; any change of Value, from the user or from code, runs Click.
#pragma once

#include "forms/PushControl.h"

namespace forms {

constexpr int vbUnchecked = 0;
constexpr int vbChecked = 1;
constexpr int vbGrayed = 2;

class CheckBox : public PushControl {
public:
    explicit CheckBox(std::string name);
    const char* Kind() const override { return "CheckBox"; }

    int Value() const { return value_; }
    void SetValue(int value);
    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment);

    // The user's click: toggles between checked and unchecked.
    void Press() override;

protected:
    const char* WindowClass() const override { return "LqCheckBox"; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;

private:
    int value_ = 0;
    int alignment_ = 0;
};

}  // namespace forms
