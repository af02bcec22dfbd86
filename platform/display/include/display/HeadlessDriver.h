// The off-screen display: every visible top-level window is composed onto the screen bitmap
// in z-order; input is scripted; time is a fake clock that only moves when told. Deterministic,
// so tests drive whole programs through it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "user/DisplayDriver.h"
#include "user/WindowSystem.h"

namespace display {

class HeadlessDriver final : public user::DisplayDriver {
  public:
    explicit HeadlessDriver(int width = 1024, int height = 768);

    // ---- Scripted input. Each call queues native input and then, while auto-pumping is on
    // (the default), dispatches every message it leads to before returning.
    void MoveMouse(int x, int y);
    void PressButton(user::MouseButton button = user::MouseButton::Left);
    void ReleaseButton(user::MouseButton button = user::MouseButton::Left);
    void Click(user::MouseButton button = user::MouseButton::Left);
    void ClickAt(int x, int y, user::MouseButton button = user::MouseButton::Left);
    void DoubleClick(user::MouseButton button = user::MouseButton::Left);
    void Wheel(int delta);
    void KeyDown(win::UINT vk);
    void KeyUp(win::UINT vk);
    void KeyPress(win::UINT vk);  // down and up
    void TypeText(std::string_view utf8);
    // Moves the fake clock forward, stopping at every timer deadline on the way so timers fire
    // in order and as often as they would have.
    void AdvanceClock(std::uint64_t ms);
    void SetAutoPump(bool on) { autoPump_ = on; }
    // A program shown nowhere but run for real (no display, no script) keeps real time: its
    // timers wait instead of firing back to back, so an idle program sleeps.
    void UseRealClock();
    void Pump();
    win::POINT MousePosition() const { return mouse_; }

    // ---- The screen.
    void ComposeScreen();
    bool SaveScreenshot(const char* path);
    // A window as it is on its top-level surface (children included), frame and all.
    bool SaveWindowPng(win::HWND hwnd, const char* path);
    win::COLORREF ScreenPixel(int x, int y);  // as RGB(); CLR_INVALID outside

    // ---- What the window system asked of the screen, for tests.
    struct NativeWindow {
        user::NativeWindowDesc desc;
        bool visible = false;
        user::NativeState state = user::NativeState::Normal;
        win::HICON icon = 0;
        int presents = 0;
        win::RECT lastPresent;
    };
    const NativeWindow* Native(win::HWND hwnd) const;
    win::HCURSOR Cursor() const { return cursor_; }
    win::HWND MouseCaptureWindow() const { return captured_; }
    // The window the display's keyboard focus was last given to.
    win::HWND NativeFocus() const { return nativeFocus_; }

    // ---- DisplayDriver
    const char* Name() const override { return "headless"; }
    win::SIZE ScreenSize() const override { return {width_, height_}; }
    std::uint64_t NowMs() override;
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
    void FocusNativeWindow(win::HWND hwnd) override { nativeFocus_ = hwnd; }
    void Present(win::HWND hwnd, const win::RECT& dirty) override;
    void SetCursor(win::HCURSOR cursor) override { cursor_ = cursor; }
    void CaptureMouse(win::HWND topLevel) override { captured_ = topLevel; }
    void WarpMouse(win::POINT screen) override;
    bool GetClipboardText(std::string* utf8) override;
    bool SetClipboardText(const std::string& utf8) override;
    void PumpEvents() override {}
    // With a timeout the fake clock jumps ahead by it (a modal loop waiting for a timer gets
    // it at once); without one it blocks until another thread posts. On the real clock it
    // waits as long as asked.
    void WaitEvents(int timeoutMs) override;
    void Wake() override;

  private:
    void AfterInput();
    void Compose(const win::RECT& screenArea);

    int width_;
    int height_;
    std::uint64_t now_ = 1000000;
    bool realClock_ = false;
    std::uint64_t realStartMs_ = 0;  // the steady clock at UseRealClock, in ms
    win::POINT mouse_;
    bool autoPump_ = true;
    win::HCURSOR cursor_ = 0;
    win::HWND captured_ = 0;
    win::HWND nativeFocus_ = 0;
    std::string clipboard_;
    std::map<win::HWND, NativeWindow> natives_;

    std::mutex wakeMutex_;
    std::condition_variable wakeCv_;
    bool woken_ = false;
};

}  // namespace display
