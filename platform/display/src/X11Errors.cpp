/*
 * Installs an Xlib error handler that drops BadWindow errors from SendEvent requests and passes
 * every other error to the handler installed before it; without the X11 headers the call does
 * nothing.
 */
#include "X11Errors.h"

#if __has_include(<X11/Xlib.h>) && __has_include(<X11/Xproto.h>)
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#define LQ_HAVE_X11_ERRORS 1
#endif

namespace display {

#ifdef LQ_HAVE_X11_ERRORS
namespace {

XErrorHandler g_previous = nullptr;

int Handler(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return g_previous ? g_previous(display, error) : 0;
}

}  // namespace

void PassOverLostWakeups() {
    const XErrorHandler previous = XSetErrorHandler(&Handler);
    // A second call would get Handler back here, and storing it would make Handler call itself
    // without end.
    if (previous != &Handler) g_previous = previous;
}
#else
void PassOverLostWakeups() {}
#endif

}  // namespace display
