// Positions, sizes, frames, z-order and visibility.
#include "UserTestSupport.h"

using namespace win;
using namespace usertest;

namespace {

class GeometryTest : public UserTest {};

bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each case makes a 200x150 window at (20,30), so the window rectangle must be {20,30,220,180}
// whatever the frame. The frame is then rebuilt from the client rectangle with AdjustWindowRectEx,
// and the result must land exactly on the window rectangle.
TEST_F(GeometryTest, FramesShrinkTheClientAreaAsAdjustWindowRectSays) {
    struct Case {
        DWORD style;
        DWORD exStyle;
    };
    // The WS_OVERLAPPED case gets a caption it did not ask for, which is why the check below reads
    // GWL_STYLE back instead of passing c.style.
    const Case cases[] = {
        {WS_POPUP, 0},
        {WS_POPUP | WS_BORDER, 0},
        {WS_OVERLAPPEDWINDOW, 0},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0},
        {WS_POPUP | WS_DLGFRAME, WS_EX_CLIENTEDGE},
        {WS_OVERLAPPED, 0},  // an overlapped window always gets a caption
    };
    for (const Case& c : cases) {
        // The style in hex goes into every failure message, so a failing case can be identified.
        SCOPED_TRACE(testing::Message() << std::hex << c.style);
        const HWND w = TopLevel(20, 30, 200, 150, c.style, c.exStyle);
        RECT wr, cr;
        ASSERT_TRUE(GetWindowRect(w, &wr));
        ASSERT_TRUE(GetClientRect(w, &cr));
        EXPECT_TRUE(Same(wr, {20, 30, 220, 180}));
        POINT origin{0, 0};
        ClientToScreen(w, &origin);
        // Client rectangle in screen coordinates; the frame is whatever lies between it and the
        // window rectangle.
        RECT adjusted{origin.x, origin.y, origin.x + cr.right, origin.y + cr.bottom};
        // FALSE for bMenu: the adjustment adds no menu bar height.
        AdjustWindowRectEx(&adjusted, static_cast<DWORD>(GetWindowLongPtrA(w, GWL_STYLE)), FALSE,
                           c.exStyle);
        EXPECT_TRUE(Same(adjusted, wr));
        DestroyWindow(w);
    }
    // With TopLevel's default style the expected client area is the whole 100x50, meaning no frame
    // at all.
    const HWND plain = TopLevel(0, 0, 100, 50);
    RECT cr;
    GetClientRect(plain, &cr);
    EXPECT_TRUE(Same(cr, {0, 0, 100, 50}));
    const HWND captioned = TopLevel(0, 0, 100, 50, WS_OVERLAPPEDWINDOW);
    GetClientRect(captioned, &cr);
    // WS_OVERLAPPEDWINDOW's frame costs 4 pixels a side here, so width 100 - 8 = 92. The height
    // also loses the caption: 50 - 8 - SM_CYCAPTION.
    EXPECT_EQ(cr.right, 100 - 8);
    EXPECT_EQ(cr.bottom, 50 - 8 - GetSystemMetrics(SM_CYCAPTION));
}

// Screen position of the leaf's client origin is the sum of each window's offset plus one pixel
// per WS_BORDER crossed. Horizontally: top at 100, its border 1, mid at 10, its border 1, leaf at
// 5, which gives 117. Vertically: 50 + 1 + 20 + 1 + 6 = 78.
TEST_F(GeometryTest, CoordinatesMapThroughNestedChildren) {
    const HWND top = TopLevel(100, 50, 400, 300, WS_POPUP | WS_BORDER | WS_VISIBLE);
    const HWND mid = Child(top, 10, 20, 200, 200, 1, WS_CHILD | WS_VISIBLE | WS_BORDER);
    const HWND leaf = Child(mid, 5, 6, 50, 50);
    POINT p{0, 0};
    ASSERT_TRUE(ClientToScreen(leaf, &p));
    EXPECT_EQ(p.x, 100 + 1 + 10 + 1 + 5);
    EXPECT_EQ(p.y, 50 + 1 + 20 + 1 + 6);
    // The round trip must come back to exactly the leaf's origin.
    ASSERT_TRUE(ScreenToClient(leaf, &p));
    EXPECT_EQ(p.x, 0);
    POINT pts[2] = {{0, 0}, {3, 4}};
    // Mapping into top's client coordinates leaves out top's screen position and its border. The
    // return value packs the offset that was added, so its low word equals pts[0].x, 16, because
    // pts[0] started at 0.
    const int delta = MapWindowPoints(leaf, top, pts, 2);
    EXPECT_EQ(pts[0].x, 10 + 1 + 5);  // the top window's own border is outside its client area
    EXPECT_EQ(pts[1].y, 4 + 20 + 1 + 6);
    EXPECT_EQ(GET_X_LPARAM(delta), pts[0].x);
    POINT s{0, 0};
    // A null destination window means screen coordinates, giving the same 117 as ClientToScreen.
    MapWindowPoints(leaf, 0, &s, 1);
    EXPECT_EQ(s.x, 117);
    RECT wr;
    GetWindowRect(leaf, &wr);
    // The leaf's window rectangle starts at its client origin, so the leaf has no frame of its
    // own.
    EXPECT_TRUE(Same(wr, {117, 78, 167, 128}));
}

