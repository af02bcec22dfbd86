/*
 * On X11 only, sets the Motif window-manager hints of a captioned normal window from its
 * description. The frame always allows moving and closing, and adds resize, minimize and maximize
 * only when the description asks for them. Dialogs are also given the dialog window type. Any
 * other window kind, platform or video driver is left alone.
 */
#include "WindowFunctions.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && __has_include(<X11/Xlib.h>)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#define LQ_HAVE_X11 1
#endif

namespace display {

void SetWindowFunctions(SDL_Window* window, const user::NativeWindowDesc& desc) {
#ifdef LQ_HAVE_X11
    if (desc.kind != user::NativeKind::Normal || !desc.caption) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Works only when SDL can hand out the native X11 display and window.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // The Motif hints: flags, functions, decorations, input mode, status.
    enum : unsigned long {
        kHintsFunctions = 1, kHintsDecorations = 2,
        kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32,
        kDecorBorder = 2, kDecorResizeHandle = 4, kDecorTitle = 8, kDecorMenu = 16,
        kDecorMinimize = 32, kDecorMaximize = 64,
    };
    // Move and close, with border, title and menu, are always offered. Each optional pair below
    // adds both the function and its decoration.
    unsigned long hints[5] = {kHintsFunctions | kHintsDecorations, kFuncMove | kFuncClose,
                              kDecorBorder | kDecorTitle | kDecorMenu, 0, 0};
    if (desc.resizable) {
        hints[1] |= kFuncResize;
        hints[2] |= kDecorResizeHandle;
    }
    if (desc.minimizeBox) {
        hints[1] |= kFuncMinimize;
        hints[2] |= kDecorMinimize;
    }
    if (desc.maximizeBox) {
        hints[1] |= kFuncMaximize;
        hints[2] |= kDecorMaximize;
    }
    Display* display = info.info.x11.display;
    const Atom atom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Written as five 32-bit items, which Xlib takes as longs, replacing any earlier hints.
    XChangeProperty(display, info.info.x11.window, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    if (desc.dialog) {
        // SDL says "normal"; the window manager reads the type once, when the window is mapped.
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(display, info.info.x11.window, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&dialog), 1);
    }
    // Sends the requests now instead of waiting for the next event round.
    XFlush(display);
#else
    (void)window;
    (void)desc;
#endif
}

}  // namespace display
