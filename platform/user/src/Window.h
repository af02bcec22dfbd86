// One window as the window system keeps it; lives in the window handle table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "user/User.h"
#include "user/WindowSystem.h"

namespace user::detail {

struct WindowClass;

struct Window {
    win::HWND hwnd = 0;
    WindowClass* cls = nullptr;  // classes cannot be unregistered while they have windows
    win::WNDPROC proc = nullptr;
    win::DWORD style = 0;
    win::DWORD exStyle = 0;
    win::LONG_PTR id = 0;
    win::LONG_PTR userData = 0;
    win::HINSTANCE instance = 0;
    win::HWND parent = 0;  // the desktop for top-level windows, 0 for the desktop itself
    win::HWND owner = 0;
    std::vector<win::HWND> children;  // z-order, topmost first
    win::RECT rect;                   // window rectangle in the parent's client coordinates
    std::string text;                 // UTF-8
    std::vector<std::uint8_t> extra;  // cbWndExtra bytes
    win::HICON iconBig = 0;
    win::HICON iconSmall = 0;
    WindowRole role = WindowRole::Default;

    // Painting: the pending update rectangle in client coordinates (empty: nothing to paint).
    win::RECT update;
    bool erase = false;
    bool ncDirty = false;
    bool internalPaint = false;

    // Top-level windows only.
    win::HBITMAP surface = 0;  // the whole window area
    win::RECT restoreRect;     // where a maximized window goes back to
    bool hasRestoreRect = false;
    win::RECT dirty;      // window coordinates, not yet presented
    bool native = false;  // the driver has a native window for it

    // The client geometry last reported with WM_SIZE / WM_MOVE.
    win::SIZE sentSize{-1, -1};
    win::POINT sentPos{-100000, -100000};

    bool created = false;  // WM_NCCREATE accepted
    bool destroying = false;

    bool Visible() const { return (style & win::WS_VISIBLE) != 0; }
    bool Enabled() const { return (style & win::WS_DISABLED) == 0; }
    bool IsChild() const { return (style & win::WS_CHILD) != 0; }
};

}  // namespace user::detail
