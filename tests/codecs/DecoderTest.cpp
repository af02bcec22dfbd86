// The decoders on their own: pixels in memory, no GDI.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "CorruptInputs.h"
#include "DibDecoder.h"
#include "IconDecoder.h"
#include "codecs/Codecs.h"
#include "TestImages.h"

namespace {

using namespace oletest;
using codecs::DecodedIcon;
using codecs::DecodedImage;
using codecs::DecodedPicture;
using codecs::DecodePicture;

// The alpha byte of a 0xAARRGGBB pixel at full opacity; ExpectPixels ORs it onto each expected
// 0x00RRGGBB value.
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Decodes at a desired size of 32. EXPECT rather than ASSERT lets the test go on after a refusal;
// the empty picture then trips the width check in ExpectPixels.
DecodedPicture MustDecode(const Bytes& data) {
    DecodedPicture pic;
    EXPECT_TRUE(DecodePicture(data, 32, &pic));
    return pic;
}

// Compares decoded pixels with 0x00RRGGBB expectations (alpha must be opaque).
void ExpectPixels(const DecodedImage& img, int w, int h, const std::vector<std::uint32_t>& rgb) {
    // ASSERT here ends only this helper. A size mismatch stops the pixel loop before it indexes
    // past the decoded buffer.
    ASSERT_EQ(img.width, w);
    ASSERT_EQ(img.height, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(img.argb[y * w + x], kOpaque | rgb[y * w + x]) << "at " << x << "," << y;
}

// Makes n distinct colours by multiplying the index and keeping the low 24 bits. With mul
// 0x0F1D2B, entry 1 is 0x0F1D2B and entry 2 is 0x1E3A56. The product is unsigned, so any overflow
// wraps before the mask.
std::vector<std::uint32_t> Ramp(int n, std::uint32_t mul) {
    std::vector<std::uint32_t> v;
    for (int i = 0; i < n; ++i) v.push_back((i * mul) & 0xFFFFFF);
    return v;
}

// ---- BMP ---------------------------------------------------------------------------------------

struct IndexedCase {
    // Shown as the test's suffix through the name generator passed to INSTANTIATE_TEST_SUITE_P.
    const char* name;
    int bits;
    // The info header size chooses the BMP variant: 12 is the core header, 40 the info header, 108
    // version 4 and 124 version 5.
    int headerSize;
    int width;
    int height;  // negative: top-down
    // The number of palette entries written. It can be fewer than 1 << bits, to exercise a short
    // colour table.
    int paletteSize;
};

class BmpIndexed : public testing::TestWithParam<IndexedCase> {};

TEST_P(BmpIndexed, DecodesEveryPixelThroughThePalette) {
    const IndexedCase& c = GetParam();
    // Rows are counted by magnitude; the sign of c.height only decides the order in which they are
    // stored.
    const int h = std::abs(c.height);
    std::vector<std::uint32_t> palette = Ramp(c.paletteSize, 0x0F1D2B);
    std::vector<std::uint32_t> indexes;  // top row first
    // Adding the row number (i / width) shifts the pattern on each row, so rows swapped by a wrong
    // orientation would not match. The result is always below paletteSize, so every index has an
    // entry.
    for (int i = 0; i < c.width * h; ++i) indexes.push_back((i * 7 + i / c.width) % c.paletteSize);
    std::vector<std::uint32_t> stored;
    for (int row = 0; row < h; ++row) {
        // A bottom-up file (positive height) stores the last image row first. A top-down one
        // stores rows as they appear.
        const int y = c.height < 0 ? row : h - 1 - row;
        for (int x = 0; x < c.width; ++x) stored.push_back(indexes[y * c.width + x]);
    }
    BmpLayout s;
    s.width = c.width;
    s.height = c.height;
    s.bits = c.bits;
    s.headerSize = c.headerSize;
    s.palette = palette;
    // A full palette is written with a colour count of 0, which in BMP means 1 << bits entries. A
    // short one states its count: for bits4short the palette has 6 entries, so colorsUsed is 6.
    s.colorsUsed = c.paletteSize == (1 << c.bits) ? 0 : c.paletteSize;
    s.pixels = PackDibRows(c.bits, c.width, h, stored);
    const DecodedPicture pic = MustDecode(MakeBmp(s));
    EXPECT_EQ(pic.type, codecs::kTypeBitmap);
    std::vector<std::uint32_t> expected;
    // What each pixel should be: its index looked up in the palette, in top-row-first order like
    // indexes.
    for (std::uint32_t i : indexes) expected.push_back(palette[i]);
    ExpectPixels(pic.bitmap, c.width, h, expected);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpIndexed,
                         testing::Values(IndexedCase{"bits1", 1, 40, 13, 3, 2},
                                         IndexedCase{"bits4", 4, 40, 7, 5, 16},
                                         IndexedCase{"bits4short", 4, 40, 5, 2, 6},
                                         IndexedCase{"bits8", 8, 40, 9, 4, 256},
                                         IndexedCase{"bits8short", 8, 40, 3, 3, 5},
                                         IndexedCase{"bits8topdown", 8, 40, 5, -3, 20},
                                         IndexedCase{"core1", 1, 12, 9, 2, 2},
                                         IndexedCase{"core8", 8, 12, 6, 3, 256},
                                         IndexedCase{"v4bits8", 8, 108, 3, 2, 256},
                                         IndexedCase{"v5bits4", 4, 124, 3, 2, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// One-row images of direct-colour pixels. Compression 0 is plain RGB with the format's default
// channel layout, and 3 is bit fields with explicit masks.
struct DirectCase {
    const char* name;
    int bits;
    std::uint32_t compression;
    int headerSize;
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> stored;    // one row of raw pixel values, as stored
    std::vector<std::uint32_t> expected;  // 0x00RRGGBB
};

class BmpDirect : public testing::TestWithParam<DirectCase> {};

TEST_P(BmpDirect, ScalesChannelsFromTheirMasks) {
    const DirectCase& c = GetParam();
    // The row's width is the number of stored values, so each case chooses its own width.
    const int w = static_cast<int>(c.stored.size());
    BmpLayout s;
    s.width = w;
    s.height = 1;
    s.bits = c.bits;
    s.compression = c.compression;
    s.headerSize = c.headerSize;
    s.masks = c.masks;
    s.pixels = PackDibRows(c.bits, w, 1, c.stored);
    ExpectPixels(MustDecode(MakeBmp(s)).bitmap, w, 1, c.expected);
}

// In rgb555, 0x4210 holds 16 in each 5-bit field. Widening copies the top bits into the low ones:
// (16 << 3) | (16 >> 2) = 132 = 0x84. In bitfields565, 0x0400 has green 32 of 63: (32 << 2) | (32
// >> 4) = 130 = 0x82. The bit 0x8000 lies outside the 555 masks and gives black.
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpDirect,
    testing::Values(
        DirectCase{"rgb555",
                   16,
                   0,
                   40,
                   {},
                   {0x7C00, 0x03E0, 0x001F, 0x4210, 0x8000},
                   {0xFF0000, 0x00FF00, 0x0000FF, 0x848484, 0x000000}},
        DirectCase{"bitfields565",
                   16,
                   3,
                   40,
                   {0xF800, 0x07E0, 0x001F},
                   {0xF800, 0x07E0, 0x001F, 0x0400},
                   {0xFF0000, 0x00FF00, 0x0000FF, 0x008200}},
        DirectCase{"v4bitfields565",
                   16,
                   3,
                   108,
                   {0xF800, 0x07E0, 0x001F},
                   {0xFFFF, 0x0841},
                   {0xFFFFFF, 0x080808}},
        DirectCase{
            "rgb24", 24, 0, 40, {}, {0x123456, 0xFEDCBA, 0x000001}, {0x123456, 0xFEDCBA, 0x000001}},
        DirectCase{"rgb32ignoresFourthByte",
                   32,
                   0,
                   40,
                   {},
                   {0x00123456, 0x7F654321},
                   {0x123456, 0x654321}},
        DirectCase{"bitfields32swapped",
                   32,
                   3,
                   40,
                   {0x000000FF, 0x0000FF00, 0x00FF0000},
                   {0x00563412, 0x000000FF},
                   {0x123456, 0xFF0000}},
        DirectCase{"v5bitfields32",
                   32,
                   3,
                   124,
                   {0xFF000000, 0x00FF0000, 0x0000FF00, 0},
                   {0x12345600, 0xAABBCCDD},
                   {0x123456, 0xAABBCC}},
        DirectCase{"core24", 24, 0, 12, {}, {0x010203, 0xA0B0C0}, {0x010203, 0xA0B0C0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The same pattern written top-down (negative height, rows top first) and by MakeBmp24 must give
// identical pixels, so orientation cannot be inverted for one of them.
TEST(Bmp, BottomUpAndTopDownGiveTheSameImage) {
    const Pixels p = Pattern(5, 4);
    BmpLayout top;
    top.width = 5;
    top.height = -4;
    top.bits = 24;
    top.pixels = PackDibRows(24, 5, 4, p.rgb);
    ExpectPixels(MustDecode(MakeBmp(top)).bitmap, 5, 4, p.rgb);
    ExpectPixels(MustDecode(MakeBmp24(p)).bitmap, 5, 4, p.rgb);
}

TEST(Bmp, Rle8RunsAbsoluteRunsDeltasAndLineEnds) {
    // 6 x 3, bottom row first. Row 0: run of 2 x 1, absolute 3 pixels (padded), one more 2.
    // Row 1: delta right 2 and up 1 (to row 2), so row 1 keeps index 0 and row 2 starts at x 2.
    // Row 2: absolute run of 4.
    const Bytes stream = {2, 1, 0, 3, 2, 3, 1, 0, 1, 2, 0, 0, 0, 2, 2, 1, 0, 4, 3, 3, 2, 1, 0, 1};
    // Compression 1 is RLE8; s.pixels carries the encoded stream, not packed rows.
    BmpLayout s;
    s.width = 6;
    s.height = 3;
    s.bits = 8;
    s.compression = 1;
    s.colorsUsed = 4;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.pixels = stream;
    const std::uint32_t k = 0x000000, r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    // Top row first in the expectation. The run at row 2 reaches x = 6 exactly.
    ExpectPixels(MustDecode(MakeBmp(s)).bitmap, 6, 3,
                 {k, k, b, b, g, r,  //
                  k, k, k, k, k, k,  //
                  r, r, g, b, r, g});
}

// Compression 2 is RLE4: each run byte repeats its high nibble and its low nibble in turn.
TEST(Bmp, Rle4SplitsBytesIntoAlternatingNibbles) {
    // 5 x 2: row 0 a run of 5 alternating 1 and 2; row 1 absolute 3 nibbles then a run of 2.
    const Bytes stream = {5, 0x12, 0, 0, 0, 3, 0x30, 0x10, 2, 0x22, 0, 1};
    BmpLayout s;
    s.width = 5;
    s.height = 2;
    s.bits = 4;
    s.compression = 2;
    s.colorsUsed = 4;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.pixels = stream;
    const std::uint32_t k = 0x000000, r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    ExpectPixels(MustDecode(MakeBmp(s)).bitmap, 5, 2, {b, k, r, g, g, r, g, r, g, r});
}

// ---- ICO and CUR -------------------------------------------------------------------------------

DecodedIcon MustDecodeIcon(const Bytes& data, int desired = 32) {
    // desired is the preferred image edge length when a file holds several entries.
    DecodedIcon icon;
    EXPECT_TRUE(codecs::DecodeIconFile(data, desired, &icon));
    return icon;
}

// The directory's colour-count field is 0 at 8 bits, because 256 colours do not fit in its byte.
// Every third pixel is masked, so the AND mask is checked alongside the palette lookup.
TEST(Icon, IndexedImagesUsePaletteAndMask) {
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const int n = 1 << bits;
        const auto palette = Ramp(n, 0x102030);
        std::vector<std::uint32_t> values;
        std::vector<std::uint8_t> mask;
        for (int i = 0; i < 16 * 16; ++i) {
            values.push_back((i * 5) % n);
            mask.push_back(i % 3 == 0);
        }
        const DecodedIcon icon =
            MustDecodeIcon(MakeIconFile(1, {{16, 16, bits < 8 ? n : 0, 1, bits,
                                             MakeIconDib(16, 16, bits, palette, values, mask)}}));
        std::vector<std::uint32_t> expected;
        for (std::uint32_t v : values) expected.push_back(palette[v]);
        ExpectPixels(icon.image, 16, 16, expected);
        EXPECT_EQ(icon.mask, mask);
        EXPECT_FALSE(icon.hasAlpha);
        EXPECT_FALSE(icon.isCursor);
    }
}

// The first image has alpha i * 4 in pixel i, so at least one alpha byte is nonzero and the alpha
// must come back unchanged. The second has an all-zero alpha channel, which counts as no alpha:
// the pixels are treated as opaque and the mask is kept.
TEST(Icon, ThirtyTwoBitKeepsAlphaAndZeroAlphaMeansNone) {
    const Pixels p = Pattern(8, 8);
    std::vector<std::uint32_t> withAlpha;
    for (std::size_t i = 0; i < p.rgb.size(); ++i)
        withAlpha.push_back(p.rgb[i] | (static_cast<std::uint32_t>(i * 4) << 24));
    std::vector<std::uint8_t> mask(64, 0);
    const DecodedIcon alpha = MustDecodeIcon(
        MakeIconFile(1, {{8, 8, 0, 1, 32, MakeIconDib(8, 8, 32, {}, withAlpha, mask)}}));
    EXPECT_TRUE(alpha.hasAlpha);
    EXPECT_EQ(alpha.image.argb, withAlpha);

    mask[3] = 1;
    const DecodedIcon plain =
        MustDecodeIcon(MakeIconFile(1, {{8, 8, 0, 1, 32, MakeIconDib(8, 8, 32, {}, p.rgb, mask)}}));
    EXPECT_FALSE(plain.hasAlpha);
    ExpectPixels(plain.image, 8, 8, p.rgb);
    EXPECT_EQ(plain.mask, mask);
}

// The final false leaves the DIB without an AND mask. Alpha 0 then yields mask 1 (transparent),
// and any nonzero alpha, 0x80 included, yields 0.
TEST(Icon, AlphaImageWithoutMaskDerivesTheMaskFromAlpha) {
    std::vector<std::uint32_t> v = {0xFF112233, 0x00000000, 0x80445566, 0x00FFFFFF};
    const DecodedIcon icon = MustDecodeIcon(
        MakeIconFile(1, {{2, 2, 0, 1, 32, MakeIconDib(2, 2, 32, {}, v, {0, 0, 0, 0}, false)}}));
    EXPECT_TRUE(icon.hasAlpha);
    EXPECT_EQ(icon.mask, (std::vector<std::uint8_t>{0, 1, 0, 1}));
}

// Even pixels are fully transparent and odd ones opaque, so mask entries 0 and 1 must be 1 and 0.
TEST(Icon, PngImageKeepsAlpha) {
    Pixels p = Pattern(16, 16);
    for (std::size_t i = 0; i < p.rgb.size(); ++i) p.rgb[i] |= (i % 2 ? 0xFFu : 0x00u) << 24;
    const DecodedIcon icon =
        MustDecodeIcon(MakeIconFile(1, {{16, 16, 0, 1, 32, MakePng(p, true)}}));
    EXPECT_TRUE(icon.hasAlpha);
    EXPECT_EQ(icon.image.argb, p.rgb);
    EXPECT_EQ(icon.mask[0], 1);
    EXPECT_EQ(icon.mask[1], 0);
}

// The directory cannot describe an image over 256 pixels a side; up to 1024 is let through,
// larger ones are refused from their headers, in BMP and PNG form alike.
TEST(Icon, ImagesFarLargerThanTheFormatDescribesAreRefused) {
    // An image 1024 wide is decoded and one 1025 wide is refused. Each width is tried in both the
    // DIB and the PNG entry form.
    for (const auto& [width, accepted] : {std::pair{1024, true}, std::pair{1025, false}}) {
        const std::vector<std::uint32_t> values(static_cast<std::size_t>(width), 0xFF336699u);
        const std::vector<std::uint8_t> mask(values.size(), 0);
        IconEntry dib;
        dib.image = MakeIconDib(width, 1, 32, {}, values, mask);
        IconEntry png;
        Pixels p;
        p.width = width;
        p.height = 1;
        p.rgb = values;
        png.image = MakePng(p, true);
        for (const IconEntry& e : {dib, png}) {
            DecodedPicture pic;
            EXPECT_EQ(DecodePicture(MakeIconFile(1, {e}), 32, &pic), accepted) << width;
        }
    }
}

// In a cursor file (type 2), the two directory fields that an icon uses for planes and bit depth
// hold the hot spot: here 7 and 21.
TEST(Icon, CursorTakesHotSpotFromTheDirectory) {
    std::vector<std::uint32_t> v(32 * 32, 0x00FF00);
    std::vector<std::uint8_t> m(v.size(), 0);
    const DecodedIcon cur =
        MustDecodeIcon(MakeIconFile(2, {{32, 32, 0, 7, 21, MakeIconDib(32, 32, 24, {}, v, m)}}));
    EXPECT_TRUE(cur.isCursor);
    EXPECT_EQ(cur.hotSpotX, 7);
    EXPECT_EQ(cur.hotSpotY, 21);
    // DecodePicture on the same file yields the icon picture type, with the format recorded as a
    // cursor.
    DecodedPicture pic =
        MustDecode(MakeIconFile(2, {{32, 32, 0, 7, 21, MakeIconDib(32, 32, 24, {}, v, m)}}));
    EXPECT_EQ(pic.type, codecs::kTypeIcon);
    EXPECT_EQ(pic.format, codecs::PictureFormat::kCur);
}

// Each entry is width, height and colour depth. expected is the index ChooseIconEntry must return
// for a desired size of 32.
struct ChoiceCase {
    const char* name;
    std::vector<codecs::IconEntryInfo> entries;
    int expected;
};

class IconChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(IconChoice, PicksTheNearestSizeThenMoreColoursThenLarger) {
    EXPECT_EQ(codecs::ChooseIconEntry(GetParam().entries, 32), GetParam().expected);
}

// In tieMoreColours, 16 and 48 are both 16 away from 32, so the 32-bit entry wins. In huge, 64 (32
// away) beats 256 (224 away).
INSTANTIATE_TEST_SUITE_P(
    Sizes, IconChoice,
    testing::Values(ChoiceCase{"exact", {{16, 16, 32}, {32, 32, 32}, {48, 48, 32}}, 1},
                    ChoiceCase{"exactEvenWithFewerColours", {{48, 48, 32}, {32, 32, 4}}, 1},
                    ChoiceCase{"nearerSmaller", {{20, 20, 32}, {48, 48, 32}}, 0},
                    ChoiceCase{"nearerLarger", {{16, 16, 32}, {40, 40, 32}}, 1},
                    ChoiceCase{"tieMoreColours", {{16, 16, 32}, {48, 48, 8}}, 0},
                    ChoiceCase{"tieSameColoursLarger", {{16, 16, 8}, {48, 48, 8}}, 1},
                    ChoiceCase{"sameSizeMoreColours", {{32, 32, 4}, {32, 32, 8}, {32, 32, 1}}, 1},
                    ChoiceCase{"huge", {{256, 256, 32}, {64, 64, 32}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Each image a different flat colour, so the decoded pixels show which one was chosen.
Bytes IconOfSizes(const std::vector<int>& sizes) {
    // The flat colour is 0x010101 times the size, so a 32-pixel image decodes as 0x202020 and
    // shows which entry was taken.
    std::vector<IconEntry> entries;
    for (int s : sizes) {
        std::vector<std::uint32_t> v(static_cast<std::size_t>(s) * s, 0x010101u * s);
        std::vector<std::uint8_t> m(v.size(), 0);
        entries.push_back({s, s, 0, 1, 24, MakeIconDib(s, s, 24, {}, v, m)});
    }
    return MakeIconFile(1, entries);
}

TEST(Icon, FileChoosesThe32PixelImageOrTheNearest) {
    DecodedIcon icon = MustDecodeIcon(IconOfSizes({16, 32, 48}));
    EXPECT_EQ(icon.image.width, 32);
    EXPECT_EQ(icon.image.argb[0], kOpaque | 0x202020);
    // 20 is 12 away from 32 and 48 is 16 away, so the smaller image wins. In the next line, 40 (8
    // away) beats 16 (16 away).
    EXPECT_EQ(MustDecodeIcon(IconOfSizes({48, 20})).image.width, 20);
    EXPECT_EQ(MustDecodeIcon(IconOfSizes({16, 40})).image.width, 40);
}

// ---- GIF, JPEG, PNG ----------------------------------------------------------------------------

TEST(Gif, FirstFrameThroughItsColourTable) {
    // The first palette entry is not black, so an index wrongly decoded as 0 would not pass as
    // black.
    const std::vector<std::uint32_t> palette = {0x102030, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<std::uint8_t> idx;
    for (int i = 0; i < 7 * 5; ++i) idx.push_back(static_cast<std::uint8_t>((i * 3 + i / 7) % 4));
    std::vector<std::uint32_t> expected;
    for (std::uint8_t i : idx) expected.push_back(palette[i]);
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced);
        const DecodedPicture pic = MustDecode(MakeGif(7, 5, palette, idx, -1, 0, interlaced));
        EXPECT_EQ(pic.type, codecs::kTypeBitmap);
        ExpectPixels(pic.bitmap, 7, 5, expected);
    }
    // An interlaced image 11 rows tall fills every interlace pass, the later ones only partly.
    const Bytes tall = MakeGif(3, 11, palette, std::vector<std::uint8_t>(33, 2), -1, 0, true);
    ExpectPixels(MustDecode(tall).bitmap, 3, 11, std::vector<std::uint32_t>(33, 0x00FF00));
}

TEST(Gif, TransparentPixelsTakeTheBackgroundColour) {
    const std::vector<std::uint32_t> palette = {0x111111, 0x222222, 0x333333, 0x444444};
    // Index 2 is the transparent one and index 3 the background, so the third pixel decodes as the
    // background colour 0x444444.
    const DecodedPicture pic = MustDecode(MakeGif(4, 1, palette, {0, 1, 2, 3}, 2, 3));
    ExpectPixels(pic.bitmap, 4, 1, {0x111111, 0x222222, 0x444444, 0x444444});
}

TEST(Gif, FrameSitsOnTheScreenAndTheRestIsBackground) {
    const std::vector<std::uint32_t> palette = {0x111111, 0x222222, 0x333333, 0x444444};
    // A 4 x 3 screen with a 2 x 1 frame at (1, 1). The frame's two pixels land at row 1, columns 1
    // and 2, and the other ten take the background colour.
    const DecodedPicture pic =
        MustDecode(MakeGifOnScreen(4, 3, 1, 1, 2, 1, palette, {0, 2}, /*background*/ 3));
    const std::uint32_t b = 0x444444;
    ExpectPixels(pic.bitmap, 4, 3, {b, b, b, b, b, 0x111111, 0x333333, b, b, b, b, b});
    // A frame hanging over the screen's edge is cut off there.
    const DecodedPicture over =
        MustDecode(MakeGifOnScreen(2, 2, 1, 1, 2, 2, palette, {0, 1, 2, 1}, 3));
    ExpectPixels(over.bitmap, 2, 2, {b, b, b, 0x111111});
}

TEST(Jpeg, ColourAndGreyDecodeCloseToTheSource) {
    // Flat 8 x 8 blocks survive quality 100 within a step or two.
    Pixels p{16, 16, std::vector<std::uint32_t>(256)};
    // Each quadrant of the 16 x 16 image is one 8 x 8 block of a single colour, chosen by (y / 8)
    // * 2 + x / 8.
    const std::uint32_t colours[4] = {0xC03020, 0x20C040, 0x3040C0, 0x808080};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) p.rgb[y * 16 + x] = colours[(y / 8) * 2 + x / 8];
    for (bool progressive : {false, true}) {
        const DecodedPicture pic = MustDecode(MakeJpeg(p, false, 100, progressive));
        EXPECT_EQ(pic.type, codecs::kTypeBitmap);
        ASSERT_EQ(pic.bitmap.width, 16);
        ASSERT_EQ(pic.bitmap.height, 16);
        // Each of the three colour channels must come within 3 of the source. Baseline and
        // progressive encodings share the tolerance.
        for (int i = 0; i < 256; ++i)
            for (int shift : {0, 8, 16})
                ASSERT_NEAR((pic.bitmap.argb[i] >> shift) & 0xFF, (p.rgb[i] >> shift) & 0xFF, 3);
    }
    // A greyscale JPEG must decode to opaque pixels with red, green and blue equal.
    Pixels grey{8, 8, std::vector<std::uint32_t>(64, 0x5A5A5A)};
    const DecodedPicture g = MustDecode(MakeJpeg(grey, true));
    for (std::uint32_t px : g.bitmap.argb) {
        EXPECT_EQ(px >> 24, 0xFFu);
        EXPECT_NEAR(px & 0xFF, 0x5A, 2);
        EXPECT_EQ((px >> 8) & 0xFF, px & 0xFF);
        EXPECT_EQ((px >> 16) & 0xFF, px & 0xFF);
    }
}

TEST(Png, OpaqueExactAndAlphaFlattenedOntoWhite) {
    const Pixels p = Pattern(9, 7);
    ExpectPixels(MustDecode(MakePng(p, false)).bitmap, 9, 7, p.rgb);
    ExpectPixels(MustDecode(MakePng(p, false, true)).bitmap, 9, 7, p.rgb);
    Pixels a{3, 1, {0x00123456, 0xFF123456, 0x80000000}};
    // Transparent pixels become white, and opaque ones keep their colour. Alpha 0x80 over white
    // makes black 255 * (255 - 128) / 255 = 127 = 0x7F in each channel.
    ExpectPixels(MustDecode(MakePng(a, true)).bitmap, 3, 1, {0xFFFFFF, 0x123456, 0x7F7F7F});
}

// ---- Metafiles ---------------------------------------------------------------------------------

TEST(Metafile, PlaceableWmfSizeFromBoxAndUnitsPerInch) {
    // 1440 units at 1440 per inch is one inch, 2540 himetric. The height, half of that, is 1270.
    DecodedPicture pic = MustDecode(MakePlaceableWmf(1440, 720, 1440));
    EXPECT_EQ(pic.type, codecs::kTypeMetafile);
    EXPECT_EQ(pic.metafile.widthHimetric, 2540);
    EXPECT_EQ(pic.metafile.heightHimetric, 1270);
    pic = MustDecode(MakePlaceableWmf(100, 3, 96));
    EXPECT_EQ(pic.metafile.widthHimetric, 2646);  // 100 * 2540 / 96 = 2645.8
    EXPECT_EQ(pic.metafile.heightHimetric, 79);   // 3 * 2540 / 96 = 79.4
}

TEST(Metafile, EmfSizeIsItsFrame) {
    // The frame runs from (100, 200) to (5100, 2700), so the size is 5000 by 2500.
    DecodedPicture pic = MustDecode(MakeEmf(100, 200, 5100, 2700));
    EXPECT_EQ(pic.type, codecs::kTypeEnhMetafile);
    EXPECT_EQ(pic.metafile.widthHimetric, 5000);
    EXPECT_EQ(pic.metafile.heightHimetric, 2500);
}

// ---- Writers -----------------------------------------------------------------------------------

TEST(Writer, BmpReadsBackExactly) {
    // Pixels are written opaque, so the round trip can compare against 0x00RRGGBB values with
    // ExpectPixels.
    DecodedImage img;
    img.Allocate(7, 3);
    const Pixels p = Pattern(7, 3);
    for (std::size_t i = 0; i < p.rgb.size(); ++i) img.argb[i] = kOpaque | p.rgb[i];
    ExpectPixels(MustDecode(codecs::EncodeBmp(img)).bitmap, 7, 3, p.rgb);
}

// The width 33 is not a multiple of 8 or 32, so mask and pixel rows need padding. Without alpha
// the pixels are opaque; with it, alpha is i * 3, truncated to a byte.
TEST(Writer, IconReadsBackWithMaskAlphaAndHotSpot) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        DecodedIcon icon;
        icon.image.Allocate(33, 5);
        const Pixels p = Pattern(33, 5);
        for (std::size_t i = 0; i < p.rgb.size(); ++i)
            icon.image.argb[i] =
                (alpha ? static_cast<std::uint32_t>(i * 3) << 24 : kOpaque) | p.rgb[i];
        icon.mask.resize(p.rgb.size());
        for (std::size_t i = 0; i < icon.mask.size(); ++i) icon.mask[i] = i % 5 == 0;
        icon.hasAlpha = alpha;
        // The alpha run also writes a cursor, so both file types are covered by the two passes.
        icon.isCursor = alpha;
        icon.hotSpotX = 4;
        icon.hotSpotY = 2;
        const DecodedIcon back = MustDecodeIcon(codecs::EncodeIcon(icon));
        EXPECT_EQ(back.image.argb, icon.image.argb);
        EXPECT_EQ(back.mask, icon.mask);
        EXPECT_EQ(back.hasAlpha, alpha);
        EXPECT_EQ(back.isCursor, alpha);
        // The hot spot survives only in a cursor; an icon reads back with 0.
        EXPECT_EQ(back.hotSpotX, alpha ? 4 : 0);
    }
}

// ---- Hostile input -----------------------------------------------------------------------------

TEST(CorruptInput, TheFilesTheCasesAreCutFromAreValid) {
    // The corrupt cases are cut from these files. Each base must decode, so a refusal below comes
    // from the damage and not from a bad base.
    for (const NamedBytes& c : CorruptionBases()) {
        DecodedPicture pic;
        EXPECT_TRUE(DecodePicture(c.data, 32, &pic)) << c.name;
    }
}

TEST(CorruptInput, EveryCaseIsRefusedByTheDecoders) {
    for (const NamedBytes& c : CorruptPictures()) {
        DecodedPicture pic;
        EXPECT_FALSE(DecodePicture(c.data, 32, &pic)) << c.name;
    }
}

// Runs `decode` in a child process and reports whether it refused the data and how far it
// raised the child's peak resident memory, in KiB: the parent's own history cannot hide it.
struct ChildDecode {
    // Both defaults make the checks below fail: refused is false and a growth of -1 is below 0.
    // That is what a failed pipe or short read returns.
    bool refused = false;
    long peakGrowthKb = -1;
};
// The child measures its own peak resident size (ru_maxrss, in KiB) before and after the decode.
// It sends the result back through a pipe as raw bytes, which is sound because both processes
// share the struct layout.
ChildDecode DecodeInChild(const std::function<bool()>& decode) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        ChildDecode r;
        r.refused = !decode();
        getrusage(RUSAGE_SELF, &after);
        r.peakGrowthKb = after.ru_maxrss - before.ru_maxrss;
        (void)!write(fds[1], &r, sizeof r);
        // _exit skips the child's copies of atexit handlers, static destructors and buffered
        // output, which belong to the test process.
        _exit(0);
    }
    // The parent closes its write end so that read returns 0, and not blocks, if the child dies
    // before writing.
    close(fds[1]);
    ChildDecode r;
    // A short or failed read leaves the defaults, which fail the test.
    if (read(fds[0], &r, sizeof r) != sizeof r) r = {};
    close(fds[0]);
    int status = 0;
    // Reaps the child so no zombie is left between cases.
    waitpid(pid, &status, 0);
    return r;
}

TEST(CorruptInput, HugeDeclaredSizesAreRefusedBeforeAnyImageMemoryIsTaken) {
    for (const NamedBytes& c : HugeDeclaredPictures()) {
        const ChildDecode r = DecodeInChild([&] {
            DecodedPicture pic;
            return DecodePicture(c.data, 32, &pic);
        });
        EXPECT_TRUE(r.refused) << c.name;
        EXPECT_GE(r.peakGrowthKb, 0) << c.name;
        // A decode that allocated the declared image before refusing it would push the child's
        // peak past 16 MiB.
        EXPECT_LT(r.peakGrowthKb, 16 * 1024) << c.name << ": the image was allocated";
    }
}

TEST(CorruptInput, PicturesOverThePixelLimitAreRefusedWithAllTheirData) {
    // 1-bit rows, so that every pixel is there in a few megabytes.
    for (const auto& [w, h] : {std::pair{8193, 6144}, std::pair{16384, 4096}}) {
        BmpLayout s;
        s.width = w;
        s.height = h;
        s.bits = 1;
        s.palette = {0x000000, 0xFFFFFF};
        // Rows are padded to 4 bytes: (8193 + 31) / 32 * 4 = 1028 bytes, so 6144 rows take about 6
        // MB. The whole file is present, so the refusal cannot come from truncated data.
        s.pixels.assign(static_cast<std::size_t>((w + 31) / 32 * 4) * h, 0x55);
        const ChildDecode r = DecodeInChild([&] {
            DecodedPicture pic;
            return DecodePicture(MakeBmp(s), 32, &pic);
        });
        EXPECT_TRUE(r.refused) << w << " x " << h;
        // The bound allows for the input held in memory and for a decoder that reads it, but not
        // for a full ARGB image.
        EXPECT_LT(r.peakGrowthKb, 64 * 1024) << w << " x " << h;
    }
}

}  // namespace
