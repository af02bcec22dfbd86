// DIB sections: the bits pointer is the real memory in the DIB layout, for every bit count and
// both row orders; colour tables; and the DIB transfer calls.
#include <cstring>
#include <string>

#include "GdiTestSupport.h"

namespace gditest {
namespace {

using DibTest = GdiTest;

// Sixteen distinct colours. They serve as the colour table for 1-, 4- and 8-bit sections (only the
// first two at 1 bit) and as plain pixel colours at 24 and 32 bits.
const std::vector<COLORREF> kTable16 = {
    RGB(0, 0, 0),     RGB(255, 255, 255), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(0, 0, 255),   RGB(255, 255, 0),   RGB(0, 255, 255),   RGB(255, 0, 255),
    RGB(128, 0, 0),   RGB(0, 128, 0),     RGB(0, 0, 128),     RGB(128, 128, 0),
    RGB(0, 128, 128), RGB(128, 0, 128),   RGB(192, 192, 192), RGB(64, 64, 64)};

// One parameter set: a bit count and a row order; topDown is passed to MakeDib as a negative
// height.
struct Layout {
    int bits;
    bool topDown;
};

class DibLayoutTest : public GdiTest, public ::testing::WithParamInterface<Layout> {};

// The value stored for pixel (x, y) of a w x h DIB, read straight from memory.
std::uint32_t Stored(const void* base, int bits, int w, int h, bool topDown, int x, int y) {
    // Rows are padded to a multiple of four bytes. For example w = 13 at 4 bits is 52 bits, (52 +
    // 31) / 32 * 4 = 8 bytes; at 24 bits it is 312 bits, giving 40 bytes.
    const std::size_t stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
    // A bottom-up DIB stores its bottom row first, so picture row y lives at memory row h - 1 - y.
    const auto* row = static_cast<const std::uint8_t*>(base) + stride * (topDown ? y : h - 1 - y);
    switch (bits) {
        case 1:
            // The leftmost pixel is the most significant bit; x = 9 reads bit 6 of byte 1.
            return (row[x / 8] >> (7 - x % 8)) & 1;
        case 4:
            // An even x sits in the high nibble, an odd x in the low one.
            return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
        case 8:
            return row[x];
        case 24:
            // Each 24-bit pixel is stored blue, green, red; RGB repacks the three bytes as a
            // COLORREF for comparison.
            return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        default: {
            std::uint32_t v;
            // Used at 32 bits: memcpy reads the four bytes as a little-endian word laid out
            // 0x00RRGGBB, then the word is repacked with RGB.
            std::memcpy(&v, row + 4 * x, 4);
            return RGB(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF);
        }
    }
}

TEST_P(DibLayoutTest, BlitsLandInTheCallersMemory) {
    const Layout l = GetParam();
    const int w = 13, h = 3;
    // A 1-bit table has only two entries, so the pattern's indexes run mod 2; the other bit counts
    // use all sixteen.
    const int colours = l.bits == 1 ? 2 : 16;
    // Sections of more than 8 bits get an empty table, since they store colours directly.
    const std::vector<COLORREF> table(kTable16.begin(),
                                      kTable16.begin() + (l.bits <= 8 ? colours : 0));
    void* bits = nullptr;
    MemDC dib(MakeDib(w, l.topDown ? -h : h, l.bits, table, &bits));
    ASSERT_NE(bits, nullptr);
    BITMAP bm;
    GetObjectA(dib.bitmap(), sizeof bm, &bm);
    EXPECT_EQ(bm.bmBits, bits);
    // bmHeight is positive whichever way up the section is, and bmWidthBytes equals the padded
    // stride Stored uses.
    EXPECT_EQ(bm.bmHeight, h);
    EXPECT_EQ(bm.bmWidthBytes, (w * l.bits + 31) / 32 * 4);

    MemDC src(w, h);
    // The index pattern shifts by 3 per row, so neighbouring rows differ. For example x = 4, y = 2
    // with 16 colours is (4 + 6) % 16 = 10.
    auto index = [&](int x, int y) { return (x + 3 * y) % colours; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixelV(src.dc(), x, y, kTable16[index(x, y)]);
    // The source holds only table colours, so every pixel must land as its exact table index, or
    // at 24/32 bits its exact colour.
    BitBlt(dib.dc(), 0, 0, w, h, src.dc(), 0, 0, SRCCOPY);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = Stored(bits, l.bits, w, h, l.topDown, x, y);
            if (l.bits <= 8) {
                EXPECT_EQ(v, static_cast<std::uint32_t>(index(x, y))) << x << "," << y;
            } else {
                EXPECT_EQ(v, kTable16[index(x, y)]) << x << "," << y;
            }
            // Reading through the DC must give back the same colours that memory holds as indexes
            // or values.
            EXPECT_EQ(dib.At(x, y), kTable16[index(x, y)]) << "read back " << x << "," << y;
        }
    }
    // And the other way: memory written by the caller is what blits read.
    std::memset(bits, 0, static_cast<std::size_t>(bm.bmWidthBytes) * h);
    MemDC back(w, h, RGB(9, 9, 9));
    BitBlt(back.dc(), 0, 0, w, h, dib.dc(), 0, 0, SRCCOPY);
    // With memory zeroed, index 0 in the table and a direct value of 0 both read as black.
    EXPECT_EQ(back.At(w - 1, h - 1), l.bits <= 8 ? kTable16[0] : RGB(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(AllBitCounts, DibLayoutTest,
                         ::testing::Values(Layout{1, true}, Layout{1, false}, Layout{4, true},
                                           Layout{4, false}, Layout{8, true}, Layout{8, false},
                                           Layout{24, true}, Layout{24, false}, Layout{32, true},
                                           Layout{32, false}),
                         [](const auto& info) {
                             return std::to_string(info.param.bits) +
                                    (info.param.topDown ? "TopDown" : "BottomUp");
                         });

TEST_F(DibTest, BottomUpMemoryStartsWithTheBottomRow) {
    void* bits = nullptr;
    // A 1 x 2 section with positive height is bottom-up, so row y = 1 is the first word in memory.
    // Its value 0x010203 is red 1, green 2, blue 3.
    MemDC dib(MakeDib(1, 2, 32, {}, &bits));
    SetPixelV(dib.dc(), 0, 1, RGB(1, 2, 3));  // bottom row
    EXPECT_EQ(static_cast<std::uint32_t*>(bits)[0], 0x010203u);
    EXPECT_EQ(static_cast<std::uint32_t*>(bits)[1], 0u);
}

TEST_F(DibTest, ColourTableChangesShowAtOnce) {
    void* bits = nullptr;
    MemDC dib(MakeDib(2, -1, 1, {RGB(0, 0, 0), RGB(255, 255, 255)}, &bits));
    // At 1 bit, 0x40 sets only the second bit from the top, so pixel 0 takes index 0 and pixel 1
    // takes index 1.
    static_cast<std::uint8_t*>(bits)[0] = 0x40;  // pixel 0 index 0, pixel 1 index 1
    const RGBQUAD table[2] = {{10, 20, 30, 0}, {40, 50, 60, 0}};  // blue, green, red
    // The new table shows on reads at once, without redrawing: entry 0 {10, 20, 30} reads back as
    // RGB(30, 20, 10).
    EXPECT_EQ(SetDIBColorTable(dib.dc(), 0, 2, table), 2u);
    EXPECT_EQ(dib.At(0, 0), RGB(30, 20, 10));
    EXPECT_EQ(dib.At(1, 0), RGB(60, 50, 40));
    RGBQUAD out[4];
    // The count asked for is cut to the entries the table holds.
    EXPECT_EQ(GetDIBColorTable(dib.dc(), 0, 4, out), 2u) << "the table has two entries";
    EXPECT_EQ(out[1].rgbRed, 60);
    // Starting at entry 1, only one of the five entries fits. table[0] goes into entry 1, so pixel
    // 1 now reads RGB(30, 20, 10).
    EXPECT_EQ(SetDIBColorTable(dib.dc(), 1, 5, table), 1u);
    EXPECT_EQ(dib.At(1, 0), RGB(30, 20, 10));
    // A start at or past the table's end changes nothing and returns 0.
    EXPECT_EQ(SetDIBColorTable(dib.dc(), 2, 1, table), 0u);
    MemDC ddb(2, 1);
    EXPECT_EQ(SetDIBColorTable(ddb.dc(), 0, 2, table), 0u) << "not a DIB";
}

TEST_F(DibTest, ClrUsedLimitsTheTable) {
    void* bits = nullptr;
    // An 8-bit section given only two colours has a two-entry table.
    MemDC dib(MakeDib(3, -1, 8, {RGB(255, 0, 0), RGB(0, 0, 255)}, &bits));
    MemDC src(3, 1);
    SetPixelV(src.dc(), 0, 0, RGB(0, 0, 0));  // nearer blue than red; unused entries don't count
    BitBlt(dib.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY);
    // The blitted black must map to index 0 or 1, since entries beyond the table are never
    // candidates.
    EXPECT_LE(static_cast<std::uint8_t*>(bits)[0], 1);
    RGBQUAD out[256];
    EXPECT_EQ(GetDIBColorTable(dib.dc(), 0, 256, out), 2u);
}

// With DIB_PAL_COLORS, bmiColors holds WORD indexes into the DC's selected palette. The test
// expects the new section's pixel to be index 0. That index maps through bmiColors[0] = 2 to
// palette entry {1, 2, 3}, read in PALETTEENTRY red-green-blue order.
TEST_F(DibTest, PaletteColourTablesComeFromTheDcPalette) {
    LOGPALETTE lp;
    lp.palNumEntries = 3;
    lp.palPalEntry[2] = {1, 2, 3, 0};
    const HPALETTE pal = CreatePalette(&lp);
    const HDC dc = CreateCompatibleDC(0);
    const HPALETTE old = SelectPalette(dc, pal, FALSE);
    BITMAPINFO info;
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 1;
    auto* indexes = reinterpret_cast<WORD*>(info.bmiColors);
    indexes[0] = 2;
    indexes[1] = 0;
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(dc, &info, DIB_PAL_COLORS, &bits, 0, 0);
    ASSERT_NE(dib, 0u);
    const HGDIOBJ oldBmp = SelectObject(dc, dib);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
    SelectObject(dc, oldBmp);
    SelectPalette(dc, old, FALSE);
    DeleteDC(dc);
    DeleteObject(dib);
    DeleteObject(pal);
}

// bits starts non-null so the first case can show that a refused header sets it to null.
TEST_F(DibTest, BadHeadersAreRefused) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 8;
    void* bits = reinterpret_cast<void*>(1);
    info.bmiHeader.biCompression = BI_RLE8;
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0), 0u);
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biCompression = BI_RGB;
    // Every header here is refused. RLE compression is not accepted, planes must be 1, palette
    // colours need a DC and the info pointer may not be null.
    info.bmiHeader.biPlanes = 2;
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0), 0u);
    info.bmiHeader.biPlanes = 1;
    EXPECT_EQ(CreateDIBSection(0, &info, DIB_PAL_COLORS, &bits, 0, 0), 0u)
        << "palette colours need a DC";
    EXPECT_EQ(CreateDIBSection(0, nullptr, DIB_RGB_COLORS, &bits, 0, 0), 0u);
}

