/*
 * Implements the window side of a user control: a Control that creates its window on demand, draws
 * by calling back into its owning UserControl, and turns mouse input into the owner's
 * UserControl_Mouse events. The owner holds the surface, and the surface keeps only a raw pointer
 * back, so the owner must outlive it.
 */
#include "UserControlSurface.h"

#include "user/User.h"

namespace forms {

UserControl::Surface::Surface(UserControl& owner) : Control("UserControl"), owner_(&owner) {}

UserControl::Surface::~Surface() {
    Destroy();
}

void UserControl::Surface::CreateIn(win::HWND parent) {
    if (!hWnd()) CreateWindowTree(parent);
}

// The surface and each of its children release their resources even when no window existed.
void UserControl::Surface::Destroy() {
    if (hWnd()) win::DestroyWindow(hWnd());
    ReleaseResources();
    for (Control* c : Children()) c->ReleaseResources();
}

void UserControl::Surface::AdoptInto(Control& child, Control* container) {
    // A container that cannot hold children is passed over and the surface takes the child.
    Control& holder = container && container->IsContainer() ? *container : *this;
    holder.Adopt(child);
}

win::DWORD UserControl::Surface::WindowExStyle() const {
    return owner_->BorderStyle() == 1 ? win::WS_EX_CLIENTEDGE : 0;
}

win::LRESULT UserControl::Surface::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Drawing drops its window state however the window is destroyed, not only through
    // DestroyControlWindow.
    if (msg == win::WM_DESTROY) owner_->drawing_.WindowDestroyed();
    return Control::WndProc(msg, wParam, lParam);
}

void UserControl::Surface::Draw(win::HDC hdc) {
    owner_->PaintSurface(hdc);
}

bool UserControl::Surface::OnMouse(const MouseEvent& e) {
    // A handler may let go of the control's last reference.
    core::RefPtr<UserControl> keep(owner_);
    return Control::OnMouse(e);
}

void UserControl::Surface::RaiseMouseEvent(const MouseEvent& e) {
    // Inside a user control, the mouse events are in pixels.
    const float x = static_cast<float>(e.x), y = static_cast<float>(e.y);
    // Double-clicks raise no event here.
    switch (e.kind) {
        case MouseEvent::Kind::Down:
            owner_->UserControl_MouseDown(e.button, e.shift, x, y);
            break;
        case MouseEvent::Kind::Move:
            owner_->UserControl_MouseMove(e.buttons, e.shift, x, y);
            break;
        case MouseEvent::Kind::Up:
            owner_->UserControl_MouseUp(e.button, e.shift, x, y);
            break;
        case MouseEvent::Kind::DoubleClick:
            break;
    }
}

bool UserControl::Surface::MouseInside(int x, int y) const {
    // Bounds are the scale size, so a point in the border counts as outside.
    return x >= 0 && y >= 0 && x < owner_->ScaleWidth() && y < owner_->ScaleHeight();
}

}  // namespace forms
