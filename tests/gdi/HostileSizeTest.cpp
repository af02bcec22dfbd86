// Sizes no sane caller passes (a corrupt form file, a hostile property): every call returns,
// draws only what is visible and keeps its buffers to the size of what it draws.
#include <functional>
#include <limits>

#include "Blitter.h"
#include "GdiTestSupport.h"

namespace gditest {
namespace {

using HostileSizeTest = GdiTest;

constexpr int kHuge = 1 << 30;  // the extent past which a blit other than a stretch draws nothing
constexpr int kMin = std::numeric_limits<int>::min();
constexpr COLORREF kBg = RGB(1, 2, 3);

// Source pixel (x, y) gets a colour that names it.
COLORREF Tag(int x, int y) {
    return RGB(x * 10 + 1, y * 10 + 1, 7);
}

// The blitter's scratch may grow by this much for an 8 x 8 destination; a map of one entry
// per requested column would take gigabytes.
constexpr std::size_t kScratchSlack = 1 << 20;

TEST_F(HostileSizeTest, HugeStretchesDrawTheVisiblePartWithSmallBuffers) {
    MemDC src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) SetPixelV(src.dc(), x, y, Tag(x, y));
    // The same pixels as a top-down 32-bit DIB, for StretchDIBits.
    std::vector<std::uint32_t> dib(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const COLORREF c = Tag(x, y);
            dib[y * 4 + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = -4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    // An opaque icon of the same pixels.
    const HBITMAP mask = CreateBitmap(4, 4, 1, 1, nullptr);
    ICONINFO ii{};
    ii.fIcon = TRUE;
    ii.hbmMask = mask;
    ii.hbmColor = src.bitmap();
    const HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    ASSERT_NE(icon, 0u);

    const HDC s = src.dc();
    struct Case {
        const char* what;
        std::function<int(HDC)> call;
        int result;
        std::function<COLORREF(int, int)> expect;  // the destination pixel afterwards
    };
    const Case cases[] = {
        {"StretchBlt 2^30 wide and high",
         [&](HDC d) { return StretchBlt(d, 0, 0, kHuge, kHuge, s, 0, 0, 4, 4, SRCCOPY); }, TRUE,
         [](int, int) { return Tag(0, 0); }},
        {"StretchBlt mirrored 2^30 wide",
         [&](HDC d) { return StretchBlt(d, 7, 0, -kHuge, 8, s, 0, 0, 4, 4, SRCCOPY); }, TRUE,
         [](int, int y) { return Tag(0, y / 2); }},
        {"StretchBlt mirrored 2^30 high through a negative source height",
         [&](HDC d) { return StretchBlt(d, 0, 0, 8, kHuge, s, 0, 3, 4, -4, SRCCOPY); }, TRUE,
         [](int x, int) { return Tag(x / 2, 3); }},
        {"StretchBlt 2^30 wide through a 2 x 2 clip",
         [&](HDC d) {
             IntersectClipRect(d, 2, 2, 4, 4);
             const BOOL ok = StretchBlt(d, 0, 0, kHuge, 8, s, 0, 0, 4, 4, SRCCOPY);
             SelectClipRgn(d, 0);
             return ok;
         },
         TRUE,
         [](int x, int y) {
             return x >= 2 && x < 4 && y >= 2 && y < 4 ? Tag(0, y / 2) : kBg;
         }},
        {"StretchBlt from a source rectangle 2^30 wide",
         [&](HDC d) { return StretchBlt(d, 0, 0, 8, 8, s, 0, 0, kHuge, 4, SRCCOPY); }, TRUE,
         [](int x, int y) { return x == 0 ? Tag(0, y / 2) : kBg; }},
        {"StretchBlt through a rop with the destination, 2^30 wide",
         [&](HDC d) { return StretchBlt(d, 0, 0, kHuge, 8, s, 0, 0, 4, 4, SRCPAINT); }, TRUE,
         [](int, int y) { return Tag(0, y / 2) | kBg; }},
        {"StretchBlt of the destination onto itself, 2^30 wide",
         [&](HDC d) {
             BitBlt(d, 0, 0, 4, 4, s, 0, 0, SRCCOPY);
             return StretchBlt(d, 0, 0, kHuge, 8, d, 0, 0, 4, 4, SRCCOPY);
         },
         TRUE, [](int, int y) { return Tag(0, y / 2); }},
        {"StretchBlt mirrored past the coordinate limit",
         [&](HDC d) { return StretchBlt(d, 7, 0, -kHuge - 100, 8, s, 0, 0, 4, 4, SRCCOPY); },
         TRUE, [](int, int y) { return Tag(0, y / 2); }},
        {"StretchBlt mirrored from a width of INT_MIN + 1",
         [&](HDC d) { return StretchBlt(d, 7, 0, kMin + 1, 8, s, 0, 0, 4, 4, SRCCOPY); }, TRUE,
         [](int, int y) { return Tag(0, y / 2); }},
        {"StretchBlt from a source mirrored from a width of INT_MIN + 1",
         [&](HDC d) { return StretchBlt(d, 0, 0, 8, 8, s, 3, 0, kMin + 1, 4, SRCCOPY); }, TRUE,
         [](int x, int y) { return x == 0 ? Tag(3, y / 2) : kBg; }},
        {"StretchBlt of width INT_MIN, which cannot be mirrored",
         [&](HDC d) { return StretchBlt(d, 7, 0, kMin, 8, s, 0, 0, 4, 4, SRCCOPY); }, FALSE,
         [](int, int) { return kBg; }},
        {"StretchDIBits 2^30 wide",
         [&](HDC d) {
             return StretchDIBits(d, 0, 0, kHuge, 8, 0, 0, 4, 4, dib.data(), &info, DIB_RGB_COLORS,
                                  SRCCOPY);
         },
         4, [](int, int y) { return Tag(0, y / 2); }},
        {"StretchDIBits mirrored 2^30 high",
         [&](HDC d) {
             return StretchDIBits(d, 0, 7, 8, -kHuge, 0, 0, 4, 4, dib.data(), &info,
                                  DIB_RGB_COLORS, SRCCOPY);
         },
         4, [](int x, int) { return Tag(x / 2, 0); }},
        {"StretchDIBits mirrored from a height of INT_MIN + 1",
         [&](HDC d) {
             return StretchDIBits(d, 0, 7, 8, kMin + 1, 0, 0, 4, 4, dib.data(), &info,
                                  DIB_RGB_COLORS, SRCCOPY);
         },
         4, [](int x, int) { return Tag(x / 2, 0); }},
        {"StretchDIBits from a source rectangle far outside the source",
         [&](HDC d) {
             return StretchDIBits(d, 0, 0, 8, 8, kHuge - 8, -kHuge, 4, 4, dib.data(), &info,
                                  DIB_RGB_COLORS, SRCCOPY);
         },
         4, [](int, int) { return kBg; }},
        {"DrawIconEx 2^30 wide and high",
         [&](HDC d) { return DrawIconEx(d, 0, 0, icon, kHuge, kHuge, 0, 0, DI_NORMAL); }, TRUE,
         [](int, int) { return Tag(0, 0); }},
        {"DrawIconEx 2^30 wide from far left",
         [&](HDC d) { return DrawIconEx(d, 8 - kHuge, 0, icon, kHuge, 8, 0, 0, DI_NORMAL); },
         TRUE, [](int, int y) { return Tag(3, y / 2); }},
    };
    for (const Case& c : cases) {
        MemDC dst(8, 8, kBg);
        const std::size_t before = gdi::detail::ScratchBytes();
        EXPECT_EQ(c.call(dst.dc()), c.result) << c.what;
        EXPECT_LE(gdi::detail::ScratchBytes(), before + kScratchSlack) << c.what;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(dst.Raw(x, y), c.expect(x, y)) << c.what << " at " << x << "," << y;
    }
    DestroyIcon(icon);
}

TEST_F(HostileSizeTest, PatternBrushesOfHugeBitmapsAreRefused) {
    // A brush keeps its own copy of the tile at four bytes a pixel and converts all of it on
    // every fill: tiles past 16 Mi pixels would cost a gigabyte, so they get no brush.
    struct Case {
        int width, height, bits;
        bool accepted;
    };
    const Case cases[] = {
        {16384, 16384, 1, false}, {8192, 8192, 32, false}, {4097, 4096, 1, false},
        {32767, 600, 1, false},   {64, 64, 1, true},       {64, 64, 32, true},
    };
    for (const Case& c : cases) {
        const HBITMAP bmp = CreateBitmap(c.width, c.height, 1, c.bits, nullptr);
        ASSERT_NE(bmp, 0u) << c.width << "x" << c.height << "x" << c.bits;
        const HBRUSH brush = CreatePatternBrush(bmp);
        EXPECT_EQ(brush != 0, c.accepted) << c.width << "x" << c.height << "x" << c.bits;
        if (brush) DeleteObject(brush);
        DeleteObject(bmp);
    }
}

// Regions cut into many small rectangles by many combines: each combine, fill, clip test and
// blit through the result costs about the rectangles it touches, not the product of two
// regions' counts, and a region can grow only to kMaxClipRects.
TEST_F(HostileSizeTest, FragmentedRegionsCombineAndClipExactly) {
    constexpr int kSide = 128;
    constexpr COLORREF kInk = RGB(200, 30, 40);
    // `dest` grown by one combine per cell; the last combine's result.
    auto cells = [](HRGN dest, int mode, auto inCell) {
        int kind = RGN_ERROR;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (!inCell(x, y)) continue;
                const HRGN cell = CreateRectRgn(x, y, x + 1, y + 1);
                kind = CombineRgn(dest, dest, cell, mode);
                DeleteObject(cell);
            }
        return kind;
    };
    // Every other row of 2048 columns, crossed by XOR with every other column of 2048 rows: two
    // million rectangles, past the limit.
    auto stripes = [](HRGN dest) {
        const HRGN columns = CreateRectRgn(0, 0, 0, 0);
        for (int i = 0; i < 2048; i += 2) {
            const HRGN row = CreateRectRgn(0, i, 2048, i + 1);
            const HRGN column = CreateRectRgn(i, 0, i + 1, 2048);
            CombineRgn(dest, dest, row, RGN_OR);
            CombineRgn(columns, columns, column, RGN_OR);
            DeleteObject(row);
            DeleteObject(column);
        }
        const int kind = CombineRgn(dest, dest, columns, RGN_XOR);
        DeleteObject(columns);
        return kind;
    };
    struct Case {
        const char* what;
        std::function<int(HRGN)> build;  // the kind the last call returns
        int kind;
        std::function<bool(int, int)> inside;
    };
    const Case cases[] = {
        {"a checkerboard of 8192 one-pixel cells ORed one by one",
         [&](HRGN d) { return cells(d, RGN_OR, [](int x, int y) { return (x + y) % 2 == 0; }); },
         COMPLEXREGION, [](int x, int y) { return x < kSide && y < kSide && (x + y) % 2 == 0; }},
        {"a checkerboard cut from a square by XOR of one-pixel cells",
         [&](HRGN d) {
             const HRGN square = CreateRectRgn(0, 0, kSide, kSide);
             CombineRgn(d, square, 0, RGN_COPY);
             DeleteObject(square);
             return cells(d, RGN_XOR, [](int x, int y) { return (x + y) % 2 == 1; });
         },
         COMPLEXREGION, [](int x, int y) { return x < kSide && y < kSide && (x + y) % 2 == 0; }},
        {"every cell of a square taken away one by one",
         [&](HRGN d) {
             const HRGN square = CreateRectRgn(0, 0, kSide, kSide);
             CombineRgn(d, square, 0, RGN_COPY);
             DeleteObject(square);
             return cells(d, RGN_DIFF, [](int, int) { return true; });
         },
         NULLREGION, [](int, int) { return false; }},
        {"a square filled cell by cell joins into one rectangle",
         [&](HRGN d) { return cells(d, RGN_OR, [](int, int) { return true; }); }, SIMPLEREGION,
         [](int x, int y) { return x < kSide && y < kSide; }},
        {"stripes crossed past the rectangle limit are refused and left as they were", stripes,
         RGN_ERROR, [](int, int y) { return y % 2 == 0; }},
    };
    MemDC src(kSide + 2, kSide + 2, kInk);
    const HBRUSH brush = CreateSolidBrush(kInk);
    for (const Case& c : cases) {
        const HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(c.build(rgn), c.kind) << c.what;
        MemDC filled(kSide + 2, kSide + 2, kBg), clipped(kSide + 2, kSide + 2, kBg);
        EXPECT_TRUE(FillRgn(filled.dc(), rgn, brush)) << c.what;
        // Through the region as the clip, and through its intersection with itself.
        SelectClipRgn(clipped.dc(), rgn);
        ExtSelectClipRgn(clipped.dc(), rgn, RGN_AND);
        BitBlt(clipped.dc(), 0, 0, kSide + 2, kSide + 2, src.dc(), 0, 0, SRCCOPY);
        const std::vector<COLORREF> fills = filled.Pixels(), blits = clipped.Pixels();
        for (int y = 0; y < kSide + 2; ++y)
            for (int x = 0; x < kSide + 2; ++x) {
                const bool in = c.inside(x, y);
                const COLORREF want = in ? kInk : kBg;
                const std::size_t at = static_cast<std::size_t>(y) * (kSide + 2) + x;
                if ((PtInRegion(rgn, x, y) != FALSE) != in || fills[at] != want ||
                    blits[at] != want) {
                    FAIL() << c.what << " at " << x << "," << y;
                }
            }
        DeleteObject(rgn);
    }
    DeleteObject(brush);
}

TEST_F(HostileSizeTest, SavingAClipOfManyRectanglesOverAndOverIsRefusedPastTheLimit) {
    // 512 rows of 512 one-pixel cells: 2^18 rectangles. Each save keeps a copy, and the copies
    // may hold 2^20 in all, so the fifth save is refused instead of growing without end.
    const HRGN rows = CreateRectRgn(0, 0, 0, 0), columns = CreateRectRgn(0, 0, 0, 0);
    for (int i = 0; i < 1024; i += 2) {
        const HRGN row = CreateRectRgn(0, i, 1024, i + 1);
        const HRGN column = CreateRectRgn(i, 0, i + 1, 1024);
        CombineRgn(rows, rows, row, RGN_OR);
        CombineRgn(columns, columns, column, RGN_OR);
        DeleteObject(row);
        DeleteObject(column);
    }
    EXPECT_EQ(CombineRgn(rows, rows, columns, RGN_AND), COMPLEXREGION);
    MemDC m(1024, 1024, kBg);
    EXPECT_EQ(SelectClipRgn(m.dc(), rows), COMPLEXREGION);
    for (int depth = 1; depth <= 4; ++depth) EXPECT_EQ(SaveDC(m.dc()), depth);
    EXPECT_EQ(SaveDC(m.dc()), 0);
    // Restoring gives the room back; a DC without the clip saves as before.
    EXPECT_TRUE(RestoreDC(m.dc(), -1));
    EXPECT_EQ(SaveDC(m.dc()), 4);
    EXPECT_TRUE(RestoreDC(m.dc(), 1));
    SelectClipRgn(m.dc(), 0);
    for (int depth = 1; depth <= 8; ++depth) EXPECT_EQ(SaveDC(m.dc()), depth);
    // The clip still holds exactly its cells.
    EXPECT_TRUE(RestoreDC(m.dc(), 1));
    SelectClipRgn(m.dc(), rows);
    PatBlt(m.dc(), 0, 0, 1024, 1024, WHITENESS);
    const std::vector<COLORREF> pixels = m.Pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const bool in = (i % 1024) % 2 == 0 && (i / 1024) % 2 == 0;
        if (pixels[i] != (in ? RGB(255, 255, 255) : kBg)) FAIL() << i % 1024 << "," << i / 1024;
    }
    DeleteObject(rows);
    DeleteObject(columns);
}

// Long figures with huge pens whose strokes cover only part of the surface's rows: each row
// costs the segments that reach it, a few exact tests each, not one test per pixel per segment
// (seconds at these sizes before). The figure covers what its segments drawn one by
// one cover, each pixel once.
TEST_F(HostileSizeTest, LongWideFiguresPartlyOnTheSurfaceCoverTheirSegmentsOnce) {
    constexpr int kSide = 256, kCount = 4000;
    constexpr COLORREF kInk = RGB(200, 30, 40);
    std::uint32_t seed = 7;
    auto jitter = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<LONG>((seed >> 8) % 16);
    };
    struct Case {
        const char* what;
        int width;
        std::function<POINT(int)> point;
    };
    const Case cases[] = {
        {"one steep stroke retraced, its right edge inside", 700,
         [](int i) {
             return i % 2 ? POINT{-150, 800} : POINT{-200, -10};
         }},
        {"a jittered zigzag of steep segments", 700,
         [&](int i) {
             return POINT{-200 + jitter(), i % 2 ? kSide + jitter() : -jitter()};
         }},
        {"level sweeps ending mid-surface in round ends", 400,
         [&](int i) {
             return POINT{i % 2 ? 100 + jitter() : -9000, 60 + jitter()};
         }},
        {"slanted sweeps whose two edges cross the surface", 120,
         [&](int i) {
             return i % 2 ? POINT{3000 + jitter(), 3000} : POINT{-3000, -3000 + jitter()};
         }},
    };
    for (const Case& c : cases) {
        std::vector<POINT> pts(kCount);
        for (int i = 0; i < kCount; ++i) pts[i] = c.point(i);
        const HPEN pen = CreatePen(PS_SOLID, c.width, kInk);
        MemDC figure(kSide, kSide, kBg), pieces(kSide, kSide, kBg);
        SelectObject(figure.dc(), pen);
        SelectObject(pieces.dc(), pen);
        SetROP2(figure.dc(), R2_XORPEN);
        ASSERT_TRUE(Polyline(figure.dc(), pts.data(), kCount)) << c.what;
        for (int i = 0; i + 1 < kCount; ++i) Polyline(pieces.dc(), &pts[i], 2);
        const std::vector<COLORREF> got = figure.Pixels(), want = pieces.Pixels();
        std::size_t covered = 0;
        for (std::size_t i = 0; i < got.size(); ++i) {
            covered += want[i] == kInk;
            if (got[i] != (want[i] == kInk ? (kBg ^ kInk) : kBg)) {
                FAIL() << c.what << " at " << i % kSide << "," << i / kSide;
            }
        }
        // Partly covered: neither nothing nor everything.
        EXPECT_GT(covered, 0u) << c.what;
        EXPECT_LT(covered, got.size()) << c.what;
        SelectObject(figure.dc(), GetStockObject(BLACK_PEN));
        SelectObject(pieces.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

}  // namespace
}  // namespace gditest
