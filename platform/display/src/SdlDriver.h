// The SDL2 display: one real window per top-level window, presented through its window surface.
#pragma once

#include <SDL.h>

#include <atomic>
#include <map>
#include <string>

#include "user/DisplayDriver.h"

namespace display::detail {

class SdlDriver final : public user::DisplayDriver {
  public:
    // Starts SDL video; false when there is no usable display.
    static bool Start();
    // `scale` 0: what the environment and the display ask for.
    explicit SdlDriver(int scale = 0);
    int Scale() const { return scale_; }
    ~SdlDriver() override;

    const char* Name() const override { return "sdl"; }
    win::SIZE ScreenSize() const override;
    std::uint64_t NowMs() override { return SDL_GetTicks64(); }
    bool CreateNativeWindow(const user::NativeWindowDesc& desc) override;
    void DestroyNativeWindow(win::HWND hwnd) override;
    void SetNativeTitle(win::HWND hwnd, const std::string& utf8) override;
    void SetNativeIcon(win::HWND hwnd, win::HICON icon) override;
    void SetNativeBounds(win::HWND hwnd, const win::RECT& windowRect,
                         const win::RECT& clientRect) override;
    void SetNativeVisible(win::HWND hwnd, bool visible, bool activate) override;
    void SetNativeTopmost(win::HWND hwnd, bool topmost) override;
    void SetNativeState(win::HWND hwnd, user::NativeState state) override;
    void RaiseNativeWindow(win::HWND hwnd, bool activate) override;
    void FocusNativeWindow(win::HWND hwnd) override;
    void Present(win::HWND hwnd, const win::RECT& dirty) override;
    void SetCursor(win::HCURSOR cursor) override;
    void CaptureMouse(win::HWND topLevel) override;
    void WarpMouse(win::POINT screen) override;
    bool GetClipboardText(std::string* utf8) override;
    bool SetClipboardText(const std::string& utf8) override;
    void PumpEvents() override;
    void WaitEvents(int timeoutMs) override;
    void Wake() override;

  private:
    struct Native {
        SDL_Window* window = nullptr;
        // The window manager draws the frame of captioned windows, so only their client area
        // is an SDL window; other windows show their whole surface.
        bool clientOnly = false;
        win::RECT windowRect;
        win::RECT clientRect;
    };

    void Handle(const SDL_Event& e);
    void HandleWindowEvent(const SDL_WindowEvent& e);
    win::HWND FromId(Uint32 id) const;
    win::POINT ToScreen(win::HWND hwnd, int x, int y) const;
    // The SDL window's own rectangle in screen coordinates as the window system knows it.
    static win::RECT ShownRect(const Native& n);
    SDL_Cursor* CursorFor(win::HCURSOR cursor);
    void ReportLeave(win::HWND hwnd);
    // Logical (window-system) pixels to the display's and back, rounding towards minus infinity.
    int Phys(int v) const { return v * scale_; }
    int Logical(int v) const { return v >= 0 ? v / scale_ : -((-v + scale_ - 1) / scale_); }
    // A point in an SDL window's own physical pixels, in logical screen coordinates.
    win::POINT WindowToScreen(SDL_Window* window, int x, int y) const;
    // An icon or cursor picture enlarged to the scale; the caller frees both.
    SDL_Surface* Scaled(SDL_Surface* s) const;

    std::map<win::HWND, Native> natives_;
    std::map<Uint32, win::HWND> byId_;
    std::map<win::HCURSOR, SDL_Cursor*> cursors_;
    // Every window is shown at this whole factor (display/Scale.h).
    int scale_ = 1;
    win::HWND captureTop_ = 0;
    bool captureRefused_ = false;
    Uint32 wakeEvent_ = 0;
    std::atomic<bool> wakePending_{false};
};

}  // namespace display::detail
