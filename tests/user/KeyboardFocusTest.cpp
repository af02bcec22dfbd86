// Keyboard focus, activation and key messages.
#include <functional>

#include "UserTestSupport.h"

using namespace win;
using namespace usertest;

namespace {

// Each test starts with a visible WS_OVERLAPPEDWINDOW top_ holding two 50x50 children, a_ (ID 1)
// and b_ (ID 2) side by side. The recorder is cleared so creation messages do not count.
class KeyboardFocusTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        top_ = TopLevel(0, 0, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        a_ = Child(top_, 0, 0, 50, 50, 1);
        b_ = Child(top_, 60, 0, 50, 50, 2);
        Recorder::Get().Clear();
    }
    HWND top_ = 0, a_ = 0, b_ = 0;
};

TEST_F(KeyboardFocusTest, ShowingActivatesAndTheDefaultGivesTheWindowFocus) {
    EXPECT_EQ(GetActiveWindow(), top_);
    // No child has been focused, so the focus rests on the activated top-level window itself.
    EXPECT_EQ(GetFocus(), top_);
}

TEST_F(KeyboardFocusTest, SetFocusTellsBothSidesInOrder) {
    // SetFocus returns the previous focus window.
    EXPECT_EQ(SetFocus(a_), top_);
    Recorder::Get().Clear();
    HWND focusDuringKill = 0;
    // While a_ handles WM_KILLFOCUS, GetFocus still reports a_; the focus changes only after the
    // kill message.
    On(a_, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_KILLFOCUS) focusDuringKill = GetFocus();
        return std::nullopt;
    });
    EXPECT_EQ(SetFocus(b_), a_);
    // Exactly two messages. The kill goes to the old window with the new one in wParam, then the
    // set goes to the new window with the old one in wParam.
    ASSERT_EQ(Recorder::Get().log.size(), 2u);
    const Logged kill = Recorder::Get().log[0];
    const Logged set = Recorder::Get().log[1];
    EXPECT_EQ(kill.hwnd, a_);
    EXPECT_EQ(kill.msg, WM_KILLFOCUS);
    EXPECT_EQ(kill.wParam, b_);
    EXPECT_EQ(set.hwnd, b_);
    EXPECT_EQ(set.msg, WM_SETFOCUS);
    EXPECT_EQ(set.wParam, a_);
    EXPECT_EQ(focusDuringKill, a_);
    EXPECT_EQ(GetFocus(), b_);
    Recorder::Get().Clear();
    // Focusing the current focus window returns it and sends nothing.
    EXPECT_EQ(SetFocus(b_), b_) << "no messages when nothing changes";
    EXPECT_TRUE(Recorder::Get().log.empty());
}

TEST_F(KeyboardFocusTest, KeysGoToTheFocusWindowAndAltMakesSystemKeys) {
    SetFocus(a_);
    Recorder::Get().Clear();
    screen_->KeyPress('Q');
    screen_->KeyDown(VK_MENU);
    screen_->KeyPress('F');
    screen_->KeyUp(VK_MENU);
    screen_->KeyPress(VK_F10);
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Logged& l : Recorder::Get().log) {
        if (l.hwnd == a_ && l.msg >= WM_KEYFIRST && l.msg <= WM_KEYLAST)
            got.emplace_back(l.msg, l.wParam);
    }
    // Q without Shift gives a lowercase WM_CHAR. While Alt is held every key becomes a SYS message
    // and its character a WM_SYSCHAR. F10 alone is also a system key.
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'Q'},        {WM_CHAR, 'q'},         {WM_KEYUP, 'Q'},
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'},   {WM_SYSCHAR, 'f'},
        {WM_SYSKEYUP, 'F'},       {WM_SYSKEYUP, VK_MENU}, {WM_SYSKEYDOWN, VK_F10},
        {WM_SYSKEYUP, VK_F10},
    };
    EXPECT_EQ(got, expected);
    // Alt+F opened the menu by mnemonic; F10 alone opened it too. Alt released after a letter
    // does not open it a second time.
    std::vector<WPARAM> menus;
    // The menu commands go to the top-level window, not to the focused child.
    for (const Logged& l : Recorder::Get().Of(WM_SYSCOMMAND)) {
        EXPECT_EQ(l.hwnd, top_);
        menus.push_back(l.wParam);
    }
    EXPECT_EQ(menus, (std::vector<WPARAM>{SC_KEYMENU, SC_KEYMENU}));
}

