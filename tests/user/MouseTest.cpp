// Mouse input: routing, implicit and explicit capture, double clicks, activation, cursors.
#include "UserTestSupport.h"

using namespace win;
using namespace usertest;

namespace {

// GET_X_LPARAM and GET_Y_LPARAM sign-extend each 16-bit half, so a client point left of or above a
// captured window comes back negative, such as -30, instead of wrapping.
POINT Pt(LPARAM lp) {
    return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
}

// A popup at (100, 100) sized 300 x 200 with one child at (50, 50) sized 100 x 80, so the
// child's client origin is (150, 150) on the screen.
class MouseTest : public UserTest {
  protected:
    // The recorder is cleared last so that the messages from creating and showing both windows
    // never count toward a test's expectations.
    void SetUp() override {
        UserTest::SetUp();
        top_ = TopLevel(100, 100, 300, 200);
        child_ = Child(top_, 50, 50, 100, 80, 1);
        Recorder::Get().Clear();
    }
    // Returns the logged mouse-range messages and WM_CAPTURECHANGED for one window, in logged
    // order, so tests can check sequences as well as counts.
    std::vector<Logged> MouseTo(HWND h) const {
        std::vector<Logged> out;
        for (const Logged& l : Recorder::Get().log) {
            if (l.hwnd == h &&
                ((l.msg >= WM_MOUSEFIRST && l.msg <= WM_MOUSELAST) || l.msg == WM_CAPTURECHANGED)) {
                out.push_back(l);
            }
        }
        return out;
    }
    HWND top_ = 0;
    HWND child_ = 0;
};

TEST_F(MouseTest, MovesGoToTheWindowUnderThePointerInClientCoordinates) {
    // (160, 170) lies over the child, giving client (160 - 150, 170 - 150) = (10, 20); (110, 105)
    // lies over the parent only, giving (10, 5) from its origin at (100, 100).
    screen_->MoveMouse(160, 170);
    screen_->MoveMouse(110, 105);
    const auto c = MouseTo(child_);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].msg, WM_MOUSEMOVE);
    EXPECT_EQ(Pt(c[0].lParam).x, 10);
    EXPECT_EQ(Pt(c[0].lParam).y, 20);
    const auto t = MouseTo(top_);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(Pt(t[0].lParam).x, 10);
    EXPECT_EQ(Pt(t[0].lParam).y, 5);
}

TEST_F(MouseTest, ImplicitCaptureEndsBeforeButtonUpAndTheHandlerMayTakeItAgain) {
    HWND captureSeenAtDown = 0;
    // Starts nonzero so the later check proves the handler saw no capture, rather than the
    // variable never being written.
    HWND captureSeenAtUp = 1;
    On(child_, [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_LBUTTONDOWN) captureSeenAtDown = GetCapture();
        if (msg == WM_LBUTTONUP) {
            captureSeenAtUp = GetCapture();
            // Taking capture again inside the button-up handler works only because the implicit
            // capture was released before the handler ran.
            SetCapture(h);
        }
        return std::nullopt;
    });
    screen_->MoveMouse(160, 160);
    screen_->PressButton();
    EXPECT_EQ(captureSeenAtDown, child_);
    EXPECT_EQ(GetCapture(), child_);
    screen_->MoveMouse(120, 110);  // off the child, still over the parent
    screen_->ReleaseButton();
    EXPECT_EQ(captureSeenAtUp, 0u) << "released before the button-up ran";
    EXPECT_EQ(GetCapture(), child_) << "taken again by the handler";
    screen_->MoveMouse(105, 102);
    const auto c = MouseTo(child_);
    // The five are the move to (160, 160), the press, the captured move to (120, 110) at client
    // (-30, -40), the release at that point and the final move to (105, 102) at client (-45, -48).
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].msg, WM_MOUSEMOVE);
    EXPECT_EQ(c[1].msg, WM_LBUTTONDOWN);
    EXPECT_EQ(c[2].msg, WM_MOUSEMOVE);
    EXPECT_EQ(Pt(c[2].lParam).x, -30);
    EXPECT_EQ(Pt(c[2].lParam).y, -40);
    EXPECT_EQ(c[2].wParam, MK_LBUTTON);
    EXPECT_EQ(c[3].msg, WM_LBUTTONUP);
    EXPECT_EQ(Pt(c[3].lParam).x, -30);
    // The button-up already reports the left button as up, so its mask is empty.
    EXPECT_EQ(c[3].wParam, 0u);
    EXPECT_EQ(c[4].msg, WM_MOUSEMOVE);
    EXPECT_EQ(Pt(c[4].lParam).x, -45);
    EXPECT_EQ(Recorder::Get().Count(top_, WM_MOUSEMOVE), 0) << "the parent saw none of it";
    EXPECT_EQ(Recorder::Get().Count(child_, WM_CAPTURECHANGED), 0)
        << "an implicit capture ends quietly";
}

