// Shared set-up for the painter tests: a patterned destination, bitmaps built pixel by pixel,
// and a check that no GDI object outlives a paint.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PaintEffects.h"
#include "gdi/Gdi.h"
#include "ole/Picture.h"

namespace painttest {

using PixelFn = std::function<win::COLORREF(int x, int y)>;

// A colour for every destination pixel, so that any pixel written by mistake shows.
win::COLORREF Pattern(int x, int y);

// A screen-compatible bitmap filled pixel by pixel.
win::HBITMAP MakeBitmap(int width, int height, const PixelFn& fn);

// A memory DC with a bitmap selected; frees both on destruction.
class MemDC {
public:
    MemDC(int width, int height, const PixelFn& fn);
    explicit MemDC(win::HBITMAP adopt);
    ~MemDC();
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;

    win::HDC dc() const { return dc_; }
    win::COLORREF At(int x, int y) const { return win::GetPixel(dc_, x, y); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    win::HDC dc_ = 0;
    win::HBITMAP bmp_ = 0;
    win::HGDIOBJ old_ = 0;
    int width_ = 0;
    int height_ = 0;
};

class PaintTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Fails the test at every pixel of `dc` whose colour differs from `expected`.
    void ExpectPixels(const MemDC& dc, const PixelFn& expected, const char* what);

    clearpane::PaintEffects* painter() { return painter_.get(); }

private:
    std::unique_ptr<clearpane::PaintEffects> painter_;
    gdi::LiveCounts before_;
};

}  // namespace painttest
