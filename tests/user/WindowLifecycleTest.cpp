// Creating and destroying windows: message order, refusal, relations, slots and stale handles.
#include <cstring>

#include "UserTestSupport.h"

using namespace win;
using namespace usertest;

namespace {

class WindowLifecycleTest : public UserTest {};

// The creation parameter, parent, position, size and name must reach WM_NCCREATE and WM_CREATE
// unchanged. Both messages run the handler, so checked ends at 2.
TEST_F(WindowLifecycleTest, CreationSendsNcCreateCreateSizeMoveWithParam) {
    int marker = 42;
    const HWND parent = TopLevel(10, 10, 200, 150);
    // Clearing after the parent exists keeps only the messages caused by creating the child.
    Recorder::Get().Clear();
    int checked = 0;
    // Keyed by 0, this handler applies to every window without its own handler, including the
    // child, whose handle is not known yet.
    On(0, [&](HWND, UINT msg, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (msg != WM_NCCREATE && msg != WM_CREATE) return std::nullopt;
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        EXPECT_EQ(cs->lpCreateParams, &marker);
        EXPECT_EQ(cs->hwndParent, parent);
        EXPECT_EQ(cs->x, 5);
        EXPECT_EQ(cs->cx, 30);
        EXPECT_STREQ(cs->lpszName, "kid");
        ++checked;
        return std::nullopt;
    });
    const HWND child = CreateWindowExA(0, "TestWindow", "kid", WS_CHILD, 5, 6, 30, 20, parent,
                                       static_cast<HMENU>(7), 0, &marker);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(checked, 2);
    EXPECT_EQ(Recorder::Get().Messages(child),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    const auto sizes = Recorder::Get().Of(WM_SIZE);
    // WM_SIZE carries the client size with the width in the low word: 30 and 20 here, for a child
    // without a border.
    EXPECT_EQ(sizes.back().lParam, MAKELPARAM(30, 20));
    // The parent is told exactly once about its new child.
    const auto notes = Recorder::Get().Messages(parent, {WM_PARENTNOTIFY});
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetDlgItem(parent, 7), child);
    EXPECT_EQ(GetParent(child), parent);
}

TEST_F(WindowLifecycleTest, DestroyGoesDownWithDestroyAndUpWithNcDestroy) {
    const HWND top = TopLevel(0, 0, 200, 200);
    const HWND a = Child(top, 0, 0, 50, 50);
    const HWND a1 = Child(a, 0, 0, 10, 10);
    const HWND b = Child(top, 60, 0, 50, 50);
    Recorder::Get().Clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> seen;
    for (const Logged& l : Recorder::Get().log) {
        if (l.msg == WM_DESTROY || l.msg == WM_NCDESTROY) seen.emplace_back(l.hwnd, l.msg);
    }
    // WM_DESTROY goes parent before children, depth first (top, a, a1, b). WM_NCDESTROY goes
    // children before parent (a1, a, b, top).
    const std::vector<std::pair<HWND, UINT>> expected = {
        {top, WM_DESTROY},  {a, WM_DESTROY},   {a1, WM_DESTROY},  {b, WM_DESTROY},
        {a1, WM_NCDESTROY}, {a, WM_NCDESTROY}, {b, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(seen, expected);
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLifecycleTest, ChildrenStillExistDuringParentDestroy) {
    const HWND top = TopLevel(0, 0, 100, 100);
    const HWND kid = Child(top, 0, 0, 10, 10, 3);
    bool kidAlive = false;
    On(top, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // This runs inside the parent's WM_DESTROY, where the child and its id lookup must both
        // still work.
        if (msg == WM_DESTROY) kidAlive = IsWindow(kid) && GetDlgItem(top, 3) == kid;
        return std::nullopt;
    });
    DestroyWindow(top);
    EXPECT_TRUE(kidAlive);
}

TEST_F(WindowLifecycleTest, RefusedCreationLeavesNothingBehind) {
    struct Case {
        UINT msg;
        LRESULT answer;
    };
    for (const Case c : {Case{WM_NCCREATE, FALSE}, Case{WM_CREATE, -1}}) {
        SCOPED_TRACE(c.msg);
        // Static so that the captureless lambda below, which must convert to a procedure pointer,
        // can read the current case.
        static Case current;
        current = c;
        WNDCLASSA wc;
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            // Logs a WM_NULL through the recorder for each message; its result is ignored.
            RecordingProc(h, WM_NULL, 0, 0);
            if (m == current.msg) return current.answer;
            return DefWindowProcA(h, m, w, l);
        };
        wc.lpszClassName = "Refusing";
        ASSERT_NE(RegisterClassA(&wc), 0);
        // Either refusal must make creation return 0 and leave no window counted.
        EXPECT_EQ(CreateWindowExA(0, "Refusing", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr), 0u);
        EXPECT_EQ(user::Live().windows, 0u);
        // Unregistering lets the next case register the same class name again. It succeeds only if
        // no window of the class survived.
        EXPECT_TRUE(UnregisterClassA("Refusing", 0));
    }
}

TEST_F(WindowLifecycleTest, DestroyFromOwnHandlerIsSafe) {
    const HWND top = TopLevel(0, 0, 100, 100);
    const HWND kid = Child(top, 0, 0, 10, 10);
    On(kid, [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER) {
            // Destroying the parent destroys this child while its own handler is still running.
            // The send must still return the handler's 5.
            DestroyWindow(GetParent(h));  // destroys itself on the way
            return 5;
        }
        return std::nullopt;
    });
    EXPECT_EQ(SendMessageA(kid, WM_USER, 0, 0), 5);
    EXPECT_FALSE(IsWindow(kid));
    EXPECT_FALSE(IsWindow(top));
    // WM_CLOSE's default is to destroy.
    const HWND other = TopLevel(0, 0, 10, 10);
    SendMessageA(other, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(other));
}

