// Windows on a high-density screen, in real SDL2 windows under Xvfb with openbox
// (sdl_with_wm.sh): at scale 2 each of a window's pixels is a 2 x 2 block of the display's,
// read back from the X server, and a click at the display's pixels lands on the control under
// the logical pixel there, clicked with xdotool as a user's mouse clicks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RealPointer.h"
#include "display/Display.h"
#include "user/WindowSystem.h"

// Last (SDL's window-manager header brings Xlib too), and with the macros that clash with
// other names removed.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

using namespace win;

namespace {

using testsupport::FindSdlWindow;

struct Click {
    HWND hwnd;
    POINT at;  // client coordinates
};
std::vector<Click> gClicks;
HWND gMain = 0;
HWND gPlain = 0;    // a solid child
HWND gPattern = 0;  // a child with one-pixel detail: checks, a diagonal, text

constexpr COLORREF kBack = RGB(250, 240, 200);

LRESULT Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_LBUTTONDOWN) {
        gClicks.push_back({h, {GET_X_LPARAM(l), GET_Y_LPARAM(l)}});
        return 0;
    }
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(h, &ps);
        RECT r;
        GetClientRect(h, &r);
        const HBRUSH b = CreateSolidBrush(h == gPlain ? RGB(0, 64, 255) : kBack);
        FillRect(dc, &r, b);
        DeleteObject(b);
        if (h == gPattern) {
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x)
                    if ((x + y) % 2) SetPixel(dc, x, y, RGB(0, 0, 0));
            MoveToEx(dc, 16, 16, nullptr);
            LineTo(dc, 60, 41);
            SetBkMode(dc, TRANSPARENT);
            TextOutA(dc, 4, 40, "Ag", 2);
        } else if (h == gMain) {
            MoveToEx(dc, 0, 119, nullptr);
            LineTo(dc, 199, 0);
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, msg, w, l);
}

// What the X server shows in a window, as 0xRRGGBB.
struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
};

bool ReadWindow(SDL_Window* window, Image* out) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    Display* d = info.info.x11.display;
    XSync(d, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, info.info.x11.window, &a) || a.map_state != IsViewable)
        return false;
    XImage* img = XGetImage(d, info.info.x11.window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!img) return false;
    out->w = a.width;
    out->h = a.height;
    out->px.resize(static_cast<std::size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            out->px[static_cast<std::size_t>(y) * a.width + x] = XGetPixel(img, x, y) & 0xFFFFFF;
    XDestroyImage(img);
    return true;
}

unsigned long XidOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info)) return 0;
    return info.info.x11.window;
}

class SdlScaleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = testsupport::WhyNoRealPointer(); !why.empty()) GTEST_SKIP() << why;
        gClicks.clear();
    }
    void TearDown() override { Close(); }

    // Opens the test window on a fresh SDL display at `scale` (0: what the display's settings
    // say) and waits until the X server shows its painted pixels.
    void Open(int scale, Image* shown, int expectScale = 0) {
        if (!expectScale) expectScale = scale;
        unsetenv("GDK_SCALE");
        if (scale) setenv("LQ_SCALE", std::to_string(scale).c_str(), 1);
        auto driver = display::CreateSdlDriver();
        unsetenv("LQ_SCALE");
        scale = expectScale;
        if (!driver) GTEST_SKIP() << "SDL video did not start";
        user::SetDisplayDriver(std::move(driver));
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hCursor = LoadCursorA(0, IDC_ARROW);
        wc.lpszClassName = "ScaleTest";
        RegisterClassA(&wc);
        RECT frame{0, 0, 200, 120};
        AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
        gMain = CreateWindowExA(0, "ScaleTest", "scaled", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30,
                                frame.right - frame.left, frame.bottom - frame.top, 0, 0, 0, nullptr);
        gPlain = CreateWindowExA(0, "ScaleTest", "", WS_CHILD | WS_VISIBLE, 20, 20, 40, 30, gMain, 0,
                                 0, nullptr);
        gPattern = CreateWindowExA(0, "ScaleTest", "", WS_CHILD | WS_VISIBLE, 100, 20, 80, 60,
                                   gMain, 0, 0, nullptr);
        ASSERT_NE(gPattern, 0u);
        window_ = FindSdlWindow("scaled");
        ASSERT_NE(window_, nullptr);
        // Shown when the main window's background and the solid child are both on the screen.
        const std::uint64_t end = user::NowMs() + 5000;
        bool ready = false;
        while (!ready && user::NowMs() < end) {
            user::PumpPending();
            SDL_Delay(10);
            ready = ReadWindow(window_, shown) && shown->w >= 200 * scale &&
                    shown->h >= 120 * scale && shown->at(2, 2 * scale) == 0xFAF0C8 &&
                    shown->at(30 * scale, 30 * scale) == 0x0040FF;
        }
        ASSERT_TRUE(ready) << "the window never showed its pixels at scale " << scale;
        // Let openbox finish with the window, then read it once more.
        const std::uint64_t settle = user::NowMs() + 300;
        while (user::NowMs() < settle) {
            user::PumpPending();
            SDL_Delay(10);
        }
        ASSERT_TRUE(ReadWindow(window_, shown));
    }
    void Close() {
        user::ResetForTests();
        user::SetDisplayDriver(std::make_unique<display::HeadlessDriver>());
        window_ = nullptr;
    }
    // Clicks the display's pixel (x, y) of the window and returns the click the window
    // system delivered.
    Click ClickAt(int x, int y) {
        gClicks.clear();
        testsupport::Xdotool({"mousemove", "--window", std::to_string(XidOf(window_)),
                              std::to_string(x), std::to_string(y), "click", "1"});
        const std::uint64_t end = user::NowMs() + 3000;
        while (gClicks.empty() && user::NowMs() < end) {
            user::PumpPending();
            SDL_Delay(5);
        }
        return gClicks.empty() ? Click{0, {-1, -1}} : gClicks.front();
    }

    SDL_Window* window_ = nullptr;
};

