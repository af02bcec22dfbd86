// The driver the window system uses until a real one is installed: no screen, a real clock,
// an in-memory clipboard.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

#include "user/DisplayDriver.h"

namespace user::detail {

// Native window calls succeed and do nothing; the screen is fixed at 1024 by 768.
class NullDriver final : public DisplayDriver {
  public:
    const char* Name() const override { return "null"; }
    win::SIZE ScreenSize() const override { return {1024, 768}; }
    std::uint64_t NowMs() override;
    // Reporting success marks top-level windows as native, so FlushDisplay calls Present for them,
    // which does nothing here.
    bool CreateNativeWindow(const NativeWindowDesc&) override { return true; }
    void DestroyNativeWindow(win::HWND) override {}
    void SetNativeTitle(win::HWND, const std::string&) override {}
    void SetNativeIcon(win::HWND, win::HICON) override {}
    void SetNativeBounds(win::HWND, const win::RECT&, const win::RECT&) override {}
    void SetNativeVisible(win::HWND, bool, bool) override {}
    void SetNativeTopmost(win::HWND, bool) override {}
    void SetNativeState(win::HWND, NativeState) override {}
    void RaiseNativeWindow(win::HWND, bool) override {}
    void Present(win::HWND, const win::RECT&) override {}
    void SetCursor(win::HCURSOR) override {}
    void CaptureMouse(win::HWND) override {}
    void WarpMouse(win::POINT) override {}
    bool GetClipboardText(std::string* utf8) override;
    bool SetClipboardText(const std::string& utf8) override;
    void PumpEvents() override {}
    void WaitEvents(int timeoutMs) override;
    void Wake() override;

  private:
    // Guards `woken_`, which Wake can set from any thread.
    std::mutex mutex_;
    std::condition_variable cv_;
    // Stays set until a wait consumes it, so a Wake before WaitEvents is not lost.
    bool woken_ = false;
    // UTF-8 text, empty until set; reading it always succeeds.
    std::string clipboard_;
};

}  // namespace user::detail
