#include "display/Display.h"

#include <cstdlib>
#include <cstring>

#include "user/WindowSystem.h"

namespace display {

Backend ChooseBackend() {
    if (const char* forced = std::getenv("LQ_DISPLAY")) {
        if (std::strcmp(forced, "headless") == 0) return Backend::Headless;
        if (std::strcmp(forced, "sdl") == 0) return Backend::Sdl;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool present = (x11 && *x11) || (wayland && *wayland);
    return present ? Backend::Sdl : Backend::Headless;
}

std::unique_ptr<user::DisplayDriver> CreateDefaultDriver() {
    if (ChooseBackend() == Backend::Sdl) {
        if (auto sdl = CreateSdlDriver()) return sdl;
    }
    return std::make_unique<HeadlessDriver>();
}

user::DisplayDriver* InstallDefaultDriver() {
    auto driver = CreateDefaultDriver();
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
