// Fills, frames, rectangles, lines and pixels.
#include <algorithm>
#include <functional>
#include <limits>

#include "GdiTestSupport.h"

namespace gditest {
namespace {

using DrawTest = GdiTest;

// A background colour the tests never draw with, so Shape can treat any other colour as drawn.
constexpr COLORREF kBg = RGB(1, 2, 3);
constexpr COLORREF kInk = RGB(200, 100, 50);

// The picture as rows of '.' (background) and '#' (any other colour).
std::vector<std::string> Shape(const MemDC& m, int w, int h) {
    // Rows top first, each as '.' for kBg and '#' for anything else.
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += m.At(x, y) == kBg ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

TEST_F(DrawTest, FillRectExcludesRightAndBottom) {
    MemDC m(5, 4, kBg);
    const HBRUSH b = CreateSolidBrush(kInk);
    // Right and bottom are excluded: {1, 1, 4, 3} covers x 1 to 3 and y 1 to 2.
    const RECT r{1, 1, 4, 3};
    EXPECT_EQ(FillRect(m.dc(), &r, b), 1);
    EXPECT_EQ(Shape(m, 5, 4), (std::vector<std::string>{".....", ".###.", ".###.", "....."}));
    EXPECT_EQ(m.At(1, 1), kInk);
    // A rectangle with left equal to right covers no pixel.
    const RECT empty{3, 3, 3, 4};
    FillRect(m.dc(), &empty, b);
    EXPECT_EQ(m.At(3, 3), kBg);
    DeleteObject(b);
}

TEST_F(DrawTest, FillRectTakesASystemColourIndexPlusOne) {
    MemDC m(2, 1, kBg);
    const RECT r{0, 0, 1, 1};
    // A brush handle that is a system colour index plus one fills with that scheme colour, here
    // classic grey.
    FillRect(m.dc(), &r, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
    EXPECT_EQ(m.At(0, 0), RGB(192, 192, 192));
    FillRect(m.dc(), &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    EXPECT_EQ(m.At(0, 0), RGB(0, 0, 128));
}

TEST_F(DrawTest, FrameRectDrawsAOnePixelBorderInside) {
    MemDC m(6, 5, kBg);
    const HBRUSH b = CreateSolidBrush(kInk);
    // The frame lies inside the rectangle: x 1 to 4 and y 1 to 4 of {1, 1, 5, 5}.
    const RECT r{1, 1, 5, 5};
    FrameRect(m.dc(), &r, b);
    EXPECT_EQ(Shape(m, 6, 5),
              (std::vector<std::string>{"......", ".####.", ".#..#.", ".#..#.", ".####."}));
    DeleteObject(b);
}

TEST_F(DrawTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    MemDC m(6, 5, kBg);
    const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    const HGDIOBJ oldBrush = SelectObject(m.dc(), brush);
    const HGDIOBJ oldPen = SelectObject(m.dc(), pen);
    // The pen outlines the rectangle's inside edge, x 1 to 4 and y 0 to 3, and the brush fills the
    // rest.
    Rectangle(m.dc(), 1, 0, 5, 4);
    EXPECT_EQ(Shape(m, 6, 5),
              (std::vector<std::string>{".####.", ".####.", ".####.", ".####.", "......"}));
    EXPECT_EQ(m.At(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(m.At(4, 3), RGB(255, 0, 0));
    EXPECT_EQ(m.At(2, 1), RGB(0, 0, 255));
    EXPECT_EQ(m.At(3, 2), RGB(0, 0, 255));

    // Without a pen the filled area is one pixel smaller each way.
    m.Fill(kBg);
    SelectObject(m.dc(), GetStockObject(NULL_PEN));
    Rectangle(m.dc(), 1, 0, 5, 4);
    // With NULL_PEN the brush covers x 1 to 3 and y 0 to 2 of the same call.
    EXPECT_EQ(Shape(m, 6, 5),
              (std::vector<std::string>{".###..", ".###..", ".###..", "......", "......"}));
    SelectObject(m.dc(), oldPen);
    SelectObject(m.dc(), oldBrush);
    DeleteObject(brush);
    DeleteObject(pen);
}

// With a one-pixel solid or dashed pen, a rectangle of no width, no height or one pixel leaves
// nothing, whatever the brush.
TEST_F(DrawTest, DegenerateRectanglesWithThinPensLeaveNoPixels) {
    // Each rectangle has zero width, zero height or one pixel, the fourth given back to front.
    // Each one is tried with both pens and with both a solid and a null brush.
    MemDC m(8, 8, kBg);
    const HPEN solid = CreatePen(PS_SOLID, 1, kInk);
    const HPEN dashed = CreatePen(PS_DASH, 1, kInk);
    const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    const RECT rects[] = {{2, 1, 2, 6}, {1, 3, 6, 3}, {3, 3, 4, 4}, {4, 4, 3, 3}, {5, 5, 5, 5}};
    for (const HPEN pen : {solid, dashed}) {
        for (const HGDIOBJ b : {static_cast<HGDIOBJ>(brush), GetStockObject(NULL_BRUSH)}) {
            const HGDIOBJ oldPen = SelectObject(m.dc(), pen);
            const HGDIOBJ oldBrush = SelectObject(m.dc(), b);
            for (const RECT& r : rects) {
                m.Fill(kBg);
                EXPECT_TRUE(Rectangle(m.dc(), r.left, r.top, r.right, r.bottom));
                int drawn = 0;
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < 8; ++x) drawn += m.Raw(x, y) != kBg;
                EXPECT_EQ(drawn, 0) << (pen == solid ? "solid " : "dashed ") << r.left << ","
                                    << r.top << " to " << r.right << "," << r.bottom;
            }
            SelectObject(m.dc(), oldBrush);
            SelectObject(m.dc(), oldPen);
        }
    }
    // Two pixels each way is an outline again.
    SelectObject(m.dc(), solid);
    m.Fill(kBg);
    // {3, 3, 5, 5} is 2 x 2 and both corners take the pen's colour.
    Rectangle(m.dc(), 3, 3, 5, 5);
    EXPECT_EQ(m.Raw(3, 3), kInk);
    EXPECT_EQ(m.Raw(4, 4), kInk);
    // The stock objects go back in first, so no created pen or brush is still selected when it is
    // deleted.
    SelectObject(m.dc(), GetStockObject(BLACK_PEN));
    SelectObject(m.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(solid);
    DeleteObject(dashed);
    DeleteObject(brush);
}

TEST_F(DrawTest, LineToLeavesTheEndPointAndMovesThePosition) {
    MemDC m(6, 6, kBg);
    const HPEN pen = CreatePen(PS_SOLID, 1, kInk);
    const HGDIOBJ old = SelectObject(m.dc(), pen);
    POINT was;
    // A fresh DC's current position is 0,0, which MoveToEx reports as the old position.
    MoveToEx(m.dc(), 0, 0, &was);
    EXPECT_EQ(was.x, 0);
    LineTo(m.dc(), 4, 0);
    LineTo(m.dc(), 4, 3);
    LineTo(m.dc(), 1, 5);
    POINT pos;
    GetCurrentPositionEx(m.dc(), &pos);
    EXPECT_EQ(pos.x, 1);
    EXPECT_EQ(pos.y, 5);
    // The end point of each LineTo is skipped. The first line covers x 0 to 3 of row 0, and the
    // second adds (4, 0) to (4, 2). The last runs from (4, 3) towards (1, 5), stopping short of
    // it.
    EXPECT_EQ(Shape(m, 6, 6), (std::vector<std::string>{"#####.", "....#.", "....#.", "....#.",
                                                        "..##..", "......"}));
    SelectObject(m.dc(), old);
    DeleteObject(pen);
}

TEST_F(DrawTest, DiagonalAndSteepLinesCoverEveryStep) {
    MemDC m(5, 5, kBg);
    const HPEN pen = CreatePen(PS_SOLID, 1, kInk);
    const HGDIOBJ old = SelectObject(m.dc(), pen);
    MoveToEx(m.dc(), 4, 4, nullptr);
    LineTo(m.dc(), 0, 0);
    // Drawn from 4,4 to 0,0, the line covers every diagonal step but leaves out its end point 0,0.
    EXPECT_EQ(Shape(m, 5, 5),
              (std::vector<std::string>{".....", ".#...", "..#..", "...#.", "....#"}));
    m.Fill(kBg);
    MoveToEx(m.dc(), 0, 0, nullptr);
    LineTo(m.dc(), 1, 4);
    int count = 0;
    for (const std::string& row : Shape(m, 5, 5))
        count += static_cast<int>(std::count(row.begin(), row.end(), '#'));
    // A steep line steps once per row: rows 0 to 3, with row 4, the end, left out.
    EXPECT_EQ(count, 4) << "one pixel per row, end excluded";
    SelectObject(m.dc(), old);
    DeleteObject(pen);
}

TEST_F(DrawTest, MixModesCombinePenAndDestination) {
    struct Case {
        int rop2;
        COLORREF expected;
    };
    constexpr COLORREF d = RGB(0x0F, 0xF0, 0x55), p = RGB(0xFF, 0x0F, 0x50);
    const Case cases[] = {{R2_COPYPEN, p},          {R2_XORPEN, d ^ p},
                          {R2_NOT, d ^ 0xFFFFFF},   {R2_NOP, d},
                          {R2_BLACK, RGB(0, 0, 0)}, {R2_WHITE, RGB(255, 255, 255)}};
    const HPEN pen = CreatePen(PS_SOLID, 1, p);
    for (const Case& c : cases) {
        MemDC m(3, 1, d);
        const HGDIOBJ old = SelectObject(m.dc(), pen);
        // SetROP2 returns the previous mode, R2_COPYPEN on a fresh DC.
        EXPECT_EQ(SetROP2(m.dc(), c.rop2), R2_COPYPEN);
        MoveToEx(m.dc(), 0, 0, nullptr);
        LineTo(m.dc(), 2, 0);
        EXPECT_EQ(m.At(0, 0), c.expected) << c.rop2;
        // The line from 0 to 2 excludes x = 2, so that pixel keeps the destination colour under
        // every mode.
        EXPECT_EQ(m.At(2, 0), d) << c.rop2;
        SelectObject(m.dc(), old);
    }
    DeleteObject(pen);
}

TEST_F(DrawTest, NullPenDrawsNothing) {
    MemDC m(3, 1, kBg);
    SelectObject(m.dc(), GetStockObject(NULL_PEN));
    MoveToEx(m.dc(), 0, 0, nullptr);
    // With NULL_PEN, LineTo still reports success although nothing is drawn.
    EXPECT_TRUE(LineTo(m.dc(), 3, 0));
    EXPECT_EQ(Shape(m, 3, 1), (std::vector<std::string>{"..."}));
}

TEST_F(DrawTest, SetPixelReportsTheColourSet) {
    MemDC m(2, 2, kBg);
    EXPECT_EQ(SetPixel(m.dc(), 1, 1, RGB(7, 8, 9)), RGB(7, 8, 9));
    EXPECT_EQ(GetPixel(m.dc(), 1, 1), RGB(7, 8, 9));
    // x = 2 is off a 2-pixel-wide surface, and x = -1 is off its left edge.
    EXPECT_EQ(SetPixel(m.dc(), 2, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(m.dc(), -1, 0), CLR_INVALID);
    IntersectClipRect(m.dc(), 0, 0, 1, 1);
    EXPECT_EQ(GetPixel(m.dc(), 1, 1), CLR_INVALID) << "outside the clip";
    // Once clipped to {0, 0, 1, 1}, writes outside the clip fail as well.
    EXPECT_FALSE(SetPixelV(m.dc(), 1, 0, 0));
    EXPECT_TRUE(SetPixelV(m.dc(), 0, 0, 0));
}

TEST_F(DrawTest, PatternBrushesTileFromTheDcOrigin) {
    // A 2 x 2 checker: white where x + y is odd.
    MemDC pat(MonoFromRows({"01", "10"}));
    const HBRUSH brush = CreatePatternBrush(pat.bitmap());
    MemDC m(4, 2, kBg);
    SetTextColor(m.dc(), RGB(255, 0, 0));  // 0 bits
    SetBkColor(m.dc(), RGB(0, 0, 255));    // 1 bits
    const RECT r{1, 0, 4, 2};
    FillRect(m.dc(), &r, brush);
    // The tile is aligned to the DC origin: pixel (1, 0) takes pattern cell (1, 0), a 1 bit, not
    // the rectangle's first cell.
    EXPECT_EQ(m.At(1, 0), RGB(0, 0, 255)) << "aligned to the DC, not to the rectangle";
    EXPECT_EQ(m.At(2, 0), RGB(255, 0, 0));
    EXPECT_EQ(m.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(m.At(0, 0), kBg);

    // A colour pattern keeps its own colours; the brush holds a copy of the bitmap.
    MemDC colour(2, 1);
    SetPixelV(colour.dc(), 0, 0, RGB(10, 10, 10));
    SetPixelV(colour.dc(), 1, 0, RGB(20, 20, 20));
    const HBRUSH colourBrush = CreatePatternBrush(colour.bitmap());
    // Clearing the source bitmap after creating the brush leaves the fill unchanged. At (2, 1) the
    // pattern's x is 0 and gives 10; at (3, 0) it is 1 and gives 20.
    colour.Fill(0);
    const RECT all{0, 0, 4, 2};
    FillRect(m.dc(), &all, colourBrush);
    EXPECT_EQ(m.At(2, 1), RGB(10, 10, 10));
    EXPECT_EQ(m.At(3, 0), RGB(20, 20, 20));
    DeleteObject(brush);
    DeleteObject(colourBrush);
}

TEST_F(DrawTest, PatBltCombinesTheBrushWithTheDestination) {
    constexpr COLORREF d = RGB(0x10, 0x20, 0x30), p = RGB(0x0F, 0x0F, 0xF0);
    const HBRUSH brush = CreateSolidBrush(p);
    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    for (const Case& c : {Case{PATCOPY, p}, Case{PATINVERT, d ^ p}, Case{DSTINVERT, d ^ 0xFFFFFF},
                          Case{BLACKNESS, 0}, Case{WHITENESS, 0xFFFFFF}}) {
        MemDC m(2, 2, d);
        const HGDIOBJ old = SelectObject(m.dc(), brush);
        // From (1, 1) a size of -1, -1 normalises to the single pixel (0, 0), so (1, 1) stays
        // untouched.
        EXPECT_TRUE(PatBlt(m.dc(), 1, 1, -1, -1, c.rop));  // negative sizes are normalised
        EXPECT_EQ(m.At(0, 0), c.expected) << std::hex << c.rop;
        EXPECT_EQ(m.At(1, 1), d) << std::hex << c.rop;
        SelectObject(m.dc(), old);
    }
    MemDC m(1, 1);
    // A rop that reads a source is refused, since PatBlt has none.
    EXPECT_FALSE(PatBlt(m.dc(), 0, 0, 1, 1, SRCCOPY)) << "PatBlt has no source";
    DeleteObject(brush);
}

TEST_F(DrawTest, ViewportOriginShiftsDrawing) {
    MemDC m(4, 4, kBg);
    POINT old{9, 9};
    // Logical (0, 0) now lands on device (2, 1); the old origin comes back as 0, 0.
    SetViewportOrgEx(m.dc(), 2, 1, &old);
    EXPECT_EQ(old.x, 0);
    SetPixelV(m.dc(), 0, 0, kInk);
    // GetPixel goes through the same origin as SetPixelV, so it reads back the logical pixel.
    EXPECT_EQ(GetPixel(m.dc(), 0, 0), kInk);
    SetViewportOrgEx(m.dc(), 0, 0, nullptr);
    EXPECT_EQ(m.At(2, 1), kInk);
}

TEST_F(DrawTest, CoordinatesPastTheIntRangeAfterTheOriginNeverWrapOntoTheSurface) {
    // Logical coordinates and the viewport origin add up in 64 bits: a sum past the range of an
    // int lies far off the surface and draws nothing, where it used to wrap round onto it; a
    // sum that comes back into range draws where it lands.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    MemDC src(16, 16, kInk);
    const HBRUSH brush = CreateSolidBrush(kInk);
    const HPEN pen = CreatePen(PS_SOLID, 1, kInk);
    struct Case {
        const char* what;
        POINT viewport;
        std::function<void(HDC)> draw;
        int square;  // the side of the top-left square expected in ink; 0: nothing drawn
    };
    const Case cases[] = {
        {"FillRect", {kMin, kMin},
         [&](HDC dc) {
             const RECT r{kMin, kMin, kMin + 4, kMin + 4};
             FillRect(dc, &r, brush);
         },
         0},
        {"FrameRect at the end of the range", {kMax, kMax},
         [&](HDC dc) {
             const RECT r{kMax - 10, kMax - 10, kMax, kMax};
             FrameRect(dc, &r, brush);
         },
         0},
        {"FillRect back in range", {kMin + 5, kMin + 5},
         [&](HDC dc) {
             // kMin + 5 plus kMax - 10 is -6, so the rectangle spans device x -6 to 4 and clips to
             // 4 pixels.
             const RECT r{kMax - 10, kMax - 10, kMax, kMax};
             FillRect(dc, &r, brush);
         },
         4},
        {"PatBlt", {kMax, kMax},
         [&](HDC dc) {
             SelectObject(dc, brush);
             PatBlt(dc, kMax, kMax, 6, 6, PATCOPY);
             SelectObject(dc, GetStockObject(WHITE_BRUSH));
         },
         0},
        {"PatBlt past INT_MAX back in range", {kMin + 5, kMin + 5},
         [&](HDC dc) {
             SelectObject(dc, brush);
             // -6 plus a width of 20 reaches 14, clipped to all 8 pixels of the surface.
             PatBlt(dc, kMax - 10, kMax - 10, 20, 20, PATCOPY);
             SelectObject(dc, GetStockObject(WHITE_BRUSH));
         },
         8},
        {"Rectangle at INT_MIN", {0, 0},
         [&](HDC dc) {
             SelectObject(dc, brush);
             Rectangle(dc, kMin, kMin, kMin, kMin);
             SelectObject(dc, GetStockObject(WHITE_BRUSH));
         },
         0},
        {"BitBlt", {kMin, kMin}, [&](HDC dc) { BitBlt(dc, kMin, kMin, 4, 4, src.dc(), 0, 0, SRCCOPY); },
         0},
        {"BitBlt back in range", {kMin + 5, kMin + 5},
         [&](HDC dc) { BitBlt(dc, kMax - 10, kMax - 10, 10, 10, src.dc(), 0, 0, SRCCOPY); }, 4},
        {"BitBlt from a source past the range", {0, 0},
         [&](HDC dc) {
             // A source origin far off the source surface reads nothing, so the destination stays
             // untouched.
             SetViewportOrgEx(src.dc(), kMin, kMin, nullptr);
             BitBlt(dc, 0, 0, 4, 4, src.dc(), kMin, kMin, SRCCOPY);
             SetViewportOrgEx(src.dc(), 0, 0, nullptr);
         },
         0},
        {"BitBlt of width INT_MIN", {0, 0},
         [&](HDC dc) { BitBlt(dc, 4, 0, kMin, 4, src.dc(), 4, 0, SRCCOPY); }, 0},
        {"StretchBlt", {kMin, kMin},
         [&](HDC dc) { StretchBlt(dc, kMin, kMin, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY); }, 0},
        {"StretchBlt of width INT_MIN", {0, 0},
         [&](HDC dc) { StretchBlt(dc, 4, 0, kMin, 4, src.dc(), 0, 0, 2, 2, SRCCOPY); }, 0},
        {"SetPixel", {kMin, kMin}, [&](HDC dc) { SetPixelV(dc, kMin, kMin, kInk); }, 0},
        {"LineTo", {kMin, kMin},
         [&](HDC dc) {
             SelectObject(dc, pen);
             MoveToEx(dc, kMin, kMin, nullptr);
             LineTo(dc, kMin + 4, kMin);
             SelectObject(dc, GetStockObject(BLACK_PEN));
         },
         0},
        {"IntersectClipRect", {kMin, kMin},
         [&](HDC dc) {
             // The clip is set while the origin is far off the surface. It stays there after the
             // origin is reset, so the full fill is clipped away.
             IntersectClipRect(dc, kMin, kMin, kMin + 4, kMin + 4);
             SetViewportOrgEx(dc, 0, 0, nullptr);
             const RECT all{0, 0, 8, 8};
             FillRect(dc, &all, brush);
         },
         0},
    };
    for (const Case& c : cases) {
        MemDC m(8, 8, kBg);
        SetViewportOrgEx(m.dc(), c.viewport.x, c.viewport.y, nullptr);
        c.draw(m.dc());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(m.Raw(x, y), x < c.square && y < c.square ? kInk : kBg)
                    << c.what << " at " << x << "," << y;
    }
    DeleteObject(brush);
    DeleteObject(pen);
}

TEST_F(DrawTest, AttributesAreStoredAndValidated) {
    MemDC m(1, 1);
    // A fresh DC starts with a white background, black text, OPAQUE mode, MM_TEXT and R2_COPYPEN.
    EXPECT_EQ(GetBkColor(m.dc()), RGB(255, 255, 255));
    EXPECT_EQ(GetTextColor(m.dc()), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(m.dc()), OPAQUE);
    EXPECT_EQ(GetMapMode(m.dc()), MM_TEXT);
    EXPECT_EQ(GetROP2(m.dc()), R2_COPYPEN);
    EXPECT_EQ(SetBkMode(m.dc(), TRANSPARENT), OPAQUE);
    // An invalid mode is refused with 0 and leaves the setting as it was. SetROP2(0) below is
    // refused the same way.
    EXPECT_EQ(SetBkMode(m.dc(), 7), 0);
    EXPECT_EQ(SetMapMode(m.dc(), MM_TWIPS), MM_TEXT);
    EXPECT_EQ(GetMapMode(m.dc()), MM_TWIPS);
    // The stretch mode starts as BLACKONWHITE, which the setter returns as the old value.
    EXPECT_EQ(SetStretchBltMode(m.dc(), COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(GetStretchBltMode(m.dc()), COLORONCOLOR);
    EXPECT_EQ(SetROP2(m.dc(), 0), 0);
    EXPECT_EQ(SetBkColor(m.dc(), RGB(1, 1, 1)), RGB(255, 255, 255));
    EXPECT_EQ(SetTextColor(m.dc(), RGB(2, 2, 2)), RGB(0, 0, 0));
}

}  // namespace
}  // namespace gditest
