// Leaving a window through the mouse capture, in real SDL2 windows under an X server with a
// window manager (sdl_with_wm.sh starts openbox), the pointer moved by xdotool as a user's mouse
// moves it: a child window takes the capture when the pointer comes onto it, as a flat toolbar
// button does, and the pointer then jumps straight out of the top-level window in one step. The
// child must see a move outside itself wherever the pointer lands.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "RealPointer.h"
#include "display/Display.h"
#include "user/WindowSystem.h"

using namespace win;

namespace {

using testsupport::MovePointer;
using testsupport::PumpUntil;

struct Tracker {
    HWND button = 0;
    bool captured = false;
    int insideMoves = 0;
    std::vector<POINT> outsideMoves;  // client coordinates of the button
};
Tracker gTrack;

// The button behaves as the flat button does: the first move inside takes the capture, the
// first move outside releases it.
LRESULT ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_MOUSEMOVE && h == gTrack.button) {
        const POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
        RECT r;
        GetClientRect(h, &r);
        if (p.x >= 0 && p.y >= 0 && p.x < r.right && p.y < r.bottom) {
            ++gTrack.insideMoves;
            if (!gTrack.captured) {
                SetCapture(h);
                gTrack.captured = true;
            }
        } else {
            gTrack.outsideMoves.push_back(p);
            if (gTrack.captured) {
                ReleaseCapture();
                gTrack.captured = false;
            }
        }
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(h, &ps);
        const HBRUSH b = CreateSolidBrush(h == gTrack.button ? RGB(0, 128, 255) : RGB(240, 240, 200));
        FillRect(dc, &ps.rcPaint, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, msg, w, l);
}

// Whether any of our SDL windows holds the pointer grab.
bool Grabbed() {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        if (w && (SDL_GetWindowFlags(w) & SDL_WINDOW_MOUSE_CAPTURE)) return true;
    }
    return false;
}

class SdlLeaveTest : public testsupport::RealPointerTest {
  protected:
    void SetUp() override {
        RealPointerTest::SetUp();
        if (IsSkipped()) return;
        WNDCLASSA wc;
        wc.lpfnWndProc = ButtonProc;
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.lpszClassName = "LeaveTest";
        RegisterClassA(&wc);
        gTrack = Tracker();
    }
    // A captioned window with the button as its child, at (left, top) of the screen.
    HWND Open(const char* title, int left, int top, bool withButton) {
        const HWND w = CreateWindowExA(0, "LeaveTest", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                       left, top, 240, 160, 0, 0, 0, nullptr);
        if (withButton) {
            gTrack.button = CreateWindowExA(0, "LeaveTest", "", WS_CHILD | WS_VISIBLE, 20, 20, 32,
                                            32, w, 0, 0, nullptr);
        }
        return w;
    }
    // Screen position of the button's client point.
    static POINT OnButton(int x, int y) {
        POINT p{x, y};
        ClientToScreen(gTrack.button, &p);
        return p;
    }
    // Brings the pointer onto the button the way a user does and waits for its capture.
    void Enter(bool grab = true) {
        const POINT p = OnButton(10, 10);
        MovePointer(p.x - 30, p.y);
        MovePointer(p.x, p.y);
        PumpUntil([] { return gTrack.captured; });
        ASSERT_TRUE(gTrack.captured) << "the button never saw the pointer";
        ASSERT_EQ(GetCapture(), gTrack.button);
        // The display holds a real pointer grab for the capture, unless it refuses one.
        EXPECT_EQ(Grabbed(), grab) << "pointer grab";
        PumpUntil([] { return false; }, 300);  // let the display settle with the capture held
        gTrack.outsideMoves.clear();
    }
};

TEST_F(SdlLeaveTest, JumpingFromACapturedChildToTheDesktopIsAMoveOutside) {
    const HWND main = Open("leave to desktop", 100, 100, true);
    ASSERT_NE(main, 0u);
    PumpUntil([] { return false; }, 500);
    Enter();
    // Straight out of the window in one jump, far from every window of ours.
    MovePointer(900, 700);
    PumpUntil([] { return !gTrack.outsideMoves.empty(); });
    ASSERT_FALSE(gTrack.outsideMoves.empty()) << "leaving was not seen";
    const POINT p = gTrack.outsideMoves.front();
    EXPECT_TRUE(p.x < 0 || p.y < 0 || p.x >= 32 || p.y >= 32) << p.x << "," << p.y;
    EXPECT_FALSE(gTrack.captured);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(SdlLeaveTest, JumpingFromACapturedChildOntoAnotherWindowOfOursIsAMoveOutside) {
    // The window with the button opens last, so it has the focus and the grab.
    const HWND other = Open("leave to", 500, 100, false);
    const HWND main = Open("leave from", 100, 100, true);
    ASSERT_NE(main, 0u);
    ASSERT_NE(other, 0u);
    PumpUntil([] { return false; }, 500);
    Enter();
    POINT target{60, 60};
    ClientToScreen(other, &target);
    MovePointer(target.x, target.y);
    PumpUntil([] { return !gTrack.outsideMoves.empty(); });
    ASSERT_FALSE(gTrack.outsideMoves.empty()) << "leaving was not seen";
    const POINT p = gTrack.outsideMoves.front();
    EXPECT_TRUE(p.x < 0 || p.y < 0 || p.x >= 32 || p.y >= 32) << p.x << "," << p.y;
    EXPECT_FALSE(gTrack.captured);
    // With the capture gone, the other window gets the pointer as usual.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(WindowFromPoint(target), other);
}

TEST_F(SdlLeaveTest, WithoutAGrabLeavingAnInactiveWindowIsStillAMoveOutside) {
    // Another window of ours opens last and takes the focus: the display grabs only for the
    // focused window, so the button's capture has no grab behind it.
    const HWND main = Open("leave without grab", 100, 100, true);
    const HWND other = Open("focused", 500, 100, false);
    ASSERT_NE(main, 0u);
    ASSERT_NE(other, 0u);
    PumpUntil([] { return false; }, 500);
    Enter(false);
    MovePointer(900, 700);
    PumpUntil([] { return !gTrack.outsideMoves.empty(); });
    ASSERT_FALSE(gTrack.outsideMoves.empty()) << "leaving was not seen";
    const POINT p = gTrack.outsideMoves.front();
    EXPECT_TRUE(p.x < 0 || p.y < 0 || p.x >= 32 || p.y >= 32) << p.x << "," << p.y;
    EXPECT_FALSE(gTrack.captured);
}

}  // namespace
