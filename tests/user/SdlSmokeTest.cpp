// Real SDL2 windows, under Xvfb in CI (the xvfb variant of this test); skipped without a display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "RealPointer.h"
#include "display/Display.h"
#include "user/WindowSystem.h"

using namespace win;

namespace {

using testsupport::FindSdlWindow;

// Input messages the procedure saw, in order. Key messages keep their key code from wParam and
// mouse messages their packed client coordinates from lParam, so one LPARAM holds what each check
// needs. SetUp clears it.
std::vector<std::pair<UINT, LPARAM>> gSeen;

// Records the four input messages and then paints each invalid area solid red. Any pixel of the
// window's surface can then be sampled and expected red. Everything else goes to the default
// procedure.
LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_MOUSEMOVE || msg == WM_KEYDOWN || msg == WM_CHAR || msg == WM_LBUTTONDOWN) {
        gSeen.emplace_back(msg, msg == WM_KEYDOWN || msg == WM_CHAR ? static_cast<LPARAM>(w) : l);
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(h, &ps);
        const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &ps.rcPaint, red);
        DeleteObject(red);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, msg, w, l);
}

class SdlSmokeTest : public ::testing::Test {
  protected:
    // The test is skipped unless DISPLAY or WAYLAND_DISPLAY is set to a non-empty value. The SDL
    // driver is installed before the class is registered or any window is made.
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        if (!(d && *d) && !(wl && *wl)) GTEST_SKIP() << "no display";
        auto driver = display::CreateSdlDriver();
        if (!driver) GTEST_SKIP() << "SDL video did not start";
        user::SetDisplayDriver(std::move(driver));
        WNDCLASSA wc;
        wc.lpfnWndProc = Proc;
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.lpszClassName = "Smoke";
        RegisterClassA(&wc);
        gSeen.clear();
    }
    // The window system is reset before the driver is swapped back to the headless one.
    void TearDown() override {
        user::ResetForTests();
        // Back to the null driver's behaviour for anything that runs after.
        user::SetDisplayDriver(std::make_unique<display::HeadlessDriver>());
    }
    // Pumps pending messages every 5 ms until `ms` milliseconds have passed by NowMs. It never
    // ends early, so a short wait can still leave events unhandled.
    void PumpFor(int ms) {
        const std::uint64_t end = user::NowMs() + static_cast<std::uint64_t>(ms);
        while (user::NowMs() < end) {
            user::PumpPending();
            SDL_Delay(5);
        }
    }
};

TEST_F(SdlSmokeTest, AWindowOpensPaintsAndReceivesInput) {
    const HWND w = CreateWindowExA(0, "Smoke", "lq smoke", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                   200, 120, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0u);
    // The SDL window must exist and be painted before it is looked up by title and its surface is
    // sampled.
    PumpFor(200);
    SDL_Window* sw = FindSdlWindow("lq smoke");
    ASSERT_NE(sw, nullptr);
    RECT cr;
    GetClientRect(w, &cr);
    int sw_w = 0, sw_h = 0;
    SDL_GetWindowSize(sw, &sw_w, &sw_h);
    EXPECT_EQ(sw_w, cr.right) << "a captioned window is its client area; the WM draws the frame";
    EXPECT_EQ(sw_h, cr.bottom);
    SDL_Surface* s = SDL_GetWindowSurface(sw);
    ASSERT_NE(s, nullptr);
    Uint8 r = 0, g = 0, b = 0;
    SDL_LockSurface(s);
    // Reads pixel (5, 5) as four bytes per pixel: the row is skipped by the surface's pitch and
    // the column by 5 * 4 bytes. With a pitch of 800 that is byte 4020.
    const Uint32 p =
        *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + 5 * s->pitch + 5 * 4);
    SDL_GetRGB(p, s->format, &r, &g, &b);
    SDL_UnlockSurface(s);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);

    // Native events become messages in client coordinates.
    SDL_Event e{};
    // The pushed motion names the window by its SDL id. The test expects it back as WM_MOUSEMOVE
    // with the same (12, 7), as client coordinates.
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(sw);
    e.motion.x = 12;
    e.motion.y = 7;
    SDL_PushEvent(&e);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.windowID = SDL_GetWindowID(sw);
    k.key.keysym.sym = SDLK_q;
    k.key.keysym.scancode = SDL_SCANCODE_Q;
    // The key event is expected to arrive at w, which is given the focus before the event is
    // pumped.
    SetFocus(w);
    SDL_PushEvent(&k);
    PumpFor(100);
    bool moved = false, keyed = false;
    for (const auto& [msg, v] : gSeen) {
        if (msg == WM_MOUSEMOVE && GET_X_LPARAM(v) == 12 && GET_Y_LPARAM(v) == 7) moved = true;
        // The key is pushed as SDLK_q but expected as 'Q', the uppercase letter that serves as the
        // key code.
        if (msg == WM_KEYDOWN && v == 'Q') keyed = true;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(keyed);

    SetWindowTextA(w, "renamed");
    EXPECT_NE(FindSdlWindow("renamed"), nullptr);
    SetCapture(w);  // SDL may refuse under Xvfb; nothing may crash either way
    ReleaseCapture();
    DestroyWindow(w);
    // Destroying the window must also remove its SDL window, found under the title it was renamed
    // to.
    EXPECT_EQ(FindSdlWindow("renamed"), nullptr);
}

