// StretchBlt: nearest neighbour, mirroring, and clipping to both bitmaps and the clip.
#include "GdiTestSupport.h"

namespace gditest {
namespace {

using StretchTest = GdiTest;

// Source pixel (x, y) gets a colour that names it.
COLORREF Tag(int x, int y) {
    // Red carries 10 * x + 1 and green 10 * y + 1, so each test can name the source pixel a
    // destination pixel came from, e.g. (2, 3) gives RGB(21, 31, 7).
    return RGB(x * 10 + 1, y * 10 + 1, 7);
}

// Paints every pixel of a new w by h memory DC with its Tag, so a scaled copy can be traced back
// pixel by pixel.
MemDC TaggedSource(int w, int h) {
    MemDC m(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixelV(m.dc(), x, y, Tag(x, y));
    return m;
}

// At a scale of exactly 2, destination pixel x reads source pixel x / 2, e.g. destination column 5
// shows source column 2.
TEST_F(StretchTest, DoublingRepeatsEachPixel) {
    MemDC src = TaggedSource(3, 2);
    MemDC dst(6, 4);
    ASSERT_TRUE(StretchBlt(dst.dc(), 0, 0, 6, 4, src.dc(), 0, 0, 3, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.At(x, y), Tag(x / 2, y / 2)) << x << "," << y;
}

// At a scale of one half, destination pixel x reads source pixel 2 * x, the first of each pair,
// never the second.
TEST_F(StretchTest, ShrinkingTakesEveryOtherPixelFromTheFirst) {
    MemDC src = TaggedSource(6, 4);
    MemDC dst(3, 2);
    StretchBlt(dst.dc(), 0, 0, 3, 2, src.dc(), 0, 0, 6, 4, SRCCOPY);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.At(x, y), Tag(2 * x, 2 * y)) << x << "," << y;
}

TEST_F(StretchTest, UnevenScalesMapByFloor) {
    MemDC src = TaggedSource(3, 1);
    MemDC dst(7, 1);
    StretchBlt(dst.dc(), 0, 0, 7, 1, src.dc(), 0, 0, 3, 1, SRCCOPY);
    const int expected[7] = {0, 0, 0, 1, 1, 2, 2};  // floor(i * 3 / 7)
    // Destination column 2 gives 6 / 7 = 0 and column 5 gives 15 / 7 = 2, so source column 0 fills
    // three pixels and columns 1 and 2 fill two each.
    for (int x = 0; x < 7; ++x) EXPECT_EQ(dst.At(x, 0), Tag(expected[x], 0)) << x;
}

TEST_F(StretchTest, NegativeWidthsMirror) {
    MemDC src = TaggedSource(4, 2);
    MemDC dst(4, 2);
    // The usual idiom: start at the last column with a negative width.
    StretchBlt(dst.dc(), 3, 0, -4, 2, src.dc(), 0, 0, 4, 2, SRCCOPY);
    // Destination column 3 receives source column 0, so column x shows source column 3 - x; row 1
    // is checked because the height is not flipped.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 1), Tag(3 - x, 1)) << x;
    // A source starting at row 1 with height -2 flips vertically, so destination row 0 receives
    // source row 1 and row 1 receives row 0.
    StretchBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 1, 4, -2, SRCCOPY);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.At(x, 0), Tag(x, 1)) << x;
        EXPECT_EQ(dst.At(x, 1), Tag(x, 0)) << x;
    }
}

