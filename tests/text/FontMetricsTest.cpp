/*
 * Checks font sizing, text metrics and glyph rendering through the shared FontCache.
 * ComputeFontSize is checked directly against FallbackDesign with worked pixel values. The other
 * tests realize fonts with LogFont and Realize and compare properties across sizes, faces and
 * styles. Extent sums per-byte advances the way a line of text would, and InkPixels counts inked
 * coverage bytes. The cache persists between tests, so tests that count faces or compare renders
 * call Clear themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "Font.h"
#include "FontCache.h"

namespace {

using gdi::detail::ComputeFontSize;
using gdi::detail::FallbackDesign;
using gdi::detail::Font;
using gdi::detail::FontCache;
using gdi::detail::Glyph;

// The face name is copied with at most one byte fewer than the field holds.
win::LOGFONTA LogFont(const char* face, int height, int weight = win::FW_NORMAL,
                      bool italic = false) {
    win::LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    return lf;
}

// The Font belongs to the cache. After Clear, callers realize again instead of reusing an earlier
// reference, as RenderingIsRepeatable does.
Font& Realize(const win::LOGFONTA& lf) {
    return *FontCache::Instance().Realize(lf);
}

int Extent(const Font& font, const std::string& s) {
    int cx = 0;
    // Iterating as unsigned char passes bytes above 0x7F as 128..255 instead of negative values.
    for (unsigned char c : s) cx += font.Advance(c);
    return cx;
}

// Counts pixels with any coverage, anti-aliased edges included.
int InkPixels(const Glyph& g) {
    return static_cast<int>(
        std::count_if(g.coverage.begin(), g.coverage.end(), [](std::uint8_t v) { return v > 0; }));
}

TEST(FontSize, LogicalHeightsBecomePixels) {
    struct Case {
        long height;
        long width;
        int emX, emY, ascent, descent;
    };
    // The fallback design has the proportions of a common sans face: win ascent 1854,
    // descent 434 and average width 904 on a 2048-unit em.
    const Case cases[] = {
        {-11, 0, 11, 11, 10, 2},  // an em of 11 pixels
        {-16, 0, 16, 16, 14, 3},
        {20, 0, 18, 18, 16, 4},              // a cell of exactly 20 pixels
        {0, 0, 12, 12, 11, 2},               // the default 13-pixel cell
        {-11, 10, 23, 11, 10, 2},            // an average width of 10 doubles the em horizontally
        {-11, -10, 23, 11, 10, 2},           // a negative width counts as its magnitude
        {INT_MIN, 0, 1024, 1024, 927, 217},  // absurd sizes are bounded
        {INT_MAX, 0, 917, 917, 830, 194},
    };
    for (const Case& c : cases) {
        const auto s = ComputeFontSize(FallbackDesign(), c.height, c.width);
        EXPECT_EQ(s.emX, c.emX) << c.height << "," << c.width;
        EXPECT_EQ(s.emY, c.emY) << c.height;
        EXPECT_EQ(s.ascent, c.ascent) << c.height;
        EXPECT_EQ(s.descent, c.descent) << c.height;
    }
}

TEST(FontMetrics, VbSmallFontHasTheClassicCell) {
    // MS Sans Serif 8 pt at 96 dpi.
    const auto& tm = Realize(LogFont("MS Sans Serif", -11)).Metrics();
    // tmInternalLeading is the cell minus the em: 12 − 11 = 1.
    EXPECT_EQ(tm.tmAscent, 10);
    EXPECT_EQ(tm.tmDescent, 2);
    EXPECT_EQ(tm.tmHeight, 12);
    EXPECT_EQ(tm.tmInternalLeading, 1);
    EXPECT_EQ(tm.tmAveCharWidth, 5);
    EXPECT_GE(tm.tmMaxCharWidth, tm.tmAveCharWidth);
    EXPECT_EQ(tm.tmWeight, win::FW_NORMAL);
    EXPECT_EQ(tm.tmPitchAndFamily & 0x01, 0x01);  // variable pitch
}

TEST(FontMetrics, PositiveHeightIsTheWholeCell) {
    // A positive height names the cell, so ascent and descent must add up to it exactly at every
    // size.
    for (int h : {8, 13, 17, 24, 40, 100}) {
        const auto& tm = Realize(LogFont("Arial", h)).Metrics();
        EXPECT_EQ(tm.tmHeight, h);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, h);
    }
}

TEST(FontMetrics, GrowWithTheRequestedSize) {
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        win::TEXTMETRICA previous{};
        int previousExtent = 0;
        // Sizes step by 3 from 6 to 72 pixels. Height and the extent of a sample string must grow
        // strictly, while ascent and average width may only stay or grow. `previous` starts
        // zeroed, so the first size compares against zero.
        for (int h = 6; h <= 72; h += 3) {
            const Font& font = Realize(LogFont(face, -h));
            const auto& tm = font.Metrics();
            EXPECT_GT(tm.tmHeight, previous.tmHeight) << face << h;
            EXPECT_GE(tm.tmAscent, previous.tmAscent) << face << h;
            EXPECT_GE(tm.tmAveCharWidth, previous.tmAveCharWidth) << face << h;
            EXPECT_GE(tm.tmInternalLeading, 0);
            EXPECT_GE(tm.tmHeight, h);  // the cell holds the em
            const int extent = Extent(font, "Hello, World");
            EXPECT_GT(extent, previousExtent) << face << h;
            previous = tm;
            previousExtent = extent;
        }
    }
}

TEST(FontMetrics, UnderlineAndStrikeoutStayInTheCell) {
    for (int h : {-6, -8, -11, -13, -20, -48}) {
        const Font& font = Realize(LogFont("Arial", h));
        // Offsets are measured from the baseline: the underline lies below it inside the descent,
        // the strikeout above it inside the ascent.
        EXPECT_GE(font.UnderlineOffset(), 0) << h;
        EXPECT_LE(font.UnderlineOffset() + font.UnderlineThickness(), font.Metrics().tmDescent);
        EXPECT_LT(font.StrikeoutOffset(), 0) << h;
        EXPECT_GE(font.StrikeoutOffset(), -font.Metrics().tmAscent) << h;
    }
}

TEST(FontMetrics, MonospacedFaceHasEqualAdvances) {
    const Font& font = Realize(LogFont("Courier New", -13));
    const int w = font.Advance('i');
    // Byte 0xE9 is included so a code page character must also take the fixed advance.
    for (char c : std::string("MWmw.,_\xE9"))
        EXPECT_EQ(font.Advance(static_cast<unsigned char>(c)), w);
    EXPECT_EQ(font.Metrics().tmPitchAndFamily & 0x01, 0);
    EXPECT_EQ(font.Metrics().tmAveCharWidth, w);
}

TEST(FontMetrics, BoldIsWiderAndReportsItsWeight) {
    const Font& regular = Realize(LogFont("Arial", -13));
    const int regularExtent = Extent(regular, "Hello, World");
    const Font& bold = Realize(LogFont("Arial", -13, win::FW_BOLD));
    EXPECT_GT(Extent(bold, "Hello, World"), regularExtent);
    EXPECT_EQ(bold.Metrics().tmWeight, win::FW_BOLD);
}

TEST(FontMetrics, SyntheticBoldAndItalicForAFamilyWithoutThem) {
    // This family ships a single upright, regular face.
    const auto& file = FontCache::Instance().Matcher().Match("DejaVu Math TeX Gyre", true, true);
    // The assert stops here if the matcher chose another family, since the synthetic-style checks
    // would then see a real bold italic face.
    ASSERT_NE(file.path.find("DejaVuMathTeXGyre"), std::string::npos);

    const Font& regular = Realize(LogFont("DejaVu Math TeX Gyre", -20));
    const int regularAdvance = regular.Advance('H');
    const Glyph regularGlyph = *regular.GetGlyph('H');
    const Font& styled = Realize(LogFont("DejaVu Math TeX Gyre", -20, win::FW_BOLD, true));
    // Synthetic bold adds exactly one pixel of advance, and the slant widens the glyph bitmap.
    EXPECT_EQ(styled.Advance('H'), regularAdvance + 1);
    const Glyph& styledGlyph = *styled.GetGlyph('H');
    EXPECT_GT(InkPixels(styledGlyph), InkPixels(regularGlyph));
    EXPECT_GT(styledGlyph.width, regularGlyph.width);  // slanted
}

TEST(FontGlyphs, CodePageCharactersHaveTheirOwnShapes) {
    const Font& font = Realize(LogFont("Arial", -20));
    // Code point 0xE000 stands for a missing glyph. Each accented letter must differ from that
    // shape and from plain 'e', so a lookup that lands on either fails.
    const Glyph missing = *font.GetGlyph(0xE000);  // private use: the missing-glyph shape
    const Glyph e = *font.GetGlyph('e');
    // Bytes of the code page are looked up by their code points: 0xE9 e acute, 0x80 euro.
    for (char32_t cp : {U'\u00E9', U'\u20AC', U'\u00C4', U'\u00DF'}) {
        const Glyph& g = *font.GetGlyph(cp);
        EXPECT_GT(InkPixels(g), 0) << static_cast<int>(cp);
        EXPECT_NE(g.coverage, missing.coverage) << static_cast<int>(cp);
        EXPECT_NE(g.coverage, e.coverage) << static_cast<int>(cp);
    }
    // The accent sits above the letter it decorates.
    EXPECT_GT(font.GetGlyph(0xE9)->top, e.top);
    EXPECT_EQ(font.Advance(0xE9), e.advance);
}

TEST(FontGlyphs, CoverageIsAntiAliasedAndFitsTheCell) {
    const Font& font = Realize(LogFont("Arial", -16));
    const auto& tm = font.Metrics();
    bool partial = false;
    for (char c : std::string("AgjQ|")) {
        const Glyph& g = *font.GetGlyph(static_cast<unsigned char>(c));
        // Coverage holds one byte per pixel, row by row. Because top is measured up from the
        // baseline, top ≤ ascent and height − top ≤ descent keep the bitmap inside the cell.
        ASSERT_EQ(g.coverage.size(), static_cast<std::size_t>(g.width * g.height));
        EXPECT_LE(g.top, tm.tmAscent) << c;
        EXPECT_LE(g.height - g.top, tm.tmDescent) << c;
        for (auto v : g.coverage) partial |= v > 0 && v < 255;
    }
    EXPECT_TRUE(partial);
}

TEST(FontGlyphs, RenderingIsRepeatable) {
    const auto lf = LogFont("Times New Roman", -17, win::FW_NORMAL, true);
    std::vector<std::vector<std::uint8_t>> first;
    for (char c = 'a'; c <= 'z'; ++c) first.push_back(Realize(lf).GetGlyph(c)->coverage);
    // Clearing the cache forces fresh faces and glyphs, so equal coverage shows rendering does not
    // depend on cache history.
    FontCache::Instance().Clear();
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(Realize(lf).GetGlyph(c)->coverage, first[c - 'a']);
}

TEST(FontCache, SizesShareOneFacePerPixelSize) {
    FontCache& cache = FontCache::Instance();
    // Clear makes the count start from zero. Arial and Tahoma resolve to the same file, and
    // underline does not change the face, so three realizations share one face; a different pixel
    // size adds a second.
    cache.Clear();
    Realize(LogFont("Arial", -13));
    Realize(LogFont("Tahoma", -13));  // the same file at the same size
    win::LOGFONTA underlined = LogFont("Arial", -13);
    underlined.lfUnderline = 1;
    Realize(underlined);
    EXPECT_EQ(cache.FaceCount(), 1u);
    Realize(LogFont("Arial", -14));
    EXPECT_EQ(cache.FaceCount(), 2u);
}

}  // namespace
