/*
 * Runs the off-screen driver: scripted input goes through the user:: input functions and, while
 * auto-pumping is on, through PumpPending. Time is now_, moved by AdvanceClock or WaitEvents, or
 * offset by steady-clock time once UseRealClock has run. natives_ records what the window system
 * asks of each top-level window. Changes to bounds, visibility, state, raising, presenting or
 * destroying recompose the affected screen area: desktop colour first, then each visible,
 * non-minimized window's surface, bottom to top. Wake and WaitEvents share woken_ under wakeMutex_
 * so another thread can end a wait.
 */
#include "display/HeadlessDriver.h"

#include <algorithm>
#include <chrono>

#include "gdi/GdiPlatform.h"
#include "user/User.h"

namespace display {

namespace {

// Intersects two rectangles and returns an all-zero RECT when they do not overlap; for example
// {0,0,10,10} and {5,5,20,20} give {5,5,10,10}.
win::RECT Clip(const win::RECT& a, const win::RECT& b) {
    win::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return {};
    return r;
}

bool Empty(const win::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

}  // namespace

HeadlessDriver::HeadlessDriver(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), mouse_{width_ / 2, height_ / 2} {}

// ---- Scripted input ----------------------------------------------------------------------------

void HeadlessDriver::AfterInput() {
    // With auto-pumping off, queued input stays queued until Pump is called.
    if (autoPump_) Pump();
}

void HeadlessDriver::Pump() {
    user::PumpPending();
}

void HeadlessDriver::MoveMouse(int x, int y) {
    mouse_ = {x, y};
    user::InputMouseMove(mouse_);
    AfterInput();
}

void HeadlessDriver::PressButton(user::MouseButton button) {
    user::InputMouseButton(button, true, mouse_);
    AfterInput();
}

void HeadlessDriver::ReleaseButton(user::MouseButton button) {
    user::InputMouseButton(button, false, mouse_);
    AfterInput();
}

void HeadlessDriver::Click(user::MouseButton button) {
    // Press and release each pump separately, both at the current mouse_ position.
    PressButton(button);
    ReleaseButton(button);
}

void HeadlessDriver::ClickAt(int x, int y, user::MouseButton button) {
    MoveMouse(x, y);
    Click(button);
}

void HeadlessDriver::DoubleClick(user::MouseButton button) {
    // The two clicks come with no clock movement between them; whether they count as a double
    // click is up to the window system.
    Click(button);
    Click(button);
}

void HeadlessDriver::Wheel(int delta) {
    user::InputMouseWheel(delta, mouse_);
    AfterInput();
}

void HeadlessDriver::KeyDown(win::UINT vk) {
    user::InputKey(vk, true);
    AfterInput();
}

void HeadlessDriver::KeyUp(win::UINT vk) {
    user::InputKey(vk, false);
    AfterInput();
}

void HeadlessDriver::KeyPress(win::UINT vk) {
    KeyDown(vk);
    KeyUp(vk);
}

void HeadlessDriver::TypeText(std::string_view utf8) {
    user::InputText(utf8);
    AfterInput();
}

void HeadlessDriver::AdvanceClock(std::uint64_t ms) {
    const std::uint64_t target = now_ + ms;
    // Messages already queued are dispatched at the old time first.
    Pump();
    // Example: now_=1000000, ms=250, a timer due every 100 ms: step to +100 and pump, step to +200
    // and pump, then +300 would pass the target, so stop. The guard caps the loop at a million
    // steps, for instance when the next timer stays due in 0 ms.
    for (int guard = 0; guard < 1000000; ++guard) {
        const long long next = user::MsUntilNextTimer();
        if (next < 0 || now_ + static_cast<std::uint64_t>(next) > target) break;
        now_ += static_cast<std::uint64_t>(next);
        Pump();
    }
    // The clock lands on the target even when the guard ended the loop early.
    now_ = target;
    Pump();
}

// ---- The screen --------------------------------------------------------------------------------

void HeadlessDriver::Compose(const win::RECT& area) {
    gdi::PixelView screen;
    if (!gdi::GetPixelView(gdi::ScreenBitmap(), &screen)) return;
    const win::RECT r = Clip(area, {0, 0, screen.width, screen.height});
    if (Empty(r)) return;
    // A COLORREF holds red in the low byte; it is repacked as 0x00RRGGBB, the layout ScreenPixel
    // unpacks.
    const win::COLORREF bg = win::GetSysColor(win::COLOR_BACKGROUND);
    const std::uint32_t desktop = (static_cast<std::uint32_t>(win::GetRValue(bg)) << 16) |
                                  (static_cast<std::uint32_t>(win::GetGValue(bg)) << 8) |
                                  static_cast<std::uint32_t>(win::GetBValue(bg));
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint32_t* row = screen.pixels + static_cast<std::ptrdiff_t>(y) * screen.stride;
        std::fill(row + r.left, row + r.right, desktop);
    }
    // Windows are copied bottom to top so higher ones overwrite lower ones. Windows missing from
    // natives_, hidden or minimized are skipped and leave the desktop showing.
    for (win::HWND h : user::VisibleTopLevelsBottomToTop()) {
        auto it = natives_.find(h);
        if (it == natives_.end() || !it->second.visible ||
            it->second.state == user::NativeState::Minimized) {
            continue;
        }
        user::Surface s;
        gdi::PixelView v;
        if (!user::GetSurface(h, &s) || !gdi::GetPixelView(s.bitmap, &v)) continue;
        const win::RECT part = Clip(r, s.windowRect);
        if (Empty(part)) continue;
        for (int y = part.top; y < part.bottom; ++y) {
            const int sy = y - s.windowRect.top;
            // Rows and columns of windowRect that lie outside the surface bitmap keep the desktop
            // colour.
            if (sy < 0 || sy >= v.height) continue;
            const std::uint32_t* src = v.pixels + static_cast<std::ptrdiff_t>(sy) * v.stride;
            std::uint32_t* dst = screen.pixels + static_cast<std::ptrdiff_t>(y) * screen.stride;
            for (int x = part.left; x < part.right; ++x) {
                const int sx = x - s.windowRect.left;
                // The top byte is masked off, so screen pixels never carry alpha.
                if (sx >= 0 && sx < v.width) dst[x] = src[sx] & 0xFFFFFFu;
            }
        }
    }
}

void HeadlessDriver::ComposeScreen() {
    user::FlushDisplay();
    Compose({0, 0, width_, height_});
}

bool HeadlessDriver::SaveScreenshot(const char* path) {
    ComposeScreen();
    return gdi::SaveBitmapPng(gdi::ScreenBitmap(), path);
}

bool HeadlessDriver::SaveWindowPng(win::HWND hwnd, const char* path) {
    // hwnd may be a child; its screen rectangle is cut to its root surface's windowRect. Example:
    // root at (100,50) and child at (120,80,220,130) copy 100x50 pixels starting at surface offset
    // (20,30).
    const win::HWND root = win::GetAncestor(hwnd, win::GA_ROOT);
    user::Surface s;
    gdi::PixelView src;
    win::RECT wr;
    if (!root || !user::GetSurface(root, &s) || !gdi::GetPixelView(s.bitmap, &src) ||
        !win::GetWindowRect(hwnd, &wr)) {
        return false;
    }
    user::FlushDisplay();
    const win::RECT part = Clip(wr, s.windowRect);
    if (Empty(part)) return false;
    const int w = part.right - part.left;
    const int h = part.bottom - part.top;
    const win::HBITMAP copy = win::CreateBitmap(w, h, 1, 32, nullptr);
    gdi::PixelView dst;
    bool ok = false;
    if (copy && gdi::GetPixelView(copy, &dst)) {
        for (int y = 0; y < h; ++y) {
            const int sy = part.top - s.windowRect.top + y;
            const int sx = part.left - s.windowRect.left;
            std::copy_n(src.pixels + static_cast<std::ptrdiff_t>(sy) * src.stride + sx, w,
                        dst.pixels + static_cast<std::ptrdiff_t>(y) * dst.stride);
        }
        ok = gdi::SaveBitmapPng(copy, path);
    }
    // The temporary bitmap is deleted whether or not saving succeeded.
    if (copy) win::DeleteObject(copy);
    return ok;
}

win::COLORREF HeadlessDriver::ScreenPixel(int x, int y) {
    // Only the one pixel is composed: tests read many in a row.
    user::FlushDisplay();
    Compose({x, y, x + 1, y + 1});
    gdi::PixelView v;
    // The bounds check comes after composing; Compose clips an off-screen area to nothing.
    if (!gdi::GetPixelView(gdi::ScreenBitmap(), &v) || x < 0 || y < 0 || x >= v.width ||
        y >= v.height) {
        return win::CLR_INVALID;
    }
    const std::uint32_t p = v.pixels[static_cast<std::ptrdiff_t>(y) * v.stride + x];
    return win::RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

const HeadlessDriver::NativeWindow* HeadlessDriver::Native(win::HWND hwnd) const {
    auto it = natives_.find(hwnd);
    return it == natives_.end() ? nullptr : &it->second;
}

// ---- DisplayDriver -----------------------------------------------------------------------------

bool HeadlessDriver::CreateNativeWindow(const user::NativeWindowDesc& desc) {
    // Creating the same hwnd again resets its record: hidden, Normal state, no icon, zero
    // presents.
    NativeWindow& n = natives_[desc.hwnd];
    n = {};
    n.desc = desc;
    return true;
}

void HeadlessDriver::DestroyNativeWindow(win::HWND hwnd) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    // The rectangle is copied before the erase so the vacated area can then be recomposed without
    // the window.
    const win::RECT area = it->second.desc.windowRect;
    natives_.erase(it);
    if (nativeFocus_ == hwnd) nativeFocus_ = 0;
    Compose(area);
}

void HeadlessDriver::SetNativeTitle(win::HWND hwnd, const std::string& utf8) {
    if (auto it = natives_.find(hwnd); it != natives_.end()) it->second.desc.title = utf8;
}

void HeadlessDriver::SetNativeIcon(win::HWND hwnd, win::HICON icon) {
    if (auto it = natives_.find(hwnd); it != natives_.end()) it->second.icon = icon;
}

void HeadlessDriver::SetNativeBounds(win::HWND hwnd, const win::RECT& windowRect,
                                     const win::RECT& clientRect) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    const win::RECT old = it->second.desc.windowRect;
    it->second.desc.windowRect = windowRect;
    it->second.desc.clientRect = clientRect;
    // A hidden window only stores its bounds. A visible one recomposes both the old and the new
    // area so no stale image remains.
    if (it->second.visible) {
        Compose(old);
        Compose(windowRect);
    }
}

