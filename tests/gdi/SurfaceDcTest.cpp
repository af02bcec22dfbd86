// The screen, surface DCs with an origin and clip, clipping calls, raw pixel access and the
// engine's side of text.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "GdiTestSupport.h"
#include "TextBackend.h"

namespace gditest {
namespace {

using SurfaceTest = GdiTest;

// Background and ink colours differ in every channel, so any stray write shows.
constexpr COLORREF kBg = RGB(1, 2, 3);
constexpr COLORREF kInk = RGB(250, 0, 0);

TEST_F(SurfaceTest, ScreenDcDrawsOnTheScreenBitmap) {
    const HDC screen = GetDC(0);
    ASSERT_NE(screen, 0u);
    EXPECT_EQ(gdi::DCBitmap(screen), gdi::ScreenBitmap());
    const HBITMAP bmp = CreateBitmap(1, 1, 1, 1, nullptr);
    EXPECT_EQ(SelectObject(screen, bmp), 0u) << "no bitmaps in a screen DC";
    DeleteObject(bmp);
    SetPixelV(screen, 5, 6, RGB(9, 8, 7));
    gdi::PixelView view;
    ASSERT_TRUE(gdi::GetPixelView(gdi::ScreenBitmap(), &view));
    // The view is indexed row * stride + column, with the stride counted in pixel elements.
    EXPECT_EQ(view.pixels[6 * view.stride + 5], 0x090807u) << "0x00RRGGBB inside";
    EXPECT_EQ(view.width, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(ReleaseDC(0, screen), 1);
    // Releasing the same screen DC twice gives 0 the second time.
    EXPECT_EQ(ReleaseDC(0, screen), 0);
}

TEST_F(SurfaceTest, ScreenSizeFollowsTheDisplay) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    gdi::SetScreenSize(300, 200);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 300);
    const HDC screen = GetDC(0);
    RECT box;
    GetClipBox(screen, &box);
    EXPECT_EQ(box.right, 300);
    EXPECT_EQ(box.bottom, 200);
    ReleaseDC(0, screen);
    // Puts back the size read at the start so later tests see the display they began with.
    gdi::SetScreenSize(w, h);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), h);
}

TEST_F(SurfaceTest, SurfaceDcsDrawAtTheirOriginInsideTheirClip) {
    MemDC backing(10, 6, kBg);
    const RECT clip[2] = {{3, 1, 6, 4}, {5, 1, 8, 2}};  // overlapping: still drawn once
    // The clip rectangles are in surface coordinates, as the expected pixels below show; the
    // origin (3, 1) only moves the DC's logical (0, 0).
    const HDC dc = gdi::CreateSurfaceDC(backing.bitmap(), POINT{3, 1}, clip, 2);
    ASSERT_NE(dc, 0u);
    POINT origin;
    ASSERT_TRUE(gdi::GetDCOrigin(dc, &origin));
    EXPECT_EQ(origin.x, 3);
    const HBRUSH ink = CreateSolidBrush(kInk);
    const RECT all{-10, -10, 20, 20};
    FillRect(dc, &all, ink);
    PatBlt(dc, -10, -10, 30, 30, DSTINVERT);  // an overlap drawn twice would invert back
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            // The union of both clip rectangles in backing pixels; the overlap at (5, 1) must show
            // the inverted ink once, not the ink again.
            const bool inside = (x >= 3 && x < 6 && y >= 1 && y < 4) || (x >= 5 && x < 8 && y == 1);
            EXPECT_EQ(backing.At(x, y), inside ? kInk ^ 0xFFFFFF : kBg) << x << "," << y;
        }
    }
    EXPECT_EQ(GetPixel(dc, 0, 0), kInk ^ 0xFFFFFF) << "logical (0, 0) is surface (3, 1)";
    // Logical (3, 1) is surface (6, 2), which lies in neither clip rectangle.
    EXPECT_EQ(GetPixel(dc, 3, 1), CLR_INVALID) << "outside the clip";
    RECT box;
    // Two rectangles give a complex region (3). The box is the union 3..8 shifted by the origin,
    // so logical 0..5.
    EXPECT_EQ(GetClipBox(dc, &box), 3);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 5);
    // A pattern aligns to the DC's origin.
    MemDC pat(MonoFromRows({"10", "01"}));
    const HBRUSH checker = CreatePatternBrush(pat.bitmap());
    FillRect(dc, &all, checker);
    // Surface (3, 1) takes pattern pixel (0, 0) and (4, 1) takes (1, 0), so the pattern starts at
    // the DC's origin, not at the surface's corner.
    EXPECT_EQ(backing.At(3, 1), RGB(255, 255, 255)) << "pattern (0, 0) at the origin";
    EXPECT_EQ(backing.At(4, 1), RGB(0, 0, 0));
    // The surface cannot go while a DC draws on it.
    EXPECT_FALSE(DeleteObject(backing.bitmap()));
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(ink);
    DeleteObject(checker);
}

