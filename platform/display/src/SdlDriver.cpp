/*
 * Drives the window system's top-level windows through SDL2 video. Each one gets a real SDL
 * window, its pixels are copied into that window's surface, and SDL events are turned back into
 * window-system input and notifications. natives_ and byId_ link handles and SDL window ids in
 * both directions, and CreateNativeWindow and DestroyNativeWindow keep them in step. Every
 * coordinate exchanged with the window system is logical; Phys and Logical convert at the SDL
 * boundary by the whole factor scale_. Start must succeed before an SdlDriver is built, as
 * CreateSdlDriver does.
 */
#include "SdlDriver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "SdlKeys.h"
#include "WindowFunctions.h"
#include "X11Errors.h"
#include "display/Display.h"
#include "display/Scale.h"
#include "gdi/GdiPlatform.h"
#include "user/WindowSystem.h"

namespace display {
namespace detail {

namespace {

// Degenerate or inverted rectangles still give a size of 1, so an SDL window is never asked for a
// zero or negative size.
int Width(const win::RECT& r) {
    return std::max<int>(1, r.right - r.left);
}
int Height(const win::RECT& r) {
    return std::max<int>(1, r.bottom - r.top);
}

// Maps a system cursor id from user::SystemCursorId to an SDL shape; any id not listed gets the
// arrow.
SDL_SystemCursor SystemShape(int idc) {
    switch (idc) {
        case 32513:
            return SDL_SYSTEM_CURSOR_IBEAM;
        case 32514:
            return SDL_SYSTEM_CURSOR_WAIT;
        case 32515:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case 32642:
            return SDL_SYSTEM_CURSOR_SIZENWSE;
        case 32643:
            return SDL_SYSTEM_CURSOR_SIZENESW;
        case 32644:
            return SDL_SYSTEM_CURSOR_SIZEWE;
        case 32645:
            return SDL_SYSTEM_CURSOR_SIZENS;
        case 32646:
            return SDL_SYSTEM_CURSOR_SIZEALL;
        case 32648:
            return SDL_SYSTEM_CURSOR_NO;
        case 32649:
            return SDL_SYSTEM_CURSOR_HAND;
        case 32650:
            return SDL_SYSTEM_CURSOR_WAITARROW;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// An icon's pixels as an SDL surface that owns its copy; nullptr when the icon is unreadable.
SDL_Surface* IconSurface(win::HICON icon, win::POINT* hotSpot) {
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    win::POINT hot{};
    // Fails when the icon cannot be read or has no area.
    if (!gdi::ReadIconArgb(icon, &pixels, &w, &h, &hot) || w <= 0 || h <= 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    // Copied row by row because the surface pitch may exceed w * 4, while the pixels that were
    // read are packed.
    for (int y = 0; y < h; ++y) {
        std::copy_n(pixels.data() + static_cast<std::size_t>(y) * w, w,
                    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * s->pitch));
    }
    if (hotSpot) *hotSpot = hot;
    return s;
}

}  // namespace

bool SdlDriver::Start() {
    // No OpenGL probe for window surfaces, no signal handlers of SDL's own, and a click on an
    // inactive window is a click, as on the desktop the programs were written for.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Only the video subsystem is started, and the destructor quits just that one.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* video = SDL_GetCurrentVideoDriver();
    // Checked after initialisation, because the current video driver is known only then.
    if (video && std::strcmp(video, "x11") == 0) PassOverLostWakeups();
    return true;
}

SdlDriver::SdlDriver(int scale) {
    // A scale of 0 or less asks the environment. Every video driver except wayland takes the X11
    // path, which may read Xft.dpi.
    if (scale <= 0) {
        const char* video = SDL_GetCurrentVideoDriver();
        scale = ScaleForDisplay(!(video && std::strcmp(video, "wayland") == 0));
    }
    // Clamped, so an explicit scale of 100 becomes kMaxScale.
    scale_ = std::clamp(scale, 1, kMaxScale);
    // A private event type, used only by Wake to interrupt WaitEvents.
    wakeEvent_ = SDL_RegisterEvents(1);
    // Text input stays on for the driver's lifetime, so typed characters arrive as SDL_TEXTINPUT.
    SDL_StartTextInput();
}

SdlDriver::~SdlDriver() {
    // Windows go first. Then the default cursor is made current, so no freed cursor stays active,
    // and only then are the cached cursors freed.
    for (auto& [hwnd, n] : natives_) SDL_DestroyWindow(n.window);
    natives_.clear();
    byId_.clear();
    SDL_SetCursor(SDL_GetDefaultCursor());
    for (auto& [h, c] : cursors_) SDL_FreeCursor(c);
    cursors_.clear();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

win::SIZE SdlDriver::ScreenSize() const {
    SDL_Rect b;
    // Only the first display is queried; a failed query gives 1024 by 768. The size is the far
    // edge, so a 3840 by 2160 display at 0,0 at scale 2 gives 1920 by 1080.
    if (SDL_GetDisplayBounds(0, &b) != 0 || b.w <= 0 || b.h <= 0) return {1024, 768};
    return {Logical(b.x + b.w), Logical(b.y + b.h)};
}

win::POINT SdlDriver::WindowToScreen(SDL_Window* window, int x, int y) const {
    // The window's logical origin plus the logical pixel under the point, so that a window at
    // an odd physical position still maps its own pixels exactly.
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(window, &wx, &wy);
    // Example at scale 2: a window at physical 3 with the point at 1 gives 1 + 0 = 1, whereas
    // Logical(3 + 1) would give 2.
    return {Logical(wx) + Logical(x), Logical(wy) + Logical(y)};
}

SDL_Surface* SdlDriver::Scaled(SDL_Surface* s) const {
    // Nearest-neighbour enlargement, in which each source pixel becomes a scale by scale block. On
    // success the input is freed; if allocation fails the input comes back unscaled, so callers
    // free whatever is returned.
    if (!s || scale_ == 1) return s;
    SDL_Surface* big =
        SDL_CreateRGBSurfaceWithFormat(0, s->w * scale_, s->h * scale_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!big) return s;
    for (int y = 0; y < big->h; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y / scale_) * s->pitch);
        auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(big->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * big->pitch);
        for (int x = 0; x < big->w; ++x) to[x] = from[x / scale_];
    }
    SDL_FreeSurface(s);
    return big;
}

win::RECT SdlDriver::ShownRect(const Native& n) {
    return n.clientOnly ? n.clientRect : n.windowRect;
}

win::HWND SdlDriver::FromId(Uint32 id) const {
    auto it = byId_.find(id);
    // Gives 0 for ids of windows this driver did not create or has already destroyed.
    return it == byId_.end() ? 0 : it->second;
}

win::POINT SdlDriver::ToScreen(win::HWND hwnd, int x, int y) const {
    auto it = natives_.find(hwnd);
    // With no known window, the coordinates are taken as already screen-relative and only
    // converted to logical.
    if (it == natives_.end()) return {Logical(x), Logical(y)};
    return WindowToScreen(it->second.window, x, y);
}

bool SdlDriver::CreateNativeWindow(const user::NativeWindowDesc& desc) {
    // Creating again for the same handle replaces the old SDL window. If the new creation fails,
    // the handle is left with no window.
    DestroyNativeWindow(desc.hwnd);
    Native n;
    n.clientOnly = desc.kind == user::NativeKind::Normal && desc.caption;
    n.windowRect = desc.windowRect;
    n.clientRect = desc.clientRect;
    // Always created hidden, so properties set by SetWindowFunctions are in place before the
    // window is first shown.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    switch (desc.kind) {
        case user::NativeKind::Normal:
            if (!desc.caption) flags |= SDL_WINDOW_BORDERLESS;
            if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
            break;
        case user::NativeKind::Popup:
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_UTILITY;
            break;
        case user::NativeKind::Menu:
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU;
            break;
        case user::NativeKind::Tooltip:
            flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_TOOLTIP;
            break;
    }
    if (desc.skipTaskbar) flags |= SDL_WINDOW_SKIP_TASKBAR;
    if (desc.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    const win::RECT shown = ShownRect(n);
    n.window = SDL_CreateWindow(desc.title.c_str(), Phys(shown.left), Phys(shown.top),
                                Phys(Width(shown)), Phys(Height(shown)), flags);
    if (!n.window) return false;
    SetWindowFunctions(n.window, desc);
    // Kept above its owner and, as a dialog, placed and decorated as one by the window manager.
    if (auto owner = natives_.find(desc.owner); owner != natives_.end())
        SDL_SetWindowModalFor(n.window, owner->second.window);
    // Both maps are filled only after creation succeeded, which keeps them in step.
    byId_[SDL_GetWindowID(n.window)] = desc.hwnd;
    natives_[desc.hwnd] = n;
    return true;
}

void SdlDriver::DestroyNativeWindow(win::HWND hwnd) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    // The id mapping is removed first, while the SDL window still exists to report its id.
    byId_.erase(SDL_GetWindowID(it->second.window));
    SDL_DestroyWindow(it->second.window);
    natives_.erase(it);
    // A capture held by this window is released, since its SDL window is gone.
    if (captureTop_ == hwnd) CaptureMouse(0);
}

void SdlDriver::SetNativeTitle(win::HWND hwnd, const std::string& utf8) {
    if (auto it = natives_.find(hwnd); it != natives_.end()) {
        SDL_SetWindowTitle(it->second.window, utf8.c_str());
    }
}

void SdlDriver::SetNativeIcon(win::HWND hwnd, win::HICON icon) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end() || !icon) return;
    // Scaled frees the unscaled picture; the scaled one is freed here, right after it is handed to
    // SDL.
    if (SDL_Surface* s = Scaled(IconSurface(icon, nullptr))) {
        SDL_SetWindowIcon(it->second.window, s);
        SDL_FreeSurface(s);
    }
}