void HeadlessDriver::SetNativeVisible(win::HWND hwnd, bool visible, bool) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    it->second.visible = visible;
    // The activate flag is ignored; hiding the focused window clears nativeFocus_.
    if (!visible && nativeFocus_ == hwnd) nativeFocus_ = 0;
    Compose(it->second.desc.windowRect);
}

void HeadlessDriver::SetNativeTopmost(win::HWND hwnd, bool topmost) {
    if (auto it = natives_.find(hwnd); it != natives_.end()) it->second.desc.topmost = topmost;
}

void HeadlessDriver::SetNativeState(win::HWND hwnd, user::NativeState state) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    it->second.state = state;
    Compose(it->second.desc.windowRect);
}

void HeadlessDriver::RaiseNativeWindow(win::HWND hwnd, bool) {
    // No z-order is kept here; Compose takes order from VisibleTopLevelsBottomToTop, so raising
    // only recomposes the window's area.
    if (auto it = natives_.find(hwnd); it != natives_.end()) Compose(it->second.desc.windowRect);
}

void HeadlessDriver::Present(win::HWND hwnd, const win::RECT& dirty) {
    auto it = natives_.find(hwnd);
    if (it == natives_.end()) return;
    it->second.presents++;
    it->second.lastPresent = dirty;
    user::Surface s;
    if (!user::GetSurface(hwnd, &s)) return;
    // dirty is in surface coordinates and is offset by windowRect; dirty {0,0,10,10} on a window
    // at (100,50) composes {100,50,110,60}.
    win::RECT area = dirty;
    area.left += s.windowRect.left;
    area.right += s.windowRect.left;
    area.top += s.windowRect.top;
    area.bottom += s.windowRect.top;
    Compose(area);
}