// The filter on {WM_MOVE, WM_SIZE} separates the two notifications: a pure move must send only
// WM_MOVE, a pure resize only WM_SIZE, and a change to neither sends nothing.
TEST_F(GeometryTest, MoveAndResizeReportWithMoveAndSize) {
    const HWND top = TopLevel(0, 0, 300, 300);
    const HWND kid = Child(top, 10, 10, 50, 50);
    Recorder::Get().Clear();
    // Size stays 50x50; only x changes, from 10 to 20.
    MoveWindow(kid, 20, 10, 50, 50, TRUE);
    EXPECT_EQ(Recorder::Get().Messages(kid, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
    Recorder::Get().Clear();
    // SWP_NOMOVE makes the 99,99 position ignored, so only the 70x40 size applies. Its lParam
    // packs width then height.
    SetWindowPos(kid, 0, 99, 99, 70, 40, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(Recorder::Get().Messages(kid, {WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_SIZE}));
    EXPECT_EQ(Recorder::Get().Of(WM_SIZE)[0].lParam, MAKELPARAM(70, 40));
    Recorder::Get().Clear();
    // With both NOMOVE and NOSIZE, the 1x1 size is ignored as well.
    SetWindowPos(kid, 0, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(Recorder::Get().Messages(kid, {WM_MOVE, WM_SIZE}).empty());
    RECT r;
    GetWindowRect(kid, &r);
    // top sits at the origin with no frame, so kid's screen rectangle is its own: x 20, y 10, size
    // 70x40, which gives {20,10,90,50}.
    EXPECT_TRUE(Same(r, {20, 10, 90, 50}));
    // A top-level window that moves keeps its surface; one that grows gets a new one.
    MoveWindow(top, 50, 60, 300, 300, TRUE);
    user::Surface s;
    // The surface's windowRect follows a plain move to {50,60,350,360}.
    ASSERT_TRUE(user::GetSurface(top, &s));
    EXPECT_TRUE(Same(s.windowRect, {50, 60, 350, 360}));
    MoveWindow(top, 50, 60, 320, 310, TRUE);
    ASSERT_TRUE(user::GetSurface(top, &s));
    BITMAP bm;
    // After the resize, the surface bitmap has the new 320x310 size.
    GetObjectA(s.bitmap, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 320);
    EXPECT_EQ(bm.bmHeight, 310);
}

// Children are created in the order a, b, c. Each new child goes to the bottom, so a is first
// (GW_CHILD) and c is last.
TEST_F(GeometryTest, ZOrderOfSiblingsAndTheTopmostBand) {
    const HWND top = TopLevel(0, 0, 300, 300);
    const HWND a = Child(top, 0, 0, 10, 10, 1);
    const HWND b = Child(top, 0, 0, 10, 10, 2);
    const HWND c = Child(top, 0, 0, 10, 10, 3);
    EXPECT_EQ(GetWindow(top, GW_CHILD), a) << "new children go to the bottom";
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), 0u);
    // HWND_TOP moves c to the front: c, a, b.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);
    // Passing sibling a as insert-after places c directly below a: a, c, b.
    SetWindowPos(c, a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), c);
    // a goes to the bottom, giving c, b, a, so c is the first child again.
    SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(b, GW_HWNDLAST), a);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);

    // later is created after pinned but lacks WS_EX_TOPMOST, so pinned stays above it and also
    // wins the hit test at (5,5), which both windows cover.
    const HWND pinned = TopLevel(0, 0, 50, 50, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST);
    const HWND later = TopLevel(0, 0, 50, 50);
    EXPECT_EQ(GetTopWindow(0), pinned) << "a topmost window stays above newer ones";
    EXPECT_EQ(WindowFromPoint({5, 5}), pinned);
    // pinned leaves the topmost band; raising later then puts later above pinned.
    SetWindowPos(pinned, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(later, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint({5, 5}), later);
    SetWindowPos(later, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongPtrA(later, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // HWND_TOPMOST both sets the extended style bit and passes the flag on to the native window's
    // description.
    EXPECT_TRUE(screen_->Native(later)->desc.topmost);
}

TEST_F(GeometryTest, ShowAndHideSendShowWindowAndReachTheDisplay) {
    const HWND w = TopLevel(0, 0, 100, 100, WS_POPUP);
    // The native window is created only on first show.
    EXPECT_EQ(screen_->Native(w), nullptr) << "no native window before it is first shown";
    Recorder::Get().Clear();
    // ShowWindow returns the earlier visibility: FALSE here, TRUE for the hide below.
    EXPECT_FALSE(ShowWindow(w, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(w));
    ASSERT_NE(screen_->Native(w), nullptr);
    EXPECT_TRUE(screen_->Native(w)->visible);
    EXPECT_NE(GetActiveWindow(), w) << "SW_SHOWNA does not activate";
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(screen_->Native(w)->visible);
    // One WM_SHOWWINDOW for the show and one for the hide.
    EXPECT_EQ(Recorder::Get().Messages(w, {WM_SHOWWINDOW}),
              (std::vector<UINT>{WM_SHOWWINDOW, WM_SHOWWINDOW}));
    // Unlike SW_SHOWNA, SWP_SHOWWINDOW without SWP_NOACTIVATE activates.
    SetWindowPos(w, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_EQ(GetActiveWindow(), w);
    const HWND kid = Child(w, 0, 0, 10, 10);
    ShowWindow(w, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(kid)) << "visibility includes the ancestors";
    // The child keeps its own WS_VISIBLE bit even though it is not visible.
    EXPECT_TRUE(GetWindowLongPtrA(kid, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(GeometryTest, MinimizeMaximizeAndRestore) {
    // other is far from the pixel sampled at (100,50) and can take the activation when w is
    // minimized.
    const HWND other = TopLevel(600, 500, 50, 50, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND w = TopLevel(10, 20, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Pump and Clear keep the creation messages out of the record.
    Pump();
    Recorder::Get().Clear();
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    // Maximized, the window rectangle covers the whole 800x600 screen.
    EXPECT_TRUE(Same(r, {0, 0, 800, 600}));
    auto sizes = Recorder::Get().Of(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    // Several WM_SIZE messages may arrive, so only the last one's reason is checked.
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);
    EXPECT_EQ(screen_->Native(w)->state, user::NativeState::Maximized);

    Recorder::Get().Clear();
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_FALSE(IsZoomed(w));
    sizes = Recorder::Get().Of(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].wParam, SIZE_MINIMIZED);
    EXPECT_EQ(GetActiveWindow(), other) << "a minimized window gives up the activation";
    // (100,50) lay inside w's restored rectangle {10,20,210,120}; minimized, it shows the desktop
    // colour.
    EXPECT_EQ(screen_->ScreenPixel(100, 50), GetSysColor(COLOR_BACKGROUND)) << "not on screen";

    Recorder::Get().Clear();
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    GetWindowRect(w, &r);
    // Restoring a minimized window that was maximized gives the rectangle from before maximizing.
    EXPECT_TRUE(Same(r, {10, 20, 210, 120})) << "back where it was before maximizing";
    sizes = Recorder::Get().Of(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, SIZE_RESTORED);

    // The display reports the user's own minimizing.
    Recorder::Get().Clear();
    // A state change reported by the native side is applied and sent as exactly one WM_SIZE.
    user::NativeStateChanged(w, user::NativeState::Minimized);
    EXPECT_TRUE(IsIconic(w));
    EXPECT_EQ(Recorder::Get().Of(WM_SIZE).size(), 1u);
}

// The native description is derived from the styles: WS_OVERLAPPEDWINDOW gives a resizable,
// captioned window on the taskbar; WS_EX_TOOLWINDOW keeps it off the taskbar; WS_POPUP gives the
// Popup kind. The title follows SetWindowTextA.
TEST_F(GeometryTest, ToolWindowsAndPopupsStayOffTheTaskbar) {
    const HWND app = TopLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND tool = TopLevel(0, 0, 100, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE, WS_EX_TOOLWINDOW);
    const HWND popup = TopLevel(0, 0, 100, 100, WS_POPUP | WS_BORDER | WS_VISIBLE);
    SetWindowTextA(app, "Linkquill");
    EXPECT_FALSE(screen_->Native(app)->desc.skipTaskbar);
    EXPECT_TRUE(screen_->Native(app)->desc.caption);
    EXPECT_TRUE(screen_->Native(app)->desc.resizable);
    EXPECT_EQ(screen_->Native(app)->desc.title, "Linkquill");
    EXPECT_TRUE(screen_->Native(tool)->desc.skipTaskbar);
    EXPECT_EQ(screen_->Native(popup)->desc.kind, user::NativeKind::Popup);
}

TEST_F(GeometryTest, SetParentMovesAWindowBetweenTrees) {
    const HWND a = TopLevel(0, 0, 200, 200);
    const HWND b = TopLevel(300, 0, 200, 200);
    const HWND kid = Child(a, 10, 10, 50, 50, 4);
    // SetParent returns the old parent. Control ID 4 moves with kid, so GetDlgItem finds it only
    // under b.
    EXPECT_EQ(SetParent(kid, b), a);
    EXPECT_EQ(GetParent(kid), b);
    EXPECT_EQ(GetDlgItem(b, 4), kid);
    EXPECT_EQ(GetDlgItem(a, 4), 0u);
    RECT r;
    GetWindowRect(kid, &r);
    // kid keeps its client-relative 10,10; inside b at x 300 that is 310.
    EXPECT_EQ(r.left, 310) << "the same position, now in the new parent";
    EXPECT_EQ(WindowFromPoint({320, 20}), kid);
    // Putting b inside its own child fails with 0, and kid remains b's child.
    EXPECT_EQ(SetParent(b, kid), 0u) << "a window cannot go inside its own child";
    // A null parent makes kid top-level: its parent becomes the desktop and WS_CHILD is cleared.
    EXPECT_EQ(SetParent(kid, 0), b);
    EXPECT_EQ(GetAncestor(kid, GA_PARENT), GetDesktopWindow());
    EXPECT_FALSE(GetWindowLongPtrA(kid, GWL_STYLE) & WS_CHILD);
    EXPECT_TRUE(IsWindowVisible(kid));
    DestroyWindow(b);
    EXPECT_TRUE(IsWindow(kid)) << "no longer b's child";
}

TEST_F(GeometryTest, RectangleHelpers) {
    RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, r;
    EXPECT_TRUE(IntersectRect(&r, &a, &b));
    EXPECT_TRUE(Same(r, {5, 5, 10, 10}));
    EXPECT_TRUE(UnionRect(&r, &a, &b));
    EXPECT_TRUE(Same(r, {0, 0, 15, 15}));
    const RECT far{20, 20, 30, 30};
    // Disjoint rectangles: FALSE, and r comes back empty.
    EXPECT_FALSE(IntersectRect(&r, &a, &far));
    EXPECT_TRUE(IsRectEmpty(&r));
    const RECT left{0, 0, 4, 10};
    // left spans a's full height, so what remains is still one rectangle, {4,0,10,10}.
    EXPECT_TRUE(SubtractRect(&r, &a, &left));
    EXPECT_TRUE(Same(r, {4, 0, 10, 10}));
    // b only cuts a corner; the remainder is no rectangle, so SubtractRect returns a unchanged.
    EXPECT_TRUE(SubtractRect(&r, &a, &b)) << "a corner cut leaves the rectangle whole";
    EXPECT_TRUE(Same(r, a));
    EXPECT_TRUE(PtInRect(&a, {9, 9}));
    // The right edge is exclusive.
    EXPECT_FALSE(PtInRect(&a, {10, 9}));
    // Starting from a: inflating by 1,2 gives {-1,-2,11,12}, and offsetting by 1,1 gives
    // {0,-1,12,13}.
    InflateRect(&r, 1, 2);
    OffsetRect(&r, 1, 1);
    EXPECT_TRUE(Same(r, {0, -1, 12, 13}));
}

}  // namespace
