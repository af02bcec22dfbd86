#include "UserControlSurface.h"

#include <algorithm>

#include "hosting/UserControl.h"

namespace forms {

UserControlSurface::UserControlSurface(UserControl& owner)
    : Control("UserControl"), owner_(&owner) {}

UserControlSurface::~UserControlSurface() { Destroy(); }

void UserControlSurface::CreateIn(win::HWND parent) {
    if (hwnd_) return;
    CreateWindowTree(parent);
}

void UserControlSurface::Destroy() {
    if (hwnd_) win::DestroyWindow(hwnd_);
    ReleaseResources();
    for (Control* c : children_) c->ReleaseResources();
}

void UserControlSurface::Adopt(Control& child, Control* container) {
    Control* parent = container && container->IsContainer() ? container : this;
    child.form_ = nullptr;
    child.container_ = parent;
    child.props_.font = parent->props_.font;
    parent->children_.push_back(&child);
    if (parent->hwnd_) child.CreateWindowTree(parent->hwnd_);
}

void UserControlSurface::DetachAll() {
    std::vector<Control*> stack = children_;
    while (!stack.empty()) {
        Control* c = stack.back();
        stack.pop_back();
        stack.insert(stack.end(), c->children_.begin(), c->children_.end());
        c->children_.clear();
        c->container_ = nullptr;
    }
    children_.clear();
    windowless_ = {};
}

win::DWORD UserControlSurface::WindowExStyle() const {
    return owner_->BorderStyle() == 1 ? win::WS_EX_CLIENTEDGE : 0;
}

win::LRESULT UserControlSurface::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_DESTROY) owner_->drawing_.WindowDestroyed();
    return Control::WndProc(msg, wParam, lParam);
}

void UserControlSurface::Draw(win::HDC hdc) { owner_->PaintSurface(hdc); }

void UserControlSurface::OnMouse(win::UINT msg, int x, int y, int keys) {
    owner_->SurfaceMouse(msg, x, y, keys);
}

void UserControlSurface::OnColorsChanged() { Invalidate(); }

}  // namespace forms
