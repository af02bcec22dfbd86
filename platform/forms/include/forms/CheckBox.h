// A check box with three states: 0 unchecked, 1 checked, 2 greyed. A click toggles between
// checked and unchecked; any change of Value, from the user or from code, runs Click.
#pragma once

#include "forms/Control.h"
#include "forms/PushTracker.h"

namespace forms {

constexpr int vbUnchecked = 0;
constexpr int vbChecked = 1;
constexpr int vbGrayed = 2;

class CheckBox : public Control {
public:
    explicit CheckBox(std::string name);
    const char* Kind() const override { return "CheckBox"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    int Value() const { return value_; }
    void SetValue(int value);
    int Alignment() const { return alignment_; }
    void SetAlignment(int alignment);

    char32_t AccessKey() const override;
    void OnAccessKey() override;
    void UserClick();

protected:
    const char* WindowClass() const override { return "LqCheckBox"; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    void OnMouse(win::UINT msg, int x, int y, int keys) override;
    void OnKeyDown(win::UINT vk, int shift) override;
    void OnFocus(bool gained) override;
    bool HandlesClickItself() const override { return true; }
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    std::string caption_;
    int value_ = 0;
    int alignment_ = 0;
    PushTracker push_;
};

}  // namespace forms
