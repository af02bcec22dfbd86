// The integer factor real windows are shown at on a high-density screen. Each window's pixels
// are drawn as scale x scale blocks and input is mapped back, so the window system and
// everything above it keep working in the screen's logical pixels (96 dpi).
#pragma once

#include <string_view>

namespace display {

inline constexpr int kMaxScale = 8;

// LQ_SCALE when it holds a usable number, else GDK_SCALE, else the X resources' Xft.dpi over
// 96; each rounded down to a whole factor from 1 to kMaxScale. Null or unusable texts and a
// dpi of 0 (none given) count as saying nothing; nothing said means 1.
int ChooseScale(const char* lqScale, const char* gdkScale, double xftDpi);

// Xft.dpi from the RESOURCE_MANAGER text that a desktop's settings daemon or xrdb leaves on an
// X screen; 0 when it holds none.
double XftDpiFromResources(std::string_view resources);

// ChooseScale from the environment and, for an X11 display, the server's resources. On
// Wayland the compositor scales windows itself, so only LQ_SCALE counts there.
int ScaleForDisplay(bool x11);

}  // namespace display
