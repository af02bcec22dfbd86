// System colours, OLE colour translation, palettes and metrics.
#include <cstdlib>

#include "GdiTestSupport.h"

namespace gditest {
namespace {

using ColorTest = GdiTest;

// Each listed index must read back its classic-scheme colour. A COLORREF packs blue in the high
// byte, so 0x800000 is dark blue and 0x808000 is teal.
TEST_F(ColorTest, ClassicSchemeByDefault) {
    struct Case {
        int index;
        COLORREF colour;
    };
    for (const Case& c :
         {Case{COLOR_BTNFACE, 0xC0C0C0}, Case{COLOR_BTNSHADOW, 0x808080},
          Case{COLOR_BTNHIGHLIGHT, 0xFFFFFF}, Case{COLOR_BTNTEXT, 0}, Case{COLOR_WINDOW, 0xFFFFFF},
          Case{COLOR_WINDOWTEXT, 0}, Case{COLOR_HIGHLIGHT, 0x800000},
          Case{COLOR_HIGHLIGHTTEXT, 0xFFFFFF}, Case{COLOR_MENU, 0xC0C0C0},
          Case{COLOR_INFOBK, 0xE1FFFF}, Case{COLOR_INFOTEXT, 0},
          Case{COLOR_ACTIVECAPTION, 0x800000}, Case{COLOR_GRAYTEXT, 0x808080},
          Case{COLOR_APPWORKSPACE, 0x808080}, Case{COLOR_BACKGROUND, 0x808000},
          Case{COLOR_3DDKSHADOW, 0}, Case{COLOR_3DLIGHT, 0xC0C0C0}}) {
        EXPECT_EQ(GetSysColor(c.index), c.colour) << c.index;
    }
    // Indexes on either side of the valid range, below zero and at COLOR_COUNT, read as 0 rather
    // than as any scheme colour.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(COLOR_COUNT), 0u);
}

// The high byte of an OLE_COLOR picks the rule. 0x00 and 0x02 pass the low 24 bits through, and
// 0x80 picks a system colour by the low byte. 0x01 picks a palette index from the low bits and
// needs a palette. Any other high byte, or an index out of range, gives E_INVALIDARG.
TEST_F(ColorTest, OleTranslateColorTable) {
    LOGPALETTE lp;
    // Only entry 1 is given a colour; with two entries, index 2 (the 0x01000002 case) is past the
    // end and fails.
    lp.palNumEntries = 2;
    lp.palPalEntry[1] = {10, 20, 30, 0};
    const HPALETTE pal = CreatePalette(&lp);
    struct Case {
        OLE_COLOR in;
        HPALETTE pal;
        HRESULT hr;
        COLORREF out;
    };
    const Case cases[] = {
        {0x00123456, 0, S_OK, 0x123456},
        {0x02123456, 0, S_OK, 0x123456},
        {0x80000000u | COLOR_BTNFACE, 0, S_OK, 0xC0C0C0},
        {0x80000000u | COLOR_HIGHLIGHT, pal, S_OK, 0x800000},
        {0x80000000u | COLOR_COUNT, 0, E_INVALIDARG, 0},
        {0x800000FFu, 0, E_INVALIDARG, 0},
        {0x01000001, pal, S_OK, RGB(10, 20, 30)},
        {0x01000002, pal, E_INVALIDARG, 0},
        {0x01000001, 0, E_INVALIDARG, 0},
        {0x03000000, 0, E_INVALIDARG, 0},
        {0x40000000, 0, E_INVALIDARG, 0},
        {0xFFFFFFFFu, 0, E_INVALIDARG, 0},
    };
    for (const Case& c : cases) {
        // The sentinel lets the failure branch prove that a failing call leaves the output
        // unwritten.
        COLORREF out = 0xDEADBEEF;
        EXPECT_EQ(OleTranslateColor(c.in, c.pal, &out), c.hr) << std::hex << c.in;
        if (c.hr == S_OK) {
            EXPECT_EQ(out, c.out) << std::hex << c.in;
        } else {
            EXPECT_EQ(out, 0xDEADBEEFu) << "untouched on failure " << std::hex << c.in;
        }
        // With a null output pointer the call still returns the same result, so it can serve to
        // check a colour without translating it.
        EXPECT_EQ(OleTranslateColor(c.in, c.pal, nullptr), c.hr)
            << "validation only " << std::hex << c.in;
    }
    DeleteObject(pal);
}

TEST_F(ColorTest, SchemeChangesReachColoursBrushesAndTranslation) {
    const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    // The second index lies past COLOR_COUNT; the call still reports success and applies the valid
    // first entry.
    const int indexes[2] = {COLOR_BTNFACE, COLOR_COUNT + 3};
    const COLORREF colours[2] = {RGB(1, 2, 3), RGB(9, 9, 9)};
    EXPECT_TRUE(SetSysColors(2, indexes, colours));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(1, 2, 3));
    COLORREF out = 0;
    OleTranslateColor(0x80000000u | COLOR_BTNFACE, 0, &out);
    EXPECT_EQ(out, RGB(1, 2, 3));
    // The brush handed out for COLOR_BTNFACE keeps its handle across the change. FillRect and
    // GetObjectA then show that its colour follows the scheme.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face) << "the same brush, new colour";
    MemDC m(1, 1);
    const RECT r{0, 0, 1, 1};
    FillRect(m.dc(), &r, face);
    EXPECT_EQ(m.At(0, 0), RGB(1, 2, 3));
    LOGBRUSH lb;
    GetObjectA(face, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    // Restoring the classic scheme reaches the same brush handle too, so the next fill is grey
    // again without fetching the brush anew.
    ResetSysColors();
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
    FillRect(m.dc(), &r, face);
    EXPECT_EQ(m.At(0, 0), RGB(192, 192, 192));
}

TEST_F(ColorTest, HalftonePaletteHoldsTheCubeGreysAndStaticColours) {
    const HDC screen = GetDC(0);
    const HPALETTE pal = CreateHalftonePalette(screen);
    ReleaseDC(0, screen);
    ASSERT_NE(pal, 0u);
    // A null buffer with a count of 0 returns the palette's size, here 256.
    EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 256u);
    PALETTEENTRY e[256];
    ASSERT_EQ(GetPaletteEntries(pal, 0, 256, e), 256u);
    EXPECT_EQ(e[0].peRed, 0);
    EXPECT_EQ(e[255].peRed, 255);
    EXPECT_EQ(e[255].peBlue, 255);
    // The halftone cube steps each channel in multiples of 51, six levels from 0 to 255. Green is
    // held at 153 while every red and blue level is checked for an exact entry.
    for (int r = 0; r < 6; ++r) {
        for (int b = 0; b < 6; ++b) {
            const COLORREF c = RGB(r * 51, 153, b * 51);
            const UINT i = GetNearestPaletteIndex(pal, c);
            ASSERT_LT(i, 256u);
            EXPECT_EQ(RGB(e[i].peRed, e[i].peGreen, e[i].peBlue), c) << "cube colour present";
        }
    }
    // The cube's nearest greys are 102 and 153. A grey within 7 of 120 can only come from extra
    // grey entries between them.
    const UINT grey = GetNearestPaletteIndex(pal, RGB(120, 120, 120));
    EXPECT_EQ(e[grey].peRed, e[grey].peBlue);
    EXPECT_LE(std::abs(e[grey].peRed - 120), 7) << "greys between the cube's";
    // Asking for 10 entries from index 250 is cut to the 6 that exist, 250 to 255.
    EXPECT_EQ(GetPaletteEntries(pal, 250, 10, e), 6u);
    EXPECT_EQ(GetNearestPaletteIndex(0, 0), CLR_INVALID);
    DeleteObject(pal);
}

// RealizePalette returns the selected palette's entry count: 256 for the halftone palette and 20
// once the DC's previous palette is back. It leaves the existing pixel unchanged.
TEST_F(ColorTest, RealizeReportsEntriesAndChangesNothing) {
    MemDC m(1, 1, RGB(5, 6, 7));
    const HPALETTE pal = CreateHalftonePalette(m.dc());
    const HPALETTE old = SelectPalette(m.dc(), pal, TRUE);
    EXPECT_EQ(RealizePalette(m.dc()), 256u);
    EXPECT_EQ(m.At(0, 0), RGB(5, 6, 7));
    EXPECT_EQ(SelectPalette(m.dc(), old, TRUE), pal);
    EXPECT_EQ(RealizePalette(m.dc()), 20u);
    // A null DC gives HGDI_ERROR, and a palette of no entries cannot be created.
    EXPECT_EQ(RealizePalette(0), HGDI_ERROR);
    DeleteObject(pal);
    LOGPALETTE bad;
    bad.palNumEntries = 0;
    EXPECT_EQ(CreatePalette(&bad), 0u);
}

// Icon, cursor, caption, border and menu sizes are fixed values. The screen size must match the
// bitmap gdi::ScreenBitmap describes, and an unknown index gives 0.
TEST_F(ColorTest, SystemMetrics) {
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
    EXPECT_EQ(GetSystemMetrics(SM_CXCURSOR), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 18);
    BITMAP bm;
    GetObjectA(gdi::ScreenBitmap(), sizeof bm, &bm);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), bm.bmWidth);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), bm.bmHeight);
    EXPECT_EQ(GetSystemMetrics(-5), 0);
}

}  // namespace
}  // namespace gditest