void SdlDriver::SetNativeBounds(win::HWND hwnd, const win::RECT& windowRect,
                                const win::RECT& clientRect) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    Native& n = it->second;
    const win::RECT before = ShownRect(n);
    n.windowRect = windowRect;
    n.clientRect = clientRect;
    const win::RECT after = ShownRect(n);
    // Only the parts that changed are sent, so a frame-only change to a client-only window makes
    // no SDL call.
    if (before.left != after.left || before.top != after.top) {
        SDL_SetWindowPosition(n.window, Phys(after.left), Phys(after.top));
    }
    if (Width(before) != Width(after) || Height(before) != Height(after)) {
        SDL_SetWindowSize(n.window, Phys(Width(after)), Phys(Height(after)));
    }
}

void SdlDriver::SetNativeVisible(win::HWND hwnd, bool visible, bool activate) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    if (visible) {
        SDL_ShowWindow(it->second.window);
        if (activate) SDL_RaiseWindow(it->second.window);
        // Showing asks the window system to repaint, so the surface gets content.
        user::NativeExposed(hwnd);
    } else {
        SDL_HideWindow(it->second.window);
    }
}

void SdlDriver::SetNativeTopmost(win::HWND hwnd, bool topmost) {
    if (auto it = natives_.find(hwnd); it != natives_.end()) {
        SDL_SetWindowAlwaysOnTop(it->second.window, topmost ? SDL_TRUE : SDL_FALSE);
    }
}