// A monochrome backing and a null bitmap are both refused with 0.
TEST_F(SurfaceTest, SurfaceDcsNeedAThirtyTwoBitSurface) {
    MemDC mono = MemDC::Mono(2, 2);
    EXPECT_EQ(gdi::CreateSurfaceDC(mono.bitmap(), POINT{}, nullptr, 0), 0u);
    EXPECT_EQ(gdi::CreateSurfaceDC(0, POINT{}, nullptr, 0), 0u);
}

// The DC handed out by the stub provider; tests set it before registering.
HDC gProvided = 0;
// Counts release calls; ReleaseProvided returns the new count, so the first release yields 1.
int gReleased = 0;
HDC ProvideDC(HWND) {
    return gProvided;
}
int ReleaseProvided(HWND, HDC) {
    return ++gReleased;
}

TEST_F(SurfaceTest, WindowDcsComeFromTheWindowSystem) {
    // With no provider registered, any window's GetDC gives 0 and ReleaseDC gives 0.
    EXPECT_EQ(GetDC(42), 0u) << "no window system yet";
    EXPECT_EQ(ReleaseDC(42, 1), 0);
    gProvided = 0x777;
    gdi::SetWindowDCProvider(ProvideDC, ReleaseProvided);
    EXPECT_EQ(GetDC(42), 0x777u);
    EXPECT_EQ(ReleaseDC(42, 0x777), 1);
    gdi::SetWindowDCProvider(nullptr, nullptr);
}

TEST_F(SurfaceTest, ClipCallsRefineAListOfRectangles) {
    MemDC m(10, 10, kBg);
    RECT box;
    // A fresh memory DC's clip is one rectangle (simple region, 2) covering the whole bitmap;
    // excluding a hole makes it complex (3).
    EXPECT_EQ(GetClipBox(m.dc(), &box), 2);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(IntersectClipRect(m.dc(), 2, 2, 8, 8), 2);
    EXPECT_EQ(ExcludeClipRect(m.dc(), 4, 4, 6, 6), 3);
    GetClipBox(m.dc(), &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.bottom, 8);
    m.Fill(kInk);
    int inked = 0;
    for (COLORREF c : m.Pixels()) inked += c == kInk;
    // The clip 2..8 holds 6 * 6 = 36 pixels less the 2 by 2 hole excluded at 4..6.
    EXPECT_EQ(inked, 36 - 4);
    EXPECT_EQ(m.Raw(5, 5), kBg);
    // An intersection that misses the clip leaves an empty region (1).
    EXPECT_EQ(IntersectClipRect(m.dc(), 20, 20, 30, 30), 1) << "nothing left";
    const RECT all{0, 0, 10, 10};
    const HBRUSH b = CreateSolidBrush(RGB(0, 0, 1));
    FillRect(m.dc(), &all, b);
    // Pixel (2, 2) was inked by the earlier fill, and the fill with RGB(0, 0, 1) under the empty
    // clip left it alone.
    EXPECT_EQ(m.Raw(2, 2), kInk) << "an empty clip draws nothing";
    EXPECT_EQ(GetClipBox(m.dc(), &box), 1);
    DeleteObject(b);
}

TEST_F(SurfaceTest, ClipRectsFollowTheViewport) {
    MemDC m(6, 6, kBg);
    SetViewportOrgEx(m.dc(), 2, 2, nullptr);
    IntersectClipRect(m.dc(), 0, 0, 2, 2);  // surface (2, 2)..(4, 4)
    // The clip keeps the surface pixels it was given, so resetting the viewport does not move it
    // back to (0, 0)..(2, 2).
    SetViewportOrgEx(m.dc(), 0, 0, nullptr);
    m.Fill(kInk);
    EXPECT_EQ(m.Raw(1, 1), kBg);
    EXPECT_EQ(m.Raw(2, 2), kInk);
    EXPECT_EQ(m.Raw(3, 3), kInk);
    EXPECT_EQ(m.Raw(4, 4), kBg);
}