TEST_F(MouseTest, CaptureTakenDuringThePressIsReleasedWithNoticeBeforeButtonUp) {
    On(child_, [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_LBUTTONDOWN) SetCapture(h);
        return std::nullopt;
    });
    screen_->ClickAt(160, 160);
    const auto c = MouseTo(child_);
    // Only the last two are checked: the notice of losing the explicit capture must arrive before
    // the release itself.
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[c.size() - 2].msg, WM_CAPTURECHANGED);
    EXPECT_EQ(c.back().msg, WM_LBUTTONUP);
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(MouseTest, CaptureMovedToAnotherWindowSurvivesTheRelease) {
    // This child covers screen (300, 110) to (350, 160), away from the pointer, so it can get the
    // release only through capture.
    const HWND other = Child(top_, 200, 10, 50, 50, 2);
    On(child_, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_LBUTTONDOWN) SetCapture(other);
        return std::nullopt;
    });
    screen_->MoveMouse(160, 160);
    screen_->PressButton();
    screen_->ReleaseButton();
    // A capture handed to another window during the press is not dropped at release, and that
    // window receives the button-up.
    EXPECT_EQ(GetCapture(), other);
    EXPECT_EQ(Recorder::Get().Count(other, WM_LBUTTONUP), 1);
    EXPECT_EQ(Recorder::Get().Count(child_, WM_CAPTURECHANGED), 1) << "when it was taken away";
    EXPECT_EQ(Recorder::Get().Count(other, WM_CAPTURECHANGED), 0);
}

TEST_F(MouseTest, CapturedWindowReceivesMovesAnywhereUntilReleased) {
    const HWND elsewhere = TopLevel(500, 400, 100, 100);
    SetCapture(child_);
    struct Case {
        POINT screen;
        POINT client;
    };
    // Each client value is the screen point minus the child's origin (150, 150); (250, 230) gives
    // (100, 80), the child's own size, so it is the first point past its bottom-right corner.
    const Case cases[] = {
        {{10, 10}, {-140, -140}},  // over the desktop
        {{550, 450}, {400, 300}},  // over another top-level window
        {{250, 230}, {100, 80}},   // one past the bottom-right corner
        {{149, 149}, {-1, -1}},
    };
    for (const Case& c : cases) {
        Recorder::Get().Clear();
        screen_->MoveMouse(c.screen.x, c.screen.y);
        const auto moves = MouseTo(child_);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(Pt(moves[0].lParam).x, c.client.x);
        EXPECT_EQ(Pt(moves[0].lParam).y, c.client.y);
        EXPECT_EQ(Recorder::Get().Count(elsewhere, WM_MOUSEMOVE), 0);
        // No WM_SETCURSOR reaches the captured window, whatever lies under the pointer.
        EXPECT_EQ(Recorder::Get().Count(child_, WM_SETCURSOR), 0);
    }
    // The display records the top-level window that contains the captured child, not the child.
    EXPECT_EQ(screen_->MouseCaptureWindow(), top_) << "the display keeps the pointer too";
    Recorder::Get().Clear();
    ReleaseCapture();
    EXPECT_EQ(Recorder::Get().Count(child_, WM_CAPTURECHANGED), 1);
    EXPECT_EQ(screen_->MouseCaptureWindow(), 0u);
    screen_->MoveMouse(550, 450);
    EXPECT_EQ(Recorder::Get().Count(elsewhere, WM_MOUSEMOVE), 1);
}

