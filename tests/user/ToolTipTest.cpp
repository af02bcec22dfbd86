// The tooltip window class, driven the way the controls drive it: a subclassed control window
// relays its mouse messages and answers the text request.
#include <cstring>

#include "UserTestSupport.h"
#include "user/CommCtrl.h"

using namespace win;
using namespace usertest;

namespace {

// Namespace-scope state, because ControlProc is a plain procedure and cannot capture the fixture.
// SetUp resets gText and gRequests for each test and stores the new tooltip here.
HWND gTip = 0;
// Holds the control's procedure from before subclassing, as returned by SetWindowLongA in SetUp.
// ControlProc chains to it, and the destruction test puts it back.
LONG_PTR gOldProc = 0;
std::string gText = "Save the shortcut";
// Counts the TTN_NEEDTEXTA notifications answered, so tests can tell whether and how often the tip
// asked for callback text.
int gRequests = 0;

// Acts as a control that feeds its tooltip. Mouse messages are copied into a MSG and relayed, and
// the tip's text request is answered from gText. Every message, relayed or not, still reaches the
// previous procedure through CallWindowProcA.
LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            MSG m;
            m.hwnd = hwnd;
            m.message = msg;
            m.wParam = w;
            m.lParam = l;
            SendMessageA(gTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
            break;
        }
        case WM_NOTIFY: {
            auto* hdr = reinterpret_cast<NMHDR*>(l);
            // Only this tip's text request is answered; any other notification passes through
            // untouched.
            if (hdr->code == TTN_NEEDTEXTA && hdr->hwndFrom == gTip) {
                ++gRequests;
                auto* di = reinterpret_cast<NMTTDISPINFOA*>(l);
                std::memset(di->szText, ' ', sizeof di->szText);
                // Clips to 79 characters so that szText[n] can take the terminator. For the
                // default text, 17 characters are copied and szText[17] ends the string.
                const std::size_t n = std::min<std::size_t>(gText.size(), 79);
                std::memcpy(di->szText, gText.data(), n);
                di->szText[n] = '\0';
            }
            break;
        }
        default:
            break;
    }
    return CallWindowProcA(gOldProc, hwnd, msg, w, l);
}

class ToolTipTest : public UserTest {
  protected:
    // Builds the same scene for each test: a 300x200 visible popup at (100,100) holding a 40x30
    // child at client (20,20). The control therefore covers the screen rectangle
    // (120,120)-(160,150), and the pointer positions below are chosen against these numbers.
    void SetUp() override {
        UserTest::SetUp();
        gText = "Save the shortcut";
        gRequests = 0;
        form_ = TopLevel(100, 100, 300, 200, WS_POPUP | WS_VISIBLE);
        control_ = Child(form_, 20, 20, 40, 30, 1);
        InitCommonControls();
        // The tip is created and stored in gTip before the control is subclassed, so ControlProc
        // never relays to an unset tip.
        gTip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, 0, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, 0, nullptr);
        ASSERT_NE(gTip, 0u);
        SendMessageA(gTip, TTM_ACTIVATE, 1, 0);
        gOldProc = SetWindowLongA(control_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc));
        TOOLINFOA ti;
        // TTF_IDISHWND makes uId the tool's window handle, so the tool is the whole control.
        // LPSTR_TEXTCALLBACKA makes the tip ask the control for its text with TTN_NEEDTEXTA.
        ti.uFlags = TTF_IDISHWND;
        ti.hwnd = control_;
        ti.uId = control_;
        ti.lpszText = LPSTR_TEXTCALLBACKA;
        ASSERT_TRUE(SendMessageA(gTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
        // Delivers anything queued during setup before a test starts moving the pointer.
        Pump();
    }
    bool TipVisible() const { return IsWindowVisible(gTip) != FALSE; }
    HWND form_ = 0;
    HWND control_ = 0;
};

