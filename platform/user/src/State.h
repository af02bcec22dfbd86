// The window system's state: one instance, owned by the UI thread (the posted queue excepted).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "PostQueue.h"
#include "Timers.h"
#include "Window.h"
#include "WindowClass.h"
#include "core/HandleTable.h"
#include "user/DisplayDriver.h"
#include "user/WindowSystem.h"

namespace user::detail {

// Native input waiting to be turned into messages. It is turned when retrieved, not when it
// arrives, so a capture taken by one message's handler routes the next input.
struct RawInput {
    enum class Kind { Move, Button, Wheel, Key, Char };
    Kind kind = Kind::Move;
    win::POINT pt;
    win::HWND native = 0;
    MouseButton button = MouseButton::Left;
    bool down = false;
    int delta = 0;
    win::UINT vk = 0;
    bool textSeparate = false;
    unsigned char ch = 0;
    std::uint64_t time = 0;
};

struct State {
    core::HandleTable<Window> windows{core::HandleKind::Window};
    win::HWND desktop = 0;
    ClassRegistry classes;
    PostQueue posted;
    std::deque<RawInput> input;
    std::deque<win::MSG> cooked;  // input already turned into messages, peeked but not removed
    TimerList timers;
    std::unique_ptr<DisplayDriver> driver;
    std::atomic<std::thread::id> uiThread{};

    // Mouse. The press window holds the implicit capture from a button-down until the last
    // button goes up.
    win::HWND capture = 0;
    bool captureImplicit = false;
    win::HWND pressWindow = 0;
    win::HWND hover = 0;
    win::HWND trackLeave = 0;  // TrackMouseEvent(TME_LEAVE) armed for this window
    win::POINT cursorPos;
    win::HWND lastClickWindow = 0;
    win::UINT lastClickMessage = 0;
    std::uint64_t lastClickTime = 0;
    win::POINT lastClickPt;
    win::UINT doubleClickTime = 500;
    win::HCURSOR cursor = 0;
    int cursorShowCount = 0;

    // Keyboard and activation.
    win::HWND focus = 0;
    win::HWND active = 0;
    std::uint8_t asyncKeys[256] = {};  // 0x80 down, 0x01 toggled
    std::uint8_t syncKeys[256] = {};
    bool altAlone = false;  // Alt went down and nothing else since: its release opens the menu

    // The last message retrieved.
    win::DWORD messageTime = 0;
    win::POINT messagePt;

    int sendDepth = 0;
    bool flushing = false;
};

State& St();
// Sets up the desktop window, the built-in classes and the DC provider on first use.
void EnsureInit();
bool OnUiThread();
Window* Win(win::HWND hwnd);  // nullptr for 0, stale or foreign handles

}  // namespace user::detail