TEST_F(KeyboardFocusTest, AltAloneOpensTheMenuAndAltF4Closes) {
    // Alt pressed and released with no other key in between sends SC_KEYMENU.
    screen_->KeyPress(VK_MENU);
    ASSERT_EQ(Recorder::Get().Of(WM_SYSCOMMAND).size(), 1u);
    EXPECT_EQ(Recorder::Get().Of(WM_SYSCOMMAND)[0].wParam, SC_KEYMENU);
    screen_->KeyDown(VK_MENU);
    // Alt+F4 closes, destroying top_.
    screen_->KeyPress(VK_F4);
    screen_->KeyUp(VK_MENU);
    EXPECT_FALSE(IsWindow(top_));
}

TEST_F(KeyboardFocusTest, KeyStateIsSynchronousAndAsync) {
    SetFocus(a_);
    SHORT inHandler = 0;
    On(a_, [&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_KEYDOWN && w == 'X') inHandler = GetKeyState(VK_CONTROL);
        return std::nullopt;
    });
    // With auto-pump off, key events queue without being retrieved. GetAsyncKeyState sees the
    // physical key at once; GetKeyState changes only as the messages are retrieved.
    screen_->SetAutoPump(false);
    screen_->KeyDown(VK_CONTROL);
    EXPECT_LT(GetAsyncKeyState(VK_CONTROL), 0) << "the physical key is down";
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "its message has not been retrieved yet";
    screen_->KeyPress('X');
    // By the time X's WM_KEYDOWN is handled, Ctrl's down message has been retrieved, so the
    // handler sees Ctrl down (negative).
    screen_->Pump();
    screen_->SetAutoPump(true);
    EXPECT_LT(inHandler, 0);
    screen_->KeyUp(VK_CONTROL);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    // The low bit is the toggle state.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0);
    screen_->KeyPress(VK_CAPITAL);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1) << "Caps Lock toggled";
    Recorder::Get().Clear();
    // With Caps Lock on, an unshifted A gives uppercase 'A'.
    screen_->KeyPress('A');
    EXPECT_EQ(Recorder::Get().Of(WM_CHAR).at(0).wParam, static_cast<WPARAM>('A'));
    screen_->MoveMouse(10, 40);
    screen_->PressButton();
    // Mouse buttons follow the same split: the queued state is down while pressed, and the async
    // state is up after release.
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    screen_->ReleaseButton();
    EXPECT_GE(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(KeyboardFocusTest, RepeatAndReleaseBitsInLParam) {
    SetFocus(a_);
    screen_->KeyDown('Z');
    screen_->KeyDown('Z');
    screen_->KeyUp('Z');
    std::vector<LPARAM> bits;
    for (const Logged& l : Recorder::Get().log) {
        if (l.hwnd == a_ && (l.msg == WM_KEYDOWN || l.msg == WM_KEYUP)) {
            bits.push_back(l.lParam & (KF_REPEAT_BIT | KF_UP_BIT));
        }
    }
    // The first press carries neither bit. The second KeyDown without a release gets
    // KF_REPEAT_BIT, and the release carries both bits.
    EXPECT_EQ(bits, (std::vector<LPARAM>{0, KF_REPEAT_BIT, KF_REPEAT_BIT | KF_UP_BIT}));
}

TEST_F(KeyboardFocusTest, TypedTextArrivesAsAnsiCharacters) {
    SetFocus(b_);
    Recorder::Get().Clear();
    // UTF-8 input is delivered in single-byte ANSI: é and € map to 0xE9 and 0x80, and ✓, having no
    // such code, becomes '?'.
    screen_->TypeText("a\xC3\xA9\xE2\x82\xAC\xE2\x9C\x93");  // a é € ✓
    std::vector<WPARAM> chars;
    for (const Logged& l : Recorder::Get().Of(WM_CHAR)) {
        EXPECT_EQ(l.hwnd, b_);
        chars.push_back(l.wParam);
    }
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0xE9, 0x80, '?'}));
}

