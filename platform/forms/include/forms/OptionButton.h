// An option button. The option buttons of one container form a group: selecting one turns
// the others off. Setting Value to true from code runs Click just as the user's click does
// (only when it was off); the user's click always runs it. Arrow keys move through the group.
#pragma once

#include <vector>

#include "forms/PushControl.h"

namespace forms {

class OptionButton : public PushControl {
public:
    explicit OptionButton(std::string name);
    const char* Kind() const override { return "OptionButton"; }

    bool Value() const { return value_; }
    void SetValue(bool on);
    int Alignment() const { return alignment_; }  // 0 button left of the text, 1 right of it
    void SetAlignment(int alignment);

    bool IsOptionButton() const override { return true; }
    bool OptionValue() const override { return value_; }
    // The user's click: selects it and runs Click.
    void Press() override;

protected:
    const char* WindowClass() const override { return "LqOptionButton"; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    void OnKeyDown(win::UINT vk, int shift) override;

private:
    std::vector<OptionButton*> Group();
    void ClearGroup();

    bool value_ = false;
    int alignment_ = 0;
};

}  // namespace forms