TEST_F(DibTest, GetDibitsAndSetDibitsRoundTrip) {
    MemDC src(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) SetPixelV(src.dc(), x, y, RGB(x * 40, y * 80, 200));
    BITMAPINFO info;
    // A null bits pointer makes GetDIBits only fill in the header describing the bitmap, which is
    // a 32-bit one here.
    EXPECT_EQ(GetDIBits(src.dc(), src.bitmap(), 0, 3, nullptr, &info, DIB_RGB_COLORS), 3)
        << "describe";
    EXPECT_EQ(info.bmiHeader.biWidth, 5);
    EXPECT_EQ(info.bmiHeader.biBitCount, 32);

    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biHeight = 3;  // bottom-up
    // At 24 bits a 5-pixel row is 120 bits, padded to (120 + 31) / 32 * 4 = 16 bytes, so three
    // rows need 48 bytes.
    std::vector<std::uint8_t> buffer(16 * 3);
    ASSERT_EQ(GetDIBits(src.dc(), src.bitmap(), 0, 3, buffer.data(), &info, DIB_RGB_COLORS), 3);
    // First row in memory is the bottom row: pixel (1, 2) is RGB(40, 160, 200) as B, G, R.
    EXPECT_EQ(buffer[3], 200);
    EXPECT_EQ(buffer[4], 160);
    EXPECT_EQ(buffer[5], 40);

    MemDC dst(5, 3);
    // Writing the 24-bit rows back into a second bitmap must reproduce every pixel, since each
    // channel keeps all 8 bits.
    ASSERT_EQ(SetDIBits(dst.dc(), dst.bitmap(), 0, 3, buffer.data(), &info, DIB_RGB_COLORS), 3);
    EXPECT_EQ(dst.Pixels(), src.Pixels());

    // One bit per pixel from a monochrome bitmap: bits as they are, black and white table.
    MemDC mono(MonoFromRows({"10110"}));
    BITMAPINFO monoInfo;
    monoInfo.bmiHeader.biWidth = 5;
    monoInfo.bmiHeader.biHeight = -1;
    monoInfo.bmiHeader.biBitCount = 1;
    std::uint32_t word = 0;
    // Five pixels at 1 bit fit in one byte of a 4-byte padded row, so a single 32-bit word holds
    // the row. "10110" fills the top five bits of its first byte.
    ASSERT_EQ(GetDIBits(mono.dc(), mono.bitmap(), 0, 1, &word, &monoInfo, DIB_RGB_COLORS), 1);
    EXPECT_EQ(word & 0xFF, 0b10110000u);
    EXPECT_EQ(monoInfo.bmiColors[1].rgbRed, 255);
    EXPECT_EQ(monoInfo.bmiColors[0].rgbRed, 0);
}

