// Colour conversions of blits between formats, pixel by pixel: the rules paints rely on.
#include <cstring>
#include <functional>
#include <iterator>

#include "Blitter.h"
#include "GdiTestSupport.h"

namespace gditest {
namespace {

using ConversionTest = GdiTest;

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST_F(ConversionTest, ColourToMonochromeUsesTheSourceBackground) {
    MemDC src(4, 1);
    const COLORREF colours[4] = {RGB(255, 0, 255), RGB(254, 0, 255), kWhite, kBlack};
    for (int x = 0; x < 4; ++x) SetPixelV(src.dc(), x, 0, colours[x]);
    MemDC mono = MemDC::Mono(4, 1);
    // The destination's own colours play no part.
    SetBkColor(mono.dc(), RGB(1, 2, 3));
    SetTextColor(mono.dc(), RGB(4, 5, 6));
    SetBkColor(src.dc(), RGB(255, 0, 255));
    ASSERT_TRUE(BitBlt(mono.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(mono.Pixels(), (std::vector<COLORREF>{kWhite, kBlack, kBlack, kBlack}));

    SetBkColor(src.dc(), kBlack);
    BitBlt(mono.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mono.Pixels(), (std::vector<COLORREF>{kBlack, kBlack, kBlack, kWhite}));
}

TEST_F(ConversionTest, MonochromeToColourUsesTheDestinationTextAndBackground) {
    MemDC mono(MonoFromRows({"0110"}));
    SetTextColor(mono.dc(), RGB(9, 9, 9));  // the source's colours play no part
    SetBkColor(mono.dc(), RGB(8, 8, 8));
    MemDC dst(4, 1, RGB(50, 60, 70));
    SetTextColor(dst.dc(), RGB(200, 0, 0));
    SetBkColor(dst.dc(), RGB(0, 0, 200));
    BitBlt(dst.dc(), 0, 0, 4, 1, mono.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Pixels(), (std::vector<COLORREF>{RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 0, 200),
                                                   RGB(200, 0, 0)}));
}

TEST_F(ConversionTest, MonochromeRopsOnColourFollowThePaintSteps) {
    // Text black and background white turn the mask into black and white before the rop.
    MemDC mask(MonoFromRows({"0101"}));
    struct Case {
        DWORD rop;
        std::vector<COLORREF> expected;
    };
    const COLORREF d = RGB(0x12, 0x34, 0x56);
    const Case cases[] = {
        {SRCCOPY, {kBlack, kWhite, kBlack, kWhite}},
        {SRCAND, {kBlack, d, kBlack, d}},
        {SRCPAINT, {d, kWhite, d, kWhite}},
        {0x00220326, {d, kBlack, d, kBlack}},
        {SRCINVERT, {d, d ^ 0xFFFFFF, d, d ^ 0xFFFFFF}},
    };
    for (const Case& c : cases) {
        MemDC dst(4, 1, d);
        BitBlt(dst.dc(), 0, 0, 4, 1, mask.dc(), 0, 0, c.rop);
        EXPECT_EQ(dst.Pixels(), c.expected) << std::hex << c.rop;
    }
}

TEST_F(ConversionTest, MonochromeToMonochromeCopiesBits) {
    MemDC src(MonoFromRows({"1100", "0011"}));
    MemDC dst = MemDC::Mono(4, 2);
    SetTextColor(dst.dc(), kWhite);  // no effect between monochrome bitmaps
    SetBkColor(dst.dc(), kBlack);
    BitBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Pixels(), src.Pixels());
    BitBlt(dst.dc(), 0, 0, 4, 2, src.dc(), 0, 0, NOTSRCCOPY);
    EXPECT_EQ(dst.Pixels(), (std::vector<COLORREF>{kBlack, kBlack, kWhite, kWhite, kWhite, kWhite,
                                                   kBlack, kBlack}));
}

TEST_F(ConversionTest, BrushesOnMonochromeTakeTheNearerOfBlackAndWhite) {
    MemDC mono = MemDC::Mono(5, 1);
    const COLORREF colours[5] = {RGB(128, 128, 128), RGB(127, 127, 127), RGB(255, 0, 0),
                                 RGB(255, 255, 0), RGB(0, 0, 200)};
    const COLORREF expected[5] = {kWhite, kBlack, kBlack, kWhite, kBlack};
    for (int x = 0; x < 5; ++x) {
        const HBRUSH b = CreateSolidBrush(colours[x]);
        const RECT r{x, 0, x + 1, 1};
        FillRect(mono.dc(), &r, b);
        DeleteObject(b);
        EXPECT_EQ(mono.At(x, 0), expected[x]) << x;
        EXPECT_EQ(SetPixel(mono.dc(), x, 0, colours[x]), expected[x]) << x;
    }
}

TEST_F(ConversionTest, ColourToOneBitDibTakesTheNearerTableEntry) {
    void* bits = nullptr;
    MemDC dib(MakeDib(6, -1, 1, {kBlack, kWhite}, &bits));
    MemDC src(6, 1);
    const COLORREF colours[6] = {
        kBlack, kWhite, RGB(128, 128, 128), RGB(127, 127, 127), RGB(255, 0, 255), RGB(0, 0, 255)};
    for (int x = 0; x < 6; ++x) SetPixelV(src.dc(), x, 0, colours[x]);
    SetBkColor(src.dc(), kBlack);  // the background rule is for monochrome DDBs only
    BitBlt(dib.dc(), 0, 0, 6, 1, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(static_cast<std::uint8_t*>(bits)[0], 0b01101000);
}

TEST_F(ConversionTest, ColourToIndexedDibTakesTheNearestOfItsTable) {
    void* bits = nullptr;
    const std::vector<COLORREF> table{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                      RGB(250, 0, 0)};
    MemDC dib(MakeDib(4, -1, 8, table, &bits));
    MemDC src(4, 1);
    const COLORREF colours[4] = {RGB(250, 1, 1), RGB(10, 200, 30), RGB(0, 0, 100), RGB(255, 0, 0)};
    for (int x = 0; x < 4; ++x) SetPixelV(src.dc(), x, 0, colours[x]);
    BitBlt(dib.dc(), 0, 0, 4, 1, src.dc(), 0, 0, SRCCOPY);
    const auto* p = static_cast<std::uint8_t*>(bits);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 1);
    EXPECT_EQ(p[2], 2);
    EXPECT_EQ(p[3], 0) << "an exact match wins";
}

TEST_F(ConversionTest, DibSourcesReadAsTheirTableColours) {
    void* bits = nullptr;
    // A 1-bit DIB whose table is not black and white: not converted like a monochrome DDB.
    MemDC dib(MakeDib(2, -1, 1, {RGB(10, 20, 30), RGB(200, 100, 50)}, &bits));
    static_cast<std::uint8_t*>(bits)[0] = 0b01000000;
    MemDC dst(2, 1);
    SetTextColor(dst.dc(), RGB(1, 1, 1));
    SetBkColor(dst.dc(), RGB(2, 2, 2));
    BitBlt(dst.dc(), 0, 0, 2, 1, dib.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Pixels(), (std::vector<COLORREF>{RGB(10, 20, 30), RGB(200, 100, 50)}));

    // To a monochrome DDB the table colours convert by the source DC's background colour.
    MemDC mono = MemDC::Mono(2, 1);
    SetBkColor(dib.dc(), RGB(200, 100, 50));
    BitBlt(mono.dc(), 0, 0, 2, 1, dib.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mono.Pixels(), (std::vector<COLORREF>{kBlack, kWhite}));
    SetBkColor(dib.dc(), RGB(10, 20, 30));
    BitBlt(mono.dc(), 0, 0, 2, 1, dib.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mono.Pixels(), (std::vector<COLORREF>{kWhite, kBlack}));
}

TEST_F(ConversionTest, MonochromeToOneBitDibGoesThroughTheDestinationColours) {
    void* bits = nullptr;
    MemDC dib(MakeDib(2, -1, 1, {kBlack, kWhite}, &bits));
    MemDC mono(MonoFromRows({"01"}));
    SetTextColor(dib.dc(), kWhite);
    SetBkColor(dib.dc(), kBlack);
    BitBlt(dib.dc(), 0, 0, 2, 1, mono.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(static_cast<std::uint8_t*>(bits)[0] & 0xC0, 0b10000000);
}

TEST_F(ConversionTest, PaletteColoursResolveThroughTheSelectedPalette) {
    LOGPALETTE lp;
    lp.palNumEntries = 2;
    lp.palPalEntry[0] = {11, 22, 33, 0};
    lp.palPalEntry[1] = {44, 55, 66, 0};
    const HPALETTE pal = CreatePalette(&lp);
    MemDC m(3, 1);
    const HPALETTE old = SelectPalette(m.dc(), pal, TRUE);
    EXPECT_EQ(RealizePalette(m.dc()), 2u);
    SetPixelV(m.dc(), 0, 0, 0x01000001);  // PALETTEINDEX(1)
    SetPixelV(m.dc(), 1, 0, 0x02123456);  // PALETTERGB
    const HBRUSH b = CreateSolidBrush(0x01000000);
    const RECT r{2, 0, 3, 1};
    FillRect(m.dc(), &r, b);
    EXPECT_EQ(m.Pixels(), (std::vector<COLORREF>{RGB(44, 55, 66), 0x123456, RGB(11, 22, 33)}));

    // Background colours given as palette indexes count in conversions too.
    MemDC mono = MemDC::Mono(3, 1);
    SetBkColor(m.dc(), 0x01000001);
    BitBlt(mono.dc(), 0, 0, 3, 1, m.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mono.Pixels(), (std::vector<COLORREF>{kWhite, kBlack, kBlack}));
    SelectPalette(m.dc(), old, TRUE);
    DeleteObject(b);
    DeleteObject(pal);
}

TEST_F(ConversionTest, TwoColourDibRoundTripOfTheDisabledPaint) {
    // Reduce to black/white, swap the table, then read into a monochrome mask with the DIB DC's
    // default white background: formerly dark pixels become 1.
    BITMAPINFO info;
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = -1;
    info.bmiHeader.biBitCount = 1;
    info.bmiColors[1] = {255, 255, 255, 255};
    const HDC screen = GetDC(0);
    void* bits = nullptr;
    MemDC dib(CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, 0, 0));
    ReleaseDC(0, screen);
    MemDC src(3, 1);
    SetPixelV(src.dc(), 0, 0, RGB(20, 20, 20));
    SetPixelV(src.dc(), 1, 0, RGB(240, 240, 240));
    SetPixelV(src.dc(), 2, 0, RGB(255, 0, 255));
    BitBlt(dib.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY);
    const RGBQUAD swapped[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(SetDIBColorTable(dib.dc(), 0, 2, swapped), 2u);
    MemDC mask = MemDC::Mono(3, 1);
    BitBlt(mask.dc(), 0, 0, 3, 1, dib.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(mask.Pixels(), (std::vector<COLORREF>{kWhite, kBlack, kBlack}));
}

TEST_F(ConversionTest, RasterOperationsCombineTheWholeThirtyTwoBitValue) {
    // The high byte of a 32-bit pixel takes part in every rop like the colour bytes; pens,
    // brushes and converted sources bring 0 there, so only the destination or a 32-bit source
    // can keep one.
    void* bits = nullptr;
    MemDC src(MakeDib(1, -1, 32, {}, &bits));
    *static_cast<std::uint32_t*>(bits) = 0x40445566u;
    const HBITMAP monoBmp = MonoFromRows({"1"});
    MemDC mono(monoBmp);
    void* dbits = nullptr;
    MemDC dst(MakeDib(1, -1, 32, {}, &dbits));
    auto* d = static_cast<std::uint32_t*>(dbits);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    SelectObject(dst.dc(), brush);
    SelectObject(dst.dc(), pen);
    auto line = [&](int rop2) {
        SetROP2(dst.dc(), rop2);
        MoveToEx(dst.dc(), 0, 0, nullptr);
        LineTo(dst.dc(), 1, 0);
        SetROP2(dst.dc(), R2_COPYPEN);
    };
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"SRCCOPY", [&] { BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCCOPY); }, 0x40445566u},
        {"SRCPAINT", [&] { BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCPAINT); }, 0xC0557777u},
        {"SRCAND", [&] { BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCAND); }, 0x00000022u},
        {"SRCINVERT", [&] { BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, SRCINVERT); },
         0xC0557755u},
        {"NOTSRCCOPY", [&] { BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, NOTSRCCOPY); },
         0xBFBBAA99u},
        {"stretched SRCPAINT",
         [&] { StretchBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, -1, 1, SRCPAINT); }, 0xC0557777u},
        {"monochrome SRCPAINT", [&] { BitBlt(dst.dc(), 0, 0, 1, 1, mono.dc(), 0, 0, SRCPAINT); },
         0x80FFFFFFu},
        {"monochrome SRCAND", [&] { BitBlt(dst.dc(), 0, 0, 1, 1, mono.dc(), 0, 0, SRCAND); },
         0x00112233u},
        {"DSTINVERT", [&] { PatBlt(dst.dc(), 0, 0, 1, 1, DSTINVERT); }, 0x7FEEDDCCu},
        {"WHITENESS", [&] { PatBlt(dst.dc(), 0, 0, 1, 1, WHITENESS); }, 0xFFFFFFFFu},
        {"BLACKNESS", [&] { PatBlt(dst.dc(), 0, 0, 1, 1, BLACKNESS); }, 0x00000000u},
        {"PATCOPY", [&] { PatBlt(dst.dc(), 0, 0, 1, 1, PATCOPY); }, 0x00010203u},
        {"PATINVERT", [&] { PatBlt(dst.dc(), 0, 0, 1, 1, PATINVERT); }, 0x80102030u},
        {"R2_COPYPEN", [&] { line(R2_COPYPEN); }, 0x00010203u},
        {"R2_NOP", [&] { line(R2_NOP); }, 0x80112233u},
        {"R2_XORPEN", [&] { line(R2_XORPEN); }, 0x80102030u},
        {"R2_NOT", [&] { line(R2_NOT); }, 0x7FEEDDCCu},
        {"SetPixel", [&] { SetPixelV(dst.dc(), 0, 0, RGB(1, 2, 3)); }, 0x00010203u},
    };
    for (const bool fast : {true, false}) {
        gdi::detail::SetFastPathsEnabled(fast);
        for (const Case& c : cases) {
            *d = 0x80112233u;
            c.draw();
            EXPECT_EQ(*d, c.expected)
                << c.what << (fast ? "" : " (general)") << std::hex << " " << *d;
        }
    }
    gdi::detail::SetFastPathsEnabled(true);
    SelectObject(dst.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(dst.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(brush);
    DeleteObject(pen);
}

TEST_F(ConversionTest, AnImageFilledAndDrawnWithGdiMakesAMaskedIcon) {
    // Brushes and pens bring no high byte, so the image has no alpha to blend with.
    MemDC dst(3, 1);
    const RECT all{0, 0, 3, 1};
    FillRect(dst.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetPixelV(dst.dc(), 1, 0, RGB(255, 0, 0));
    MemDC mask(MonoFromRows({"100"}));
    ICONINFO ii;
    ii.hbmMask = mask.bitmap();
    ii.hbmColor = dst.bitmap();
    const HICON icon = CreateIconIndirect(&ii);
    MemDC out(3, 1, RGB(0, 0, 128));
    DrawIconEx(out.dc(), 0, 0, icon, 0, 0, 0, 0, DI_NORMAL);
    // Under a set mask bit the white image inverts the destination; an alpha icon would have
    // painted it white.
    EXPECT_EQ(out.Pixels(), (std::vector<COLORREF>{RGB(255, 255, 127), RGB(255, 0, 0), kWhite}));
    DestroyIcon(icon);
}

// A pen, brush or SetPixel colour on a two-colour DIB: a table colour takes its entry, the
// background colour its nearest entry, and any other colour the entry the background does not
// take, as on a monochrome surface the drawing stands out from the background.
TEST_F(ConversionTest, OneBitDibInkTakesTheEntryTheBackgroundDoesNot) {
    constexpr COLORREF kBlue = RGB(0, 0, 255);
    constexpr COLORREF kLightBlue = RGB(173, 216, 230);
    constexpr COLORREF kRed = RGB(255, 0, 0);
    struct Case {
        COLORREF entry0, entry1, background, ink;
        int expected;         // the ink's entry
        int backgroundEntry;  // the background colour's entry
    };
    const Case cases[] = {
        {kBlack, kWhite, kWhite, kBlue, 0, 1},
        {kBlack, kWhite, kWhite, kLightBlue, 0, 1},  // nearer white, but not the background
        {kBlack, kWhite, kBlack, kBlue, 1, 0},       // nearer black, but black is the background
        {kBlack, kWhite, kLightBlue, kLightBlue, 1, 1},  // the background: its nearest entry
        {kBlack, kWhite, kLightBlue, kBlue, 0, 1},
        {kWhite, kBlack, kWhite, kBlue, 1, 0},  // the table's order counts
        {kRed, kBlue, kWhite, kBlue, 1, 0},     // a table colour is taken as it is
        {kRed, kBlue, kBlue, kRed, 0, 1},
        {kRed, kBlue, kWhite, RGB(0, 255, 0), 1, 0},  // white is as near both: entry 0 first
        {kWhite, kWhite, kBlack, kWhite, 0, 0},       // both entries match: the first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "table " << c.entry0 << "/" << c.entry1
                                        << " background " << c.background << " ink " << c.ink);
        void* bits = nullptr;
        MemDC dib(MakeDib(8, -4, 1, {c.entry0, c.entry1}, &bits));
        const auto* rows = static_cast<std::uint8_t*>(bits);  // DWORD rows, one byte used
        const std::uint8_t all = c.expected ? 0xFF : 0x00;
        const std::uint8_t none = c.expected ? 0x00 : 0xFF;
        SetBkColor(dib.dc(), c.background);

        // Each kind of drawing starts from the opposite entry so that it shows.
        const auto prepare = [&] { std::memset(bits, none, 16); };

        prepare();  // a solid brush
        const HBRUSH brush = CreateSolidBrush(c.ink);
        const HGDIOBJ oldBrush = SelectObject(dib.dc(), brush);
        PatBlt(dib.dc(), 0, 0, 8, 1, PATCOPY);
        EXPECT_EQ(rows[0], all) << "brush";
        SelectObject(dib.dc(), oldBrush);
        DeleteObject(brush);

        prepare();  // a cosmetic pen
        const HPEN pen = CreatePen(PS_SOLID, 1, c.ink);
        const HGDIOBJ oldPen = SelectObject(dib.dc(), pen);
        MoveToEx(dib.dc(), 0, 1, nullptr);
        LineTo(dib.dc(), 8, 1);
        EXPECT_EQ(rows[4], all) << "pen";
        SelectObject(dib.dc(), oldPen);
        DeleteObject(pen);

        prepare();  // a wide pen
        const HPEN wide = CreatePen(PS_SOLID, 3, c.ink);
        SelectObject(dib.dc(), wide);
        MoveToEx(dib.dc(), -4, 2, nullptr);
        LineTo(dib.dc(), 12, 2);
        EXPECT_EQ(rows[8], all) << "wide pen";
        SelectObject(dib.dc(), oldPen);
        DeleteObject(wide);

        prepare();
        SetPixelV(dib.dc(), 3, 3, c.ink);
        EXPECT_EQ(rows[12] & 0x10, all & 0x10) << "SetPixel";

        prepare();  // a hatch: its lines in the ink, between them the background's entry
        const HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, c.ink);
        SelectObject(dib.dc(), hatch);
        SetBkMode(dib.dc(), OPAQUE);
        PatBlt(dib.dc(), 0, 0, 8, 4, PATCOPY);
        const std::uint8_t bk = c.backgroundEntry ? 0xFF : 0x00;
        EXPECT_EQ(rows[12], all) << "hatch line";
        EXPECT_EQ(rows[0], bk) << "hatch background";
        SelectObject(dib.dc(), oldBrush);
        DeleteObject(hatch);
    }
}

