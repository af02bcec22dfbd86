/*
 * A single process-wide Recorder logs every message that reaches RecordingProc and routes it to a
 * per-window handler, falling back to a handler keyed by 0. SetUp clears the recorder, installs an
 * 800x600 headless screen, snapshots GDI counts and registers the two test classes. TearDown
 * resets the window system and expects no windows, timers, window DCs or extra drawing objects to
 * remain.
 */
#include "UserTestSupport.h"

#include <algorithm>

namespace usertest {

// A function-local static, so every test shares one recorder; SetUp clears its log and handlers,
// and TearDown clears its handlers again.
Recorder& Recorder::Get() {
    static Recorder r;
    return r;
}

std::vector<win::UINT> Recorder::Messages(win::HWND hwnd,
                                          const std::vector<win::UINT>& only) const {
    std::vector<win::UINT> out;
    for (const Logged& l : log) {
        if (l.hwnd != hwnd) continue;
        // An empty `only` keeps every message; otherwise a message is kept if it appears anywhere
        // in the list.
        if (!only.empty() && std::find(only.begin(), only.end(), l.msg) == only.end()) continue;
        out.push_back(l.msg);
    }
    return out;
}

// Unlike Messages, this collects across all windows and keeps the parameters, in arrival order.
std::vector<Logged> Recorder::Of(win::UINT msg) const {
    std::vector<Logged> out;
    for (const Logged& l : log) {
        if (l.msg == msg) out.push_back(l);
    }
    return out;
}

int Recorder::Count(win::HWND hwnd, win::UINT msg) const {
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [&](const Logged& l) { return l.hwnd == hwnd && l.msg == msg; }));
}

win::LRESULT RecordingProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    Recorder& r = Recorder::Get();
    // Each message is logged before any handler runs, so messages a handler answers still appear
    // in the log.
    r.log.push_back({hwnd, msg, wParam, lParam});
    auto it = r.handlers.find(hwnd);
    if (it == r.handlers.end()) it = r.handlers.find(0);  // a handler for every other window
    if (it != r.handlers.end()) {
        // Copied: the handler may replace or erase itself.
        Handler h = it->second;
        // A handler returning nullopt falls through to DefWindowProcA; a returned value becomes
        // the message result.
        if (auto result = h(hwnd, msg, wParam, lParam)) return *result;
    }
    return win::DefWindowProcA(hwnd, msg, wParam, lParam);
}

void UserTest::SetUp() {
    Recorder::Get().log.clear();
    Recorder::Get().handlers.clear();
    screen_ = display::InstallHeadless(800, 600);
    // The baseline is taken after the screen is installed and before the classes are registered;
    // TearDown compares the final GDI counts against it.
    gdiBefore_ = gdi::Live();
    RegisterClasses();
}

void UserTest::TearDown() {
    user::ResetForTests();
    Recorder::Get().handlers.clear();
    EXPECT_EQ(user::Live().windows, 0u);
    EXPECT_EQ(user::Live().timers, 0u);
    EXPECT_EQ(user::Live().windowDCs, 0u);
    EXPECT_EQ(gdi::Live(), gdiBefore_) << "drawing objects leaked";
}

void UserTest::RegisterClasses() {
    win::WNDCLASSA wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hbrBackground = win::GetStockObject(win::WHITE_BRUSH);
    wc.hCursor = win::LoadCursorA(0, win::IDC_ARROW);
    wc.lpszClassName = "TestWindow";
    ASSERT_NE(win::RegisterClassA(&wc), 0);
    // The same WNDCLASSA is reused, so the second class differs only in its style and name.
    wc.style = win::CS_DBLCLKS;
    wc.lpszClassName = "TestDbl";
    ASSERT_NE(win::RegisterClassA(&wc), 0);
}

win::HWND UserTest::TopLevel(int x, int y, int w, int h, win::DWORD style, win::DWORD exStyle,
                             const char* cls) {
    return win::CreateWindowExA(exStyle, cls, "top", style, x, y, w, h, 0, 0, 0, nullptr);
}

win::HWND UserTest::Child(win::HWND parent, int x, int y, int w, int h, int id, win::DWORD style,
                          const char* cls) {
    // For a child, the id travels in the menu argument, which GetDlgCtrlID later reports.
    return win::CreateWindowExA(0, cls, "child", style, x, y, w, h, parent,
                                static_cast<win::HMENU>(id), 0, nullptr);
}

}  // namespace usertest
