// Choosing and installing the display backend. The program picks SDL2 when a display is
// present (DISPLAY or WAYLAND_DISPLAY set and SDL video starts), otherwise the headless
// backend; LQ_DISPLAY=headless or LQ_DISPLAY=sdl forces one.
#pragma once

#include <memory>

#include "display/HeadlessDriver.h"
#include "user/DisplayDriver.h"

namespace display {

enum class Backend { Headless, Sdl };

// What the environment asks for; Sdl only means SDL is worth trying.
Backend ChooseBackend();

// A real SDL2 driver, or nullptr when SDL video cannot start.
std::unique_ptr<user::DisplayDriver> CreateSdlDriver();

// The backend ChooseBackend() picks, falling back to headless when SDL fails.
std::unique_ptr<user::DisplayDriver> CreateDefaultDriver();

// Creates the default driver and hands it to the window system; returns it.
user::DisplayDriver* InstallDefaultDriver();

// Installs a fresh headless driver (tests); the window system owns it.
HeadlessDriver* InstallHeadless(int width = 1024, int height = 768);

}  // namespace display
