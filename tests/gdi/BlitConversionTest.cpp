// Colour conversions of blits between formats, pixel by pixel: the rules paints rely on.
#include <functional>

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
            EXPECT_EQ(*d, c.expected) << c.what << (fast ? "" : " (general)") << std::hex << " "
                                      << *d;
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

}  // namespace
}  // namespace gditest
