// A mouse message decoded once into what the mouse events of controls, forms and user controls
// report: the button that went down or up, the buttons and shift keys held, the point.
#pragma once

#include <optional>

#include "forms/Forward.h"

namespace forms {

// Mouse buttons and shift keys as the mouse and key events report them.
constexpr int vbLeftButton = 1;
constexpr int vbRightButton = 2;
constexpr int vbMiddleButton = 4;
constexpr int vbShiftMask = 1;
constexpr int vbCtrlMask = 2;
constexpr int vbAltMask = 4;

// The shift keys and the buttons held, as the mouse events report them, from the key state a
// mouse message carries (Alt is read from the keyboard: messages do not carry it).
int MouseShiftState(int keys);
int MouseButtonState(int keys);

struct MouseEvent {
    // A second press of the left button within the double-click time is a DoubleClick; a
    // second press of the others is just another Down.
    enum class Kind { Move, Down, Up, DoubleClick };

    Kind kind = Kind::Move;
    int button = 0;   // the button that went down or up; 0 for a move
    int buttons = 0;  // the buttons held (after an up, without the one released)
    int shift = 0;
    int x = 0;  // pixels in the receiver's client area
    int y = 0;

    // The event of a mouse message, nothing for other messages.
    static std::optional<MouseEvent> Decode(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

    bool IsDown(int b) const { return kind == Kind::Down && button == b; }
    bool IsUp(int b) const { return kind == Kind::Up && button == b; }
    bool IsDoubleClick() const { return kind == Kind::DoubleClick; }
    // A left press, the first or the second of a double click.
    bool IsLeftPress() const { return IsDown(vbLeftButton) || IsDoubleClick(); }
    bool Held(int b) const { return (buttons & b) != 0; }
    // The same event, seen from a point `dx`, `dy` pixels further along.
    MouseEvent Offset(int dx, int dy) const {
        MouseEvent e = *this;
        e.x += dx;
        e.y += dy;
        return e;
    }
    // The second press of a double click as a plain press.
    MouseEvent AsPress() const {
        MouseEvent e = *this;
        if (e.kind == Kind::DoubleClick) e.kind = Kind::Down;
        return e;
    }
};

}  // namespace forms
