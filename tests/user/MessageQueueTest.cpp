// Sending, posting and retrieving: re-entrancy, other threads, nested loops, WM_QUIT, timers.
#include <atomic>
#include <thread>

#include "UserTestSupport.h"

using namespace win;
using namespace usertest;

namespace {

class MessageQueueTest : public UserTest {};

// a and b send to each other; each SendMessageA runs the target's handler at once, nested inside
// the caller's. Traced: a(0), b(-1), a(2), b(-3), a(4), which returns 40 without sending. b passes
// 40 back to a(2), which logs 140 and returns 20. b passes 20 back to a(0), which logs 120 and
// returns 0.
TEST_F(MessageQueueTest, SendMessageIsSynchronousAndReentrant) {
    const HWND a = TopLevel(0, 0, 10, 10);
    const HWND b = TopLevel(0, 0, 10, 10);
    std::vector<int> trace;
    On(a, [&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_USER) return std::nullopt;
        trace.push_back(static_cast<int>(w));
        if (w < 3) {
            const LRESULT inner = SendMessageA(b, WM_USER, w + 1, 0);
            trace.push_back(100 + static_cast<int>(inner));
        }
        return static_cast<LRESULT>(w * 10);
    });
    On(b, [&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_USER) return std::nullopt;
        trace.push_back(-static_cast<int>(w));
        return SendMessageA(a, WM_USER, w + 1, 0);  // back into a while a is still running
    });
    EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 0);
    EXPECT_EQ(trace, (std::vector<int>{0, -1, 2, -3, 4, 140, 120}));
}

TEST_F(MessageQueueTest, PostedMessagesComeInOrderAfterSentOnes) {
    const HWND w = TopLevel(0, 0, 10, 10);
    PostMessageA(w, WM_USER + 1, 1, 0);
    PostMessageA(w, WM_USER + 2, 2, 0);
    // A null window posts to the thread's own queue.
    PostMessageA(0, WM_USER + 3, 3, 0);  // a thread message
    Recorder::Get().Clear();
    MSG m;
    // PM_NOREMOVE leaves WM_USER+1 at the head.
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_USER, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    // The range filter skips +1 and takes +2 out of posting order.
    ASSERT_TRUE(PeekMessageA(&m, 0, WM_USER + 2, WM_USER + 3, PM_REMOVE)) << "filtered";
    EXPECT_EQ(m.message, WM_USER + 2u);
    // The window filter -1 selects only messages that have no window.
    ASSERT_TRUE(PeekMessageA(&m, static_cast<HWND>(-1), 0, 0, PM_REMOVE)) << "thread messages only";
    EXPECT_EQ(m.message, WM_USER + 3u);
    EXPECT_EQ(m.hwnd, 0u);
    // Filtered to w, the remaining +1 comes out, and after that nothing in the range is left.
    ASSERT_TRUE(GetMessageA(&m, w, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 1u);
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_USER, WM_USER + 10, PM_REMOVE));
    // Retrieval runs no handler; only dispatch would.
    EXPECT_TRUE(Recorder::Get().log.empty()) << "retrieving does not dispatch";
}

