// A form's tooltips: one tooltip window, shown for the control under the pointer when it has a
// ToolTipText. The form hands it every mouse message of its windows with the control the
// message is for; the tool is the area of that one control, remade whenever the pointer moves
// to another control, so moved, hidden or renamed controls need no bookkeeping.
#pragma once

#include <string>

#include "user/User.h"

namespace forms {

class Control;

class ToolTipRelay {
public:
    explicit ToolTipRelay(win::HWND owner) : owner_(owner) {}
    ~ToolTipRelay();
    ToolTipRelay(const ToolTipRelay&) = delete;
    ToolTipRelay& operator=(const ToolTipRelay&) = delete;

    // A mouse message of `window`, whose client area holds `target` (null: no control).
    void Relay(const Control* target, win::HWND window, win::UINT msg, win::WPARAM wParam,
               win::LPARAM lParam);
    // The control's text changed or it is going: the next move starts afresh.
    void Forget(const Control* control);
    win::HWND Window() const { return tip_; }

private:
    void Drop();

    win::HWND owner_;
    win::HWND tip_ = 0;
    const Control* target_ = nullptr;
    win::HWND window_ = 0;
    bool tool_ = false;
};

}  // namespace forms
