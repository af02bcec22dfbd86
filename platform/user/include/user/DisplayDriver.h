// The one interface between the window system and a screen. The window system keeps every
// window, its position, its backing surface and its messages; a driver only shows top-level
// surfaces and feeds native input back through user/WindowSystem.h. Two drivers implement it:
// headless (tests, screenshots) and SDL2 (real windows), in platform/display.
#pragma once

#include <cstdint>
#include <string>

#include "user/Types.h"

namespace user {

// What kind of native window stands for a top-level window.
enum class NativeKind {
    Normal,   // an application window with decorations
    Popup,    // a borderless popup (owned windows without a caption)
    Menu,     // a drop-down or context menu
    Tooltip,  // a tooltip
};

enum class NativeState { Normal, Minimized, Maximized };

struct NativeWindowDesc {
    win::HWND hwnd = 0;
    NativeKind kind = NativeKind::Normal;
    win::RECT windowRect;      // screen coordinates, the non-client frame included
    win::RECT clientRect;      // screen coordinates
    std::string title;         // UTF-8
    bool caption = false;      // has a title bar of its own
    bool resizable = false;    // a sizing frame
    bool minimizeBox = false;  // title-bar buttons
    bool maximizeBox = false;
    bool skipTaskbar = false;  // tool windows and owned popups
    bool topmost = false;
    // A dialog frame: the window manager shows it as a dialog (no maximise, kept above
    // `owner`, the top-level window that owns it, when that has a native window too).
    bool dialog = false;
    win::HWND owner = 0;
};

class DisplayDriver {
  public:
    virtual ~DisplayDriver() = default;

    virtual const char* Name() const = 0;
    virtual win::SIZE ScreenSize() const = 0;
    // Milliseconds of a monotonic clock; drives timers and message times.
    virtual std::uint64_t NowMs() = 0;

    virtual bool CreateNativeWindow(const NativeWindowDesc& desc) = 0;
    virtual void DestroyNativeWindow(win::HWND hwnd) = 0;
    virtual void SetNativeTitle(win::HWND hwnd, const std::string& utf8) = 0;
    virtual void SetNativeIcon(win::HWND hwnd, win::HICON icon) = 0;
    virtual void SetNativeBounds(win::HWND hwnd, const win::RECT& windowRect,
                                 const win::RECT& clientRect) = 0;
    virtual void SetNativeVisible(win::HWND hwnd, bool visible, bool activate) = 0;
    virtual void SetNativeTopmost(win::HWND hwnd, bool topmost) = 0;
    virtual void SetNativeState(win::HWND hwnd, NativeState state) = 0;
    // The top-level z-order changed; `hwnd` went to the top of its band.
    virtual void RaiseNativeWindow(win::HWND hwnd, bool activate) = 0;
    // A window of ours was activated (not by the display): give its native window the
    // display's keyboard focus, which no window manager may hand it (a bare X server, a kiosk).
    virtual void FocusNativeWindow(win::HWND hwnd) { (void)hwnd; }
    // Part of a top-level surface changed (`dirty` in window coordinates); show it.
    virtual void Present(win::HWND hwnd, const win::RECT& dirty) = 0;

    virtual void SetCursor(win::HCURSOR cursor) = 0;
    // Keep the pointer's moves coming to `hwnd`'s top-level window even outside it; 0 ends it.
    virtual void CaptureMouse(win::HWND topLevel) = 0;
    virtual void WarpMouse(win::POINT screen) = 0;

    virtual bool GetClipboardText(std::string* utf8) = 0;
    virtual bool SetClipboardText(const std::string& utf8) = 0;

    // Turns pending native events into window-system input without waiting.
    virtual void PumpEvents() = 0;
    // Waits until a native event arrives, Wake is called or `timeoutMs` passes (-1: no limit).
    virtual void WaitEvents(int timeoutMs) = 0;
    // Ends a WaitEvents in progress. Safe from any thread.
    virtual void Wake() = 0;
};

}  // namespace user
