// Clip regions, filled regions, hatched and DIB pattern brushes, the brush origin.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GdiTestSupport.h"

namespace gditest {
namespace {

using RegionTest = GdiTest;
using BrushTest = GdiTest;

// Three distinct colours: kBg fills surfaces, kInk is what brushes paint, and kPaper is the
// background colour set for hatches and patterns.
constexpr COLORREF kBg = RGB(1, 2, 3);
constexpr COLORREF kInk = RGB(200, 100, 50);
constexpr COLORREF kPaper = RGB(9, 90, 190);

// '#' for `ink`, 'o' for kPaper, '.' for anything else.
std::vector<std::string> Picture(const MemDC& m, int w, int h, COLORREF ink = kInk) {
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            // Raw reads the stored colour, so only exact equality counts as ink or paper.
            const COLORREF c = m.Raw(x, y);
            row += c == ink ? '#' : c == kPaper ? 'o' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(RegionTest, ClipRegionsCombineWithTheClipByMode) {
    struct Case {
        int mode;
        int kind;
        std::vector<std::string> shape;
    };
    // The clip starts as columns 1-3; the region is columns 3-5 of rows 0-1.
    const Case cases[] = {
        {RGN_COPY, SIMPLEREGION, {"...###.", "...###.", "......."}},
        {RGN_AND, SIMPLEREGION, {"...#...", "...#...", "......."}},
        {RGN_OR, COMPLEXREGION, {".#####.", ".#####.", ".###..."}},
        {RGN_DIFF, COMPLEXREGION, {".##....", ".##....", ".###..."}},
        {RGN_XOR, COMPLEXREGION, {".##.##.", ".##.##.", ".###..."}},
    };
    const HBRUSH brush = CreateSolidBrush(kInk);
    for (const Case& c : cases) {
        MemDC m(7, 3, kBg);
        SelectObject(m.dc(), brush);
        // start covers columns 1-3 of all three rows, and region covers columns 3-5 of rows 0-1.
        // AND leaves column 3 of rows 0-1, one rectangle; the other combining modes leave row 2
        // different from rows 0-1, so the result is complex.
        const HRGN start = CreateRectRgn(1, 0, 4, 3);
        const HRGN region = CreateRectRgn(3, 0, 6, 2);
        EXPECT_EQ(SelectClipRgn(m.dc(), start), SIMPLEREGION);
        // The return value is the kind of the resulting clip.
        EXPECT_EQ(ExtSelectClipRgn(m.dc(), region, c.mode), c.kind) << c.mode;
        // The DC holds a copy: the regions can go at once.
        DeleteObject(start);
        DeleteObject(region);
        // A PATCOPY over the whole surface paints exactly the clip as '#'.
        PatBlt(m.dc(), 0, 0, 7, 3, PATCOPY);
        EXPECT_EQ(Picture(m, 7, 3), c.shape) << "mode " << c.mode;
        // The stock brush replaces brush, so brush is not selected anywhere when it is deleted at
        // the end.
        SelectObject(m.dc(), GetStockObject(WHITE_BRUSH));
    }
    // Selecting no region lifts the clip.
    MemDC m(3, 1, kBg);
    const HRGN one = CreateRectRgn(0, 0, 1, 1);
    SelectClipRgn(m.dc(), one);
    DeleteObject(one);
    // A null region lifts the clip, and the call is expected to report SIMPLEREGION; the following
    // fill then reaches all three pixels.
    EXPECT_EQ(SelectClipRgn(m.dc(), 0), SIMPLEREGION);
    SelectObject(m.dc(), brush);
    PatBlt(m.dc(), 0, 0, 3, 1, PATCOPY);
    EXPECT_EQ(Picture(m, 3, 1), (std::vector<std::string>{"###"}));
    SelectObject(m.dc(), GetStockObject(WHITE_BRUSH));
    // A null region combined with RGN_AND is expected to fail with RGN_ERROR.
    EXPECT_EQ(ExtSelectClipRgn(m.dc(), 0, RGN_AND), RGN_ERROR);
    DeleteObject(brush);
}

TEST_F(RegionTest, ClipRegionsAreInDeviceUnitsAndFilledRegionsInLogicalOnes) {
    MemDC m(6, 2, kBg);
    // With viewport origin (2, 0), logical x maps to device x + 2.
    SetViewportOrgEx(m.dc(), 2, 0, nullptr);
    const HRGN rgn = CreateRectRgn(0, 0, 2, 1);
    // The clip holds device columns 0-1 of row 0 and is not moved by the viewport.
    SelectClipRgn(m.dc(), rgn);
    const HBRUSH brush = CreateSolidBrush(kInk);
    // Logical -2 to 4 is device 0 to 6, the full width, so only the clip limits the fill to two
    // pixels.
    const RECT all{-2, 0, 4, 2};
    FillRect(m.dc(), &all, brush);
    EXPECT_EQ(Picture(m, 6, 2), (std::vector<std::string>{"##....", "......"}));
    SelectClipRgn(m.dc(), 0);
    SetViewportOrgEx(m.dc(), 0, 0, nullptr);
    m.Fill(kBg);
    SetViewportOrgEx(m.dc(), 2, 0, nullptr);
    // FillRgn reads the region as logical, so columns 0-1 land on device columns 2-3.
    EXPECT_TRUE(FillRgn(m.dc(), rgn, brush));
    EXPECT_EQ(Picture(m, 6, 2), (std::vector<std::string>{"..##..", "......"}));
    // PaintRgn uses the selected brush through the mix mode.
    const HRGN other = CreateRectRgn(0, 0, 1, 2);
    // other adds column 0 of row 1, so rgn becomes row 0 columns 0-1 plus row 1 column 0: complex,
    // with box (0, 0, 2, 2).
    EXPECT_EQ(CombineRgn(rgn, rgn, other, RGN_OR), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(rgn, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 2);
    EXPECT_EQ(box.bottom, 2);
    SetViewportOrgEx(m.dc(), 0, 0, nullptr);
    m.Fill(kBg);
    SetViewportOrgEx(m.dc(), 2, 0, nullptr);
    SelectObject(m.dc(), brush);
    // R2_XORPEN makes each painted pixel kInk ^ kBg, and a second paint gives kBg back.
    SetROP2(m.dc(), R2_XORPEN);
    EXPECT_TRUE(PaintRgn(m.dc(), rgn));
    EXPECT_EQ(Picture(m, 6, 2, kInk ^ kBg), (std::vector<std::string>{"..##..", "..#..."}));
    // The second paint restores kBg only if every pixel was painted exactly once, including (0,
    // 0), which lies in both of the combined rectangles.
    PaintRgn(m.dc(), rgn);
    EXPECT_EQ(Picture(m, 6, 2, kInk ^ kBg), (std::vector<std::string>{"......", "......"}))
        << "each pixel once";
    EXPECT_EQ(GetObjectType(rgn), OBJ_REGION);
    // Two live regions are expected: rgn and other.
    EXPECT_EQ(gdi::Live().regions, 2u);
    SelectObject(m.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteObject(rgn);
    DeleteObject(other);
    // The deleted handle makes PaintRgn fail.
    EXPECT_FALSE(PaintRgn(m.dc(), rgn)) << "a deleted region";
}

TEST_F(RegionTest, CombinedRegionsHoldExactlyTheirPixels) {
    // Random runs of combines checked against a grid of pixels: the kind (one rectangle is
    // simple however it was made), the box, every point, and fills and clips of the result.
    // The grid's pixels are x in [-1, kW), y in [-1, kH).
    constexpr int kW = 16, kH = 12, kPad = 3;
    std::uint32_t seed = 12345;
    // A local linear congruential generator, so every run of the test sees the same sequence.
    // next(n) takes the bits from the eighth up and returns 0 to n - 1.
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    const HBRUSH brush = CreateSolidBrush(kInk);
    for (int run = 0; run < 300; ++run) {
        // The grid is one cell larger each way, so model(-1, -1) maps to grid[0][0].
        std::vector<std::vector<char>> grid(kH + 1, std::vector<char>(kW + 1, 0));
        auto model = [&grid](int x, int y) -> char& { return grid[y + 1][x + 1]; };
        // Each run starts from an empty region.
        const HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        for (int step = 0; step < 10; ++step) {
            // l ranges from -1 to kW and t from -1 to kH. r and b are capped at kW and kH, so a
            // piece starting at the cap is empty: for example, l = 16 gives r = min(16, 17 + ...)
            // = 16.
            const int l = next(kW + 2) - 1, t = next(kH + 2) - 1;
            const int r = std::min(kW, l + 1 + next(8)), b = std::min(kH, t + 1 + next(6));
            // Modes 1 to 4 are RGN_AND, RGN_OR, RGN_XOR and RGN_DIFF, the order the model below
            // follows, with the difference as its last branch.
            const int mode = 1 + next(4);
            const HRGN piece = CreateRectRgn(l, t, r, b);
            int kind;
            if (step % 2) {
                // Into the region itself, and into another region copied back.
                kind = CombineRgn(rgn, rgn, piece, mode);
            } else {
                const HRGN other = CreateRectRgn(0, 0, 0, 0);
                kind = CombineRgn(other, rgn, piece, mode);
                // Copying the result back must report the same kind as the combine did.
                EXPECT_EQ(CombineRgn(rgn, other, 0, RGN_COPY), kind);
                DeleteObject(other);
            }
            DeleteObject(piece);
            int count = 0, left = kW, top = kH, right = -1, bottom = -1;
            for (int y = -1; y < kH; ++y)
                for (int x = -1; x < kW; ++x) {
                    const bool in = x >= l && x < r && y >= t && y < b;
                    char& m = model(x, y);
                    m = mode == RGN_AND ? m && in : mode == RGN_OR ? m || in
                        : mode == RGN_XOR ? m != in : m && !in;
                    if (!m) continue;
                    ++count;
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
            // A region is simple exactly when its pixels fill their bounding box. For example, (0,
            // 0), (1, 0) and (0, 1) give a 2 x 2 box of area 4 but a count of 3, so that region is
            // complex.
            const int want = count == 0 ? NULLREGION
                             : count == (right - left) * (bottom - top) ? SIMPLEREGION
                                                                        : COMPLEXREGION;
            ASSERT_EQ(kind, want) << "run " << run << " step " << step;
            RECT box;
            // GetRgnBox must report the same kind; the box edges are checked only when the region
            // is not empty.
            ASSERT_EQ(GetRgnBox(rgn, &box), want);
            if (count > 0) {
                ASSERT_EQ(box.left, left);
                ASSERT_EQ(box.top, top);
                ASSERT_EQ(box.right, right);
                ASSERT_EQ(box.bottom, bottom);
            }
            for (int y = -kPad; y < kH + kPad; ++y)
                for (int x = -kPad; x < kW + kPad; ++x) {
                    // Outside the grid the model holds no pixel.
                    const bool in = x >= -1 && y >= -1 && x < kW && y < kH && model(x, y);
                    ASSERT_EQ(PtInRegion(rgn, x, y) != FALSE, in)
                        << "run " << run << " step " << step << " at " << x << "," << y;
                }
        }
        // The final region must draw the same pixels through FillRgn and as a clip on a full
        // PATCOPY. Only 0..kW x 0..kH is drawn, so grid cells at -1 do not show.
        MemDC filled(kW, kH, kBg), clipped(kW, kH, kBg);
        FillRgn(filled.dc(), rgn, brush);
        SelectClipRgn(clipped.dc(), rgn);
        SelectObject(clipped.dc(), brush);
        PatBlt(clipped.dc(), 0, 0, kW, kH, PATCOPY);
        SelectObject(clipped.dc(), GetStockObject(WHITE_BRUSH));
        std::vector<std::string> want;
        for (int y = 0; y < kH; ++y) {
            std::string row;
            for (int x = 0; x < kW; ++x) row += model(x, y) ? '#' : '.';
            want.push_back(row);
        }
        ASSERT_EQ(Picture(filled, kW, kH), want) << "run " << run;
        ASSERT_EQ(Picture(clipped, kW, kH), want) << "run " << run;
        DeleteObject(rgn);
    }
    DeleteObject(brush);
}

TEST_F(RegionTest, RegionsPushedAgainstTheEndOfTheIntRangeStayExact) {
    // Two rows of different widths whose right ends go past INT_MAX flatten to one rectangle.
    const HRGN rgn = CreateRectRgn(0, 0, 2, 1);
    const HRGN other = CreateRectRgn(0, 1, 3, 2);
    EXPECT_EQ(CombineRgn(rgn, rgn, other, RGN_OR), COMPLEXREGION);
    constexpr int kMax = 0x7FFFFFFF;
    // Shifted by kMax - 1, row 0 would end at kMax + 1 and row 1 at kMax + 2. Both are cut at
    // kMax, which leaves column kMax - 1 on both rows, a single rectangle.
    EXPECT_EQ(OffsetRgn(rgn, kMax - 1, 0), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(rgn, kMax - 1, 0));
    EXPECT_TRUE(PtInRegion(rgn, kMax - 1, 1));
    EXPECT_FALSE(PtInRegion(rgn, kMax, 0));
    EXPECT_FALSE(PtInRegion(rgn, kMax - 2, 1));
    // Pushed wholly past the end, nothing is left.
    EXPECT_EQ(OffsetRgn(rgn, 10, 0), NULLREGION);
    DeleteObject(rgn);
    DeleteObject(other);
}

TEST_F(BrushTest, HatchesDrawLinesOnTheBackgroundOrLeaveItAlone) {
    const HBRUSH cross = CreateHatchBrush(HS_CROSS, kInk);
    const HBRUSH diagonal = CreateHatchBrush(HS_DIAGCROSS, kInk);
    // Hatch styles end at HS_DIAGCROSS, which is 5, so style 6 yields no brush.
    EXPECT_EQ(CreateHatchBrush(6, kInk), 0u);
    MemDC m(8, 8, kBg);
    SetBkColor(m.dc(), kPaper);
    const RECT all{0, 0, 8, 8};
    // In opaque mode the cell's off-line pixels take the background kPaper and the lines take
    // kInk; the 8 x 8 cell puts the cross at row 3 and column 4.
    FillRect(m.dc(), &all, cross);
    EXPECT_EQ(Picture(m, 8, 8),
              (std::vector<std::string>{"oooo#ooo", "oooo#ooo", "oooo#ooo", "########", "oooo#ooo",
                                        "oooo#ooo", "oooo#ooo", "oooo#ooo"}));
    m.Fill(kBg);
    // In transparent mode the pixels between the diagonals keep kBg.
    SetBkMode(m.dc(), TRANSPARENT);
    FillRect(m.dc(), &all, diagonal);
    EXPECT_EQ(Picture(m, 8, 8),
              (std::vector<std::string>{"#......#", ".#....#.", "..#..#..", "...##...", "...##...",
                                        "..#..#..", ".#....#.", "#......#"}));
    // The brush origin moves the cells.
    m.Fill(kBg);
    // Origin (2, 1) moves the cross from column 4 to 6 and from row 3 to 4. The DC is still
    // transparent, so off-line pixels stay kBg.
    SetBrushOrgEx(m.dc(), 2, 1, nullptr);
    FillRect(m.dc(), &all, cross);
    EXPECT_EQ(m.Raw(6, 0), kInk);
    EXPECT_EQ(m.Raw(5, 0), kBg);
    EXPECT_EQ(m.Raw(0, 4), kInk);
    EXPECT_EQ(m.Raw(0, 0), kBg);
    LOGBRUSH lb;
    // GetObject on a brush fills a LOGBRUSH with its style and hatch.
    EXPECT_EQ(GetObject(diagonal, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, HS_DIAGCROSS);
    DeleteObject(cross);
    DeleteObject(diagonal);
}

TEST_F(BrushTest, BrushOriginAlignsPatternsAndIsSavedWithTheDc) {
    MemDC pat(MonoFromRows({"10", "00"}));
    const HBRUSH brush = CreatePatternBrush(pat.bitmap());
    MemDC m(4, 2, kBg);
    SetTextColor(m.dc(), kInk);  // 0 bits
    SetBkColor(m.dc(), kPaper);  // 1 bits
    // The DC is saved before the origin changes, so RestoreDC can bring back (0, 0).
    const int saved = SaveDC(m.dc());
    POINT old{7, 7};
    // old receives the previous origin, overwriting the 7s.
    EXPECT_TRUE(SetBrushOrgEx(m.dc(), 1, 1, &old));
    EXPECT_EQ(old.x, 0);
    const RECT all{0, 0, 4, 2};
    FillRect(m.dc(), &all, brush);
    // With origin (1, 1), the pattern's single set bit lands on device (1, 1) and (3, 1); every
    // other pixel takes the text colour.
    EXPECT_EQ(Picture(m, 4, 2), (std::vector<std::string>{"####", "#o#o"}));
    RestoreDC(m.dc(), saved);
    POINT now{7, 7};
    GetBrushOrgEx(m.dc(), &now);
    EXPECT_EQ(now.x, 0);
    EXPECT_EQ(now.y, 0);
    DeleteObject(brush);
}

TEST_F(BrushTest, DibPatternBrushesKeepTheirOwnColours) {
    // A packed 2 x 2 one-bit DIB, top row 01, bottom row 10, entries red and blue.
    struct Packed {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
        std::uint32_t rows[2];
    } packed;
    // The packed block holds header, colour table and rows in order, each row padded to four
    // bytes.
    packed.header.biWidth = 2;
    packed.header.biHeight = 2;  // bottom-up: the bottom row comes first
    packed.header.biBitCount = 1;
    // RGBQUAD order is blue, green, red, reserved, so entry 0 is red and entry 1 is blue.
    packed.colors[0] = {0, 0, 255, 0};
    packed.colors[1] = {255, 0, 0, 0};
    // As a little-endian word, 0x80 is the row's first byte, and its top bit is the leftmost
    // pixel.
    packed.rows[0] = 0x80;  // bottom: 1 0
    packed.rows[1] = 0x40;  // top: 0 1
    const HBRUSH brush = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
    ASSERT_NE(brush, 0u);
    // The same block read as palette indices is expected to be refused.
    EXPECT_EQ(CreateDIBPatternBrushPt(&packed, DIB_PAL_COLORS), 0u);
    MemDC m(2, 2, kBg);
    SetTextColor(m.dc(), kInk);
    SetBkColor(m.dc(), kPaper);
    const RECT all{0, 0, 2, 2};
    FillRect(m.dc(), &all, brush);
    // Pixels come top row first: red then blue, then blue then red. kInk and kPaper appear
    // nowhere.
    EXPECT_EQ(m.Pixels(), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 0, 255),
                                                 RGB(255, 0, 0)}));
    DeleteObject(brush);
}

// A 16-bit pattern onto a 16-bit surface of the same channels takes part in the raster operation
// as its raw value, the spare top bit included; onto another surface it goes as its colour.
TEST_F(BrushTest, SixteenBitPatternsKeepTheirRawValueOnSixteenBitSurfaces) {
    struct Packed {
        BITMAPINFOHEADER header;
        std::uint16_t rows[2][2];  // two pixels a row: four bytes, a whole DWORD
    } packed{};
    packed.header.biSize = sizeof(BITMAPINFOHEADER);
    packed.header.biWidth = 2;
    packed.header.biHeight = -2;
    packed.header.biPlanes = 1;
    packed.header.biBitCount = 16;
    packed.rows[0][0] = 0xFC00;  // red, spare bit set
    packed.rows[0][1] = 0x001F;  // blue
    packed.rows[1][0] = 0x83E0;  // green, spare bit set
    packed.rows[1][1] = 0x8000;  // black, spare bit set
    const HBRUSH brush = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
    ASSERT_NE(brush, 0u);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = -2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    void* bits = nullptr;
    // Same header as the pattern: 16 bits, compression left at zero, top-down.
    const HBITMAP dib = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_NE(dib, 0u);
    const HDC dc = CreateCompatibleDC(0);
    const HGDIOBJ old = SelectObject(dc, dib);
    auto* px = static_cast<std::uint16_t*>(bits);
    // raw reads the four 16-bit pixels straight from memory, top row first.
    auto raw = [&] { return std::vector<std::uint16_t>{px[0], px[1], px[2], px[3]}; };
    const RECT all{0, 0, 2, 2};
    FillRect(dc, &all, brush);
    // The fill copies each pattern value unchanged, spare bit included.
    EXPECT_EQ(raw(), (std::vector<std::uint16_t>{0xFC00, 0x001F, 0x83E0, 0x8000}));
    // PATINVERT over the pattern itself clears every bit, the spare one too.
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    PatBlt(dc, 0, 0, 2, 2, PATINVERT);
    EXPECT_EQ(raw(), (std::vector<std::uint16_t>{0, 0, 0, 0}));
    SelectObject(dc, oldBrush);
    // Onto a 32-bit surface the pattern is its colours.
    MemDC m(2, 2, kBg);
    FillRect(m.dc(), &all, brush);
    // As colours the spare bit is gone, so 0x8000 reads as black.
    EXPECT_EQ(m.Pixels(), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0),
                                                 RGB(0, 0, 0)}));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    DeleteObject(brush);
}

}  // namespace
}  // namespace gditest