TEST_F(SurfaceTest, BitmapsReadOutAsRgbAndSaveAsPng) {
    MemDC mono(MonoFromRows({"10"}));
    std::vector<std::uint32_t> rgb;
    int w = 0, h = 0;
    ASSERT_TRUE(gdi::ReadBitmapRgb(mono.bitmap(), &rgb, &w, &h));
    EXPECT_EQ(rgb, (std::vector<std::uint32_t>{0xFFFFFF, 0}));
    EXPECT_FALSE(gdi::GetPixelView(mono.bitmap(), nullptr));
    gdi::PixelView view;
    EXPECT_FALSE(gdi::GetPixelView(mono.bitmap(), &view)) << "only 32-bit bitmaps";

    // The process id in the name keeps parallel test runs from sharing one temporary file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("lq_gdi_test_" + std::to_string(::getpid()) + ".png"))
                                 .string();
    ASSERT_TRUE(gdi::SaveBitmapPng(mono.bitmap(), path.c_str()));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // Byte 1 of a PNG file's signature is 'P'.
    EXPECT_EQ(sig[1], 'P');
    std::remove(path.c_str());
    EXPECT_FALSE(gdi::SaveBitmapPng(mono.bitmap(), "/nonexistent-dir/x.png"));
}

TEST_F(SurfaceTest, CoverageBlendsTheTextColourIntoTheSurface) {
    MemDC m(4, 2, RGB(0, 0, 0));
    // The viewport shift puts coverage column c at surface column c + 1; surface column 0 must
    // stay black.
    SetViewportOrgEx(m.dc(), 1, 0, nullptr);
    const std::uint8_t coverage[2 * 3] = {255, 128, 0, 0, 64, 255};
    ASSERT_TRUE(gdi::detail::DrawCoverage(m.dc(), 0, 0, coverage, 3, 2, 3, RGB(255, 255, 255)));
    EXPECT_EQ(m.Raw(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(m.Raw(1, 0), RGB(255, 255, 255));
    // On a black surface, coverage blends toward white in proportion, so 128 gives RGB(128, 128,
    // 128).
    EXPECT_EQ(m.Raw(2, 0), RGB(128, 128, 128));
    EXPECT_EQ(m.Raw(3, 0), RGB(0, 0, 0));
    EXPECT_EQ(m.Raw(2, 1), RGB(64, 64, 64));
    EXPECT_EQ(m.Raw(3, 1), RGB(255, 255, 255));

    MemDC mono = MemDC::Mono(3, 1);
    gdi::detail::DrawCoverage(mono.dc(), 0, 0, coverage, 3, 1, 3, RGB(255, 255, 255));
    // On the monochrome bitmap, coverages 255 and 128 come out white and 0 stays black.
    EXPECT_EQ(mono.Pixels(), (std::vector<COLORREF>{0xFFFFFF, 0xFFFFFF, 0}));

    // The clip is given in logical coordinates, so with the viewport at x 1 only surface pixel (1,
    // 0) remains drawable.
    IntersectClipRect(m.dc(), 0, 0, 1, 1);
    ASSERT_TRUE(gdi::detail::FillSolid(m.dc(), RECT{0, 0, 3, 2}, RGB(9, 9, 9)));
    EXPECT_EQ(m.Raw(1, 0), RGB(9, 9, 9));
    // Surface (2, 0) lies outside the clip and keeps the grey from the coverage test.
    EXPECT_EQ(m.Raw(2, 0), RGB(128, 128, 128)) << "clipped";
    // A null DC makes DrawCoverage return false.
    EXPECT_FALSE(gdi::detail::DrawCoverage(0, 0, 0, coverage, 1, 1, 1, 0));
}

TEST_F(SurfaceTest, FontsOfDcsForTheTextRenderer) {
    const HDC dc = CreateCompatibleDC(0);
    const LOGFONTA* system = gdi::detail::SelectedFont(dc);
    ASSERT_NE(system, nullptr);
    // A new DC starts with the stock system font, and both calls return the same description
    // pointer.
    EXPECT_EQ(system,
              gdi::detail::FontDescription(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))));
    LOGFONTA lf;
    lf.lfHeight = -20;
    const HFONT font = CreateFontIndirectA(&lf);
    const HGDIOBJ old = SelectObject(dc, font);
    EXPECT_EQ(gdi::detail::SelectedFont(dc)->lfHeight, -20);
    // A null DC and a null font both give nullptr.
    EXPECT_EQ(gdi::detail::SelectedFont(0), nullptr);
    EXPECT_EQ(gdi::detail::FontDescription(0), nullptr);
    // The old font is selected back before the new one is deleted, so the DC never holds a deleted
    // font.
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace
}  // namespace gditest
