// X11 errors that must not end a program of ours, with the SDL2 driver running under X11
// (the xvfb variant of these tests); skipped without a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "display/Display.h"
#include "user/WindowSystem.h"
// Last: Xlib's macros (None, Bool, Status...) would clash with the names above.
#include <X11/Xlib.h>

namespace {

// SDL wakes its waiting thread from another one by sending an event to one of our windows;
// when that window is destroyed meanwhile, the X server answers BadWindow, which Xlib's default
// handler would answer by ending the process (as a program closing a window while its caret
// blinked once did).
TEST(SdlX11Errors, AnEventSentToAWindowThatIsGoneEndsNothing) {
    const char* d = std::getenv("DISPLAY");
    if (!(d && *d)) GTEST_SKIP() << "no X display";
    auto driver = display::CreateSdlDriver();
    if (!driver) GTEST_SKIP() << "SDL video did not start";
    const char* video = SDL_GetCurrentVideoDriver();
    if (!video || std::strcmp(video, "x11") != 0) GTEST_SKIP() << "SDL does not run on X11";
    user::SetDisplayDriver(std::move(driver));

    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const Window gone = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(x, gone);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(x, gone, False, NoEventMask, &event);
    XSync(x, False);  // the error arrives here
    XCloseDisplay(x);
    user::ResetForTests();
    user::SetDisplayDriver(std::make_unique<display::HeadlessDriver>());
    SUCCEED() << "still running";
}

}  // namespace