TEST_F(DibTest, StretchDibitsDrawsACallersBuffer) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    // Each row of 2 bytes is padded to 4, so bits holds two rows. {0, 1} is the bottom row and {2,
    // 3} the top.
    info.bmiHeader.biHeight = 2;  // bottom-up: the first row is the bottom one
    info.bmiHeader.biBitCount = 8;
    info.bmiHeader.biClrUsed = 4;
    // RGBQUAD lists blue first, so entry 0 is red, entry 1 green, entry 2 blue and entry 3 white.
    info.bmiColors[0] = {0, 0, 255, 0};
    info.bmiColors[1] = {0, 255, 0, 0};
    info.bmiColors[2] = {255, 0, 0, 0};
    info.bmiColors[3] = {255, 255, 255, 0};
    const std::uint8_t bits[8] = {0, 1, 0, 0, 2, 3, 0, 0};
    MemDC dst(4, 4);
    // The return value counts the two source lines drawn. Each source pixel becomes a 2 x 2 block
    // of the 4 x 4 destination.
    EXPECT_EQ(StretchDIBits(dst.dc(), 0, 0, 4, 4, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY),
              2);
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));  // top row: indexes 2, 3
    EXPECT_EQ(dst.At(3, 1), RGB(255, 255, 255));
    EXPECT_EQ(dst.At(0, 3), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(2, 2), RGB(0, 255, 0));
}