TEST_F(WindowLifecycleTest, OwnedWindowsGoBeforeTheirOwner) {
    const HWND owner = TopLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // A WS_POPUP given a parent handle becomes owned rather than a child, yet GetParent still
    // reports the owner.
    const HWND popup = CreateWindowExA(0, "TestWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10,
                                       owner, 0, 0, nullptr);
    ASSERT_NE(popup, 0u);
    EXPECT_EQ(GetParent(popup), owner);
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner);
    Recorder::Get().Clear();
    DestroyWindow(owner);
    const auto destroys = Recorder::Get().Of(WM_DESTROY);
    // The owned popup gets WM_DESTROY before its owner.
    ASSERT_EQ(destroys.size(), 2u);
    EXPECT_EQ(destroys[0].hwnd, popup);
    EXPECT_EQ(destroys[1].hwnd, owner);
}

TEST_F(WindowLifecycleTest, StaleAndForeignHandlesFailEverywhere) {
    const HWND top = TopLevel(0, 0, 100, 100);
    ASSERT_TRUE(DestroyWindow(top));
    const HWND again = TopLevel(0, 0, 100, 100);  // may reuse the slot with a new generation
    ASSERT_NE(again, top);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));  // a handle of another kind
    // A destroyed handle, a brush handle and an arbitrary value must each be rejected by every
    // call, which returns its failure value.
    for (HWND bad : {top, static_cast<HWND>(brush), static_cast<HWND>(0x12345u)}) {
        SCOPED_TRACE(bad);
        RECT r{1, 2, 3, 4};
        POINT p{5, 6};
        char text[8] = "x";
        EXPECT_FALSE(IsWindow(bad));
        EXPECT_FALSE(DestroyWindow(bad));
        EXPECT_EQ(SendMessageA(bad, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessageA(bad, WM_USER, 0, 0));
        EXPECT_FALSE(GetWindowRect(bad, &r));
        EXPECT_FALSE(GetClientRect(bad, &r));
        EXPECT_FALSE(ShowWindow(bad, SW_SHOW));
        EXPECT_FALSE(MoveWindow(bad, 0, 0, 1, 1, TRUE));
        EXPECT_FALSE(SetWindowPos(bad, 0, 0, 0, 1, 1, 0));
        EXPECT_FALSE(ClientToScreen(bad, &p));
        EXPECT_EQ(SetWindowLongPtrA(bad, GWLP_USERDATA, 9), 0);
        EXPECT_EQ(GetWindowLongPtrA(bad, GWLP_WNDPROC), 0);
        EXPECT_EQ(GetWindowTextA(bad, text, sizeof text), 0);
        // A failed GetWindowTextA still writes an empty string into the buffer.
        EXPECT_STREQ(text, "");
        EXPECT_EQ(SetCapture(bad), 0u);
        EXPECT_EQ(SetFocus(bad), 0u);
        EXPECT_EQ(GetDC(bad), 0u);
        EXPECT_FALSE(InvalidateRect(bad, nullptr, TRUE));
        EXPECT_EQ(SetTimer(bad, 1, 10, nullptr), 0u);
        // A bad parent makes child creation fail as well.
        EXPECT_EQ(CreateWindowExA(0, "TestWindow", "", WS_CHILD, 0, 0, 1, 1, bad, 0, 0, nullptr),
                  0u);
    }
    DeleteObject(brush);
    // The window created after the stale one must be untouched by all these failures.
    EXPECT_TRUE(IsWindow(again));
}

TEST_F(WindowLifecycleTest, ClassesAreFoundWithoutCaseAndGuardedWhileInUse) {
    // Class lookup ignores case, while GetClassNameA returns the registered spelling, 10
    // characters long.
    const HWND w = TopLevel(0, 0, 10, 10, WS_POPUP, 0, "testwindow");
    ASSERT_NE(w, 0u);
    char name[32];
    EXPECT_EQ(GetClassNameA(w, name, sizeof name), 10);
    EXPECT_STREQ(name, "TestWindow");
    WNDCLASSA dup;
    dup.lpfnWndProc = RecordingProc;
    dup.lpszClassName = "TESTWINDOW";
    // Names that differ only in case clash.
    EXPECT_EQ(RegisterClassA(&dup), 0) << "a second class of the same name";
    EXPECT_FALSE(UnregisterClassA("TestWindow", 0)) << "windows of the class still exist";
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("TestWindow", 0));
    // Once unregistered, the class can no longer create windows, just like a name that was never
    // registered.
    EXPECT_EQ(CreateWindowExA(0, "TestWindow", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0u);
}

