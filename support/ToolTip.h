// The control libraries' own tooltips. Each library that links this code has one tooltip
// window of the common-controls class, shared by all its controls on the thread: a control
// registers its window as a tool, subclasses the window to relay its mouse messages to the
// tooltip, and answers the tooltip's text requests with its own ToolTipText or, until it has
// one, with the text its container keeps for it.
//
//   class Dot : public support::ToolTipControl {
//       void UserControl_ReadProperties(const ole::PropertyBag& bag) override {
//           ...
//           SetupToolTip();
//       }
//       void UserControl_Terminate() override { TerminateToolTip(); }
//       bool HasOwnToolTip() const override { return m_HasOwnToolTip; }
//       std::string OwnToolTipText() const override { return m_ToolTipText; }
//   };
#pragma once

#include <string>

#include "hosting/UserControl.h"
#include "user/User.h"

namespace support {

// This library's instance handle: the same value for every caller inside the library, another
// one in another library.
win::HINSTANCE LibraryInstance();

// What a test can see of this library's tooltip state.
struct ToolTipState {
    win::HWND window = 0;
    int users = 0;
};
ToolTipState CurrentToolTipState();

class ToolTipControl : public forms::UserControl {
public:
    ~ToolTipControl() override;

protected:
    explicit ToolTipControl(const ole::ClassDef& def) : UserControl(def) {}

    // The last step of reading stored properties. Counts the instance, and at run time makes
    // the library's tooltip window if there is none yet and registers the control's window as
    // a tool (once the window exists).
    void SetupToolTip();
    // The control's share of its termination: the window procedure is given back, and the
    // tooltip window goes with the last counted instance.
    void TerminateToolTip();

    // The control's own tooltip text, used instead of its container's once it has one.
    virtual bool HasOwnToolTip() const = 0;
    virtual std::string OwnToolTipText() const = 0;

    void UserControl_WindowCreated() override;

    // The control's window lost the mouse capture to `newOwner` (0 when released), whoever took
    // it: seen through the subclassed window procedure, so only once the tooltip is set up.
    virtual void ControlCaptureChanged(win::HWND newOwner) { (void)newOwner; }

private:
    friend win::LRESULT ToolTipSubclassProc(win::HWND hWnd, win::UINT uMsg, win::WPARAM wParam,
                                            win::LPARAM lParam);

    void SubclassWindow(win::HWND hWnd);
    void UnsubclassWindow();
    void AddToolTipTool(win::HWND hWnd);
    win::LRESULT ControlWindowProc(win::HWND hWnd, win::UINT uMsg, win::WPARAM wParam,
                                   win::LPARAM lParam);
    void AnswerTextRequest(win::LPARAM lParam);

    win::LONG_PTR m_OldWndProc = 0;
    win::HWND m_hWndSubclassed = 0;
    std::string m_ToolTipShown;
    // Counted in the library's users: only instances that ran SetupToolTip are, so that an
    // instance created new leaves the count as it found it.
    bool m_CountedToolTipUser = false;
    // SetupToolTip ran at run time: a window made later becomes a tool too.
    bool m_WantsToolTip = false;
};

}  // namespace support