void HeadlessDriver::WarpMouse(win::POINT screen) {
    // Unlike MoveMouse, this does not call AfterInput, so nothing is pumped.
    mouse_ = screen;
    user::InputMouseMove(screen);
}

bool HeadlessDriver::GetClipboardText(std::string* utf8) {
    *utf8 = clipboard_;
    return true;
}

bool HeadlessDriver::SetClipboardText(const std::string& utf8) {
    clipboard_ = utf8;
    return true;
}

namespace {
std::uint64_t SteadyMs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}
}  // namespace

void HeadlessDriver::UseRealClock() {
    realStartMs_ = SteadyMs();
    realClock_ = true;
}

// On the real clock, elapsed steady time is added to now_, so time carries on from the fake value;
// now_=1000000 with 250 ms elapsed gives 1000250.
std::uint64_t HeadlessDriver::NowMs() { return realClock_ ? now_ + (SteadyMs() - realStartMs_) : now_; }

void HeadlessDriver::WaitEvents(int timeoutMs) {
    std::unique_lock lock(wakeMutex_);
    // A pending Wake is consumed and returns at once without moving the clock.
    if (woken_) {
        woken_ = false;
        return;
    }
    // The real clock waits up to the timeout or until Wake, whichever comes first.
    if (realClock_ && timeoutMs >= 0) {
        wakeCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
        woken_ = false;
        return;
    }
    // A negative timeout falls through to the unbounded wait below.
    if (timeoutMs >= 0) {
        now_ += static_cast<std::uint64_t>(timeoutMs);
        return;
    }
    // This blocks until some other thread calls Wake.
    wakeCv_.wait(lock, [this] { return woken_; });
    woken_ = false;
}

void HeadlessDriver::Wake() {
    {
        std::lock_guard lock(wakeMutex_);
        woken_ = true;
    }
    // Notification happens after the lock is released, so the woken waiter does not block on the
    // mutex.
    wakeCv_.notify_all();
}

}  // namespace display