TEST_F(SdlSmokeTest, ClipboardAndCursorsWork) {
    ASSERT_TRUE(user::SetClipboardText("http://example.com/\xC3\xA9"));
    std::string back;
    ASSERT_TRUE(user::GetClipboardText(&back));
    EXPECT_EQ(back, "http://example.com/\xC3\xA9");
    SetCursor(LoadCursorA(0, IDC_HAND));
    // A 32 x 32 one-bit cursor needs 4 bytes per row, 128 bytes per plane. In Windows cursor terms
    // an AND bit of 0 with an XOR bit of 1 is a white pixel, so the whole cursor is white, with
    // its hot spot at (3, 4).
    const BYTE andPlane[32 * 4] = {};
    BYTE xorPlane[32 * 4];
    std::fill(std::begin(xorPlane), std::end(xorPlane), 0xFF);
    const HCURSOR custom = CreateCursor(0, 3, 4, 32, 32, andPlane, xorPlane);
    ASSERT_NE(custom, 0u);
    SetCursor(custom);
    // A null cursor hides the pointer. The arrow is set again so the custom cursor is no longer
    // current when it is destroyed.
    SetCursor(0);
    SetCursor(LoadCursorA(0, IDC_ARROW));
    DestroyCursor(custom);
}

TEST_F(SdlSmokeTest, PopupsAndTooltipsGetWindowsOfTheirOwn) {
    const HWND main = CreateWindowExA(0, "Smoke", "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                      200, 200, 0, 0, 0, nullptr);
    const HWND popup =
        CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "Smoke", "popup",
                        WS_POPUP | WS_BORDER | WS_VISIBLE, 30, 30, 80, 20, main, 0, 0, nullptr);
    PumpFor(100);
    SDL_Window* sp = FindSdlWindow("popup");
    ASSERT_NE(sp, nullptr);
    EXPECT_TRUE(SDL_GetWindowFlags(sp) & SDL_WINDOW_BORDERLESS);
    EXPECT_TRUE(SDL_GetWindowFlags(sp) & SDL_WINDOW_SKIP_TASKBAR);
    int w = 0, h = 0;
    SDL_GetWindowSize(sp, &w, &h);
    // Unlike a captioned window, where the SDL size is the client area, a popup's SDL size equals
    // the 80 given as its width.
    EXPECT_EQ(w, 80) << "a popup shows its whole window, border included";
    DestroyWindow(popup);
    DestroyWindow(main);
}

TEST_F(SdlSmokeTest, APostFromAnotherThreadWakesTheWait) {
    // The window is never shown. It serves only as the target of the post.
    const HWND w = CreateWindowExA(0, "Smoke", "wake", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    // The 50 ms delay lets the main thread already be blocked in GetMessageA when the post
    // arrives.
    std::thread worker([w] {
        SDL_Delay(50);
        PostMessageA(w, WM_APP, 5, 0);
    });
    MSG m;
    const std::uint64_t start = user::NowMs();
    // The filter takes only WM_APP, and TRUE means a message other than WM_QUIT was returned.
    ASSERT_EQ(GetMessageA(&m, w, WM_APP, WM_APP), TRUE);
    worker.join();
    EXPECT_EQ(m.wParam, 5u);
    // Ending within 2 seconds shows that the post woke the wait.
    EXPECT_LT(user::NowMs() - start, 2000u);
}

}  // namespace
