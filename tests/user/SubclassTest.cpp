// Replacing a window procedure and chaining to the old one, as the controls' tooltip support
// does: the slot holds a plain function pointer, the user-data slot an object's address.
#include "UserTestSupport.h"

using namespace win;
using namespace usertest;

namespace {

// Names of the procedures that handled WM_USER, in the order they ran.
std::vector<std::string> gTrace;
// The procedures returned by SetWindowLongA when InnerProc and OuterProc were installed, called by
// each to chain on.
LONG_PTR gOuterOld = 0;
LONG_PTR gInnerOld = 0;

// Adds 1 to whatever the rest of the chain returns for WM_USER. OuterProc adds 10, so over an
// original that returns 100 the whole chain gives 111.
LRESULT InnerProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER) gTrace.push_back("inner");
    return CallWindowProcA(gInnerOld, hwnd, msg, w, l) + (msg == WM_USER ? 1 : 0);
}

LRESULT OuterProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg == WM_USER) gTrace.push_back("outer");
    return CallWindowProcA(gOuterOld, hwnd, msg, w, l) + (msg == WM_USER ? 10 : 0);
}

// seen counts mouse moves. oldProc is the procedure that ObjectProc chains to.
struct Control {
    int seen = 0;
    LONG_PTR oldProc = 0;
};

LRESULT ObjectProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    // The Control comes from the user-data slot, where the test stores its address.
    auto* self = reinterpret_cast<Control*>(GetWindowLongA(hwnd, GWL_USERDATA));
    if (msg == WM_MOUSEMOVE) self->seen++;
    return CallWindowProcA(self->oldProc, hwnd, msg, w, l);
}

class SubclassTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        gTrace.clear();
    }
};

TEST_F(SubclassTest, ChainOfTwoThenRestoreInReverse) {
    const HWND w = TopLevel(0, 0, 10, 10);
    On(w, [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER) {
            gTrace.push_back("original");
            return 100;
        }
        return std::nullopt;
    });
    // A handler set by On runs through RecordingProc, so that is the window's procedure.
    const LONG_PTR original = GetWindowLongPtrA(w, GWLP_WNDPROC);
    EXPECT_EQ(original, reinterpret_cast<LONG_PTR>(&RecordingProc));

    // Each replacement returns the procedure it replaced, building the chain outer, inner,
    // original.
    gInnerOld = SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&InnerProc));
    EXPECT_EQ(gInnerOld, original);
    gOuterOld = SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&OuterProc));
    EXPECT_EQ(gOuterOld, reinterpret_cast<LONG_PTR>(&InnerProc));

    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 111);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"outer", "inner", "original"}));

    // Restoring in reverse order gives back, each time, the procedure that was current.
    EXPECT_EQ(SetWindowLongA(w, GWL_WNDPROC, gOuterOld), reinterpret_cast<LONG_PTR>(&OuterProc));
    EXPECT_EQ(SetWindowLongA(w, GWL_WNDPROC, gInnerOld), reinterpret_cast<LONG_PTR>(&InnerProc));
    gTrace.clear();
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 100);
    EXPECT_EQ(gTrace, (std::vector<std::string>{"original"}));
}

TEST_F(SubclassTest, NullProcedureIsRefusedAndTheWindowStaysAsItWas) {
    const HWND w = TopLevel(0, 0, 10, 10);
    const LONG_PTR before = GetWindowLongPtrA(w, GWLP_WNDPROC);
    // A zero procedure is refused with 0, and the old one stays.
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_WNDPROC, 0), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), before);
    EXPECT_EQ(CallWindowProcA(static_cast<WNDPROC>(nullptr), w, WM_USER, 0, 0), 0);
}

TEST_F(SubclassTest, UserDataCarriesTheObjectToTheProcedure) {
    const HWND top = TopLevel(0, 0, 100, 100);
    const HWND kid = Child(top, 10, 10, 50, 50);
    Control control;
    // The procedure is replaced before the user data is set.
    control.oldProc = SetWindowLongA(kid, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&ObjectProc));
    SetWindowLongA(kid, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    Recorder::Get().Clear();
    // Both points lie inside the child, so each gives one WM_MOUSEMOVE to ObjectProc and then to
    // the recording procedure.
    screen_->MoveMouse(20, 20);
    screen_->MoveMouse(30, 30);
    EXPECT_EQ(control.seen, 2);
    EXPECT_EQ(Recorder::Get().Count(kid, WM_MOUSEMOVE), 2) << "the old procedure still runs";
    // With the old procedure back, ObjectProc no longer runs, so seen stays at 2.
    SetWindowLongA(kid, GWL_WNDPROC, control.oldProc);
    screen_->MoveMouse(40, 40);
    EXPECT_EQ(control.seen, 2);
}

TEST_F(SubclassTest, ReplacedProcedureTakesEffectForTheNextMessageEvenMidDispatch) {
    const HWND w = TopLevel(0, 0, 10, 10);
    bool swapped = false;
    // The first WM_USER swaps in InnerProc while it is being handled, yet still returns 1. The
    // second runs InnerProc, which chains to this handler's 1 and adds 1, giving 2.
    On(w, [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER && !swapped) {
            swapped = true;
            gInnerOld = SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InnerProc));
        }
        return msg == WM_USER ? std::optional<LRESULT>(1) : std::nullopt;
    });
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 1);
    EXPECT_TRUE(gTrace.empty());
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 2) << "inner adds one after chaining";
    EXPECT_EQ(gTrace, (std::vector<std::string>{"inner"}));
}

}  // namespace
