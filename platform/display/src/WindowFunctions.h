// Tells the window manager which functions a top-level window offers (move, size, minimise,
// maximise, close), so that its title bar shows the buttons the window's style asks for.
#pragma once

#include <SDL.h>

#include "user/DisplayDriver.h"

namespace display {

// Does nothing where the window system has no such hints (Wayland, or no X11 support built).
void SetWindowFunctions(SDL_Window* window, const user::NativeWindowDesc& desc);

}  // namespace display