// A 4 x 2 picture whose top row is ABCD and bottom row EFGH, as an 8-bit DIB either way up.
TEST_F(DibTest, StretchDibitsMirrorsReadsTheDestinationAndCountsSignedLines) {
    // A destination rectangle, a source rectangle, a rop and the expected line count, plus the
    // expected picture for each source row order. Lowercase letters mean the letter's colour XORed
    // with the background.
    struct Case {
        int x, y, w, h, xs, ys, ws, hs;
        DWORD rop;
        int returned;
        std::string bottomUp, topDown;  // the destination's rows, top first
    };
    // A negative width or height mirrors that side, and mirroring both sides cancels out. A
    // negative source height makes the returned line count negative. A zero width draws nothing
    // and returns 0.
    const Case cases[] = {
        {0, 0, 4, 2, 0, 0, 4, 2, SRCCOPY, 2, "ABCD/EFGH", "ABCD/EFGH"},
        {3, 0, -4, 2, 0, 0, 4, 2, SRCCOPY, 2, "DCBA/HGFE", "DCBA/HGFE"},
        {0, 0, 4, 2, 3, 0, -4, 2, SRCCOPY, 2, "DCBA/HGFE", "DCBA/HGFE"},
        {3, 0, -4, 2, 3, 0, -4, 2, SRCCOPY, 2, "ABCD/EFGH", "ABCD/EFGH"},
        {0, 0, 4, 2, 0, 1, 4, -2, SRCCOPY, -2, "EFGH/ABCD", "EFGH/ABCD"},
        {0, 1, 4, -2, 0, 0, 4, 2, SRCCOPY, 2, "EFGH/ABCD", "EFGH/ABCD"},
        // The source's origin is its bottom-left corner when it is bottom-up.
        {0, 0, 4, 1, 0, 0, 4, 1, SRCCOPY, 1, "EFGH/xxxx", "ABCD/xxxx"},
        {0, 0, 8, 1, 1, 0, 2, 1, SRCCOPY, 1, "FFFF/xxxx", "BBBB/xxxx"},
        // Rops that read the destination see it through any mirroring.
        {3, 0, -4, 2, 0, 0, 4, 2, SRCINVERT, 2, "dcba/hgfe", "dcba/hgfe"},
        {0, 0, 0, 2, 0, 0, 4, 2, SRCCOPY, 0, "xxxx/xxxx", "xxxx/xxxx"},
    };
    // Letters A to H differ only in red (5, 25, ... 145), so each has a unique colour; 'x' is the
    // background.
    auto colour = [](char c) -> COLORREF {
        return c == 'x' ? RGB(9, 9, 9) : RGB((c - 'A') * 20 + 5, 100, 200);
    };
    for (const bool bottomUp : {true, false}) {
        BITMAPINFO info;
        info.bmiHeader.biWidth = 4;
        info.bmiHeader.biHeight = bottomUp ? 2 : -2;
        info.bmiHeader.biBitCount = 8;
        info.bmiHeader.biClrUsed = 8;
        std::uint8_t bits[8];
        for (int i = 0; i < 8; ++i) {
            const COLORREF c = colour(static_cast<char>('A' + i));
            info.bmiColors[i] = {static_cast<BYTE>(GetBValue(c)), static_cast<BYTE>(GetGValue(c)),
                                 static_cast<BYTE>(GetRValue(c)), 0};
            const int row = i / 4;  // 0: ABCD, the top row
            // Bottom-up memory puts EFGH first, so the same picture reads alike whichever way up
            // it is stored.
            bits[(bottomUp ? 1 - row : row) * 4 + i % 4] = static_cast<std::uint8_t>(i);
        }
        for (const Case& c : cases) {
            MemDC dst(4, 2, colour('x'));
            const int lines = StretchDIBits(dst.dc(), c.x, c.y, c.w, c.h, c.xs, c.ys, c.ws, c.hs,
                                            bits, &info, DIB_RGB_COLORS, c.rop);
            std::string rows;
            for (int y = 0; y < 2; ++y) {
                if (y) rows += '/';
                for (int x = 0; x < 4; ++x) {
                    const COLORREF p = dst.At(x, y);
                    char name = '?';
                    // A pixel equal to a letter's colour names it; a pixel equal to that colour
                    // XOR the background gives the lowercase letter, as SRCINVERT over the
                    // background leaves.
                    for (char k = 'A'; k <= 'H'; ++k) {
                        if (p == colour(k)) name = k;
                        if (p == (colour(k) ^ colour('x'))) name = static_cast<char>(k - 'A' + 'a');
                    }
                    // The background check comes last, so an untouched pixel always reads 'x'.
                    if (p == colour('x')) name = 'x';
                    rows += name;
                }
            }
            const std::string& expected = bottomUp ? c.bottomUp : c.topDown;
            EXPECT_EQ(rows, expected) << (bottomUp ? "bottom-up " : "top-down ") << c.x << ","
                                      << c.y << " " << c.w << "x" << c.h << " from " << c.xs << ","
                                      << c.ys << " " << c.ws << "x" << c.hs;
            EXPECT_EQ(lines, c.returned);
        }
    }
}