TEST_F(StretchTest, ClippedAtTheDestinationEdges) {
    MemDC src = TaggedSource(4, 4);
    MemDC dst(5, 5, RGB(1, 1, 1));
    // The destination rectangle spans x -2..6 and y 3..11 at a scale of 2, so only rows 3 and 4 of
    // the 5 by 5 bitmap change; column 0 maps to source column (0 + 2) / 2 = 1.
    StretchBlt(dst.dc(), -2, 3, 8, 8, src.dc(), 0, 0, 4, 4, SRCCOPY);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 5; ++x) {
            const COLORREF expected = y >= 3 ? Tag((x + 2) / 2, (y - 3) / 2) : RGB(1, 1, 1);
            EXPECT_EQ(dst.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(StretchTest, SourcePixelsOutsideTheSourceLeaveTheDestination) {
    MemDC src = TaggedSource(4, 4);
    MemDC dst(8, 8, RGB(1, 1, 1));
    // Source rectangle hangs 2 pixels off the left and bottom of the source bitmap.
    StretchBlt(dst.dc(), 0, 0, 8, 8, src.dc(), -2, 2, 4, 4, SRCCOPY);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // For columns below 4, sx is negative, and for rows from 4 on, sy reaches 4. Only the
            // quarter at x 4..7, y 0..3 maps inside the 4 by 4 source; the rest keeps the fill
            // colour.
            const int sx = -2 + x / 2, sy = 2 + y / 2;
            const COLORREF expected = (sx >= 0 && sy < 4) ? Tag(sx, sy) : RGB(1, 1, 1);
            EXPECT_EQ(dst.At(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(StretchTest, HonoursTheClip) {
    MemDC src = TaggedSource(2, 2);
    MemDC dst(4, 4, RGB(1, 1, 1));
    // Cuts a 2 by 2 hole at (1, 1)..(3, 3) out of the clip; those pixels must keep the background
    // although the stretch covers them.
    ExcludeClipRect(dst.dc(), 1, 1, 3, 3);
    StretchBlt(dst.dc(), 0, 0, 4, 4, src.dc(), 0, 0, 2, 2, SRCCOPY);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool hole = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(dst.Raw(x, y), hole ? RGB(1, 1, 1) : Tag(x / 2, y / 2)) << x << "," << y;
        }
    }
}

TEST_F(StretchTest, LargeEnlargementOfAPaintBlock) {
    MemDC src = TaggedSource(32, 32);
    MemDC dst(256, 256);
    StretchBlt(dst.dc(), 0, 0, 256, 256, src.dc(), 0, 0, 32, 32, SRCCOPY);
    const std::vector<COLORREF> px = dst.Pixels();
    // Sampling every fifth row and third column checks 52 by 86 pixels of the scale-8 result;
    // ASSERT_EQ stops at the first mismatch instead of reporting thousands.
    for (int y = 0; y < 256; y += 5)
        for (int x = 0; x < 256; x += 3)
            ASSERT_EQ(px[y * 256 + x], Tag(x / 8, y / 8)) << x << "," << y;
}

TEST_F(StretchTest, MonochromeSourceStretchesWithDestinationColours) {
    MemDC mono(MonoFromRows({"01"}));
    MemDC dst(4, 1);
    SetTextColor(dst.dc(), RGB(255, 0, 0));
    SetBkColor(dst.dc(), RGB(0, 255, 0));
    // Each source pixel doubles: the test expects the first in the DC's text colour and the second
    // in its background colour.
    StretchBlt(dst.dc(), 0, 0, 4, 1, mono.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.Pixels(), (std::vector<COLORREF>{RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0),
                                                   RGB(0, 255, 0)}));
}

TEST_F(StretchTest, OneToOneIsABitBlt) {
    MemDC src = TaggedSource(5, 3);
    MemDC a(5, 3), b(5, 3);
    // Equal 3 by 2 sizes on both sides must match BitBlt exactly, including the source offset (1,
    // 0), the destination offset (1, 1) and the untouched pixels around them.
    StretchBlt(a.dc(), 1, 1, 3, 2, src.dc(), 1, 0, 3, 2, SRCCOPY);
    BitBlt(b.dc(), 1, 1, 3, 2, src.dc(), 1, 0, SRCCOPY);
    EXPECT_EQ(a.Pixels(), b.Pixels());
}

}  // namespace
}  // namespace gditest
