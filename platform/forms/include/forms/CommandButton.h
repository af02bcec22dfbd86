// A command button: a raised 3D button that clicks when released over itself, on Space, on
// Enter while it has the focus, and on its access key. The form's default button answers
// Enter elsewhere on the form, its cancel button Escape.
#pragma once

#include "forms/Control.h"
#include "forms/PushTracker.h"

namespace forms {

class CommandButton : public Control {
public:
    explicit CommandButton(std::string name);
    const char* Kind() const override { return "CommandButton"; }

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Default() const { return default_; }
    void SetDefault(bool on);  // at most one default button on a form
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on);
    bool Value() const { return false; }
    void SetValue(bool on) {
        if (on) Press();
    }
    // Clicks the button as the user does.
    void Press();

    char32_t AccessKey() const override;
    void OnAccessKey() override;

protected:
    const char* WindowClass() const override { return "LqCommandButton"; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    void OnMouse(win::UINT msg, int x, int y, int keys) override;
    void OnKeyDown(win::UINT vk, int shift) override;
    void OnFocus(bool gained) override;
    bool HandlesClickItself() const override { return true; }
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;

private:
    bool LooksDefault() const;

    std::string caption_;
    bool default_ = false;
    bool cancel_ = false;
    PushTracker push_;
};

}  // namespace forms
