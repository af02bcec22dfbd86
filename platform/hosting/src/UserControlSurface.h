// The window and container of a user control: a windowed control whose children are the
// user control's constituents. It paints the persistent image (or raises Paint) and hands mouse
// input to the user control in pixels; windowless constituents are drawn above it.
#pragma once

#include <memory>

#include "forms/Control.h"

namespace forms {

class UserControl;

class UserControlSurface : public Control {
public:
    explicit UserControlSurface(UserControl& owner);
    ~UserControlSurface() override;
    const char* Kind() const override { return "UserControl"; }
    bool IsContainer() const override { return true; }

    void CreateIn(win::HWND parent);
    void Destroy();
    // Adopts a constituent as a child (form and container links; windows if shown).
    void Adopt(Control& child, Control* container);
    void DetachAll();

    using Control::Cursor;
    using Control::ExStyleChanged;
    using Control::Invalidate;

protected:
    const char* WindowClass() const override { return "LqUserControl"; }
    win::DWORD WindowExStyle() const override;
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void Draw(win::HDC hdc) override;
    void OnMouse(win::UINT msg, int x, int y, int keys) override;
    void OnColorsChanged() override;

private:
    UserControl* owner_;
};

}  // namespace forms
