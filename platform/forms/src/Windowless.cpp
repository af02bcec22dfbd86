/*
 * Paints, hit-tests and routes mouse input for controls that have no window of their own, using
 * the container's list of children. List order is stacking order: later children paint over
 * earlier ones and are found first under a point. The WindowlessMouse state remembers the control
 * under the pointer and the one holding a pressed button. Forget must be called for a control that
 * goes away, so that state never points at a destroyed control.
 */
#include "Windowless.h"

#include "forms/Form.h"
#include "gdi/DcState.h"

namespace forms {

void WindowlessHost::Paint(const std::vector<Control*>& children, win::HDC hdc,
                           const win::RECT& clip) {
    for (Control* c : children) {
        if (!c->IsWindowless() || !c->Visible()) continue;
        const win::RECT r = c->PixelRect();
        win::RECT meet;
        if (!win::IntersectRect(&meet, &r, &clip)) continue;
        // The saved DC state restores the clip region after each child, so one child's clip does
        // not narrow the next.
        const gdi::SavedDC saved(hdc);
        win::IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
        c->Draw(hdc);
    }
}

Control* WindowlessHost::At(const std::vector<Control*>& children, int x, int y) {
    // Searching from the back finds the child painted last, which is the one on top.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Control* c = *it;
        if (!c->IsWindowless() || !c->Visible() || !c->Enabled()) continue;
        const win::RECT r = c->PixelRect();
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return c;
    }
    return nullptr;
}

bool WindowlessHost::Route(const std::vector<Control*>& children, WindowlessMouse& state,
                           win::UINT msg, int x, int y, int keys) {
    const bool anyButton = (keys & (win::MK_LBUTTON | win::MK_RBUTTON | win::MK_MBUTTON)) != 0;
    // While a button is held, the holding control gets every message, even when the pointer has
    // left it.
    Control* target = state.pressed;
    if (!target) target = At(children, x, y);
    const bool isDown = msg == win::WM_LBUTTONDOWN || msg == win::WM_RBUTTONDOWN ||
                        msg == win::WM_MBUTTONDOWN || msg == win::WM_LBUTTONDBLCLK ||
                        msg == win::WM_RBUTTONDBLCLK || msg == win::WM_MBUTTONDBLCLK;
    const bool isUp = msg == win::WM_LBUTTONUP || msg == win::WM_RBUTTONUP ||
                      msg == win::WM_MBUTTONUP;
    if (msg == win::WM_MOUSEMOVE) state.hover = At(children, x, y);
    if (!target) return false;
    if (isDown && !state.pressed) state.pressed = target;
    const win::RECT r = target->PixelRect();
    // Coordinates are made relative to the target's own rectangle, so a click at (105, 40) on a
    // control at (100, 30) arrives as (5, 10).
    target->OnMouse(msg, x - r.left, y - r.top, keys);
    // The last button up ends the hold; the up itself still went to the holder.
    if (isUp && !anyButton) state.pressed = nullptr;
    return true;
}

void WindowlessHost::Forget(WindowlessMouse& state, const Control* control) {
    if (state.pressed == control) state.pressed = nullptr;
    if (state.hover == control) state.hover = nullptr;
}

}  // namespace forms
