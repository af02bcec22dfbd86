// The base of the push-style controls (command button, check box, option button): a caption
// with an access key, drawn pushed in while the left button or the space bar is held on it,
// and pressed by a release inside, the space bar's release or the access key. What a press does
// is the control's own (Press).
#pragma once

#include <string>

#include "forms/Control.h"
#include "forms/PushTracker.h"

namespace forms {

class PushControl : public Control {
public:
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    char32_t AccessKey() const override;
    // Takes the focus and presses.
    void OnAccessKey() override;
    // The user's press: a click, the space bar or the access key.
    virtual void Press() = 0;

protected:
    explicit PushControl(std::string name);
    void ResetState() override;
    bool OnMouse(const MouseEvent& e) override;
    void OnKeyDown(win::UINT vk, int shift) override;
    void OnFocus(bool gained) override;
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    // Press decides whether the control's Click runs.
    bool HandlesClickItself() const override { return true; }
    bool Pushed() const { return push_.pushed; }

private:
    std::string caption_;
    PushTracker push_;
};

}  // namespace forms