TEST_F(MessageQueueTest, MessagesForDestroyedWindowsAreDropped) {
    const HWND w = TopLevel(0, 0, 10, 10);
    PostMessageA(w, WM_USER, 0, 0);
    DestroyWindow(w);
    MSG m;
    // The posted message is discarded along with its window.
    EXPECT_FALSE(PeekMessageA(&m, 0, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(MessageQueueTest, PostFromAnotherThreadArrivesOnTheUiThread) {
    const HWND w = TopLevel(0, 0, 10, 10);
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<int> values;
    bool allOnUi = true;
    // Records each value and the thread it runs on; the 200th message posts the quit, which ends
    // the loop below.
    On(w, [&](HWND, UINT msg, WPARAM v, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_APP) return std::nullopt;
        values.push_back(static_cast<int>(v));
        allOnUi = allOnUi && std::this_thread::get_id() == ui;
        if (values.size() == 200) PostQuitMessage(7);
        return 0;
    });
    std::thread worker([w] {
        for (int i = 0; i < 200; ++i) PostMessageA(w, WM_APP, static_cast<WPARAM>(i), 0);
    });
    MSG m;
    // GetMessageA blocks until the worker's posts wake it.
    while (GetMessageA(&m, 0, 0, 0) > 0) DispatchMessageA(&m);
    worker.join();
    // The loop stops when GetMessageA returns 0 for WM_QUIT, which m still holds along with its
    // exit code.
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    ASSERT_EQ(values.size(), 200u);
    // All 200 posts arrive in the worker's order.
    for (int i = 0; i < 200; ++i) EXPECT_EQ(values[i], i);
    EXPECT_TRUE(allOnUi);
}

// The quit is posted first but is retrieved only after the later-posted WM_USER.
TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    const HWND w = TopLevel(0, 0, 10, 10);
    PostQuitMessage(3);
    PostMessageA(w, WM_USER, 0, 0);
    MSG m;
    EXPECT_EQ(GetMessageA(&m, 0, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(GetMessageA(&m, 0, 0, 0), FALSE);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // A filter handle that is not a window makes GetMessageA return -1 instead of waiting.
    EXPECT_EQ(GetMessageA(&m, static_cast<HWND>(0x777u), 0, 0), -1) << "a bad window filter";
}

// main's WM_USER handler creates a dialog, disables main and runs ModalLoop until the dialog's
// handler sets done. It then re-enables main and posts WM_USER+2, which the outer loop dispatches
// before quitting.
TEST_F(MessageQueueTest, NestedModalLoopReturnsAndOuterLoopResumes) {
    const HWND main = TopLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    std::vector<std::string> trace;
    On(main, [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER) {
            trace.push_back("modal start");
            const HWND dialog = CreateWindowExA(0, "TestWindow", "dlg", WS_POPUP | WS_VISIBLE, 10,
                                                10, 50, 50, h, 0, 0, nullptr);
            EnableWindow(h, FALSE);
            bool done = false;
            On(dialog, [&](HWND d, UINT m2, WPARAM, LPARAM) -> std::optional<LRESULT> {
                if (m2 == WM_USER + 1) {
                    trace.push_back("dialog closing");
                    done = true;
                    DestroyWindow(d);
                    return 0;
                }
                return std::nullopt;
            });
            PostMessageA(dialog, WM_USER + 1, 0, 0);
            const bool ok = user::ModalLoop([&] { return done; });
            EnableWindow(h, TRUE);
            trace.push_back(ok ? "modal end" : "modal quit");
            // Posted, not sent, so it runs in the outer loop after the modal loop has returned.
            PostMessageA(h, WM_USER + 2, 0, 0);
            return 0;
        }
        if (msg == WM_USER + 2) {
            trace.push_back("outer");
            PostQuitMessage(0);
            return 0;
        }
        return std::nullopt;
    });
    PostMessageA(main, WM_USER, 0, 0);
    MSG m;
    while (GetMessageA(&m, 0, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    EXPECT_EQ(trace,
              (std::vector<std::string>{"modal start", "dialog closing", "modal end", "outer"}));
}

TEST_F(MessageQueueTest, QuitInsideModalLoopEndsItAndReachesTheOuterLoop) {
    PostQuitMessage(9);
    // A quit retrieved inside ModalLoop makes it return false, and the quit stays for the outer
    // GetMessageA with its code 9.
    EXPECT_FALSE(user::ModalLoop([] { return false; }));
    MSG m;
    EXPECT_EQ(GetMessageA(&m, 0, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 9u);
}

// Timer 1 fires every 100 ms and timer 2 every 250 ms on the fake clock. Advancing the clock fires
// every deadline passed, in time order, and NowMs reads each deadline in its handler. At t0+500
// both are due, and timer 1, set first, fires first.
TEST_F(MessageQueueTest, TimersFireInDeadlineOrderWithTheFakeClock) {
    const HWND w = TopLevel(0, 0, 10, 10);
    std::vector<std::pair<UINT_PTR, std::uint64_t>> fired;
    On(w, [&](HWND, UINT msg, WPARAM id, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_TIMER) fired.emplace_back(id, user::NowMs());
        return std::nullopt;
    });
    const std::uint64_t t0 = user::NowMs();
    EXPECT_EQ(SetTimer(w, 1, 100, nullptr), 1u);
    EXPECT_EQ(SetTimer(w, 2, 250, nullptr), 2u);
    screen_->AdvanceClock(99);
    EXPECT_TRUE(fired.empty());
    screen_->AdvanceClock(451);  // to t0 + 550
    const std::vector<std::pair<UINT_PTR, std::uint64_t>> expected = {
        {1, t0 + 100}, {1, t0 + 200}, {2, t0 + 250}, {1, t0 + 300},
        {1, t0 + 400}, {1, t0 + 500}, {2, t0 + 500}};  // a tie goes to the older timer
    EXPECT_EQ(fired, expected);
    EXPECT_TRUE(KillTimer(w, 1));
    // The second kill fails: the timer is already gone.
    EXPECT_FALSE(KillTimer(w, 1));
    fired.clear();
    screen_->AdvanceClock(1000);
    // From t0+550 to t0+1550, timer 2 is due at 750, 1000, 1250 and 1500: four times.
    ASSERT_EQ(fired.size(), 4u);
    for (const auto& f : fired) EXPECT_EQ(f.first, 2u);
    // Setting an existing timer again restarts it.
    fired.clear();
    // Restarts timer 2 with 100 ms from now, t0+1550, so one advance of 100 fires it once.
    SetTimer(w, 2, 100, nullptr);
    screen_->AdvanceClock(100);
    EXPECT_EQ(fired.size(), 1u);
    DestroyWindow(w);
    EXPECT_EQ(user::Live().timers, 0u) << "a window's timers die with it";
}

// Timer IDs in the order CALLBACK_Proc received them.
std::vector<UINT_PTR> gProcFired;
void CALLBACK_Proc(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER) gProcFired.push_back(id);
}

TEST_F(MessageQueueTest, TimerProcsAndThreadTimers) {
    gProcFired.clear();
    // With no window, SetTimer hands out its own nonzero IDs, different for each timer.
    const UINT_PTR a = SetTimer(0, 0, 30, CALLBACK_Proc);
    const UINT_PTR b = SetTimer(0, 0, 50, CALLBACK_Proc);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    screen_->AdvanceClock(60);
    // The 30 ms timer is due at 30 and 60, the 50 ms timer at 50: a, b, a.
    EXPECT_EQ(gProcFired, (std::vector<UINT_PTR>{a, b, a}));
    KillTimer(0, a);
    KillTimer(0, b);
    // A forged WM_TIMER whose lParam is not a live timer's proc is not called.
    MSG forged;
    forged.message = WM_TIMER;
    forged.wParam = 99;
    forged.lParam = reinterpret_cast<LPARAM>(&CALLBACK_Proc);
    gProcFired.clear();
    // Both timers are killed, so the proc address in lParam belongs to no live timer and is not
    // called.
    DispatchMessageA(&forged);
    EXPECT_TRUE(gProcFired.empty());
}

TEST_F(MessageQueueTest, ModalLoopWaitingForATimerGetsIt) {
    const HWND w = TopLevel(0, 0, 10, 10);
    bool done = false;
    On(w, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_TIMER) done = true;
        return std::nullopt;
    });
    SetTimer(w, 5, 2000, nullptr);
    const std::uint64_t t0 = user::NowMs();
    EXPECT_TRUE(user::ModalLoop([&] { return done; }));
    // With nothing else queued, the loop waits only on the timer, and the clock jumps straight to
    // its 2000 ms deadline.
    EXPECT_EQ(user::NowMs() - t0, 2000u) << "the headless clock jumps to the deadline";
}

TEST_F(MessageQueueTest, TranslateMessageMakesCharacters) {
    const HWND w = TopLevel(0, 0, 10, 10);
    SetFocus(w);
    Recorder::Get().Clear();
    screen_->KeyPress('A');
    screen_->KeyDown(VK_SHIFT);
    screen_->KeyPress('B');
    screen_->KeyPress('2');
    screen_->KeyUp(VK_SHIFT);
    screen_->KeyPress(VK_RETURN);
    screen_->KeyDown(VK_CONTROL);
    screen_->KeyPress('C');
    screen_->KeyUp(VK_CONTROL);
    screen_->KeyPress(VK_LEFT);  // no character
    std::string chars;
    for (const Logged& l : Recorder::Get().Of(WM_CHAR)) chars += static_cast<char>(l.wParam);
    // Shift gives 'B' and '@' for 2, Return gives '\r', Ctrl+C gives control code 3, and the left
    // arrow gives no character.
    EXPECT_EQ(chars, std::string("aB@\r\x03"));
}

}  // namespace
