// A command button: a raised 3D button that clicks when released over itself, on Space, on
// Enter while it has the focus, and on its access key. The form's default button answers
// Enter elsewhere on the form, its cancel button Escape.
#pragma once

#include "forms/PushControl.h"

namespace forms {

class CommandButton : public PushControl {
public:
    explicit CommandButton(std::string name);
    const char* Kind() const override { return "CommandButton"; }

    bool Default() const { return default_; }
    void SetDefault(bool on);  // at most one default button on a form
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on);
    bool Value() const { return false; }
    void SetValue(bool on) {
        if (on) Press();
    }
    // Clicks the button as the user does.
    void Press() override;
    bool AnswersEnter() const override { return true; }

protected:
    const char* WindowClass() const override { return "LqCommandButton"; }
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    void OnKeyDown(win::UINT vk, int shift) override;

private:
    bool LooksDefault() const;

    bool default_ = false;
    bool cancel_ = false;
};

}  // namespace forms
