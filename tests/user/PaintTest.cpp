// Invalidation and WM_PAINT, window DCs clipped to what is visible, the non-client frame, and
// what reaches the screen.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "UserTestSupport.h"

using namespace win;
using namespace usertest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class PaintTest : public UserTest {
  protected:
    // The window paints its whole update area in one colour and records what BeginPaint said.
    void PaintWith(HWND hwnd, COLORREF color) {
        // Records the window, paint rectangle and erase flag from BeginPaint, fills the rectangle,
        // and returns 0 so the default handling does not also run.
        On(hwnd, [this, color](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (msg != WM_PAINT) return std::nullopt;
            PAINTSTRUCT ps;
            const HDC hdc = BeginPaint(h, &ps);
            painted_.push_back({h, ps.rcPaint, ps.fErase});
            const HBRUSH brush = CreateSolidBrush(color);
            FillRect(hdc, &ps.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(h, &ps);
            return 0;
        });
    }
    // One entry per WM_PAINT handled through PaintWith, in the order the handlers ran.
    struct Painted {
        HWND hwnd;
        RECT rc;
        BOOL fErase;
    };
    std::vector<Painted> painted_;
};

// Compares all four edges, since RECT has no equality operator.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(PaintTest, InvalidationsMergeIntoOnePaintAfterPostedMessages) {
    const HWND w = TopLevel(10, 10, 200, 100, WS_POPUP);
    PaintWith(w, kRed);
    // The window was created hidden; showing it invalidates the whole client (0, 0, 200, 100),
    // covered by one paint.
    ShowWindow(w, SW_SHOW);
    Pump();
    ASSERT_EQ(painted_.size(), 1u);
    EXPECT_TRUE(Same(painted_[0].rc, {0, 0, 200, 100}));
    painted_.clear();
    Recorder::Get().Clear();

    RECT a{10, 10, 20, 20}, b{50, 40, 60, 90};
    InvalidateRect(w, &a, FALSE);
    InvalidateRect(w, &b, FALSE);
    PostMessageA(w, WM_USER, 0, 0);
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    // Separate invalid rectangles are reported as their bounding box: (10, 10, 20, 20) and (50,
    // 40, 60, 90) give (10, 10, 60, 90).
    EXPECT_TRUE(Same(update, {10, 10, 60, 90}));
    Pump();
    // WM_PAINT comes only once no posted messages remain, so the WM_USER posted later is still
    // handled first.
    EXPECT_EQ(Recorder::Get().Messages(w, {WM_USER, WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_USER, WM_PAINT}))
        << "no erase was asked for";
    ASSERT_EQ(painted_.size(), 1u);
    EXPECT_TRUE(Same(painted_[0].rc, {10, 10, 60, 90}));
    EXPECT_FALSE(GetUpdateRect(w, &update, FALSE));

    // Asking for an erase makes BeginPaint erase with the class brush first.
    Recorder::Get().Clear();
    painted_.clear();
    InvalidateRect(w, nullptr, TRUE);
    RECT outside{500, 500, 600, 600};
    InvalidateRect(w, &outside, TRUE);  // clipped to the client area
    Pump();
    // Erasing happens inside BeginPaint, so WM_ERASEBKGND is logged after WM_PAINT.
    EXPECT_EQ(Recorder::Get().Messages(w, {WM_PAINT, WM_ERASEBKGND}),
              (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    ASSERT_EQ(painted_.size(), 1u);
    // The outside rectangle added nothing, so the paint still covers just the client area.
    EXPECT_TRUE(Same(painted_[0].rc, {0, 0, 200, 100}));
    EXPECT_FALSE(painted_[0].fErase) << "the class brush erased it";
}

TEST_F(PaintTest, ValidateAndUpdateWindowControlWhenPaintingHappens) {
    const HWND w = TopLevel(0, 0, 100, 100);
    PaintWith(w, kRed);
    Pump();
    painted_.clear();
    InvalidateRect(w, nullptr, FALSE);
    // Validating everything cancels the pending paint, leaving Pump nothing to deliver.
    ValidateRect(w, nullptr);
    Pump();
    EXPECT_TRUE(painted_.empty());
    RECT r{0, 0, 100, 30};
    InvalidateRect(w, nullptr, FALSE);
    ValidateRect(w, &r);  // a whole band: the rest stays invalid
    RECT update;
    GetUpdateRect(w, &update, FALSE);
    // The validated band spans the full width, so what remains invalid is still a rectangle, (0,
    // 30, 100, 100).
    EXPECT_TRUE(Same(update, {0, 30, 100, 100}));
    EXPECT_TRUE(UpdateWindow(w));
    ASSERT_EQ(painted_.size(), 1u) << "UpdateWindow paints before returning";
    EXPECT_TRUE(Same(painted_[0].rc, {0, 30, 100, 100}));
    painted_.clear();
    UpdateWindow(w);
    EXPECT_TRUE(painted_.empty()) << "nothing left to paint";
}

TEST_F(PaintTest, HandlerThatDoesNotValidateIsNotAskedForever) {
    const HWND w = TopLevel(0, 0, 50, 50);
    int paints = 0;
    On(w, [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_PAINT) {
            ++paints;
            return 0;  // no BeginPaint
        }
        return std::nullopt;
    });
    Pump();
    // Though the handler never called BeginPaint, Pump returns with one paint counted rather than
    // receiving WM_PAINT over and over.
    EXPECT_EQ(paints, 1);
}

TEST_F(PaintTest, ParentsPaintBeforeChildrenAndRedrawWindowReachesDescendants) {
    const HWND top = TopLevel(0, 0, 200, 200);
    const HWND kid = Child(top, 10, 10, 50, 50);
    const HWND grandkid = Child(kid, 5, 5, 20, 20);
    PaintWith(top, kWhite);
    PaintWith(kid, kGreen);
    PaintWith(grandkid, kBlue);
    Pump();
    ASSERT_EQ(painted_.size(), 3u);
    EXPECT_EQ(painted_[0].hwnd, top);
    EXPECT_EQ(painted_[1].hwnd, kid);
    EXPECT_EQ(painted_[2].hwnd, grandkid);
    painted_.clear();
    RedrawWindow(top, nullptr, 0, RDW_INVALIDATE);
    Pump();
    ASSERT_EQ(painted_.size(), 1u) << "without RDW_ALLCHILDREN only the window itself";
    painted_.clear();
    RECT part{0, 0, 20, 20};  // in top's client coordinates
    // part is (0, 0, 20, 20) in top's client; kid starts at (10, 10), so it gets (0, 0, 10, 10) in
    // its own coordinates, and grandkid, at (5, 5) inside kid, gets (0, 0, 5, 5).
    RedrawWindow(top, &part, 0, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // It covers a corner of kid and, through kid, a corner of grandkid.
    ASSERT_EQ(painted_.size(), 3u) << "painted before RedrawWindow returned";
    EXPECT_EQ(painted_[1].hwnd, kid);
    EXPECT_TRUE(Same(painted_[1].rc, {0, 0, 10, 10}));
    EXPECT_EQ(painted_[2].hwnd, grandkid);
    EXPECT_TRUE(Same(painted_[2].rc, {0, 0, 5, 5}));
}

TEST_F(PaintTest, DrawingThroughAParentsDCLeavesItsChildAndUpperSiblingsAlone) {
    const HWND top = TopLevel(100, 100, 200, 150);
    const HWND kid = Child(top, 20, 30, 50, 40, 1);
    const HWND lower = Child(top, 120, 10, 50, 50, 2);
    const HWND upper = Child(top, 100, 0, 40, 40, 3);
    // Created last, upper would go below its older siblings; raising it puts it above lower where
    // they overlap.
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    PaintWith(top, kWhite);
    PaintWith(kid, kGreen);
    PaintWith(lower, kRed);
    PaintWith(upper, kGreen);
    Pump();

    // On screen, top's client starts at (100, 100), kid spans (120, 130) to (170, 170), lower
    // (220, 110) to (270, 160) and upper (200, 100) to (240, 140).
    const HDC dc = GetDC(top);
    ASSERT_NE(dc, 0u);
    const HBRUSH blue = CreateSolidBrush(kBlue);
    RECT all{0, 0, 200, 150};
    FillRect(dc, &all, blue);
    EXPECT_EQ(GetPixel(dc, 0, 0), kBlue);
    // (25, 35) lies inside kid, which the parent's DC clips out, so GetPixel reports CLR_INVALID.
    EXPECT_EQ(GetPixel(dc, 25, 35), CLR_INVALID) << "the child is clipped out";
    ReleaseDC(top, dc);

    const HDC lowerDc = GetDC(lower);
    // The rectangle runs far past lower's client; clipping keeps the fill inside lower's visible
    // part.
    FillRect(lowerDc, &all, blue);
    SetPixelV(lowerDc, 30, 0, kRed);  // relative to the lower sibling's client origin
    ReleaseDC(lower, lowerDc);
    DeleteObject(blue);

    EXPECT_EQ(screen_->ScreenPixel(100, 100), kBlue);
    EXPECT_EQ(screen_->ScreenPixel(125, 135), kGreen) << "child untouched by the parent's DC";
    // (169, 169) is kid's last pixel and (170, 170) the first one outside it.
    EXPECT_EQ(screen_->ScreenPixel(169, 169), kGreen);
    EXPECT_EQ(screen_->ScreenPixel(170, 170), kBlue);
    EXPECT_EQ(screen_->ScreenPixel(225, 115), kGreen) << "sibling above untouched by the lower";
    // Lower's origin (220, 110) plus the offset (30, 0) gives (250, 110), past upper's right edge
    // at 240, so the red pixel shows.
    EXPECT_EQ(screen_->ScreenPixel(250, 110), kRed) << "the lower DC's origin";
    EXPECT_EQ(screen_->ScreenPixel(260, 145), kBlue) << "the lower sibling's own visible part";
}

TEST_F(PaintTest, HidingOrMovingAChildRepaintsWhatItCovered) {
    const HWND top = TopLevel(0, 0, 200, 200);
    const HWND kid = Child(top, 50, 50, 40, 40);
    PaintWith(top, kWhite);
    PaintWith(kid, kRed);
    Pump();
    EXPECT_EQ(screen_->ScreenPixel(60, 60), kRed);
    painted_.clear();
    ShowWindow(kid, SW_HIDE);
    Pump();
    ASSERT_EQ(painted_.size(), 1u);
    EXPECT_EQ(painted_[0].hwnd, top);
    // The hidden child covered (50, 50) to (90, 90) in top's client, and exactly that is
    // repainted.
    EXPECT_TRUE(Same(painted_[0].rc, {50, 50, 90, 90}));
    EXPECT_EQ(screen_->ScreenPixel(60, 60), kWhite);
    ShowWindow(kid, SW_SHOW);
    Pump();
    EXPECT_EQ(screen_->ScreenPixel(60, 60), kRed);
    MoveWindow(kid, 100, 100, 40, 40, TRUE);
    Pump();
    EXPECT_EQ(screen_->ScreenPixel(60, 60), kWhite);
    EXPECT_EQ(screen_->ScreenPixel(110, 110), kRed);
    DestroyWindow(kid);
    Pump();
    EXPECT_EQ(screen_->ScreenPixel(110, 110), kWhite);
}

TEST_F(PaintTest, ClassBackgroundMaySayASystemColour) {
    WNDCLASSA wc;
    wc.lpfnWndProc = DefWindowProcA;
    // A system colour index plus one, given in place of a brush, selects that system colour for
    // the background.
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = "Face";
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND w =
        CreateWindowExA(0, "Face", "", WS_POPUP | WS_VISIBLE, 300, 300, 30, 30, 0, 0, 0, nullptr);
    Pump();
    EXPECT_EQ(screen_->ScreenPixel(310, 310), GetSysColor(COLOR_BTNFACE));
    DestroyWindow(w);
    Pump();
    EXPECT_EQ(screen_->ScreenPixel(310, 310), GetSysColor(COLOR_BACKGROUND)) << "the desktop";
}

TEST_F(PaintTest, TheFrameShowsActivationAndTheTitle) {
    const HWND a = TopLevel(10, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowTextA(a, "Alpha");
    Pump();
    const int captionY = 10 + 4 + 3;
    const int captionX = 10 + 4 + 110;  // past the title, before the caption's buttons
    EXPECT_EQ(screen_->ScreenPixel(captionX, captionY), GetSysColor(COLOR_ACTIVECAPTION));
    // The raised outer edge is light at the top-left pixel and dark shadow at the bottom-right
    // pixel (209, 109).
    EXPECT_EQ(screen_->ScreenPixel(10, 10), GetSysColor(COLOR_3DLIGHT)) << "raised outer edge";
    EXPECT_EQ(screen_->ScreenPixel(10 + 199, 10 + 99), GetSysColor(COLOR_3DDKSHADOW));
    // Some pixels of the title are in the caption text colour.
    int textPixels = 0;
    // Counts caption-text pixels over a strip where "Alpha" is drawn; more than ten shows the
    // title was rendered.
    for (int x = 18; x < 60; ++x) {
        for (int y = 14; y < 14 + GetSystemMetrics(SM_CYCAPTION); ++y) {
            textPixels += screen_->ScreenPixel(x, y) == GetSysColor(COLOR_CAPTIONTEXT);
        }
    }
    EXPECT_GT(textPixels, 10);
    const HWND b = TopLevel(300, 10, 200, 100, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    Pump();
    EXPECT_EQ(GetActiveWindow(), b);
    // Activating b repaints a's caption, at the same point, in the inactive colour.
    EXPECT_EQ(screen_->ScreenPixel(captionX, captionY), GetSysColor(COLOR_INACTIVECAPTION));
    // The close box closes.
    Recorder::Get().Clear();
    RECT wr;
    GetWindowRect(b, &wr);
    screen_->ClickAt(wr.right - 4 - 8, wr.top + 4 + 8);
    EXPECT_FALSE(IsWindow(b));
}

// The caption's buttons follow the style: minimise and maximise come as a pair, the one the
// style lacks drawn disabled (etched) and inert; with neither, only the close box.
TEST_F(PaintTest, TheCaptionShowsTheMinimiseAndMaximiseButtonsTheStyleAsks) {
    struct Case {
        const char* what;
        DWORD style;
        bool pair, minEnabled, maxEnabled;
    };
    const Case cases[] = {
        {"both", WS_OVERLAPPEDWINDOW, true, true, true},
        {"minimise only", WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX, true, true, false},
        {"maximise only", WS_OVERLAPPEDWINDOW & ~WS_MINIMIZEBOX, true, false, true},
        {"neither", WS_OVERLAPPEDWINDOW & ~(WS_MINIMIZEBOX | WS_MAXIMIZEBOX), false, false, false},
    };
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    for (const Case& c : cases) {
        const HWND w = TopLevel(10, 10, 240, 120, c.style | WS_VISIBLE);
        Pump();
        RECT wr;
        GetWindowRect(w, &wr);
        // Boxes as wide as the close box (right edge 6 pixels in), the maximise box 2 pixels
        // left of it and the minimise box touching that.
        const int cy = wr.top + 4 + 2;
        // Each box is size pixels across; the maximise box's left edge is size + 4 left of the
        // close box's, and the minimise box's another size + 2 further.
        const int size = GetSystemMetrics(SM_CYCAPTION) - 1 - 4;
        const int closeLeft = wr.right - 4 - 2 - size - 2;
        const int maxLeft = closeLeft - 2 - (size + 2);
        const int minLeft = maxLeft - (size + 2);
        // The glyphs' colours: the maximise box's top bar, the minimise bar low in its box.
        auto colours = [&](int left, int top, int height) {
            std::set<COLORREF> seen;
            for (int y = top; y < top + height; ++y)
                for (int x = left + 3; x < left + size - 1; ++x) seen.insert(screen_->ScreenPixel(x, y));
            return seen;
        };
        const auto maxGlyph = colours(maxLeft, cy + 2, size - 4);
        const auto minGlyph = colours(minLeft, cy + size / 2, size / 2 - 1);
        // An enabled glyph holds the button text colour and no shadow; a disabled one is etched,
        // holding shadow and no text colour.
        if (c.pair) {
            EXPECT_EQ(maxGlyph.count(text), c.maxEnabled ? 1u : 0u) << c.what;
            EXPECT_EQ(maxGlyph.count(shadow), c.maxEnabled ? 0u : 1u) << c.what << ": etched";
            EXPECT_EQ(minGlyph.count(text), c.minEnabled ? 1u : 0u) << c.what;
            EXPECT_EQ(minGlyph.count(shadow), c.minEnabled ? 0u : 1u) << c.what << ": etched";
        } else {
            EXPECT_EQ(maxGlyph, std::set<COLORREF>{caption}) << c.what << ": caption only";
            EXPECT_EQ(minGlyph, std::set<COLORREF>{caption}) << c.what << ": caption only";
        }
        const POINT onMax{maxLeft + size / 2, cy + size / 2};
        const POINT onMin{minLeft + size / 2, cy + size / 2};
        const LPARAM atMax = MAKELPARAM(onMax.x, onMax.y);
        const LPARAM atMin = MAKELPARAM(onMin.x, onMin.y);
        // A disabled box's position hit-tests as caption, so it cannot be pressed.
        EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, atMax), c.maxEnabled ? HTMAXBUTTON : HTCAPTION)
            << c.what;
        EXPECT_EQ(SendMessageA(w, WM_NCHITTEST, 0, atMin), c.minEnabled ? HTMINBUTTON : HTCAPTION)
            << c.what;
        // A click on an enabled button does its job.
        screen_->ClickAt(onMax.x, onMax.y);
        EXPECT_EQ(IsZoomed(w) != FALSE, c.maxEnabled) << c.what;
        // Restoring first puts the minimise box back at the screen point computed above.
        if (IsZoomed(w)) ShowWindow(w, SW_RESTORE);
        screen_->ClickAt(onMin.x, onMin.y);
        EXPECT_EQ(IsIconic(w) != FALSE, c.minEnabled) << c.what;
        DestroyWindow(w);
    }
}

TEST_F(PaintTest, PaintingTellsTheDisplayWhatChanged) {
    const HWND w = TopLevel(0, 0, 100, 100, WS_POPUP | WS_BORDER | WS_VISIBLE);
    Pump();
    const int before = screen_->Native(w)->presents;
    EXPECT_GT(before, 0);
    RECT r{10, 20, 30, 40};
    InvalidateRect(w, &r, TRUE);
    Pump();
    EXPECT_EQ(screen_->Native(w)->presents, before + 1);
    const RECT p = screen_->Native(w)->lastPresent;
    // The invalid (10, 20, 30, 40) in client coordinates is reported shifted by the border to (11,
    // 21, 31, 41), after exactly one more present.
    EXPECT_TRUE(Same(p, {11, 21, 31, 41})) << "window coordinates, the border counted";
}

TEST_F(PaintTest, HiddenWindowsAreNotPaintedAndTheirDCsDrawNothing) {
    const HWND w = TopLevel(0, 0, 100, 100, WS_POPUP);
    PaintWith(w, kRed);
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    // The window was never shown, so even an explicit invalidation produces no paint.
    EXPECT_TRUE(painted_.empty());
    const HDC dc = GetDC(w);
    ASSERT_NE(dc, 0u);
    RECT clip;
    EXPECT_EQ(GetClipBox(dc, &clip), 1) << "an empty clip region";
    EXPECT_EQ(user::Live().windowDCs, 1u);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    // A second release of the same DC fails and the live count stays at zero.
    EXPECT_EQ(ReleaseDC(w, dc), 0) << "released once only";
    EXPECT_EQ(user::Live().windowDCs, 0u);
}

TEST_F(PaintTest, CaretBlinksAndSurvivesPainting) {
    const HWND w = TopLevel(0, 0, 100, 100);
    PaintWith(w, kWhite);
    Pump();
    ASSERT_TRUE(CreateCaret(w, 0, 2, 10));
    SetCaretPos(5, 5);
    EXPECT_EQ(screen_->ScreenPixel(5, 5), kWhite) << "a new caret is hidden";
    ASSERT_TRUE(ShowCaret(w));
    // The 2 x 10 caret at (5, 5) is drawn black over columns 5 and 6 and rows 5 through 14.
    EXPECT_EQ(screen_->ScreenPixel(5, 5), RGB(0, 0, 0));
    EXPECT_EQ(screen_->ScreenPixel(7, 5), kWhite) << "two pixels wide";
    // Each blink-time step toggles the caret: the first hides it, the second shows it again,
    // checked at its bottom row, 14.
    screen_->AdvanceClock(GetCaretBlinkTime());
    EXPECT_EQ(screen_->ScreenPixel(5, 5), kWhite);
    screen_->AdvanceClock(GetCaretBlinkTime());
    EXPECT_EQ(screen_->ScreenPixel(5, 14), RGB(0, 0, 0));
    InvalidateRect(w, nullptr, TRUE);
    Pump();
    // A paint over the caret does not remove it; it is drawn again once the paint ends.
    EXPECT_EQ(screen_->ScreenPixel(5, 5), RGB(0, 0, 0)) << "put back after the paint";
    SetCaretPos(20, 30);
    EXPECT_EQ(screen_->ScreenPixel(5, 5), kWhite);
    EXPECT_EQ(screen_->ScreenPixel(20, 30), RGB(0, 0, 0));
    HideCaret(w);
    HideCaret(w);
    ShowCaret(w);
    EXPECT_EQ(screen_->ScreenPixel(20, 30), kWhite) << "hides nest";
    ShowCaret(w);
    EXPECT_EQ(screen_->ScreenPixel(20, 30), RGB(0, 0, 0));
    POINT p;
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 20);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_EQ(screen_->ScreenPixel(20, 30), kWhite);
    // Destroying the caret erases it and stops its blink timer; ShowCaret then fails because no
    // caret exists.
    EXPECT_EQ(user::Live().timers, 0u);
    EXPECT_FALSE(ShowCaret(w));
}

// Reads a PNG header: the 8-byte signature, then the first chunk's 4-byte length and 4-byte type,
// so the width sits in bytes 16 to 19 and the height in 20 to 23, both big-endian; a short file or
// wrong signature gives false.
bool PngSize(const std::string& path, int* w, int* h) {
    std::ifstream f(path, std::ios::binary);
    unsigned char head[24];
    if (!f.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!std::equal(sig, sig + 8, head)) return false;
    *w = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    *h = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    return true;
}

TEST_F(PaintTest, ScreenshotsAreWrittenAsPng) {
    const HWND top = TopLevel(20, 20, 120, 80, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    const HWND kid = Child(top, 5, 5, 30, 20);
    Pump();
    const auto dir = std::filesystem::temp_directory_path();
    const std::string screenPath = (dir / "lq_user_screen.png").string();
    const std::string kidPath = (dir / "lq_user_kid.png").string();
    ASSERT_TRUE(screen_->SaveScreenshot(screenPath.c_str()));
    ASSERT_TRUE(screen_->SaveWindowPng(kid, kidPath.c_str()));
    int w = 0, h = 0;
    ASSERT_TRUE(PngSize(screenPath, &w, &h));
    // The screenshot covers the whole display, expected to be 800 x 600.
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    ASSERT_TRUE(PngSize(kidPath, &w, &h));
    // A window PNG holds only the client area, so kid's is 30 x 20.
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 20);
    std::filesystem::remove(screenPath);
    std::filesystem::remove(kidPath);
    // Saving fails for a handle that names no window.
    EXPECT_FALSE(screen_->SaveWindowPng(static_cast<HWND>(0x4242u), kidPath.c_str()));
}

}  // namespace
