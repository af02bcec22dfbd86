// The window and container of a user control: a windowed control whose children are the
// user control's constituents. It paints the persistent image (or raises Paint) and raises the
// user control's mouse events in pixels; windowless constituents are drawn above it.
#pragma once

#include "forms/Control.h"
#include "hosting/UserControl.h"

namespace forms {

class UserControl::Surface final : public Control {
  public:
    explicit Surface(UserControl& owner);
    ~Surface() override;
    const char* Kind() const override { return "UserControl"; }
    bool IsContainer() const override { return true; }

    void CreateIn(win::HWND parent);
    void Destroy();
    // Takes a constituent into `container`, or into the surface itself.
    void AdoptInto(Control& child, Control* container);

    using Control::Cursor;
    using Control::ExStyleChanged;
    using Control::Invalidate;

  protected:
    const char* WindowClass() const override { return "LqUserControl"; }
    win::DWORD WindowExStyle() const override;
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void Draw(win::HDC hdc) override;
    void OnColorsChanged() override { Invalidate(); }
    bool OnMouse(const MouseEvent& e) override;
    void RaiseMouseEvent(const MouseEvent& e) override;
    void RaiseClick() override { owner_->UserControl_Click(); }
    void RaiseDblClick() override { owner_->UserControl_DblClick(); }
    bool MouseInside(int x, int y) const override;

  private:
    UserControl* owner_;
};

}  // namespace forms
