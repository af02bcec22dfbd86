// How a push-style control (command button, check box, option button) follows the left button
// and the space bar: pushed in while pressed over it, a click on release inside.
#pragma once

#include "user/Messages.h"

namespace forms {

struct PushTracker {
    bool pushed = false;     // drawn pushed in
    bool tracking = false;   // the left button went down on the control
    bool spaceDown = false;  // the space bar went down on the control

    void Reset() { pushed = tracking = spaceDown = false; }
    void LoseFocus() { pushed = spaceDown = false; }
    void PressSpace() { spaceDown = pushed = true; }
    // True when the space bar had gone down here: its release clicks.
    bool ReleaseSpace() {
        if (!spaceDown) return false;
        spaceDown = pushed = false;
        return true;
    }
    // Follows a mouse message; true when the look may have changed. `click` becomes true for a
    // release inside after a press on the control.
    bool Mouse(win::UINT msg, bool inside, bool* click) {
        switch (msg) {
            case win::WM_LBUTTONDOWN:
            case win::WM_LBUTTONDBLCLK:
                tracking = pushed = true;
                return true;
            case win::WM_MOUSEMOVE:
                if (!tracking || pushed == inside) return false;
                pushed = inside;
                return true;
            case win::WM_LBUTTONUP:
                *click = tracking && inside;
                tracking = pushed = false;
                return true;
            default:
                return false;
        }
    }
};

}  // namespace forms