TEST_F(WindowLifecycleTest, SlotsHoldValuesAndStyles) {
    const HWND top = TopLevel(0, 0, 100, 100);
    const HWND kid = Child(top, 0, 0, 10, 10, 12);
    int object = 0;
    // SetWindowLongPtrA returns the previous value: 0 for fresh user data, and 12 when the id
    // changes to 13.
    EXPECT_EQ(SetWindowLongPtrA(kid, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object)), 0);
    EXPECT_EQ(GetWindowLongA(kid, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&object));
    EXPECT_EQ(GetWindowLongPtrA(kid, GWLP_ID), 12);
    EXPECT_EQ(SetWindowLongPtrA(kid, GWLP_ID, 13), 12);
    EXPECT_EQ(GetDlgCtrlID(kid), 13);
    EXPECT_TRUE(GetWindowLongPtrA(kid, GWL_STYLE) & WS_CHILD);
    EXPECT_EQ(GetWindowLongPtrA(kid, GWLP_HWNDPARENT), static_cast<LONG_PTR>(top));

    Recorder::Get().Clear();
    const LONG_PTR style = GetWindowLongPtrA(kid, GWL_STYLE);
    // Changing the style sends exactly WM_STYLECHANGING and then WM_STYLECHANGED to the window.
    SetWindowLongPtrA(kid, GWL_STYLE, style | WS_BORDER);
    EXPECT_EQ(Recorder::Get().Messages(kid),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_TRUE(GetWindowLongPtrA(kid, GWL_STYLE) & WS_BORDER);

    // Extra window bytes.
    WNDCLASSA wc;
    wc.lpfnWndProc = RecordingProc;
    // With 16 extra bytes, offset 8 holds a value, while offset 16 starts past the end and reads
    // as 0.
    wc.cbWndExtra = 16;
    wc.lpszClassName = "Extra";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND ex = CreateWindowExA(0, "Extra", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
    EXPECT_EQ(SetWindowLongPtrA(ex, 8, 77), 0);
    EXPECT_EQ(GetWindowLongPtrA(ex, 8), 77);
    EXPECT_EQ(GetWindowLongPtrA(ex, 16), 0) << "past the extra bytes";
}

TEST_F(WindowLifecycleTest, TextTravelsInTheAnsiCodePage) {
    const HWND w = TopLevel(0, 0, 10, 10);
    const char ansi[] = "caf\xE9 \x80";  // "café €" in Windows-1252
    ASSERT_TRUE(SetWindowTextA(w, ansi));
    char buf[16];
    // The lengths count code-page bytes without the terminator: 6 for the six characters.
    EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, ansi);
    EXPECT_EQ(GetWindowTextLengthA(w), 6);
    // Converting to UTF-8 turns each of the two high bytes into a multi-byte sequence.
    EXPECT_EQ(user::GetWindowTextUtf8(w), "caf\xC3\xA9 \xE2\x82\xAC");
    char small[4];
    // A 4-byte buffer receives 3 characters and the terminator, and the return value is the 3
    // copied.
    EXPECT_EQ(GetWindowTextA(w, small, sizeof small), 3);
    EXPECT_STREQ(small, "caf");
    EXPECT_TRUE(user::SetWindowTextUtf8(w, "\xE2\x9C\x93"));  // not in the code page
    // A character the code page cannot hold comes back as a single '?'.
    EXPECT_EQ(GetWindowTextA(w, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "?");
}

TEST_F(WindowLifecycleTest, DesktopIsARealWindowCoveringTheScreen) {
    const HWND desktop = GetDesktopWindow();
    ASSERT_TRUE(IsWindow(desktop));
    RECT r;
    ASSERT_TRUE(GetWindowRect(desktop, &r));
    // The desktop matches the 800x600 headless screen installed in SetUp.
    EXPECT_EQ(r.right, 800);
    EXPECT_EQ(r.bottom, 600);
    EXPECT_FALSE(DestroyWindow(desktop));
    const HWND top = TopLevel(0, 0, 10, 10);
    // GA_PARENT of a top-level window reaches the desktop, while GetParent gives 0. GA_ROOT from a
    // child stops at its top-level window.
    EXPECT_EQ(GetAncestor(top, GA_PARENT), desktop);
    EXPECT_EQ(GetParent(top), 0u) << "an unowned popup has no parent";
    EXPECT_EQ(GetAncestor(Child(top, 0, 0, 1, 1), GA_ROOT), top);
}

}  // namespace