TEST_F(MouseTest, DestroyingAWindowClearsCaptureFocusHoverAndPress) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = child_;
    screen_->MoveMouse(160, 160);
    ASSERT_TRUE(TrackMouseEvent(&tme));
    SetFocus(child_);
    screen_->PressButton();  // implicit capture on the child
    ASSERT_EQ(GetCapture(), child_);
    ASSERT_EQ(GetFocus(), child_);
    // Destruction drops the implicit capture, the focus and the leave tracking together, so the
    // later release and move are not routed to the dead handle.
    DestroyWindow(child_);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(GetFocus(), 0u);
    EXPECT_EQ(screen_->MouseCaptureWindow(), 0u);
    Recorder::Get().Clear();
    screen_->MoveMouse(170, 170);
    // The release at (170, 170) falls where the child was, so the parent gets it, and the
    // destroyed child gets no leave notice.
    screen_->ReleaseButton();
    EXPECT_EQ(Recorder::Get().Count(top_, WM_LBUTTONUP), 1) << "the release falls to the parent";
    EXPECT_EQ(Recorder::Get().Count(child_, WM_MOUSELEAVE), 0);
    // A new child reusing the slot inherits nothing.
    const HWND again = Child(top_, 50, 50, 100, 80, 1);
    // The same id and rectangle still yield a new handle.
    EXPECT_NE(again, child_);
    EXPECT_EQ(GetCapture(), 0u);
    EXPECT_EQ(GetFocus(), 0u);
}

TEST_F(MouseTest, WindowFromPointHonoursZOrderVisibilityDisabledAndTransparency) {
    // Children go below their older siblings: `a` is above `b` where they overlap.
    const HWND a = Child(top_, 150, 20, 60, 60, 2);
    // On screen, a spans (250, 120) to (310, 180) and b (280, 150) to (340, 210), so (290, 160) is
    // in both.
    const HWND b = Child(top_, 180, 50, 60, 60, 3);
    const HWND ghost = Child(top_, 0, 150, 40, 40, 4);
    // ghost covers screen (100, 250) to (140, 290) and under (110, 260) to (150, 300); (115, 265)
    // is in both, (105, 255) only in ghost.
    const HWND under = Child(top_, 10, 160, 40, 40, 5);
    On(ghost, [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // HTTRANSPARENT makes the point search pass over this window to whatever lies below it.
        if (msg == WM_NCHITTEST) return HTTRANSPARENT;
        return std::nullopt;
    });
    struct Case {
        POINT pt;
        HWND expected;
    };
    auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
            EXPECT_EQ(WindowFromPoint(c.pt), c.expected);
        }
    };
    check({{{260, 130}, a},                   // a only
           {{290, 160}, a},                   // overlap
           {{330, 200}, b},                   // b only
           {{105, 105}, top_},                // parent client
           {{160, 160}, child_},              //
           {{115, 265}, under},               // through the transparent child
           {{105, 255}, top_},                // transparent child over the parent only
           {{50, 50}, GetDesktopWindow()}});  // nothing
    EnableWindow(a, FALSE);
    // A disabled child still claims the point, so the search reports its parent rather than the
    // sibling beneath it.
    check({{{290, 160}, top_}, {{330, 200}, b}});  // a disabled child keeps the point
    EnableWindow(a, TRUE);
    ShowWindow(a, SW_HIDE);
    check({{{290, 160}, b}});
    // The newer top-level window covers (250, 150) to (350, 250), taking (290, 160); (245, 160) is
    // still over child_.
    const HWND cover = TopLevel(250, 150, 100, 100);
    check({{{290, 160}, cover}, {{245, 160}, child_}});
    EXPECT_EQ(ChildWindowFromPoint(top_, {160, 30}), a) << "the plain form skips nothing";
    EXPECT_EQ(ChildWindowFromPointEx(top_, {160, 30}, CWP_SKIPINVISIBLE), top_);
    // The point is in top's client coordinates; x = -1 lies outside the parent, so no window is
    // returned.
    EXPECT_EQ(ChildWindowFromPoint(top_, {-1, 5}), 0u);
}

