// An option button. The option buttons of one container form a group: selecting one turns
// the others off. Setting Value to true from code runs Click just as the user's click does
// (only when it was off); the user's click always runs it. Arrow keys move through the group.
#pragma once

#include "forms/Control.h"
#include "forms/PushTracker.h"

namespace forms {

class OptionButton : public Control {
public:
    explicit OptionButton(std::string name);
    const char* Kind() const override { return "OptionButton"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Value() const { return value_; }
    void SetValue(bool on);
    int Alignment() const { return alignment_; }  // 0 button left of the text, 1 right of it
    void SetAlignment(int alignment);

    bool IsOptionButton() const override { return true; }
    bool OptionValue() const override { return value_; }
    char32_t AccessKey() const override;
    void OnAccessKey() override;
    // The user's click: selects it and runs Click.
    void UserClick();

protected:
    const char* WindowClass() const override { return "LqOptionButton"; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    void OnMouse(win::UINT msg, int x, int y, int keys) override;
    void OnKeyDown(win::UINT vk, int shift) override;
    void OnFocus(bool gained) override;
    bool HandlesClickItself() const override { return true; }
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    std::string caption_;
    bool value_ = false;
    int alignment_ = 0;
    PushTracker push_;
};

}  // namespace forms
