// The window services: window classes and procedures, windows and their geometry, messages and
// the queue, timers, mouse capture, keyboard focus, cursors and painting, in the shape our
// programs and controls were written against. Handles are table entries: a stale or wrong HWND
// makes a call fail (0 or FALSE), never crash. Everything runs on one UI thread, except
// PostMessageA, which any thread may call.
#pragma once

#include "gdi/Gdi.h"
#include "user/Messages.h"
#include "user/Styles.h"
#include "user/Types.h"
#include "user/VirtualKeys.h"

namespace win {

// ---- Window classes --------------------------------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// Fails while windows of the class exist.
BOOL UnregisterClassA(const char* className, HINSTANCE instance);
BOOL GetClassInfoA(HINSTANCE instance, const char* className, WNDCLASSA* out);
int GetClassNameA(HWND hwnd, char* buffer, int size);
LONG_PTR GetClassLongPtrA(HWND hwnd, int index);
LONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value);  // the previous value

// ---- Windows ---------------------------------------------------------------------------------

// For a WS_CHILD window `menu` is its id; `param` arrives in CREATESTRUCTA::lpCreateParams of
// WM_NCCREATE and WM_CREATE. A non-child window's `parent` is its owner.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu,
                     HINSTANCE instance, void* param);
inline HWND CreateWindowA(const char* className, const char* windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                          void* param) {
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu,
                           instance, param);
}
// Owned windows and children go with it. WM_DESTROY reaches the window before its children,
// WM_NCDESTROY after them.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The long and pointer forms are one and the same here: a slot holds a pointer-sized value, so
// a window procedure or an object's address fits in GWL_WNDPROC and GWL_USERDATA.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);  // the previous value, or 0
inline LONG_PTR GetWindowLongA(HWND hwnd, int index) {
    return GetWindowLongPtrA(hwnd, index);
}
inline LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value) {
    return SetWindowLongPtrA(hwnd, index, value);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The form subclassing code uses: a procedure kept as a slot value.
LRESULT CallWindowProcA(LONG_PTR proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Window text is in the ANSI code page.
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buffer, int size);
int GetWindowTextLengthA(HWND hwnd);

HWND GetDesktopWindow();
HWND GetParent(HWND hwnd);                  // the parent of a child, the owner of a popup, else 0
HWND SetParent(HWND hwnd, HWND newParent);  // the previous parent
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
using WNDENUMPROC = BOOL (*)(HWND hwnd, LPARAM lParam);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);  // all descendants
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);                    // top-level windows
HWND GetDlgItem(HWND parent, int id);
int GetDlgCtrlID(HWND hwnd);

// ---- Geometry and visibility ----------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rect);  // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect);  // (0, 0, width, height)
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL BringWindowToTop(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmd);        // whether it was visible before
BOOL IsWindowVisible(HWND hwnd);            // itself and all its ancestors
BOOL EnableWindow(HWND hwnd, BOOL enable);  // whether it was disabled before
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);

BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);  // LOWORD dx, HIWORD dy
// The deepest visible window under a screen point; a disabled child gives its parent.
HWND WindowFromPoint(POINT screen);
// The child of `parent` at a point in its client area, `parent` itself when no child is there,
// 0 outside it. The plain form skips nothing.
HWND ChildWindowFromPoint(HWND parent, POINT client);
HWND ChildWindowFromPointEx(HWND parent, POINT client, UINT flags);

// ---- Rectangles ------------------------------------------------------------------------------

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(RECT* rect);
BOOL CopyRect(RECT* dest, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL OffsetRect(RECT* rect, int dx, int dy);
BOOL InflateRect(RECT* rect, int dx, int dy);
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
BOOL SubtractRect(RECT* dest, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---- Messages --------------------------------------------------------------------------------

// Calls the window procedure at once (re-entrant). UI thread only.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queues a message for the UI thread; safe from any thread. hwnd 0 posts a thread message.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Waits for a message; 0 for WM_QUIT, -1 for a bad window filter, else nonzero. Order of
// retrieval: posted messages, input, WM_QUIT, WM_PAINT, WM_TIMER.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* msg);  // posts WM_CHAR / WM_SYSCHAR for key-downs
LRESULT DispatchMessageA(const MSG* msg);
BOOL WaitMessage();
LONG GetMessageTime();
DWORD GetMessagePos();  // screen point of the last message retrieved, x low word
BOOL MessageBeep(UINT type);

// ---- Timers ----------------------------------------------------------------------------------

// With a window, `id` names the timer and is returned; without one a fresh id is returned.
// The interval is at least 10 ms. With a TIMERPROC, DispatchMessageA calls it for WM_TIMER.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---- Mouse and keyboard ----------------------------------------------------------------------

HWND SetCapture(HWND hwnd);  // the previous capture window
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);  // the previous focus window; 0 on failure
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// High bit (negative) while down, low bit toggled (Caps Lock). GetKeyState reports the state as
// of the last input message retrieved; GetAsyncKeyState the state now.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);
BOOL GetCursorPos(POINT* pt);
BOOL SetCursorPos(int x, int y);
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT ms);
BOOL TrackMouseEvent(TRACKMOUSEEVENT* track);  // TME_LEAVE

// ---- Cursors ---------------------------------------------------------------------------------

// System cursors (instance 0 and an IDC_ value) are shared and never destroyed.
HCURSOR LoadCursorA(HINSTANCE instance, const char* name);
HCURSOR SetCursor(HCURSOR cursor);  // the previous cursor
HCURSOR GetCursor();
// A monochrome cursor from AND and XOR planes (rows padded to 16 bits); a GDI icon object.
HCURSOR CreateCursor(HINSTANCE instance, int xHotSpot, int yHotSpot, int width, int height,
                     const void* andPlane, const void* xorPlane);
BOOL DestroyCursor(HCURSOR cursor);
int ShowCursor(BOOL show);

// ---- Caret -----------------------------------------------------------------------------------

// One caret per UI thread, owned by a window: a blinking inverted block at a client position.
// `bitmap` 0 is solid, 1 is grey. It starts hidden; BeginPaint hides it until EndPaint.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);  // 0: the caret's own window
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(POINT* pt);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

// ---- Painting --------------------------------------------------------------------------------

// rect 0: the whole client area. hwnd 0: every window.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
// Regions are not supported: the region argument must be 0.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HANDLE region, UINT flags);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// A DC on the whole window, non-client area included; released with ReleaseDC.
HDC GetWindowDC(HWND hwnd);
// GetDC(hwnd) and ReleaseDC(hwnd, hdc) are declared with the drawing services (gdi/Gdi.h): a
// window's DC has its origin at the client origin and draws only where the window is visible,
// with its children and the siblings above it clipped out.

}  // namespace win
