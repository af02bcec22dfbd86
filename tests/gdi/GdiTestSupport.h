// Shared pieces of the GDI tests: a fixture that proves every test gives back what it takes,
// and small owners of DCs and bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"

namespace gditest {

using namespace win;

// Every test starts with the classic colour scheme and must leave no object behind.
class GdiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSysColors();
        before_ = gdi::Live();
    }
    void TearDown() override {
        const gdi::LiveCounts after = gdi::Live();
        EXPECT_EQ(after.dcs, before_.dcs);
        EXPECT_EQ(after.bitmaps, before_.bitmaps);
        EXPECT_EQ(after.palettes, before_.palettes);
        EXPECT_EQ(after.brushes, before_.brushes);
        EXPECT_EQ(after.pens, before_.pens);
        EXPECT_EQ(after.fonts, before_.fonts);
        EXPECT_EQ(after.icons, before_.icons);
        EXPECT_EQ(after.regions, before_.regions);
        ResetSysColors();
    }

  private:
    gdi::LiveCounts before_;
};

// A memory DC owning a bitmap selected into it.
class MemDC {
  public:
    // A screen-compatible (32-bit) bitmap, cleared to `fill` (a COLORREF).
    MemDC(int w, int h, COLORREF fill = RGB(0, 0, 0));
    // Adopts `bitmap` (deleted at the end).
    explicit MemDC(HBITMAP bitmap);
    static MemDC Mono(int w, int h, bool white = false);
    MemDC(MemDC&& other) noexcept;
    MemDC(const MemDC&) = delete;
    MemDC& operator=(const MemDC&) = delete;
    ~MemDC();

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bmp_; }
    // Every pixel as COLORREF, top row first.
    std::vector<COLORREF> Pixels() const;
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
    // Straight from the bitmap, whatever the DC's clip and viewport.
    COLORREF Raw(int x, int y) const;
    void Fill(COLORREF c) const;

  private:
    HDC dc_ = 0;
    HBITMAP bmp_ = 0;
    HGDIOBJ old_ = 0;
};

// A 1-bit DDB from rows of '0'/'1' characters ('1' is white).
HBITMAP MonoFromRows(const std::vector<std::string>& rows);

// A DIB section with the given bit count and colour table (COLORREFs), top-down when
// `height` is negative.
HBITMAP MakeDib(int width, int height, int bits, const std::vector<COLORREF>& table,
                void** bits_out);

// FNV-1a over bytes, for the checksums of the randomized suites.
std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t n);

}  // namespace gditest