TEST_F(MouseTest, DisabledWindowsGetNoInput) {
    EnableWindow(child_, FALSE);
    screen_->ClickAt(160, 160);
    EXPECT_TRUE(MouseTo(child_).empty());
    EXPECT_EQ(Recorder::Get().Count(top_, WM_LBUTTONDOWN), 1) << "the parent gets it";
    EnableWindow(child_, TRUE);
    // With the top-level window disabled, neither it nor its enabled child receives anything and
    // no implicit capture begins.
    EnableWindow(top_, FALSE);
    Recorder::Get().Clear();
    screen_->ClickAt(160, 161);
    screen_->ClickAt(110, 110);
    EXPECT_TRUE(MouseTo(child_).empty());
    EXPECT_TRUE(MouseTo(top_).empty());
    EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(MouseTest, ClickOnAnOwnerDisabledByAModalPopupBringsThePopupForward) {
    const HWND dialog = CreateWindowExA(0, "TestWindow", "", WS_POPUP | WS_VISIBLE, 500, 300, 100,
                                        100, top_, 0, 0, nullptr);
    EnableWindow(top_, FALSE);
    const HWND other = TopLevel(650, 450, 50, 50);
    ASSERT_EQ(GetActiveWindow(), other);
    Recorder::Get().Clear();
    // The click lands on the disabled owner's child; nothing is delivered and the owned popup is
    // activated instead.
    screen_->ClickAt(160, 160);
    EXPECT_TRUE(MouseTo(child_).empty());
    EXPECT_TRUE(MouseTo(top_).empty());
    EXPECT_EQ(GetActiveWindow(), dialog);
}

TEST_F(MouseTest, AModalWindowOpenedOnButtonDownGetsTheMouse) {
    HWND dialog = 0;
    On(child_, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Checking dialog keeps the handler to one dialog even if more button-downs arrive.
        if (msg == WM_LBUTTONDOWN && !dialog) {
            dialog = CreateWindowExA(0, "TestWindow", "", WS_POPUP | WS_VISIBLE, 500, 300, 100, 100,
                                     top_, 0, 0, nullptr);
            EnableWindow(top_, FALSE);
        }
        return std::nullopt;
    });
    screen_->MoveMouse(160, 160);
    screen_->PressButton();
    // Disabling the owner inside the button-down handler ends the implicit capture at once.
    EXPECT_EQ(GetCapture(), 0u) << "disabling the owner let go of the press";
    screen_->ReleaseButton();
    Recorder::Get().Clear();
    screen_->ClickAt(550, 350);
    EXPECT_EQ(Recorder::Get().Count(dialog, WM_LBUTTONDOWN), 1);
    EXPECT_TRUE(MouseTo(child_).empty());
}

TEST_F(MouseTest, DoubleClicksNeedTheClassStyleTimeAndDistance) {
    const HWND dbl = Child(top_, 200, 10, 80, 80, 9, WS_CHILD | WS_VISIBLE, "TestDbl");
    struct Case {
        HWND target;
        std::uint64_t gap;
        int dx;
        bool expectDouble;
    };
    // Each case is a click, a wait of gap milliseconds and a second click dx pixels right; pairing
    // holds at 500 ms and 2 px but not at 501 ms or 3 px, and child_ never pairs.
    const Case cases[] = {
        {dbl, 0, 0, true},   {dbl, 500, 0, true},  {dbl, 501, 0, false},
        {dbl, 100, 2, true}, {dbl, 100, 3, false}, {child_, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gap << " ms, " << c.dx << " px");
        // The large jump keeps the previous case's last click from pairing with this case's first.
        screen_->AdvanceClock(10000);  // forget earlier clicks
        RECT r;
        GetWindowRect(c.target, &r);
        screen_->ClickAt(r.left + 10, r.top + 10);
        screen_->AdvanceClock(c.gap);
        Recorder::Get().Clear();
        screen_->ClickAt(r.left + 10 + c.dx, r.top + 10);
        const bool gotDouble = Recorder::Get().Count(c.target, WM_LBUTTONDBLCLK) == 1;
        EXPECT_EQ(gotDouble, c.expectDouble);
        // A paired click arrives as WM_LBUTTONDBLCLK in place of a WM_LBUTTONDOWN, not in addition
        // to it.
        EXPECT_EQ(Recorder::Get().Count(c.target, WM_LBUTTONDOWN), c.expectDouble ? 0 : 1);
    }
    // A third click starts over.
    Recorder::Get().Clear();
    // (310, 120) is inside dbl, whose screen rectangle is (300, 110) to (380, 190).
    screen_->ClickAt(310, 120);
    screen_->Click();
    screen_->Click();
    EXPECT_EQ(Recorder::Get().Messages(dbl, {WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN}));
    // Different buttons do not pair.
    Recorder::Get().Clear();
    screen_->AdvanceClock(10000);
    screen_->Click(user::MouseButton::Left);
    screen_->Click(user::MouseButton::Right);
    EXPECT_EQ(Recorder::Get().Count(dbl, WM_RBUTTONDBLCLK), 0);
}

