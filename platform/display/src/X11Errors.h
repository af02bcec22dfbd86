// X11 errors that must not end the program.
#pragma once

namespace display {

// SDL wakes its waiting thread from another one by sending an event to one of our windows over
// a second X connection; a window destroyed in the meantime turns that event into a BadWindow
// error, which Xlib's default handler answers by ending the process. Such an event has nobody
// left to reach, so that error is passed over; every other one goes on to the handler before.
// Call after SDL's video starts (SDL installs a handler of its own then).
void PassOverLostWakeups();

}  // namespace display
