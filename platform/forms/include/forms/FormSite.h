// What a form offers the controls on it, and all they may ask of it: the keyboard passes by it
// first, it keeps the focus and the tab order, its tooltip follows the pointer, and default
// and cancel buttons register with it.
#pragma once

#include "forms/Forward.h"

namespace forms {

class Control;

class FormSite {
  public:
    enum class ButtonRole { Default, Cancel };

    // A key or character for `from`: true when the form took it (menus, KeyPreview, Tab,
    // access keys, Enter and Escape for the default and cancel buttons).
    virtual bool PreviewKeyDown(Control* from, win::UINT vk, bool sys) = 0;
    virtual bool PreviewChar(Control* from, char32_t ch) = 0;
    virtual void ControlFocused(Control* control) = 0;
    // The focus goes on to the next stop of the tab order (a control that leaves or hands it on).
    virtual void NavigateTab(Control* from, bool forward) = 0;
    // Mouse messages of the form's windows pass by the tooltip; `target` is under the pointer.
    virtual void RelayToolTip(const Control* target, win::HWND window, win::UINT msg,
                              win::WPARAM wParam, win::LPARAM lParam) = 0;
    virtual void ToolTipChanged(const Control* control) = 0;
    // A button takes (`on`) or gives up a role; the form's previous holder gives it up.
    virtual void ButtonRoleChanged(Control* button, ButtonRole role, bool on) = 0;

  protected:
    ~FormSite() = default;
};

}  // namespace forms