TEST_F(MouseTest, ButtonMasksFollowTheButtonsAndModifiers) {
    screen_->MoveMouse(160, 160);
    screen_->KeyDown(VK_SHIFT);
    screen_->PressButton(user::MouseButton::Left);
    screen_->PressButton(user::MouseButton::Right);
    screen_->MoveMouse(161, 160);
    screen_->ReleaseButton(user::MouseButton::Left);
    screen_->KeyUp(VK_SHIFT);
    screen_->PressButton(user::MouseButton::Middle);
    screen_->ReleaseButton(user::MouseButton::Middle);
    screen_->ReleaseButton(user::MouseButton::Right);
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Logged& l : MouseTo(child_)) got.emplace_back(l.msg, l.wParam);
    // A button-down's mask includes its own button, a button-up's no longer does, and MK_SHIFT
    // disappears once Shift is released.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_MOUSEMOVE, 0},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON | MK_SHIFT},
        {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON | MK_SHIFT},
        {WM_LBUTTONUP, MK_RBUTTON | MK_SHIFT},
        {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON},
        {WM_MBUTTONUP, MK_RBUTTON},
        {WM_RBUTTONUP, 0},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(GetCapture(), 0u) << "the implicit capture lasted until the last button";
}

TEST_F(MouseTest, ClickActivatesTheTopLevelWindowAndSetCursorUsesTheClassCursor) {
    WNDCLASSA wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hCursor = LoadCursorA(0, IDC_IBEAM);
    wc.lpszClassName = "Beam";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND second = TopLevel(500, 100, 200, 200, WS_POPUP | WS_VISIBLE, 0, "Beam");
    ASSERT_EQ(GetActiveWindow(), second);
    screen_->MoveMouse(160, 160);
    EXPECT_EQ(GetCursor(), LoadCursorA(0, IDC_ARROW));
    EXPECT_EQ(user::SystemCursorId(screen_->Cursor()), 32512);
    Recorder::Get().Clear();
    screen_->Click();
    EXPECT_EQ(GetActiveWindow(), top_);
    // The old window is deactivated before the new one is activated, and the new one is told a
    // click caused it.
    const auto acts = Recorder::Get().Of(WM_ACTIVATE);
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0].hwnd, second);
    EXPECT_EQ(LOWORD(acts[0].wParam), WA_INACTIVE);
    EXPECT_EQ(acts[1].hwnd, top_);
    EXPECT_EQ(LOWORD(acts[1].wParam), WA_CLICKACTIVE);
    // The mouse-activate query goes to the clicked child as well as activating its top-level
    // window.
    EXPECT_EQ(Recorder::Get().Count(child_, WM_MOUSEACTIVATE), 1);
    screen_->MoveMouse(550, 150);
    // (550, 150) is over second, so its class cursor shows, and the next click lands there.
    EXPECT_EQ(user::SystemCursorId(GetCursor()), 32513);

    // A window that answers "eat it" keeps the click from arriving.
    On(second, [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // MA_NOACTIVATEANDEAT prevents the activation and discards the click, so top_ stays active
        // and second never sees the press.
        if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
        return std::nullopt;
    });
    Recorder::Get().Clear();
    screen_->Click();
    EXPECT_EQ(Recorder::Get().Count(second, WM_LBUTTONDOWN), 0);
    EXPECT_EQ(GetActiveWindow(), top_);
}

TEST_F(MouseTest, WheelGoesToTheFocusAndUpToItsParents) {
    SetFocus(child_);
    // The wheel goes to the focused child although the pointer at (120, 110) is over the parent
    // only.
    screen_->MoveMouse(120, 110);  // the pointer need not be over the focus window
    screen_->Wheel(-120);
    const auto wheels = Recorder::Get().Of(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(wheels[0].hwnd, child_);
    EXPECT_EQ(wheels[1].hwnd, top_) << "unhandled, it goes to the parent";
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), -120);
    // Wheel messages carry the pointer in screen coordinates, hence 120 rather than a client
    // value.
    EXPECT_EQ(GET_X_LPARAM(wheels[0].lParam), 120) << "screen coordinates";
}

TEST_F(MouseTest, TrackMouseEventReportsLeavingOnce) {
    screen_->MoveMouse(160, 160);
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = child_;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    screen_->MoveMouse(170, 170);
    EXPECT_EQ(Recorder::Get().Count(child_, WM_MOUSELEAVE), 0);
    screen_->MoveMouse(110, 110);
    screen_->MoveMouse(160, 160);
    screen_->MoveMouse(110, 110);
    // Tracking is one-shot: after the first leave at (110, 110), returning and leaving again
    // without another TrackMouseEvent call reports nothing.
    EXPECT_EQ(Recorder::Get().Count(child_, WM_MOUSELEAVE), 1);
}

}  // namespace
