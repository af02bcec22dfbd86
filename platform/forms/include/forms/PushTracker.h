// How a push-style control (command button, check box, option button) follows the left button
// and the space bar: pushed in while pressed over it, a click on release inside.
#pragma once

#include "forms/MouseEvent.h"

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
    // Follows the mouse; true when the look may have changed. `click` becomes true for a
    // release inside after a press on the control.
    bool Mouse(const MouseEvent& e, bool inside, bool* click) {
        if (e.IsLeftPress()) {
            tracking = pushed = true;
            return true;
        }
        if (e.kind == MouseEvent::Kind::Move) {
            if (!tracking || pushed == inside) return false;
            pushed = inside;
            return true;
        }
        if (e.IsUp(vbLeftButton)) {
            *click = tracking && inside;
            tracking = pushed = false;
            return true;
        }
        return false;
    }
};

}  // namespace forms