void SdlDriver::SetNativeState(win::HWND hwnd, user::NativeState state) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    switch (state) {
        case user::NativeState::Minimized:
            SDL_MinimizeWindow(it->second.window);
            break;
        case user::NativeState::Maximized:
            SDL_MaximizeWindow(it->second.window);
            break;
        case user::NativeState::Normal:
            SDL_RestoreWindow(it->second.window);
            break;
    }
}

void SdlDriver::RaiseNativeWindow(win::HWND hwnd, bool activate) {
    auto it = natives_.find(hwnd);
    // Without activate nothing happens.
    if (it != natives_.end() && activate) SDL_RaiseWindow(it->second.window);
}

void SdlDriver::FocusNativeWindow(win::HWND hwnd) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    const Uint32 flags = SDL_GetWindowFlags(it->second.window);
    // SDL's own idea of the focus may be behind the display's, so it is given even then.
    if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED)) return;
    SDL_SetWindowInputFocus(it->second.window);
}

void SdlDriver::Present(win::HWND hwnd, const win::RECT& dirty) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    const Native& n = it->second;
    user::Surface surface;
    gdi::PixelView src;
    // Nothing is drawn unless the window system has a surface with readable pixels for the handle.
    if (!user::GetSurface(hwnd, &surface) || !gdi::GetPixelView(surface.bitmap, &src)) return;
    SDL_Surface* dst = SDL_GetWindowSurface(n.window);
    if (!dst) return;
    // Offset of the SDL window within the window-system surface.
    const int ox = n.clientOnly ? surface.clientRect.left - surface.windowRect.left : 0;
    const int oy = n.clientOnly ? surface.clientRect.top - surface.windowRect.top : 0;
    // The part to show, in logical pixels of the SDL window; each becomes scale x scale.
    const int left = std::max<int>(0, dirty.left - ox);
    const int top = std::max<int>(0, dirty.top - oy);
    const int right = std::min<int>({dst->w / scale_, dirty.right - ox, src.width - ox});
    const int bottom = std::min<int>({dst->h / scale_, dirty.bottom - oy, src.height - oy});
    if (right <= left || bottom <= top) return;
    const int w = right - left;
    const int pw = Phys(w);
    if (SDL_MUSTLOCK(dst)) SDL_LockSurface(dst);
    const Uint32 format = dst->format->format;
    // Both formats keep colour in the low three bytes, the top byte being alpha or unused, so
    // source words go in as they are; any other format goes through SDL_ConvertPixels.
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    std::vector<std::uint32_t> row;
    // A one-row buffer of physical pixels is needed only when pixels are enlarged or converted.
    if (!direct || scale_ > 1) row.resize(static_cast<std::size_t>(pw));
    for (int y = top; y < bottom; ++y) {
        const std::uint32_t* from =
            src.pixels + static_cast<std::ptrdiff_t>(y + oy) * src.stride + (left + ox);
        auto* firstRow = static_cast<std::uint8_t*>(dst->pixels) +
                         static_cast<std::ptrdiff_t>(Phys(y)) * dst->pitch;
        if (direct && scale_ == 1) {
            auto* to = reinterpret_cast<std::uint32_t*>(firstRow) + left;
            // The top byte is forced to 0xFF, so every presented pixel is opaque.
            for (int x = 0; x < w; ++x) to[x] = from[x] | 0xFF000000u;
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = from[x] | 0xFF000000u;
            // Each logical pixel fills scale neighbouring entries of the physical row.
            std::fill_n(row.data() + static_cast<std::ptrdiff_t>(x) * scale_, scale_, p);
        }
        for (int r = 0; r < scale_; ++r) {
            auto* rowBytes = firstRow + static_cast<std::ptrdiff_t>(r) * dst->pitch;
            if (direct) {
                std::copy_n(row.data(), pw, reinterpret_cast<std::uint32_t*>(rowBytes) + Phys(left));
            } else {
                SDL_ConvertPixels(pw, 1, SDL_PIXELFORMAT_ARGB8888, row.data(), pw * 4, format,
                                  rowBytes + Phys(left) * dst->format->BytesPerPixel, dst->pitch);
            }
        }
    }
    if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
    // Only the touched physical rectangle is pushed to the screen.
    const SDL_Rect rect{Phys(left), Phys(top), pw, Phys(bottom - top)};
    SDL_UpdateWindowSurfaceRects(n.window, &rect, 1);
}

