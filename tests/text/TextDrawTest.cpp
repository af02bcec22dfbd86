/*
 * Drives the GDI text calls (metrics, extents, TextOutA, DrawTextA, face names, font objects)
 * against a memory DC and checks the pixels they leave. The TextDraw fixture owns a 240×80 white
 * 32-bit bitmap with black transparent text. UseFont swaps fonts while keeping the DC's original
 * for TearDown, and TearDown requires the live GDI object counts to match those taken in SetUp.
 * Most DrawTextA tests draw the expected result by hand with TextOutA first, then compare whole
 * pixel arrays, so layout must agree exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "FontFace.h"
#include "gdi/Gdi.h"

namespace {

using namespace win;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory DC on a white 32-bit bitmap; every object the test selects is put back and deleted
// by the end, and the fixture checks that nothing was left alive.
class TextDraw : public ::testing::Test {
  protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 80;

    // The live counts are taken before anything is created, so TearDown's comparison also covers
    // the DC and the bitmap.
    void SetUp() override {
        before_ = gdi::Live();
        dc_ = CreateCompatibleDC(0);
        ASSERT_NE(dc_, 0u);
        bitmap_ = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
        ASSERT_NE(bitmap_, 0u);
        oldBitmap_ = SelectObject(dc_, bitmap_);
        Clear();
        SetTextColor(dc_, kBlack);
        SetBkMode(dc_, TRANSPARENT);
    }

    // Selecting oldFont_ back returns the test's font, which is then deleted. The bitmap is
    // deselected before deletion, and the DC is deleted last, before the live counts are compared.
    void TearDown() override {
        if (font_) DeleteObject(SelectObject(dc_, oldFont_));
        SelectObject(dc_, oldBitmap_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        EXPECT_EQ(gdi::Live(), before_);
    }

    void Clear() { PatBlt(dc_, 0, 0, kWidth, kHeight, WHITENESS); }

    // Selects a new font, deleting the one the test selected before.
    void UseFont(const char* face, int height, int weight = FW_NORMAL, bool underline = false,
                 bool strikeOut = false) {
        const HFONT font = CreateFontA(height, 0, 0, 0, weight, 0, underline, strikeOut,
                                       ANSI_CHARSET, 0, 0, 0, 0, face);
        ASSERT_NE(font, 0u);
        const HGDIOBJ old = SelectObject(dc_, font);
        if (font_) {
            DeleteObject(old);
        } else {
            oldFont_ = old;
        }
        font_ = font;
    }

    // A failed call is recorded as a test failure, but the size is returned anyway.
    SIZE Extent(const std::string& s) {
        SIZE size;
        EXPECT_TRUE(GetTextExtentPoint32A(dc_, s.data(), static_cast<int>(s.size()), &size));
        return size;
    }

    TEXTMETRICA Metrics() {
        TEXTMETRICA tm;
        EXPECT_TRUE(GetTextMetricsA(dc_, &tm));
        return tm;
    }

    void Out(int x, int y, const std::string& s) {
        EXPECT_TRUE(TextOutA(dc_, x, y, s.data(), static_cast<int>(s.size())));
    }

    // Pixels are read row by row, so At indexes y × kWidth + x.
    std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> out;
        out.reserve(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) out.push_back(GetPixel(dc_, x, y));
        }
        return out;
    }

    COLORREF At(const std::vector<COLORREF>& px, int x, int y) { return px[y * kWidth + x]; }

    // The smallest rectangle holding every pixel that is not `background`; empty when none.
    RECT InkBox(COLORREF background = kWhite) {
        const auto px = Pixels();
        RECT box{kWidth, kHeight, 0, 0};
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (At(px, x, y) == background) continue;
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
        }
        if (box.left >= box.right) box = RECT{};
        return box;
    }

    static bool IsEmpty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

    // Edges are inclusive, and right and bottom are exclusive bounds like those of InkBox.
    static bool Inside(const RECT& inner, const RECT& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    }

    gdi::LiveCounts before_;
    HDC dc_ = 0;
    HBITMAP bitmap_ = 0;
    HGDIOBJ oldBitmap_ = 0;
    // Zero until UseFont runs; TearDown then leaves the DC's font alone.
    HFONT font_ = 0;
    HGDIOBJ oldFont_ = 0;
};

TEST_F(TextDraw, ExtentIsTheSumOfTheAdvances) {
    for (const char* face : {"Arial", "Times New Roman", "Courier New", "MS Sans Serif"}) {
        // A positive height of 20 is a cell height, while the negative ones are em heights. The
        // sample string includes code page bytes 0xE9 and 0x80, and even an empty string reports
        // the full cell height.
        for (int height : {-8, -11, -13, 20, -37}) {
            UseFont(face, height);
            const TEXTMETRICA tm = Metrics();
            EXPECT_EQ(Extent("AB").cx, Extent("A").cx + Extent("B").cx) << face << height;
            const std::string s = "The quick brown fox, \xE9t\xE9 \x80 5!";
            int sum = 0;
            for (char c : s) sum += Extent(std::string(1, c)).cx;
            EXPECT_EQ(Extent(s).cx, sum) << face << height;
            EXPECT_EQ(Extent(s).cy, tm.tmHeight);
            EXPECT_EQ(Extent("").cx, 0);
            EXPECT_EQ(Extent("").cy, tm.tmHeight);
        }
    }
}

TEST_F(TextDraw, MetricsFollowTheSelectedFont) {
    UseFont("Arial", -11);
    const TEXTMETRICA small = Metrics();
    const SIZE smallExtent = Extent("Hello");
    UseFont("Arial", -24);
    const TEXTMETRICA large = Metrics();
    EXPECT_GT(large.tmHeight, small.tmHeight);
    EXPECT_GT(large.tmAscent, small.tmAscent);
    EXPECT_GT(large.tmAveCharWidth, small.tmAveCharWidth);
    EXPECT_GT(Extent("Hello").cx, smallExtent.cx);
    EXPECT_EQ(large.tmHeight, large.tmAscent + large.tmDescent);

    // A positive height of 30 gives a cell of exactly 30, along with the requested weight,
    // underline and strikeout.
    UseFont("Arial", 30, FW_BOLD, true, true);
    const TEXTMETRICA styled = Metrics();
    EXPECT_EQ(styled.tmHeight, 30);
    EXPECT_EQ(styled.tmWeight, FW_BOLD);
    EXPECT_EQ(styled.tmUnderlined, 1);
    EXPECT_EQ(styled.tmStruckOut, 1);
}

TEST_F(TextDraw, BadArgumentsFail) {
    SIZE size;
    TEXTMETRICA tm;
    RECT r{0, 0, 10, 10};
    // 12345 is not a DC handle. The final InkBox check shows that none of the failing calls drew
    // anything.
    EXPECT_FALSE(GetTextExtentPoint32A(0, "a", 1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc_, "a", -1, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc_, nullptr, 3, &size));
    EXPECT_FALSE(GetTextExtentPoint32A(dc_, "a", 1, nullptr));
    EXPECT_FALSE(GetTextMetricsA(12345, &tm));
    EXPECT_FALSE(GetTextMetricsA(dc_, nullptr));
    EXPECT_FALSE(TextOutA(0, 0, 0, "a", 1));
    EXPECT_FALSE(TextOutA(dc_, 0, 0, nullptr, 1));
    EXPECT_EQ(DrawTextA(0, "a", 1, &r, 0), 0);
    EXPECT_EQ(DrawTextA(dc_, "a", 1, nullptr, 0), 0);
    EXPECT_EQ(GetTextFaceA(0, 0, nullptr), 0);
    EXPECT_TRUE(IsEmpty(InkBox()));
}

TEST_F(TextDraw, TheStockFontDrawsWithoutSelectingOne) {
    // No UseFont, so the DC's default font draws.
    Out(2, 2, "Stock");
    const RECT ink = InkBox();
    EXPECT_GT(ink.right, ink.left);
    EXPECT_TRUE(Inside(ink, RECT{2, 2, 2 + Extent("Stock").cx, 2 + Metrics().tmHeight}));
}

TEST_F(TextDraw, TextOutInksOnlyInsideItsCellInTheTextColour) {
    UseFont("Arial", -16);
    SetTextColor(dc_, kRed);
    const std::string s = "Hello World";
    Out(10, 12, s);
    const SIZE ext = Extent(s);
    const RECT ink = InkBox();
    EXPECT_TRUE(Inside(ink, RECT{10, 12, 10 + ext.cx, 12 + ext.cy}));
    // Ink spans most of the cell: 'H' starts near the left, 'l' rises near the ascent.
    EXPECT_LE(ink.left, 12);
    EXPECT_GE(ink.right, 10 + ext.cx - 3);
    EXPECT_LE(ink.top, 12 + Metrics().tmInternalLeading + 2);

    const auto px = Pixels();
    int solid = 0;
    for (COLORREF c : px) {
        if (c == kWhite) continue;
        solid += c == kRed;
        // Anti-aliased edges are blends of red over white.
        EXPECT_EQ(GetRValue(c), 255);
        EXPECT_EQ(GetGValue(c), GetBValue(c));
    }
    EXPECT_GT(solid, 20);
    int partial = 0;
    for (COLORREF c : px) partial += c != kWhite && c != kRed;
    EXPECT_GT(partial, 0);
}

TEST_F(TextDraw, BaselineSitsAtTheAscent) {
    UseFont("Arial", -20);
    const TEXTMETRICA tm = Metrics();
    Out(5, 7, "H");  // a flat-bottomed capital ends on the baseline
    // InkBox's bottom is exclusive, so the lowest inked row of 'H' is the one just above y +
    // tmAscent.
    EXPECT_EQ(InkBox().bottom, 7 + tm.tmAscent);
    Clear();
    Out(5, 7, "g");  // a descender goes below it
    EXPECT_GT(InkBox().bottom, 7 + tm.tmAscent);
}

TEST_F(TextDraw, OpaqueFillsTheCellAndTransparentKeepsTheBackground) {
    UseFont("Arial", -14);
    const std::string s = "Mixed text";
    const SIZE ext = Extent(s);
    const RECT cell{20, 10, 20 + ext.cx, 10 + ext.cy};
    SetBkColor(dc_, kBlue);

    // Opaque mode must fill the whole extent rectangle and nothing outside it. Blue (0,0,255),
    // black and blends of black over blue all have R equal to G, while white sits outside the
    // cell.
    SetBkMode(dc_, OPAQUE);
    Out(cell.left, cell.top, s);
    auto px = Pixels();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF c = At(px, x, y);
            const bool in = x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom;
            if (!in) {
                ASSERT_EQ(c, kWhite) << x << "," << y;
            } else {
                // Blue, black, or black blended over blue: never the white underneath.
                ASSERT_EQ(GetRValue(c), GetGValue(c)) << x << "," << y;
                ASSERT_NE(c, kWhite);
            }
        }
    }
    EXPECT_EQ(At(px, cell.left, cell.top), kBlue);
    EXPECT_EQ(At(px, cell.right - 1, cell.bottom - 1), kBlue);

    Clear();
    SetBkMode(dc_, TRANSPARENT);
    Out(cell.left, cell.top, s);
    px = Pixels();
    // Black, white and the greys between them have R equal to B, so any blue would fail this
    // check.
    for (COLORREF c : px) ASSERT_EQ(GetRValue(c), GetBValue(c));  // no blue anywhere
    EXPECT_EQ(At(px, cell.left, cell.top), kWhite);
}

TEST_F(TextDraw, UnderlineAndStrikeoutAreLinesAcrossTheExtent) {
    struct Case {
        bool underline;
        bool strikeOut;
    };
    // Each case draws the plain text, then the styled text. The rows that differ must be black
    // across exactly [4, 4 + extent) and unchanged elsewhere. Underline rows lie from the baseline
    // to the cell bottom; strikeout rows lie between the internal leading and the baseline.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        UseFont("Arial", -18);
        Clear();
        Out(4, 4, "ab c");
        const auto plain = Pixels();
        UseFont("Arial", -18, FW_NORMAL, c.underline, c.strikeOut);
        const TEXTMETRICA tm = Metrics();
        const SIZE ext = Extent("ab c");
        Clear();
        Out(4, 4, "ab c");
        const auto lined = Pixels();

        // What the style adds is whole rows spanning exactly the extent.
        std::vector<int> rows;
        for (int y = 0; y < kHeight; ++y) {
            int changed = 0;
            for (int x = 0; x < kWidth; ++x) changed += At(plain, x, y) != At(lined, x, y);
            if (changed) rows.push_back(y);
        }
        ASSERT_FALSE(rows.empty());
        for (int y : rows) {
            for (int x = 0; x < kWidth; ++x) {
                const bool in = x >= 4 && x < 4 + ext.cx;
                EXPECT_EQ(At(lined, x, y), in ? kBlack : At(plain, x, y)) << x << "," << y;
            }
            const int baseline = 4 + tm.tmAscent;
            if (c.underline) {
                EXPECT_GE(y, baseline);
                EXPECT_LT(y, 4 + tm.tmHeight);
            } else {
                EXPECT_LT(y, baseline);
                EXPECT_GT(y, 4 + tm.tmInternalLeading);
            }
        }
    }
}

TEST_F(TextDraw, AnsiBytesDrawTheirCodePageCharacters) {
    UseFont("Arial", -20);
    Out(0, 0, "e");
    const auto e = Pixels();
    const RECT eBox = InkBox();
    Clear();
    Out(0, 0, "\xE9");  // e acute
    const auto eAcute = Pixels();
    const RECT acuteBox = InkBox();
    EXPECT_NE(eAcute, e);
    // The accent raises the top of the ink, while the bottom stays that of 'e'.
    EXPECT_LT(acuteBox.top, eBox.top);  // the accent
    EXPECT_EQ(acuteBox.bottom, eBox.bottom);
    Clear();
    Out(0, 0, "\x80");  // the euro sign
    EXPECT_GT(InkBox().right, 0);
}

TEST_F(TextDraw, RepeatedDrawingIsIdentical) {
    UseFont("Times New Roman", -15, FW_BOLD);
    Out(3, 3, "Repeatable text 123");
    const auto first = Pixels();
    for (int i = 0; i < 3; ++i) {
        Clear();
        Out(3, 3, "Repeatable text 123");
        EXPECT_EQ(Pixels(), first);
    }
}

TEST_F(TextDraw, FaceNameIsTheOneAskedFor) {
    UseFont("arial", -12);
    char face[32] = {};
    // With a buffer, the return value counts the characters copied without the terminator. With no
    // buffer, it is the length including the terminator (6). A 4-byte buffer gets "Ari" plus the
    // terminator and returns 3.
    EXPECT_EQ(GetTextFaceA(dc_, sizeof face, face), 5);
    EXPECT_STREQ(face, "Arial");
    EXPECT_EQ(GetTextFaceA(dc_, 0, nullptr), 6);
    char small[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(GetTextFaceA(dc_, sizeof small, small), 3);
    EXPECT_STREQ(small, "Ari");
    UseFont("Courier New", -12);
    EXPECT_EQ(GetTextFaceA(dc_, sizeof face, face), 11);
    EXPECT_STREQ(face, "Courier New");
}

// DrawTextA places a line exactly where TextOutA would put it by hand.
TEST_F(TextDraw, DrawTextAlignsLikeTextOut) {
    UseFont("Arial", -13);
    const std::string s = "Align me";
    const SIZE ext = Extent(s);
    const RECT rect{10, 5, 210, 65};
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    struct Case {
        UINT format;
        int x;
        int y;
        int result;
    };
    // The result is the height from the rectangle's top to the bottom of the text. For a 60-pixel
    // rectangle and a 15-pixel line, DT_VCENTER draws at 5 + (60 − 15)/2 = 27 and returns 22 + 15
    // = 37.
    const Case cases[] = {
        {DT_LEFT, 10, 5, ext.cy},
        {DT_CENTER, 10 + (w - ext.cx) / 2, 5, ext.cy},
        {DT_RIGHT, 210 - ext.cx, 5, ext.cy},
        {DT_SINGLELINE | DT_VCENTER, 10, 5 + (h - ext.cy) / 2, (h - ext.cy) / 2 + ext.cy},
        {DT_SINGLELINE | DT_BOTTOM | DT_RIGHT, 210 - ext.cx, 65 - ext.cy, h},
        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 10 + (w - ext.cx) / 2, 5 + (h - ext.cy) / 2,
         (h - ext.cy) / 2 + ext.cy},
        {DT_VCENTER, 10, 5, ext.cy},  // without DT_SINGLELINE it stays at the top
    };
    for (const Case& c : cases) {
        Clear();
        Out(c.x, c.y, s);
        const auto expected = Pixels();
        Clear();
        RECT r = rect;
        EXPECT_EQ(DrawTextA(dc_, s.c_str(), -1, &r, c.format), c.result) << c.format;
        EXPECT_EQ(Pixels(), expected) << c.format;
        EXPECT_EQ(r.right, rect.right);  // untouched without DT_CALCRECT
    }
}

TEST_F(TextDraw, DrawTextBreaksLinesAndStacksThem) {
    UseFont("Arial", -13);
    const int lh = Metrics().tmHeight;
    RECT r{0, 0, kWidth, kHeight};
    // "\r\n" and "\n" each end a line, so three lines return 3 × the line height.
    EXPECT_EQ(DrawTextA(dc_, "one\r\ntwo\nthree", -1, &r, DT_LEFT), 3 * lh);
    const auto drawn = Pixels();
    Clear();
    Out(0, 0, "one");
    Out(0, lh, "two");
    Out(0, 2 * lh, "three");
    EXPECT_EQ(Pixels(), drawn);

    // Word breaks at the rectangle's width.
    const int wordWidth = Extent("alpha beta").cx;
    Clear();
    // Two pixels wider than "alpha beta" leaves no room for " gamma", so the break falls at the
    // second space and the space is dropped.
    r = RECT{0, 0, wordWidth + 2, kHeight};
    EXPECT_EQ(DrawTextA(dc_, "alpha beta gamma", -1, &r, DT_WORDBREAK), 2 * lh);
    const auto wrapped = Pixels();
    Clear();
    Out(0, 0, "alpha beta");
    Out(0, lh, "gamma");
    EXPECT_EQ(Pixels(), wrapped);
}

TEST_F(TextDraw, CalcRectMeasuresWithoutDrawing) {
    UseFont("Arial", -13);
    const int lh = Metrics().tmHeight;
    RECT r{7, 9, 7 + 1000, 9 + 5};
    // The given rectangle is only 5 pixels tall, but CALCRECT keeps left and top and sets right
    // and bottom from the text's own size.
    EXPECT_EQ(DrawTextA(dc_, "Measure me", -1, &r, DT_CALCRECT | DT_SINGLELINE), lh);
    EXPECT_EQ(r.left, 7);
    EXPECT_EQ(r.top, 9);
    EXPECT_EQ(r.right, 7 + Extent("Measure me").cx);
    EXPECT_EQ(r.bottom, 9 + lh);

    const int narrow = Extent("alpha beta").cx + 1;
    r = RECT{0, 0, narrow, 0};
    EXPECT_EQ(DrawTextA(dc_, "alpha beta alpha beta", -1, &r, DT_CALCRECT | DT_WORDBREAK), 2 * lh);
    // The right edge shrinks from narrow to the widest line actually laid out.
    EXPECT_EQ(r.right, Extent("alpha beta").cx);  // the widest line
    EXPECT_EQ(r.bottom, 2 * lh);

    // A word wider than the rectangle widens it.
    r = RECT{0, 0, 10, 0};
    DrawTextA(dc_, "unbreakable", -1, &r, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(r.right, Extent("unbreakable").cx);

    r = RECT{0, 0, 50, 50};
    // Empty text returns 0 and collapses the rectangle onto its top-left corner.
    EXPECT_EQ(DrawTextA(dc_, "", -1, &r, DT_CALCRECT), 0);
    EXPECT_EQ(r.right, 0);
    EXPECT_EQ(r.bottom, 0);
    EXPECT_TRUE(IsEmpty(InkBox()));
}

TEST_F(TextDraw, DrawTextClipsToItsRectangleUnlessAskedNotTo) {
    UseFont("Arial", -20);
    // The rectangle is 50 by 10 pixels, smaller than the text in both directions, so without
    // DT_NOCLIP every inked pixel must fall inside it.
    const RECT rect{10, 10, 60, 20};  // narrower and shorter than the text
    RECT r = rect;
    DrawTextA(dc_, "Clipped text", -1, &r, DT_SINGLELINE);
    const RECT ink = InkBox();
    EXPECT_GT(ink.right, ink.left);
    EXPECT_TRUE(Inside(ink, rect));

    Clear();
    r = rect;
    DrawTextA(dc_, "Clipped text", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(InkBox().right, rect.right);
    EXPECT_GT(InkBox().bottom, rect.bottom);
}

TEST_F(TextDraw, EndEllipsisFitsTheRectangle) {
    UseFont("Arial", -13);
    const std::string s = "A caption much too long for its box";
    const int width = Extent(s).cx / 2;
    RECT r{0, 0, width, 30};
    DrawTextA(dc_, s.c_str(), -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    const RECT ink = InkBox();
    EXPECT_LE(ink.right, width);
    // Ink must end within the box, and no more than the width of "W..." short of its right edge.
    EXPECT_GT(ink.right, width - Extent("W...").cx);

    // The truncated text ends in three dots: compare with the text cut by hand.
    RECT calc{0, 0, width, 30};
    DrawTextA(dc_, s.c_str(), -1, &calc, DT_SINGLELINE | DT_END_ELLIPSIS | DT_CALCRECT);
    std::string cut;
    // The expected cut is the longest prefix that still fits with "..." appended, searched from
    // the full length down. If no prefix fits, cut stays empty.
    for (std::size_t n = s.size(); n > 0; --n) {
        if (Extent(s.substr(0, n) + "...").cx <= width) {
            cut = s.substr(0, n) + "...";
            break;
        }
    }
    EXPECT_EQ(calc.right, Extent(cut).cx);
    const auto drawn = Pixels();
    Clear();
    Out(0, 0, cut);
    EXPECT_EQ(Pixels(), drawn);

    // Text that fits is left alone.
    Clear();
    r = RECT{0, 0, kWidth, 30};
    DrawTextA(dc_, "Short", -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    const auto shortDrawn = Pixels();
    Clear();
    Out(0, 0, "Short");
    EXPECT_EQ(Pixels(), shortDrawn);
}

TEST_F(TextDraw, PrefixUnderlinesOneCharacter) {
    UseFont("Arial", -16);
    const TEXTMETRICA tm = Metrics();
    RECT r{0, 0, kWidth, kHeight};
    DrawTextA(dc_, "&File", -1, &r, DT_SINGLELINE);
    const auto prefixed = Pixels();
    Clear();
    Out(0, 0, "File");
    const auto plain = Pixels();
    const int f = Extent("F").cx;
    int changed = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Only pixels that differ from plain "File" are checked. They must be black, lie under
            // the F, and sit at or below the ascent row. At least f − 1 of them must change, so
            // the underline spans nearly the whole letter.
            if (At(prefixed, x, y) == At(plain, x, y)) continue;
            ++changed;
            EXPECT_LT(x, f);  // only under the F
            EXPECT_GE(y, tm.tmAscent);
            EXPECT_EQ(At(prefixed, x, y), kBlack);
        }
    }
    EXPECT_GE(changed, f - 1);

    struct Case {
        const char* text;
        UINT format;
        const char* same;
    };
    // "&&" draws one '&'. DT_NOPREFIX keeps '&' as text. Without DT_EXPANDTABS, a tab draws as
    // TextOutA would draw that byte.
    const Case cases[] = {
        {"A&&B", DT_SINGLELINE, "A&B"},
        {"&File", DT_SINGLELINE | DT_NOPREFIX, "&File"},
        {"x\t y", DT_SINGLELINE | DT_NOPREFIX, "x\t y"},
    };
    for (const Case& c : cases) {
        Clear();
        r = RECT{0, 0, kWidth, kHeight};
        DrawTextA(dc_, c.text, -1, &r, c.format);
        const auto drawn = Pixels();
        Clear();
        Out(0, 0, c.same);
        EXPECT_EQ(Pixels(), drawn) << c.text;
    }
}

TEST_F(TextDraw, ExpandedTabsStopAtEightAverageCharacters) {
    UseFont("Arial", -13);
    // Tab stops fall every 8 average character widths from the rectangle's left edge at 0, so "b"
    // starts at that stop.
    const int stop = 8 * Metrics().tmAveCharWidth;
    RECT r{0, 0, kWidth, kHeight};
    DrawTextA(dc_, "a\tb", -1, &r, DT_SINGLELINE | DT_EXPANDTABS);
    const auto drawn = Pixels();
    Clear();
    Out(0, 0, "a");
    Out(stop, 0, "b");
    EXPECT_EQ(Pixels(), drawn);
    RECT calc{0, 0, kWidth, kHeight};
    DrawTextA(dc_, "a\tb", -1, &calc, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    EXPECT_EQ(calc.right, stop + Extent("b").cx);
}

TEST_F(TextDraw, OpaqueDrawTextFillsEachLineCell) {
    UseFont("Arial", -13);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, kBlue);
    const TEXTMETRICA tm = Metrics();
    RECT r{0, 0, kWidth, kHeight};
    // Each line's background fills only to its own extent. With two lines, the row at 2 × tmHeight
    // stays white.
    DrawTextA(dc_, "wide line\nab", -1, &r, DT_LEFT);
    EXPECT_EQ(GetPixel(dc_, 0, 0), kBlue);
    EXPECT_EQ(GetPixel(dc_, Extent("wide line").cx - 1, 0), kBlue);
    EXPECT_EQ(GetPixel(dc_, Extent("wide line").cx, 0), kWhite);
    EXPECT_EQ(GetPixel(dc_, Extent("ab").cx - 1, tm.tmHeight), kBlue);
    EXPECT_EQ(GetPixel(dc_, Extent("ab").cx + 1, tm.tmHeight), kWhite);
    EXPECT_EQ(GetPixel(dc_, 0, 2 * tm.tmHeight), kWhite);
}

TEST_F(TextDraw, CalcRectSaturatesSizesPastTheIntRange) {
    // Widths and heights are summed in 64 bits: where the rectangle would pass the range of an
    // int it stops at its end, and a rectangle as wide as that range still wraps as wide.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // A 1000-pixel em keeps the line counts in these strings small enough to build while still
    // passing the int range. lines has kMax/h + 2 newlines, so its height overflows an int, and
    // tabs has enough tab stops to do the same horizontally.
    UseFont("Arial", -1000);
    const int h = Metrics().tmHeight;
    const std::string lines(static_cast<std::size_t>(kMax / h + 2), '\n');
    const std::string tabs = std::string(static_cast<std::size_t>(kMax / (8 * Metrics().tmAveCharWidth) + 2), '\t') + "x";
    struct Case {
        const char* what;
        RECT rect;
        const std::string* text;
        UINT format;
        RECT expect;
        int result;
    };
    const std::string words = "two words";
    const std::int64_t linesHeight = std::int64_t{h} * static_cast<std::int64_t>(lines.size());
    // Case by case: at the far corner, right and bottom stop at kMax. A rectangle from kMin to
    // kMax is 2^32 − 1 wide in 64 bits, so both words fit on one line. Empty lines give a right
    // edge of 0. From kMin the bottom kMin + linesHeight fits in an int, yet the returned height
    // still stops at kMax.
    const Case cases[] = {
        {"a rectangle at the far corner", {kMax - 10, kMax - 10, kMax, kMax}, &words,
         DT_SINGLELINE, {kMax - 10, kMax - 10, kMax, kMax}, h},
        {"a rectangle as wide as the int range", {kMin, 0, kMax, 0}, &words, DT_WORDBREAK,
         {kMin, 0, kMin + Extent(words).cx, h}, h},
        {"tabs past the int range", {0, 0, 10, 0}, &tabs, DT_SINGLELINE | DT_EXPANDTABS,
         {0, 0, kMax, h}, h},
        {"lines past the int range", {0, 0, 10, 0}, &lines, 0, {0, 0, 0, kMax}, kMax},
        {"lines past the int range from its bottom", {0, kMin, 10, kMin}, &lines, 0,
         {0, kMin, 0, static_cast<int>(kMin + linesHeight)}, kMax},
    };
    for (const Case& c : cases) {
        RECT r = c.rect;
        EXPECT_EQ(DrawTextA(dc_, c.text->data(), static_cast<int>(c.text->size()), &r,
                            c.format | DT_CALCRECT),
                  c.result)
            << c.what;
        EXPECT_EQ(r.left, c.expect.left) << c.what;
        EXPECT_EQ(r.top, c.expect.top) << c.what;
        EXPECT_EQ(r.right, c.expect.right) << c.what;
        EXPECT_EQ(r.bottom, c.expect.bottom) << c.what;
    }
    // Drawn, the same text reports the same height and nothing lands on the surface.
    SetBkMode(dc_, OPAQUE);
    RECT r{0, 0, 10, 0};
    EXPECT_EQ(DrawTextA(dc_, lines.data(), static_cast<int>(lines.size()), &r, DT_NOCLIP), kMax);
    EXPECT_TRUE(IsEmpty(InkBox()));
}

TEST_F(TextDraw, TextPastTheIntRangeDrawsWhereItLands) {
    // Pen positions are logical coordinates worked out in 64 bits: text that runs past the end
    // of the int range draws nothing there instead of wrapping round to the other end, and text
    // that starts before it shows the part the viewport brings onto the surface.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    UseFont("Arial", -40);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, kBlue);
    // With the viewport origin at kMax, logical x kMax − 3 maps past the int range, far right of
    // the surface, so nothing may appear.
    SetViewportOrgEx(dc_, kMax, 0, nullptr);
    Out(kMax - 3, 0, "WWWW");
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    EXPECT_TRUE(IsEmpty(InkBox())) << "wrapped onto the surface";

    // Right-aligned in a rectangle whose left edge is the start of the int range: the line
    // starts before it, and its last letters land at device x -1 .. 4.
    SetViewportOrgEx(dc_, kMax, 0, nullptr);
    // Right-aligned, the text starts before kMin. With the origin at kMax, the rectangle maps to
    // device x kMin + kMax = −1 up to 4, the same place as `near` drawn with origin 0.
    RECT far{kMin, 0, kMin + 5, kHeight};
    DrawTextA(dc_, "WWWW", -1, &far, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    const auto drawn = Pixels();
    EXPECT_FALSE(IsEmpty(InkBox()));
    Clear();
    RECT near{-1, 0, 4, kHeight};
    DrawTextA(dc_, "WWWW", -1, &near, DT_RIGHT | DT_SINGLELINE | DT_NOCLIP);
    EXPECT_EQ(Pixels(), drawn);
}

TEST_F(TextDraw, GlyphsOfHugeFontsAreKeptWithinABudget) {
    // A glyph of the largest size is about a megabyte of coverage: a few such fonts drawing
    // every character would keep hundreds of megabytes. Each face lets its glyphs go past its
    // share, and the cache lets every face go between calls past the whole budget.
    using gdi::detail::FontFace;
    std::string all;
    // Every byte from 33 to 255 is drawn, so each face renders over two hundred glyphs. The
    // rectangle's top at −500 puts the middle of the huge letters on the surface.
    for (int c = 33; c < 256; ++c) all.push_back(static_cast<char>(c));
    for (int height : {-1024, -1023, -1022}) {
        UseFont("Arial", height);
        RECT r{0, -500, kWidth, kHeight};  // the letters' middle on the surface
        DrawTextA(dc_, all.data(), static_cast<int>(all.size()), &r, DT_NOPREFIX | DT_SINGLELINE);
        EXPECT_LE(FontFace::TotalGlyphBytes(),
                  FontFace::kMaxGlyphBytes + FontFace::kMaxFaceGlyphBytes)
            << height;
    }
    EXPECT_FALSE(IsEmpty(InkBox()));
}

TEST_F(TextDraw, FontsCreatedAndDeletedBalance) {
    const gdi::LiveCounts start = gdi::Live();
    for (int i = 0; i < 20; ++i) {
        // Weights alternate and every third font is italic, so the fonts differ in size and style.
        // Each font is deselected before deletion so DeleteObject can succeed.
        const HFONT font = CreateFontA(-10 - i, 0, 0, 0, i % 2 ? FW_BOLD : FW_NORMAL, i % 3 == 0, 0,
                                       0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
        ASSERT_NE(font, 0u);
        const HGDIOBJ old = SelectObject(dc_, font);
        Out(0, 0, "abc");
        SelectObject(dc_, old);
        EXPECT_TRUE(DeleteObject(font));
    }
    EXPECT_EQ(gdi::Live(), start);
    EXPECT_EQ(gdi::Live().fonts, start.fonts);
}

TEST_F(TextDraw, CreateFontKeepsWhatItWasGiven) {
    const char* longName = "A face name that is much longer than thirty-one characters";
    const HFONT font = CreateFontA(-17, 3, 0, 0, 600, 1, 1, 0, ANSI_CHARSET, 0, 0, 0, 0, longName);
    ASSERT_NE(font, 0u);
    LOGFONTA lf;
    ASSERT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -17);
    EXPECT_EQ(lf.lfWidth, 3);
    EXPECT_EQ(lf.lfWeight, 600);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    // The face name is kept to 31 characters plus a terminator, the size of lfFaceName; a null
    // name still creates a font.
    EXPECT_EQ(std::string(lf.lfFaceName), std::string(longName, 31));
    EXPECT_TRUE(DeleteObject(font));
    const HFONT unnamed = CreateFontA(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    ASSERT_NE(unnamed, 0u);
    EXPECT_TRUE(DeleteObject(unnamed));
}

}  // namespace
