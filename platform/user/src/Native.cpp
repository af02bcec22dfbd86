// Keeping the driver's native windows in step with top-level windows, and native events back.
#include "Internal.h"

namespace user::detail {

// A title bar shows a few hundred characters at most; a window's text may be megabytes, which
// the display system would only be handed to throw away.
std::string NativeTitle(std::string_view text) {
    constexpr std::size_t kMaxTitleBytes = 4096;
    if (text.size() <= kMaxTitleBytes) return std::string(text);
    std::size_t cut = kMaxTitleBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut));
}

NativeWindowDesc DescribeNative(const Window& w) {
    NativeWindowDesc d;
    d.hwnd = w.hwnd;
    d.caption = (w.style & win::WS_CAPTION) == win::WS_CAPTION;
    if (w.role == WindowRole::Tooltip) {
        d.kind = NativeKind::Tooltip;
    } else if (w.role == WindowRole::Menu) {
        d.kind = NativeKind::Menu;
    } else if ((w.style & win::WS_POPUP) && !d.caption) {
        d.kind = NativeKind::Popup;
    } else {
        d.kind = NativeKind::Normal;
    }
    d.windowRect = WindowRectScreen(w);
    d.clientRect = ClientRectScreen(w);
    d.title = NativeTitle(w.text);
    d.resizable = (w.style & win::WS_THICKFRAME) != 0;
    d.minimizeBox = (w.style & win::WS_MINIMIZEBOX) != 0;
    d.maximizeBox = (w.style & win::WS_MAXIMIZEBOX) != 0;
    d.skipTaskbar = (w.exStyle & win::WS_EX_TOOLWINDOW) || d.kind != NativeKind::Normal ||
                    (w.owner && !(w.exStyle & win::WS_EX_APPWINDOW));
    d.topmost = (w.exStyle & win::WS_EX_TOPMOST) != 0;
    d.dialog = d.kind == NativeKind::Normal && d.caption && (w.exStyle & win::WS_EX_DLGMODALFRAME);
    if (const Window* owner = Win(w.owner); owner && owner->native) d.owner = owner->hwnd;
    return d;
}

void CreateNative(Window& w) {
    if (w.native || !IsTopLevel(w)) return;
    w.native = St().driver->CreateNativeWindow(DescribeNative(w));
    // The window's own icon, else its class's.
    const win::HICON icon = w.iconBig     ? w.iconBig
                            : w.iconSmall ? w.iconSmall
                            : w.cls->icon ? w.cls->icon
                                          : w.cls->iconSmall;
    if (w.native && icon) St().driver->SetNativeIcon(w.hwnd, icon);
}

void DestroyNative(Window& w) {
    if (!w.native) return;
    w.native = false;
    St().driver->DestroyNativeWindow(w.hwnd);
}

void UpdateNativeBounds(Window& w) {
    if (!w.native) return;
    St().driver->SetNativeBounds(w.hwnd, WindowRectScreen(w), ClientRectScreen(w));
}

}  // namespace user::detail

namespace user {

using namespace detail;

void NativeMoved(win::HWND hwnd, win::POINT clientOrigin) {
    Window* w = Win(hwnd);
    if (!w || !IsTopLevel(*w)) return;
    const win::RECT in = NcInsets(*w);
    const int width = w->rect.right - w->rect.left;
    const int height = w->rect.bottom - w->rect.top;
    const int x = clientOrigin.x - in.left;
    const int y = clientOrigin.y - in.top;
    if (x == w->rect.left && y == w->rect.top) return;
    w->rect = {x, y, x + width, y + height};
    ReportGeometry(hwnd);
}

void NativeResized(win::HWND hwnd, int clientWidth, int clientHeight) {
    Window* w = Win(hwnd);
    if (!w || !IsTopLevel(*w) || clientWidth < 0 || clientHeight < 0) return;
    const win::RECT in = NcInsets(*w);
    const win::RECT r{w->rect.left, w->rect.top, w->rect.left + clientWidth + in.left + in.right,
                      w->rect.top + clientHeight + in.top + in.bottom};
    if (r.right == w->rect.right && r.bottom == w->rect.bottom) return;
    w->rect = r;
    EnsureSurface(*w);
    InvalidateWindowArea(*w, true, true);
    ReportGeometry(hwnd);
}

void NativeCloseRequested(win::HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || !IsTopLevel(*w) || !w->Enabled()) return;
    Send(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    // The close was handled inside a wait for the next message and left nothing in the queue; a
    // message loop must still wake to see whether its window or the program is gone.
    win::PostMessageA(0, win::WM_NULL, 0, 0);
}

void NativeStateChanged(win::HWND hwnd, NativeState state) {
    Window* w = Win(hwnd);
    if (!w || !IsTopLevel(*w)) return;
    SetWindowState(hwnd, state, true);
}

void NativeFocusChanged(win::HWND hwnd, bool focused) {
    Window* w = Win(hwnd);
    if (!w || !IsTopLevel(*w) || !focused || St().active == hwnd) return;
    if (w->role != WindowRole::Default || (w->exStyle & win::WS_EX_NOACTIVATE)) return;
    // The news may be late: a window hidden since, or disabled under a modal dialog, stays
    // inactive, as a click on it would leave it.
    if (!w->Visible() || !w->Enabled()) return;
    RaiseTopLevel(*w);
    ActivateTopLevel(hwnd, win::WA_ACTIVE, true);
}

void NativeExposed(win::HWND hwnd) {
    Window* w = Win(hwnd);
    if (!w || !IsTopLevel(*w)) return;
    AddDirty(*w, {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
}

}  // namespace user
