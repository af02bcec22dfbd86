/*
 * Turns raw Windows mouse messages into MouseEvent values: a table maps each message to its kind
 * and the button it concerns, and the wParam flags give the held buttons, Shift and Ctrl. Alt is
 * read from the keyboard state at the time of decoding, not from wParam.
 */
#include "forms/MouseEvent.h"
#include "user/User.h"

namespace forms {

int MouseShiftState(int keys) {
    return ((keys & win::MK_SHIFT) ? vbShiftMask : 0) |
           ((keys & win::MK_CONTROL) ? vbCtrlMask : 0) |
           (win::GetKeyState(win::VK_MENU) < 0 ? vbAltMask : 0);
}

int MouseButtonState(int keys) {
    return ((keys & win::MK_LBUTTON) ? vbLeftButton : 0) |
           ((keys & win::MK_RBUTTON) ? vbRightButton : 0) |
           ((keys & win::MK_MBUTTON) ? vbMiddleButton : 0);
}

std::optional<MouseEvent> MouseEvent::Decode(win::UINT msg, win::WPARAM wParam,
                                             win::LPARAM lParam) {
    using K = MouseEvent::Kind;
    struct Entry {
        win::UINT msg;
        K kind;
        int button;
    };
    // Left double-clicks are reported as DoubleClick; right and middle double-clicks are reported
    // as Down with their button.
    static constexpr Entry kMessages[] = {
        {win::WM_MOUSEMOVE, K::Move, 0},
        {win::WM_LBUTTONDOWN, K::Down, vbLeftButton},
        {win::WM_LBUTTONUP, K::Up, vbLeftButton},
        {win::WM_LBUTTONDBLCLK, K::DoubleClick, vbLeftButton},
        {win::WM_RBUTTONDOWN, K::Down, vbRightButton},
        {win::WM_RBUTTONUP, K::Up, vbRightButton},
        {win::WM_RBUTTONDBLCLK, K::Down, vbRightButton},
        {win::WM_MBUTTONDOWN, K::Down, vbMiddleButton},
        {win::WM_MBUTTONUP, K::Up, vbMiddleButton},
        {win::WM_MBUTTONDBLCLK, K::Down, vbMiddleButton},
    };
    for (const Entry& entry : kMessages) {
        if (entry.msg != msg) continue;
        const int keys = static_cast<int>(wParam);
        MouseEvent e;
        e.kind = entry.kind;
        e.button = entry.button;
        e.buttons = MouseButtonState(keys);
        e.shift = MouseShiftState(keys);
        // GET_X_LPARAM and GET_Y_LPARAM sign-extend, so points left of or above the client area
        // stay negative.
        e.x = win::GET_X_LPARAM(lParam);
        e.y = win::GET_Y_LPARAM(lParam);
        return e;
    }
    // A message not in the table gives no event.
    return std::nullopt;
}

}  // namespace forms
