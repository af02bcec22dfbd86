/*
 * Builds test bitmaps pixel by pixel, wraps each in a memory DC that owns it, and gives painter
 * tests a fixture that creates the painter, compares pixel counts of GDI objects before and after,
 * and checks pixels one by one.
 */
#include "PaintFixture.h"

namespace painttest {

using namespace win;

// The blue channel alternates between 90 and 200 like a checkerboard: (0,0) gives RGB(10,20,90),
// (1,0) gives RGB(17,20,200).
COLORREF Pattern(int x, int y) { return RGB(10 + x * 7, 20 + y * 5, (x ^ y) & 1 ? 200 : 90); }

HBITMAP MakeBitmap(int width, int height, const PixelFn& fn) {
    const HDC screen = GetDC(0);
    const HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(0, screen);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, bmp);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixelV(dc, x, y, fn(x, y));
    // Deselects the bitmap before returning it, so the caller gets it free of any DC.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bmp;
}

MemDC::MemDC(int width, int height, const PixelFn& fn) : MemDC(MakeBitmap(width, height, fn)) {}

MemDC::MemDC(HBITMAP adopt) : bmp_(adopt) {
    BITMAP info{};
    GetObjectA(bmp_, sizeof info, &info);
    width_ = info.bmWidth;
    height_ = info.bmHeight;
    dc_ = CreateCompatibleDC(0);
    old_ = SelectObject(dc_, bmp_);
}

MemDC::~MemDC() {
    // The bitmap must leave the DC before DeleteObject can free it.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bmp_);
}

void PaintTest::SetUp() {
    ResetSysColors();
    painter_ = std::make_unique<clearpane::PaintEffects>();
    before_ = gdi::Live();
}

void PaintTest::TearDown() {
    EXPECT_EQ(gdi::Live(), before_) << "a GDI object outlived the test";
    const gdi::LiveCounts withPalette = gdi::Live();
    // The painter was created before the first count, so freeing it must drop exactly one palette.
    painter_.reset();
    EXPECT_EQ(gdi::Live().palettes + 1, withPalette.palettes) << "the halftone palette stayed";
    ResetSysColors();
}

void PaintTest::ExpectPixels(const MemDC& dc, const PixelFn& expected, const char* what) {
    int wrong = 0;
    for (int y = 0; y < dc.height(); ++y) {
        for (int x = 0; x < dc.width(); ++x) {
            const COLORREF got = dc.At(x, y);
            const COLORREF want = expected(x, y);
            // Every mismatch is counted, but only the first ten are reported.
            if (got != want && ++wrong <= 10) {
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex
                              << got << ", expected " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": wrong pixels in all";
}

}  // namespace painttest