// Only the control's tool exists after SetUp, and the tip stays hidden until the pointer rests
// over it. The third check rejects any caption bits other than the border bit.
TEST_F(ToolTipTest, CreatedAsATopmostBorderedPopupThatTheMouseFallsThrough) {
    const LONG_PTR style = GetWindowLongPtrA(gTip, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_TRUE(style & WS_BORDER);
    EXPECT_FALSE(style & WS_CAPTION & ~WS_BORDER);
    EXPECT_TRUE(GetWindowLongPtrA(gTip, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(TipVisible());
    EXPECT_EQ(SendMessageA(gTip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(ToolTipTest, ShowsAfterThePointerRestsAndAsksForTheTextEachTime) {
    screen_->MoveMouse(130, 130);
    // These 300 ms do not count, because the next move restarts the wait. The tip must appear
    // exactly 500 ms after (131,130): not at 499 ms, but at 500.
    screen_->AdvanceClock(300);
    screen_->MoveMouse(131, 130);  // moving starts the wait again
    screen_->AdvanceClock(499);
    EXPECT_FALSE(TipVisible());
    EXPECT_EQ(gRequests, 0);
    screen_->AdvanceClock(1);
    ASSERT_TRUE(TipVisible());
    EXPECT_EQ(gRequests, 1);
    RECT r;
    GetWindowRect(gTip, &r);
    // The left edge is the pointer's x, 131, and the top is 20 below the pointer's y of 130.
    EXPECT_EQ(r.left, 131);
    EXPECT_EQ(r.top, 150) << "below the pointer";
    EXPECT_GT(r.right - r.left, 40) << "sized to the text";
    // A point just inside the tip hits the form beneath it, so the tip passes the mouse through.
    EXPECT_EQ(WindowFromPoint({r.left + 2, r.top + 2}), form_) << "the tip takes no mouse input";
    EXPECT_EQ(screen_->ScreenPixel(r.right - 3, r.bottom - 3), GetSysColor(COLOR_INFOBK));
    EXPECT_EQ(screen_->ScreenPixel(r.left, r.top), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(screen_->Native(gTip)->desc.kind, user::NativeKind::Tooltip);
    EXPECT_NE(GetActiveWindow(), gTip) << "showing a tip activates nothing";

    screen_->MoveMouse(140, 135);
    EXPECT_TRUE(TipVisible()) << "moves within the tool keep it";
    // (250,250) lies inside the form's (100,100)-(400,300) but outside the control, so the tip
    // hides within 100 ms. Returning costs a fresh 500 ms wait and a second text request.
    screen_->MoveMouse(250, 250);  // over the form, outside the control
    screen_->AdvanceClock(100);
    EXPECT_FALSE(TipVisible());
    screen_->MoveMouse(130, 130);
    screen_->AdvanceClock(500);
    EXPECT_TRUE(TipVisible());
    EXPECT_EQ(gRequests, 2);
}

TEST_F(ToolTipTest, AToolHoldingTheCaptureKeepsItsTipOverItsChildWindows) {
    // A child of the tool covers part of it, as a button's picture does.
    const HWND picture = Child(control_, 5, 5, 20, 15, 2);
    ASSERT_NE(picture, 0u);
    SetCapture(control_);
    screen_->MoveMouse(130, 130);  // over the child; the tool gets the move
    screen_->AdvanceClock(500);
    EXPECT_TRUE(TipVisible());
    screen_->AdvanceClock(300);
    EXPECT_TRUE(TipVisible()) << "still over the tool while it holds the capture";
    // Without the capture the child is not the tool: the tip goes.
    ReleaseCapture();
    screen_->MoveMouse(131, 130);
    screen_->AdvanceClock(300);
    EXPECT_FALSE(TipVisible());
}

TEST_F(ToolTipTest, PopsAfterAWhileAndOnClicksUntilThePointerLeaves) {
    screen_->MoveMouse(130, 130);
    screen_->AdvanceClock(500);
    ASSERT_TRUE(TipVisible());
    // The tip pops by itself 5000 ms after showing. Small moves inside the tool do not bring it
    // back until the pointer has left (here for 200 ms) and returned.
    screen_->AdvanceClock(5000);
    EXPECT_FALSE(TipVisible()) << "popped automatically";
    screen_->MoveMouse(131, 131);
    screen_->AdvanceClock(1000);
    EXPECT_FALSE(TipVisible()) << "not again while the pointer stays";
    screen_->MoveMouse(250, 250);
    screen_->AdvanceClock(200);
    screen_->MoveMouse(130, 130);
    screen_->AdvanceClock(500);
    EXPECT_TRUE(TipVisible());
    screen_->Click();
    EXPECT_FALSE(TipVisible()) << "a click hides it";
    screen_->AdvanceClock(1000);
    EXPECT_FALSE(TipVisible());
}

TEST_F(ToolTipTest, EmptyTextOrAnInactiveFormShowsNothing) {
    // Empty text is still requested once, but nothing is shown for it.
    gText = "";
    screen_->MoveMouse(130, 130);
    screen_->AdvanceClock(600);
    EXPECT_EQ(gRequests, 1);
    EXPECT_FALSE(TipVisible());
    gText = "Tip";
    const HWND other = TopLevel(500, 400, 50, 50);  // takes the activation
    ASSERT_EQ(GetActiveWindow(), other);
    screen_->MoveMouse(250, 250);
    screen_->AdvanceClock(200);
    screen_->MoveMouse(130, 130);
    screen_->AdvanceClock(600);
    EXPECT_FALSE(TipVisible()) << "without TTS_ALWAYSTIP only over the active window";
    // Adding TTS_ALWAYSTIP to the live style is enough. The next small move inside the tool shows
    // the tip even though the form is still inactive.
    SetWindowLongPtrA(gTip, GWL_STYLE, GetWindowLongPtrA(gTip, GWL_STYLE) | TTS_ALWAYSTIP);
    screen_->MoveMouse(131, 130);
    screen_->AdvanceClock(600);
    EXPECT_TRUE(TipVisible());
}

TEST_F(ToolTipTest, AmpersandsAreMnemonicsUnlessNoPrefix) {
    std::string shown;
    // With prefix handling, "&&" shows as one ampersand and "&x" as an underlined x, so the tip
    // paints the 11 characters "Save & Exit". With TTS_NOPREFIX all 13 characters are painted and
    // the tip grows wider.
    gText = "Save && E&xit";
    screen_->MoveMouse(130, 130);
    screen_->AdvanceClock(500);
    ASSERT_TRUE(TipVisible());
    // The tip shows its text by painting; the width tells the stripped text from the raw one.
    RECT stripped;
    GetWindowRect(gTip, &stripped);
    // TTM_POP hides the tip at once. The pointer then leaves and returns so that the tip shows
    // again under the new style.
    SendMessageA(gTip, TTM_POP, 0, 0);
    SetWindowLongPtrA(gTip, GWL_STYLE, GetWindowLongPtrA(gTip, GWL_STYLE) | TTS_NOPREFIX);
    screen_->MoveMouse(250, 250);
    screen_->AdvanceClock(200);
    screen_->MoveMouse(130, 130);
    screen_->AdvanceClock(500);
    RECT raw;
    GetWindowRect(gTip, &raw);
    EXPECT_GT(raw.right - raw.left, stripped.right - stripped.left);
}

TEST_F(ToolTipTest, DestroyingTheTooltipOrTheToolLeavesNothingRunning) {
    screen_->MoveMouse(130, 130);
    screen_->AdvanceClock(500);
    ASSERT_TRUE(TipVisible());
    // The original procedure is put back before the control is destroyed, so its destruction
    // messages no longer pass through ControlProc.
    SetWindowLongA(control_, GWL_WNDPROC, gOldProc);
    DestroyWindow(control_);
    screen_->AdvanceClock(200);
    EXPECT_FALSE(TipVisible()) << "its tool is gone";
    EXPECT_TRUE(DestroyWindow(gTip));
    // No timer may remain once the tip itself is destroyed, so every timer it started must have
    // been stopped.
    EXPECT_EQ(user::Live().timers, 0u);
}

TEST_F(ToolTipTest, ToolsWithRectanglesAndFixedText) {
    char text[] = "Corner";
    TOOLINFOA ti;
    ti.hwnd = form_;
    ti.uId = 42;
    // The rectangle is in the form's client coordinates. With the form at (100,100) it covers
    // screen (300,200)-(400,300), so both the screen pointer (350,250) and the relayed client
    // point (250,150) fall inside it.
    ti.rect = {200, 100, 300, 200};  // form client coordinates
    ti.lpszText = text;
    ASSERT_TRUE(SendMessageA(gTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(SendMessageA(gTip, TTM_GETTOOLCOUNT, 0, 0), 2);
    // The form relays its own moves.
    const int before = gRequests;
    MSG m;
    m.hwnd = form_;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(250, 150);
    screen_->MoveMouse(350, 250);
    SendMessageA(gTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    screen_->AdvanceClock(500);
    EXPECT_TRUE(TipVisible());
    EXPECT_EQ(gRequests, before) << "fixed text needs no request";
    // Deleting the tool that is showing hides its tip and leaves only the control's tool.
    SendMessageA(gTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    EXPECT_FALSE(TipVisible());
    EXPECT_EQ(SendMessageA(gTip, TTM_GETTOOLCOUNT, 0, 0), 1);
}

}  // namespace
