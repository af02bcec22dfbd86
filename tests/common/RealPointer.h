// Tests in real SDL2 windows on an X server, the real pointer moved by xdotool as a user's mouse
// moves it (sdl_with_wm.sh starts a window manager first). Without an X display, xdotool or
// SDL's video they are skipped. FindSdlWindow serves any test of real windows.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/Display.h"
#include "user/WindowSystem.h"

extern char** environ;

namespace testsupport {

inline bool HaveXdotool() { return std::system("command -v xdotool >/dev/null 2>&1") == 0; }

// Why the pointer cannot be moved for real here, or "" when it can.
inline std::string WhyNoRealPointer() {
    const char* d = std::getenv("DISPLAY");
    if (!(d && *d)) return "no X display";
    if (!HaveXdotool()) return "xdotool is not installed";
    return {};
}

// Runs xdotool with these arguments and waits for it.
inline void Xdotool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Moves the real pointer, as the mouse would, in one jump.
inline void MovePointer(int x, int y) { Xdotool({"mousemove", std::to_string(x), std::to_string(y)}); }

// Pumps the window system until `done` or `ms` have passed.
template <class F>
void PumpUntil(F done, int ms = 3000) {
    const std::uint64_t end = user::NowMs() + static_cast<std::uint64_t>(ms);
    while (!done() && user::NowMs() < end) {
        user::PumpPending();
        SDL_Delay(5);
    }
    user::PumpPending();
}

// Our SDL window of that title, or null.
inline SDL_Window* FindSdlWindow(const char* title) {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w && std::string(SDL_GetWindowTitle(w)) == title) return w;
    }
    return nullptr;
}

// The window system on an SDL display for each case, and headless again after it. A fixture's
// own SetUp calls this one first and returns when IsSkipped().
class RealPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string why = WhyNoRealPointer(); !why.empty()) GTEST_SKIP() << why;
        auto driver = display::CreateSdlDriver();
        if (!driver) GTEST_SKIP() << "SDL video did not start";
        user::SetDisplayDriver(std::move(driver));
    }
    void TearDown() override {
        user::ResetForTests();
        user::SetDisplayDriver(std::make_unique<display::HeadlessDriver>());
    }
};

}  // namespace testsupport
