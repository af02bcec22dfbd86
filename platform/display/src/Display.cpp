/*
 * Picks a display backend from the environment, builds its driver and hands ownership of it to the
 * window system. CreateDefaultDriver tries SDL only when ChooseBackend says it is worth trying;
 * when it is not, or SDL cannot start, it falls back to a headless driver running on the real
 * clock. Both Install functions keep a raw pointer before moving the driver into
 * user::SetDisplayDriver.
 */
#include "display/Display.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "user/WindowSystem.h"

namespace display {

Backend ChooseBackend() {
    // Any LQ_DISPLAY value other than exactly "headless" or "sdl" is ignored, and the display
    // variables decide.
    if (const char* forced = std::getenv("LQ_DISPLAY")) {
        if (std::strcmp(forced, "headless") == 0) return Backend::Headless;
        if (std::strcmp(forced, "sdl") == 0) return Backend::Sdl;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as unset.
    const bool present = (x11 && *x11) || (wayland && *wayland);
    return present ? Backend::Sdl : Backend::Headless;
}

std::unique_ptr<user::DisplayDriver> CreateDefaultDriver() {
    const char* forced = std::getenv("LQ_DISPLAY");
    if (ChooseBackend() == Backend::Sdl) {
        if (auto sdl = CreateSdlDriver()) return sdl;
    }
    // A program run for real without a screen says so, unless that was asked for, and then
    // keeps real time so that its idle loop sleeps.
    if (!(forced && std::strcmp(forced, "headless") == 0))
        std::fprintf(stderr, "No display found (DISPLAY and WAYLAND_DISPLAY unset, or SDL could not "
                             "start): running without showing any window. LQ_DISPLAY=headless "
                             "asks for this.\n");
    auto headless = std::make_unique<HeadlessDriver>();
    headless->UseRealClock();
    return headless;
}

user::DisplayDriver* InstallDefaultDriver() {
    auto driver = CreateDefaultDriver();
    // The raw pointer is taken before the move, because the unique_ptr is null afterwards.
    user::DisplayDriver* raw = driver.get();
    user::SetDisplayDriver(std::move(driver));
    return raw;
}

HeadlessDriver* InstallHeadless(int width, int height) {
    auto driver = std::make_unique<HeadlessDriver>(width, height);
    HeadlessDriver* raw = driver.get();
    user::SetDisplayDriver(std::move(driver));
    return raw;
}

}  // namespace display