SDL_Cursor* SdlDriver::CursorFor(win::HCURSOR cursor) {
    // Cursors are cached per handle for the driver's lifetime. A failed creation is not cached, so
    // it is tried again next time.
    if (auto it = cursors_.find(cursor); it != cursors_.end()) return it->second;
    SDL_Cursor* c = nullptr;
    if (const int id = user::SystemCursorId(cursor)) {
        c = SDL_CreateSystemCursor(SystemShape(id));
    } else {
        win::POINT hot{};
        if (SDL_Surface* s = Scaled(IconSurface(cursor, &hot))) {
            // The hot spot is scaled along with the picture, so it stays on the same logical
            // pixel.
            c = SDL_CreateColorCursor(s, Phys(hot.x), Phys(hot.y));
            SDL_FreeSurface(s);
        }
    }
    if (c) cursors_[cursor] = c;
    return c;
}

void SdlDriver::SetCursor(win::HCURSOR cursor) {
    if (!cursor) {
        // A null cursor hides the pointer rather than choosing a shape.
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_ShowCursor(SDL_ENABLE);
    if (SDL_Cursor* c = CursorFor(cursor)) SDL_SetCursor(c);
}

void SdlDriver::CaptureMouse(win::HWND topLevel) {
    captureTop_ = topLevel;
    if (topLevel) {
        // SDL grabs the pointer for the window with the keyboard focus. A grab for another
        // window would take the pointer's events away from the one that captured it, so then
        // there is no grab, and leaving is reported as the pointer leaves the window.
        auto it = natives_.find(topLevel);
        const bool focused =
            it != natives_.end() && SDL_GetKeyboardFocus() == it->second.window;
        captureRefused_ = !focused || SDL_CaptureMouse(SDL_TRUE) != 0;
        // Releases any earlier grab, because a capture for an unfocused window gets none.
        if (!focused) SDL_CaptureMouse(SDL_FALSE);
    } else {
        // Capture 0 releases the grab and clears the refusal.
        SDL_CaptureMouse(SDL_FALSE);
        captureRefused_ = false;
    }
}

void SdlDriver::WarpMouse(win::POINT screen) {
    // To the middle of the logical pixel.
    SDL_WarpMouseGlobal(Phys(screen.x) + scale_ / 2, Phys(screen.y) + scale_ / 2);
}

bool SdlDriver::GetClipboardText(std::string* utf8) {
    char* text = SDL_GetClipboardText();
    // SDL's copy is taken into the string and then freed with SDL_free.
    if (!text) return false;
    *utf8 = text;
    SDL_free(text);
    return true;
}

bool SdlDriver::SetClipboardText(const std::string& utf8) {
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

void SdlDriver::PumpEvents() {
    // Handles every queued event without waiting.
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
}

void SdlDriver::WaitEvents(int timeoutMs) {
    SDL_Event e;
    // A negative timeout waits with no limit. At most one event is handled, and the rest stay
    // queued for the next call.
    const int got = timeoutMs < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, timeoutMs);
    if (got) Handle(e);
}

void SdlDriver::Wake() {
    // Only one wake event is queued at a time, so a second Wake before it is handled does nothing.
    // A failed push clears the flag, so a later Wake tries again.
    if (wakePending_.exchange(true)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    if (SDL_PushEvent(&e) <= 0) wakePending_ = false;
}

void SdlDriver::ReportLeave(win::HWND hwnd) {
    // Leaving a window while a capture is held is reported as a move outside it, so a window
    // that tracks the pointer with the capture always sees it go, whether or not the display
    // system granted the capture.
    if (!captureTop_) return;
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    int gx = 0;
    int gy = 0;
    // Global and window positions are both physical here.
    SDL_GetGlobalMouseState(&gx, &gy);
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(it->second.window, &x, &y);
    SDL_GetWindowSize(it->second.window, &w, &h);
    // All in physical pixels until the end.
    if (gx >= x && gx < x + w && gy >= y && gy < y + h) {
        // The global position is not known (or not yet updated): step out at the nearest edge.
        const int dl = gx - x;
        const int dr = x + w - 1 - gx;
        const int dt = gy - y;
        const int db = y + h - 1 - gy;
        // Example: with a window at x 100 and width 50 and the pointer at 102, dl is 2, the least,
        // so the pointer is put at 99, one pixel left of the window. Ties resolve to left, right,
        // top, then bottom.
        const int m = std::min({dl, dr, dt, db});
        if (m == dl)
            gx = x - 1;
        else if (m == dr)
            gx = x + w;
        else if (m == dt)
            gy = y - 1;
        else
            gy = y + h;
    }
    // The position is made relative to the window so WindowToScreen applies the same rounding as
    // ordinary motion. The handle is 0 because the pointer is outside.
    user::InputMouseMove(WindowToScreen(it->second.window, gx - x, gy - y), 0);
}

void SdlDriver::HandleWindowEvent(const SDL_WindowEvent& e) {
    const win::HWND hwnd = FromId(e.windowID);
    auto it = natives_.find(hwnd);
    // Events for windows that are not, or no longer, known are dropped.
    if (!hwnd || it == natives_.end()) return;
    Native& n = it->second;
    switch (e.event) {
        case SDL_WINDOWEVENT_MOVED: {
            const win::RECT shown = ShownRect(n);
            // SDL gives the SDL window's new physical position. Both rectangles shift by the
            // logical change, so the frame keeps its size.
            const int dx = Logical(e.data1) - shown.left;
            const int dy = Logical(e.data2) - shown.top;
            if (!dx && !dy) break;
            n.windowRect = {n.windowRect.left + dx, n.windowRect.top + dy, n.windowRect.right + dx,
                            n.windowRect.bottom + dy};
            n.clientRect = {n.clientRect.left + dx, n.clientRect.top + dy, n.clientRect.right + dx,
                            n.clientRect.bottom + dy};
            user::NativeMoved(hwnd, {n.clientRect.left, n.clientRect.top});
            break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            const int frameW =
                (n.windowRect.right - n.windowRect.left) - (n.clientRect.right - n.clientRect.left);
            const int frameH =
                (n.windowRect.bottom - n.windowRect.top) - (n.clientRect.bottom - n.clientRect.top);
            // Example at scale 2, not client-only, old window width 208 and client width 200:
            // frameW is 8, SDL reports 432, which is logical 216, so the client width becomes 208.
            // The left and top edges stay put.
            const int cw = n.clientOnly ? Logical(e.data1) : Logical(e.data1) - frameW;
            const int ch = n.clientOnly ? Logical(e.data2) : Logical(e.data2) - frameH;
            const int rightFrame = n.windowRect.right - n.clientRect.right;
            const int bottomFrame = n.windowRect.bottom - n.clientRect.bottom;
            n.clientRect.right = n.clientRect.left + cw;
            n.clientRect.bottom = n.clientRect.top + ch;
            n.windowRect.right = n.clientRect.right + rightFrame;
            n.windowRect.bottom = n.clientRect.bottom + bottomFrame;
            user::NativeResized(hwnd, cw, ch);
            // The resize is followed by an expose, so the new size gets painted.
            user::NativeExposed(hwnd);
            break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
            user::NativeExposed(hwnd);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            user::NativeStateChanged(hwnd, user::NativeState::Minimized);
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            user::NativeStateChanged(hwnd, user::NativeState::Maximized);
            break;
        case SDL_WINDOWEVENT_RESTORED:
            user::NativeStateChanged(hwnd, user::NativeState::Normal);
            user::NativeExposed(hwnd);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            user::NativeCloseRequested(hwnd);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            user::NativeFocusChanged(hwnd, true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            user::NativeFocusChanged(hwnd, false);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            ReportLeave(hwnd);
            break;
        default:
            break;
    }
}

void SdlDriver::Handle(const SDL_Event& e) {
    // Compared before the switch because the registered type is known only at run time and cannot
    // be a case label.
    if (e.type == wakeEvent_) {
        wakePending_ = false;
        return;
    }
    switch (e.type) {
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window);
            break;
        case SDL_MOUSEMOTION: {
            const win::HWND hwnd = FromId(e.motion.windowID);
            if (hwnd) {
                user::InputMouseMove(ToScreen(hwnd, e.motion.x, e.motion.y), hwnd);
            } else {
                // Motion with no known window is reported at the global pointer position with
                // handle 0.
                int gx = 0;
                int gy = 0;
                SDL_GetGlobalMouseState(&gx, &gy);
                user::InputMouseMove({Logical(gx), Logical(gy)}, 0);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            user::MouseButton b;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    b = user::MouseButton::Left;
                    break;
                case SDL_BUTTON_RIGHT:
                    b = user::MouseButton::Right;
                    break;
                case SDL_BUTTON_MIDDLE:
                    b = user::MouseButton::Middle;
                    break;
                default:
                    // Other buttons are dropped.
                    return;
            }
            const win::HWND hwnd = FromId(e.button.windowID);
            // The handle may be 0, in which case ToScreen treats the position as screen-relative.
            user::InputMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                   ToScreen(hwnd, e.button.x, e.button.y), hwnd);
            break;
        }
        case SDL_MOUSEWHEEL: {
            int gx = 0;
            int gy = 0;
            SDL_GetGlobalMouseState(&gx, &gy);
            // Each wheel step is 120 units, negated for flipped devices: two steps up give 240,
            // and zero steps send nothing.
            int steps = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            if (steps)
                user::InputMouseWheel(steps * 120, {Logical(gx), Logical(gy)},
                                      FromId(e.wheel.windowID));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Keys without a virtual-key code are dropped.
            if (const win::UINT vk = SdlKeyToVk(e.key.keysym)) {
                user::InputKey(vk, e.type == SDL_KEYDOWN, true);
            }
            break;
        case SDL_TEXTINPUT:
            // Alt combinations are menu keys, not text (AltGr, on the right, still types).
            if (!(SDL_GetModState() & KMOD_LALT)) user::InputText(e.text.text);
            break;
        default:
            break;
    }
}

}  // namespace detail

std::unique_ptr<user::DisplayDriver> CreateSdlDriver() {
    // Start comes first because the constructor queries the current video driver and registers an
    // event type.
    if (!detail::SdlDriver::Start()) return nullptr;
    return std::make_unique<detail::SdlDriver>();
}

}  // namespace display
