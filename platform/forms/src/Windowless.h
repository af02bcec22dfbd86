// What a container does for its windowless children (labels, images, lines): paints them over
// its own background, finds the one under a point, and routes mouse input to it, keeping it
// while a button is down as a window would keep an implicit capture.
#pragma once

#include <vector>

#include "forms/Control.h"

namespace forms {

class WindowlessHost {
public:
    // Paints the visible windowless controls of `children` that meet `clip`, bottom first.
    static void Paint(const std::vector<Control*>& children, win::HDC hdc, const win::RECT& clip);
    // The topmost visible and enabled windowless control at client point (x, y).
    static Control* At(const std::vector<Control*>& children, int x, int y);
    // Mouse input at client point (x, y) of the container: true when a windowless control took
    // it. A disabled windowless control leaves its input to the container.
    static bool Route(const std::vector<Control*>& children, WindowlessMouse& state,
                      win::UINT msg, int x, int y, int keys);
    // A control that goes away must not stay referenced.
    static void Forget(WindowlessMouse& state, const Control* control);
};

}  // namespace forms