// Sets the screen's X resources, as xrdb or a desktop's settings daemon does; null removes them.
void SetScreenResources(const char* text) {
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
    const Atom atom = XInternAtom(d, "RESOURCE_MANAGER", 0);
    if (text) {
        XChangeProperty(d, DefaultRootWindow(d), atom, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text), static_cast<int>(std::strlen(text)));
    } else {
        XDeleteProperty(d, DefaultRootWindow(d), atom);
    }
    XCloseDisplay(d);
}

TEST_F(SdlScaleTest, AtScaleTwoEveryPixelIsTheScaleOnePixelDoubled) {
    Image one;
    Open(1, &one);
    ASSERT_EQ(one.w, 200);
    ASSERT_EQ(one.h, 120);
    Close();

    Image two;
    Open(2, &two);
    ASSERT_EQ(two.w, 400) << "the window is twice as wide on the display";
    ASSERT_EQ(two.h, 240);
    int wrong = 0;
    std::string first;
    for (int y = 0; y < two.h; ++y) {
        for (int x = 0; x < two.w; ++x) {
            if (two.at(x, y) == one.at(x / 2, y / 2)) continue;
            if (!wrong++)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
    }
    EXPECT_EQ(wrong, 0) << "pixels differ from their scale-1 pixel, the first at " << first;
    // The one-pixel details are there to be doubled.
    EXPECT_EQ(one.at(101, 20), 0x000000u);
    EXPECT_EQ(one.at(100, 20), 0xFAF0C8u);

    // The window system works in logical pixels: half the screen each way.
    RECT desk;
    GetWindowRect(GetDesktopWindow(), &desk);
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    EXPECT_EQ(desk.right, (bounds.x + bounds.w) / 2);
    EXPECT_EQ(desk.bottom, (bounds.y + bounds.h) / 2);
}

TEST_F(SdlScaleTest, ClicksAtTheDisplaysPixelsLandOnTheControlUnderTheirLogicalPixel) {
    Image two;
    Open(2, &two);
    struct Case {
        int x, y;       // the display's pixel in the window
        HWND* hwnd;     // who gets the click
        POINT at;       // where, in its client coordinates
    };
    const Case cases[] = {
        {2 * 35 + 1, 2 * 40 + 1, &gPlain, {15, 20}},
        {2 * 20, 2 * 20, &gPlain, {0, 0}},              // the child's first pixel
        {2 * 20 - 1, 2 * 20, &gMain, {19, 20}},         // one display pixel left of it
        {2 * 150, 2 * 70 + 1, &gPattern, {50, 50}},
        {2 * 180 - 1, 2 * 80 - 1, &gPattern, {79, 59}},  // the child's last pixel
        {2 * 180, 2 * 50, &gMain, {180, 50}},
        {399, 239, &gMain, {199, 119}},
    };
    for (const Case& c : cases) {
        const Click got = ClickAt(c.x, c.y);
        EXPECT_EQ(got.hwnd, *c.hwnd) << "click at (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(got.at.x, c.at.x) << "click at (" << c.x << ", " << c.y << ")";
        EXPECT_EQ(got.at.y, c.at.y) << "click at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(SdlScaleTest, ADesktopsXftDpiOf192ShowsWindowsAtScaleTwo) {
    SetScreenResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n");
    Image two;
    Open(0, &two, 2);
    SetScreenResources(nullptr);
    EXPECT_EQ(two.w, 400);
    EXPECT_EQ(two.h, 240);
    EXPECT_EQ(two.at(2 * 101, 2 * 20), 0x000000u) << "the checks of the pattern, doubled";
    EXPECT_EQ(two.at(2 * 101 + 1, 2 * 20 + 1), 0x000000u);
    EXPECT_EQ(two.at(2 * 100 + 1, 2 * 20), 0xFAF0C8u);
}

}  // namespace