// Pixels converted into a table of more than two colours take their own entry if the table
// has their colour, else the nearest entry to the colour cut to five bits a channel and set in
// the middle of its step: near ties go the way the platform's lookup sends them.
TEST_F(ConversionTest, ColourToIndexedDibDecidesNearTiesOnFiveBitChannels) {
    const std::vector<COLORREF> table{kBlack, RGB(90, 0, 0), RGB(0, 100, 0), RGB(0, 0, 100),
                                      kWhite};
    struct Case {
        COLORREF colour;
        int expected;
    };
    const Case cases[] = {
        {RGB(46, 0, 0), 0},       // 44 from 90, 46 from black; read as 44: black
        {RGB(44, 0, 0), 0},       //
        {RGB(48, 0, 0), 1},       // read as 52
        {RGB(0, 49, 0), 2},       // 51 from black, 49 from 100; read as 52: the green
        {RGB(0, 47, 0), 0},       // read as 44
        {RGB(0, 0, 100), 3},      // an exact match, whatever its cell reads as
        {RGB(90, 0, 0), 1},       //
        {RGB(250, 251, 252), 4},  //
        {RGB(3, 3, 3), 0},        //
    };
    for (const int bitCount : {8, 4}) {
        void* bits = nullptr;
        const int n = static_cast<int>(std::size(cases));
        MemDC dib(MakeDib(n, -1, bitCount, table, &bits));
        MemDC src(n, 1);
        for (int x = 0; x < n; ++x) SetPixelV(src.dc(), x, 0, cases[x].colour);
        for (const bool stretch : {false, true}) {
            std::memset(bits, 0xEE, 4 * ((n * bitCount + 31) / 32));
            if (stretch) {
                StretchBlt(dib.dc(), n - 1, 0, -n, 1, src.dc(), 0, 0, n, 1, SRCCOPY);
            } else {
                BitBlt(dib.dc(), 0, 0, n, 1, src.dc(), 0, 0, SRCCOPY);
            }
            const auto* p = static_cast<std::uint8_t*>(bits);
            for (int x = 0; x < n; ++x) {
                const int at = stretch ? n - 1 - x : x;
                const int index = bitCount == 8 ? p[at] : (p[at / 2] >> ((at & 1) ? 0 : 4)) & 0xF;
                EXPECT_EQ(index, cases[x].expected)
                    << bitCount << "-bit, colour " << std::hex << cases[x].colour
                    << (stretch ? ", mirrored" : "");
            }
        }
    }
}

// SetDIBits of 32-bit rows into an 8-bit section goes by the same rule as a blit.
TEST_F(ConversionTest, SetDibitsIntoEightBitsDecidesNearTiesAsBlitsDo) {
    void* bits = nullptr;
    MemDC dib(MakeDib(2, -1, 8, {kBlack, RGB(90, 0, 0), RGB(0, 100, 0)}, &bits));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    const std::uint32_t row[2] = {0x00003100u, 0x002E0000u};  // (0, 49, 0) and (46, 0, 0)
    ASSERT_EQ(SetDIBits(dib.dc(), dib.bitmap(), 0, 1, row, &info, DIB_RGB_COLORS), 1);
    const auto* p = static_cast<std::uint8_t*>(bits);
    EXPECT_EQ(p[0], 2);
    EXPECT_EQ(p[1], 0);
}

}  // namespace
}  // namespace gditest
