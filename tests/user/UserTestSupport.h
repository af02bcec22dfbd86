// A fixture for window-system tests: a fresh headless screen, a window class whose procedure
// records every message and lets a test answer any message with its own handler, and leak checks
// at the end of each test.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "display/Display.h"
#include "gdi/GdiPlatform.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace usertest {

struct Logged {
    win::HWND hwnd;
    win::UINT msg;
    win::WPARAM wParam;
    win::LPARAM lParam;
};

using Handler =
    std::function<std::optional<win::LRESULT>(win::HWND, win::UINT, win::WPARAM, win::LPARAM)>;

class Recorder {
  public:
    static Recorder& Get();
    std::vector<Logged> log;
    std::map<win::HWND, Handler> handlers;
    // Messages of this kind are the noise of every test; only the ones asked for are kept.
    std::vector<win::UINT> filter;

    void Clear() { log.clear(); }
    // The messages (in order) that went to `hwnd`, restricted to `only` when given.
    std::vector<win::UINT> Messages(win::HWND hwnd, const std::vector<win::UINT>& only = {}) const;
    std::vector<Logged> Of(win::UINT msg) const;
    int Count(win::HWND hwnd, win::UINT msg) const;
};

win::LRESULT RecordingProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam);

class UserTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Registers "TestWindow" (CS_DBLCLKS off) and "TestDbl" (CS_DBLCLKS on), white backgrounds.
    void RegisterClasses();
    win::HWND TopLevel(int x, int y, int w, int h,
                       win::DWORD style = win::WS_POPUP | win::WS_VISIBLE, win::DWORD exStyle = 0,
                       const char* cls = "TestWindow");
    win::HWND Child(win::HWND parent, int x, int y, int w, int h, int id = 0,
                    win::DWORD style = win::WS_CHILD | win::WS_VISIBLE,
                    const char* cls = "TestWindow");
    void On(win::HWND hwnd, Handler handler) {
        Recorder::Get().handlers[hwnd] = std::move(handler);
    }
    void Pump() { user::PumpPending(); }

    display::HeadlessDriver* screen_ = nullptr;
    gdi::LiveCounts gdiBefore_;
};

}  // namespace usertest