TEST_F(KeyboardFocusTest, DisabledOrDestroyedFocusTakesNoKeys) {
    SetFocus(a_);
    EnableWindow(a_, FALSE);
    // Disabling the focus window clears the focus instead of moving it elsewhere.
    EXPECT_EQ(GetFocus(), 0u) << "disabling the focus window takes the focus away";
    EXPECT_EQ(SetFocus(a_), 0u) << "a disabled window cannot take the focus";
    EnableWindow(a_, TRUE);
    SetFocus(a_);
    EnableWindow(top_, FALSE);
    Recorder::Get().Clear();
    screen_->KeyPress('K');
    // The focus stays on a_, but keys are withheld because top_ is disabled.
    EXPECT_EQ(Recorder::Get().Count(a_, WM_KEYDOWN), 0) << "its top-level window is disabled";
    EnableWindow(top_, TRUE);
    SetFocus(b_);
    DestroyWindow(b_);
    // Destroying the focus window leaves no focus.
    EXPECT_EQ(GetFocus(), 0u);
    screen_->KeyPress('K');  // goes to the active window as a system key, nothing crashes
    // With nothing focused, the key goes to the active window as WM_SYSKEYDOWN.
    EXPECT_EQ(Recorder::Get().Count(top_, WM_SYSKEYDOWN), 1);
}

TEST_F(KeyboardFocusTest, ActivationMovesBetweenTopLevelWindows) {
    SetFocus(a_);
    // Showing a new top-level window activates and focuses it, so a_ gets one WM_KILLFOCUS.
    const HWND other = TopLevel(400, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_EQ(Recorder::Get().Count(a_, WM_KILLFOCUS), 1);
    // Focusing a window of another top-level activates it.
    SetFocus(b_);
    EXPECT_EQ(GetActiveWindow(), top_);
    EXPECT_EQ(GetFocus(), b_);
    // Hiding the active window activates the next one.
    ShowWindow(top_, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), other);
    DestroyWindow(other);
    // top_ is hidden and other is destroyed, so nothing can be activated.
    EXPECT_EQ(GetActiveWindow(), 0u);
}

// Where no window manager hands out the display's keyboard focus, activating a window of ours
// must: a dialog that closes gives it back to the window that opened it.
TEST_F(KeyboardFocusTest, ActivationGivesTheDisplaysFocusAndAClosedDialogGivesItBack) {
    // NativeFocus is the window the display currently gives keyboard focus.
    EXPECT_EQ(screen_->NativeFocus(), top_) << "shown and activated";
    struct Case {
        const char* how;
        std::function<void(HWND)> close;
    };
    const Case cases[] = {
        {"destroyed", [](HWND d) { DestroyWindow(d); }},
        {"hidden", [](HWND d) { ShowWindow(d, SW_HIDE); }},
    };
    // Whether the dialog is destroyed or only hidden, activation and the display's focus must
    // return to its owner top_.
    for (const Case& c : cases) {
        const HWND dialog = CreateWindowExA(0, "TestWindow", "dialog",
                                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50,
                                            50, 200, 100, top_, 0, 0, nullptr);
        ASSERT_NE(dialog, 0u);
        // The owner is disabled, as for a modal dialog, and re-enabled before closing, so top_ can
        // take the activation back.
        EnableWindow(top_, FALSE);  // modal
        EXPECT_EQ(GetActiveWindow(), dialog) << c.how;
        EXPECT_EQ(screen_->NativeFocus(), dialog) << c.how;
        EnableWindow(top_, TRUE);
        c.close(dialog);
        EXPECT_EQ(GetActiveWindow(), top_) << c.how;
        EXPECT_EQ(screen_->NativeFocus(), top_) << c.how;
        EXPECT_TRUE(GetFocus() == top_ || IsChild(top_, GetFocus())) << c.how << ": keys go there";
        // The hidden case leaves the dialog alive; destroying it makes the next case start clean.
        if (IsWindow(dialog)) DestroyWindow(dialog);
    }
}

TEST_F(KeyboardFocusTest, TheDisplaysLateFocusNewsActivatesNoHiddenOrDisabledWindow) {
    const HWND other = TopLevel(400, 0, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(screen_->NativeFocus(), other);
    // The display focusing a window itself is taken as it is, not echoed back.
    user::NativeFocusChanged(top_, true);
    EXPECT_EQ(GetActiveWindow(), top_);
    EXPECT_EQ(screen_->NativeFocus(), other);

    ShowWindow(other, SW_HIDE);
    // The report about other arrives after other was hidden, so it is ignored.
    user::NativeFocusChanged(other, true);
    EXPECT_EQ(GetActiveWindow(), top_) << "hidden since";

    ShowWindow(other, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), other);
    EnableWindow(top_, FALSE);
    // A disabled window ignores the report, and other stays active.
    user::NativeFocusChanged(top_, true);
    EXPECT_EQ(GetActiveWindow(), other) << "disabled under a modal window";
    EnableWindow(top_, TRUE);
    DestroyWindow(other);
}

}  // namespace