// A 2 x 1 top-down 16-bit DIB section: five bits a channel, or the given masks.
HBITMAP Dib16(std::uint16_t** px, const DWORD* masks = nullptr) {
    // Without masks the 16-bit section uses five bits per channel and leaves the top bit spare.
    // With masks it is BI_BITFIELDS and the three masks go where the colour table would be.
    BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biBitCount = 16;
    if (masks) {
        info.bmiHeader.biCompression = BI_BITFIELDS;
        std::memcpy(static_cast<void*>(info.bmiColors), masks, 3 * sizeof(DWORD));
    }
    void* bits = nullptr;
    const HBITMAP h = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    *px = static_cast<std::uint16_t*>(bits);
    return h;
}

TEST_F(DibTest, SixteenBitSectionsKeepEachChannelsHighBitsAndCombineRawPixels) {
    constexpr DWORD k565[3] = {0xF800, 0x07E0, 0x001F};
    struct Case {
        const DWORD* masks;
        std::uint16_t stored;  // RGB(255, 128, 7) drawn with a brush
        COLORREF read;         // and read back, the channels widened by their own high bits
        std::uint16_t inverted;
        COLORREF invertedRead;
    };
    // At 555, RGB(255, 128, 7) keeps 31, 16, 0 and packs as 0x7C00 | 0x200 = 0x7E00. Green 10000
    // widens to 10000100 = 132. At 565 green keeps 6 bits, 100000, giving 0xFC00 and reading 130.
    // Inverting flips every bit, including the spare top bit at 555.
    const Case cases[] = {
        {nullptr, 0x7E00, RGB(255, 132, 0), 0x81FF, RGB(0, 123, 255)},  // the spare bit too
        {k565, 0xFC00, RGB(255, 130, 0), 0x03FF, RGB(0, 125, 255)},
    };
    for (const Case& c : cases) {
        std::uint16_t* px = nullptr;
        MemDC dib(Dib16(&px, c.masks));
        ASSERT_NE(px, nullptr);
        const HBRUSH brush = CreateSolidBrush(RGB(255, 128, 7));
        const RECT all{0, 0, 2, 1};
        FillRect(dib.dc(), &all, brush);
        DeleteObject(brush);
        EXPECT_EQ(px[0], c.stored);
        EXPECT_EQ(dib.At(1, 0), c.read);
        // A blit out converts through colour; a rop on the section works on the raw pixel.
        MemDC out(2, 1);
        BitBlt(out.dc(), 0, 0, 2, 1, dib.dc(), 0, 0, SRCCOPY);
        EXPECT_EQ(out.At(0, 0), c.read);
        // DSTINVERT on the section flips the raw 16-bit pixel, not its 8-bit colour. Pixel 1
        // outside the rectangle keeps its stored value.
        PatBlt(dib.dc(), 0, 0, 1, 1, DSTINVERT);
        EXPECT_EQ(px[0], c.inverted);
        EXPECT_EQ(dib.At(0, 0), c.invertedRead);
        EXPECT_EQ(px[1], c.stored);
        // Into the section from 32 bits, and back out through GetDIBits in the caller's masks.
        SetPixelV(out.dc(), 0, 0, RGB(8, 4, 255));
        BitBlt(dib.dc(), 0, 0, 1, 1, out.dc(), 0, 0, SRCCOPY);
        // Green 4 keeps no bits at 5 bits (4 >> 3 = 0). At 6 bits it keeps 1, which widens back to
        // 4.
        EXPECT_EQ(dib.At(0, 0), c.masks ? RGB(8, 4, 255) : RGB(8, 0, 255));
        BITMAPINFO info;
        info.bmiHeader.biWidth = 2;
        info.bmiHeader.biHeight = -1;
        info.bmiHeader.biBitCount = 16;
        info.bmiHeader.biCompression = BI_BITFIELDS;
        std::memcpy(static_cast<void*>(info.bmiColors), k565, sizeof k565);
        std::uint16_t got[2] = {};
        ASSERT_EQ(GetDIBits(out.dc(), out.bitmap(), 0, 1, got, &info, DIB_RGB_COLORS), 1);
        // Out's first pixel RGB(8, 4, 255) converted to the caller's 565 masks: red 1 << 11, green
        // 1 << 5, blue 31.
        EXPECT_EQ(got[0], (1u << 11) | (1u << 5) | 31u);
        // Asked for its layout, the section names its masks unless they are the default.
        BITMAPINFO layout;
        // A bit count of 0 with no buffer asks only for the section's layout.
        layout.bmiHeader.biBitCount = 0;
        ASSERT_EQ(GetDIBits(dib.dc(), dib.bitmap(), 0, 1, nullptr, &layout, DIB_RGB_COLORS), 1);
        EXPECT_EQ(layout.bmiHeader.biBitCount, 16);
        EXPECT_EQ(layout.bmiHeader.biCompression, c.masks ? BI_BITFIELDS : BI_RGB);
        if (c.masks) {
            DWORD masks[3];
            std::memcpy(masks, layout.bmiColors, sizeof masks);
            EXPECT_EQ(masks[0], 0xF800u);
            EXPECT_EQ(masks[2], 0x001Fu);
        }
    }
    // Masks must be runs of bits that do not overlap.
    std::uint16_t* px = nullptr;
    // 0x0FE0 shares bit 11 with the red mask, and 0xF400 is not one unbroken run of bits, so both
    // are refused.
    constexpr DWORD overlapping[3] = {0xF800, 0x0FE0, 0x001F};
    constexpr DWORD gappy[3] = {0xF400, 0x07E0, 0x001F};
    EXPECT_EQ(Dib16(&px, overlapping), 0u);
    EXPECT_EQ(Dib16(&px, gappy), 0u);
}

}  // namespace
}  // namespace gditest
