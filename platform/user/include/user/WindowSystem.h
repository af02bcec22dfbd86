// Our own calls around the window services: installing a display driver, the input and
// native-window events a driver feeds in, surfaces for drivers to show, message pumping helpers
// for tests and modal loops, and live counts for leak checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "user/DisplayDriver.h"
#include "user/User.h"

namespace user {

// ---- Driver ----------------------------------------------------------------------------------

// The window system owns its driver. Without one installed a null driver (no screen, real
// clock) serves. Existing top-level windows get native windows from the new driver.
void SetDisplayDriver(std::unique_ptr<DisplayDriver> driver);
DisplayDriver& Driver();
std::uint64_t NowMs();

// ---- Input from a driver (UI thread) --------------------------------------------------------

enum class MouseButton { Left, Right, Middle };

// `nativeWindow` is the top-level window the native event arrived at, or 0 to find the window
// from the point and the z-order. Points are in screen coordinates.
void InputMouseMove(win::POINT screen, win::HWND nativeWindow = 0);
void InputMouseButton(MouseButton button, bool down, win::POINT screen, win::HWND nativeWindow = 0);
void InputMouseWheel(int delta, win::POINT screen, win::HWND nativeWindow = 0);
// textSeparate: the display sends typed text as its own events (InputText), so TranslateMessage
// makes characters only for control keys.
void InputKey(win::UINT vk, bool down, bool textSeparate = false);
void InputText(std::string_view utf8);  // WM_CHAR in the ANSI code page, one per character
bool HasPendingInput();
// Milliseconds until the next timer is due (0: one is due now), -1 without timers.
long long MsUntilNextTimer();

void NativeMoved(win::HWND hwnd, win::POINT clientOrigin);
void NativeResized(win::HWND hwnd, int clientWidth, int clientHeight);
void NativeCloseRequested(win::HWND hwnd);
// The user minimized, maximized or restored the window through the display.
void NativeStateChanged(win::HWND hwnd, NativeState state);
void NativeFocusChanged(win::HWND hwnd, bool focused);
void NativeExposed(win::HWND hwnd);

// ---- Surfaces for a driver -------------------------------------------------------------------

struct Surface {
    win::HBITMAP bitmap = 0;  // the whole window, non-client frame included
    win::RECT windowRect;     // screen coordinates
    win::RECT clientRect;     // screen coordinates
};
bool GetSurface(win::HWND topLevel, Surface* out);
std::vector<win::HWND> VisibleTopLevelsBottomToTop();
// Presents every top-level surface changed since the last call.
void FlushDisplay();

// ---- Pumping ---------------------------------------------------------------------------------

// Dispatches every message available now (paint and due timers included) without waiting.
// Returns false when WM_QUIT was retrieved; it is posted again for the loop that owns it.
bool PumpPending();
// A nested message loop, as a modal window runs: until done() or WM_QUIT. Returns false on
// WM_QUIT, which is posted again so the outer loop ends too.
bool ModalLoop(const std::function<bool()>& done);

// ---- Odds and ends ---------------------------------------------------------------------------

enum class WindowRole { Default, Menu, Tooltip };
void SetWindowRole(win::HWND hwnd, WindowRole role);

std::string GetWindowTextUtf8(win::HWND hwnd);
bool SetWindowTextUtf8(win::HWND hwnd, std::string_view utf8);

// The IDC_ number of a system cursor, 0 for anything else.
int SystemCursorId(win::HCURSOR cursor);

bool GetClipboardText(std::string* utf8);
bool SetClipboardText(std::string_view utf8);

struct LiveCounts {
    std::size_t windows = 0;  // the desktop not counted
    std::size_t timers = 0;
    std::size_t windowDCs = 0;  // from GetDC / GetWindowDC / BeginPaint, not yet released
    bool operator==(const LiveCounts&) const = default;
};
LiveCounts Live();

// Destroys every window, kills every timer, empties the queues and forgets capture, focus and
// key state; program classes are unregistered. Tests call it between cases.
void ResetForTests();

}  // namespace user
