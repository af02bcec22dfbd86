// Icons: masks and images, monochrome and alpha icons, sizes, copies.
#include "GdiTestSupport.h"

namespace gditest {
namespace {

using IconTest = GdiTest;

// The destination's starting colour, unlike any icon colour here, so a pixel that still reads
// kDest after drawing was left alone by the icon.
constexpr COLORREF kDest = RGB(10, 200, 30);

// A w x h colour icon: the AND mask from rows ('1' transparent), the image a solid colour
// with black under the transparent parts.
HICON ColourIcon(const std::vector<std::string>& maskRows, COLORREF colour) {
    // The width comes from the first row, so there must be at least one row and all rows must have
    // the same length.
    const int h = static_cast<int>(maskRows.size()), w = static_cast<int>(maskRows[0].size());
    const HBITMAP mask = MonoFromRows(maskRows);
    HICON icon = 0;
    {
        MemDC image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixelV(image.dc(), x, y, maskRows[y][x] == '1' ? 0 : colour);
        ICONINFO ii;
        ii.hbmMask = mask;
        ii.hbmColor = image.bitmap();
        icon = CreateIconIndirect(&ii);
    }
    // The icon holds copies: the caller's bitmaps are gone now.
    DeleteObject(mask);
    return icon;
}

// Rows "1100" and "0011" make the first two pixels of row 0 and the last two of row 1 transparent,
// so the row-major Pixels() list reads kDest, kDest, red, red, then red, red, kDest, kDest.
TEST_F(IconTest, MaskedPartsKeepTheDestination) {
    const HICON icon = ColourIcon({"1100", "0011"}, RGB(255, 0, 0));
    ASSERT_NE(icon, 0u);
    MemDC m(4, 2, kDest);
    // Zero width and height draw the icon at its own size, 4 x 2 here.
    ASSERT_TRUE(DrawIconEx(m.dc(), 0, 0, icon, 0, 0, 0, 0, DI_NORMAL));
    EXPECT_EQ(m.Pixels(), (std::vector<COLORREF>{kDest, kDest, RGB(255, 0, 0), RGB(255, 0, 0),
                                                 RGB(255, 0, 0), RGB(255, 0, 0), kDest, kDest}));
    DestroyIcon(icon);
}

TEST_F(IconTest, DrawIconUsesTheSystemIconSize) {
    // A 16 x 16 icon opaque in its top-left quarter is drawn at 32 x 32.
    std::vector<std::string> rows(16, std::string(16, '1'));
    // Rows 0 to 7 become eight '0' then eight '1', so only the top-left 8 x 8 block is opaque.
    for (int y = 0; y < 8; ++y) rows[y] = std::string(8, '0') + std::string(8, '1');
    const HICON icon = ColourIcon(rows, RGB(0, 0, 255));
    MemDC m(40, 40, kDest);
    ASSERT_TRUE(DrawIcon(m.dc(), 2, 3, icon));
    // Scaled from 16 to 32, the opaque 8 x 8 block covers 16 x 16 pixels starting at (2, 3), which
    // is x 2..17 and y 3..18. (17, 18) is its last pixel, and the next two checks sit just past it
    // on each axis.
    EXPECT_EQ(m.At(2, 3), RGB(0, 0, 255));
    EXPECT_EQ(m.At(17, 18), RGB(0, 0, 255));
    EXPECT_EQ(m.At(18, 18), kDest);
    EXPECT_EQ(m.At(17, 19), kDest);
    EXPECT_EQ(m.At(1, 3), kDest);
    // (33, 34) is the last pixel of the 32 x 32 area, which is 2 + 31 and 3 + 31, and it is
    // transparent there. (34, 35) lies outside the icon altogether.
    EXPECT_EQ(m.At(33, 34), kDest);
    EXPECT_EQ(m.At(34, 35), kDest);
    DestroyIcon(icon);
}

TEST_F(IconTest, DrawIconExSizesAndParts) {
    // Only the top-right pixel is transparent; the other three pixels are yellow in the image and
    // 0 in the mask.
    const HICON icon = ColourIcon({"01", "00"}, RGB(255, 255, 0));
    struct Case {
        int cx, cy;
        UINT flags;
        COLORREF topRight, bottomLeft, outside;
    };
    const COLORREF y = RGB(255, 255, 0);
    const Case cases[] = {
        {0, 0, DI_NORMAL, kDest, y, kDest},  // own size: 2 x 2
        {4, 4, DI_NORMAL, kDest, y, y},      // stretched: (3, 0) transparent, (0, 3) opaque
        {4, 2, DI_MASK, kDest, 0, 0},        // the mask alone: AND
        {4, 2, DI_IMAGE, 0, y, y},           // the image alone: copied
    };
    for (const Case& c : cases) {
        MemDC m(5, 5, kDest);
        ASSERT_TRUE(DrawIconEx(m.dc(), 0, 0, icon, c.cx, c.cy, 0, 0, c.flags));
        // A zero size means the icon's own 2 x 2, so the corner checks use 2 for it.
        const int w = c.cx ? c.cx : 2, h = c.cy ? c.cy : 2;
        EXPECT_EQ(m.At(w - 1, 0), c.topRight) << c.cx << "x" << c.cy << " " << c.flags;
        EXPECT_EQ(m.At(0, h - 1), c.bottomLeft) << c.cx << "x" << c.cy << " " << c.flags;
        // At 4 x 4 or 4 x 2, (1, 1) maps back to source (0, 0) or (0, 1), so each case states its
        // own value there. At its own size (1, 1) is the icon's opaque bottom-right pixel, which
        // is yellow.
        EXPECT_EQ(m.At(1, 1), c.cx == 4 ? c.outside : y) << c.cx << "x" << c.cy << " " << c.flags;
        // No case draws past 4 x 4, so (4, 4) must keep the destination.
        EXPECT_EQ(m.At(4, 4), kDest) << "beyond the drawn size";
    }
    MemDC m(2, 2);
    // Flags 0 ask for neither the mask nor the image, so the call fails, as it does for a null
    // icon.
    EXPECT_FALSE(DrawIconEx(m.dc(), 0, 0, icon, 0, 0, 0, 0, 0));
    EXPECT_FALSE(DrawIconEx(m.dc(), 0, 0, 0, 0, 0, 0, 0, DI_NORMAL));
    DestroyIcon(icon);
}

TEST_F(IconTest, MonochromeIconsUseAndAndXorHalves) {
    // Top half AND, bottom half XOR: transparent, black, white, inverted.
    const HBITMAP mask = MonoFromRows({"1001", "0011"});
    ICONINFO ii;
    ii.hbmMask = mask;
    const HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    ASSERT_NE(icon, 0u);
    // A monochrome icon is half its mask's height, so a 4 x 2 mask gives one row.
    MemDC m(4, 1, kDest);
    DrawIconEx(m.dc(), 0, 0, icon, 0, 0, 0, 0, DI_NORMAL);
    EXPECT_EQ(m.Pixels(),
              (std::vector<COLORREF>{kDest, RGB(0, 0, 0), RGB(255, 255, 255), kDest ^ 0xFFFFFF}));

    ICONINFO back;
    ASSERT_TRUE(GetIconInfo(icon, &back));
    // A monochrome icon reports no colour bitmap.
    EXPECT_EQ(back.hbmColor, 0u);
    BITMAP bm;
    GetObjectA(back.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmHeight, 2) << "double height again";
    MemDC maskBack(back.hbmMask);
    // (2, 1) is column 2 of the XOR half, which is set.
    EXPECT_EQ(maskBack.At(2, 1), RGB(255, 255, 255));
    DestroyIcon(icon);
}

TEST_F(IconTest, AlphaIconsBlend) {
    // One row: opaque red, half-transparent blue, fully transparent green.
    const std::uint32_t px[3] = {0xFFFF0000u, 0x800000FFu, 0x0000FF00u};
    const HBITMAP image = CreateBitmap(3, 1, 1, 32, px);
    const HBITMAP mask = CreateBitmap(3, 1, 1, 1, nullptr);  // all opaque by the mask
    ICONINFO ii;
    ii.hbmMask = mask;
    ii.hbmColor = image;
    const HICON icon = CreateIconIndirect(&ii);
    DeleteObject(image);
    DeleteObject(mask);
    MemDC m(3, 1, RGB(0, 0, 0));
    DrawIconEx(m.dc(), 0, 0, icon, 0, 0, 0, 0, DI_NORMAL);
    EXPECT_EQ(m.At(0, 0), RGB(255, 0, 0));
    // Blue 255 weighted by alpha 128 over black gives 128, and alpha 0 leaves the black.
    EXPECT_EQ(m.At(1, 0), RGB(0, 0, 128));
    EXPECT_EQ(m.At(2, 0), RGB(0, 0, 0));

    ICONINFO back;
    ASSERT_TRUE(GetIconInfo(icon, &back));
    gdi::PixelView view;
    ASSERT_TRUE(gdi::GetPixelView(back.hbmColor, &view));
    // The colour bitmap handed back keeps the alpha byte of each pixel.
    EXPECT_EQ(view.pixels[1], 0x800000FFu) << "alpha kept";
    // GetIconInfo gives the caller new bitmaps (see the next test), so the caller deletes them.
    DeleteObject(back.hbmColor);
    DeleteObject(back.hbmMask);
    DestroyIcon(icon);
}

TEST_F(IconTest, InfoCopiesAndIconCopiesAreIndependent) {
    const HICON icon = ColourIcon({"10"}, RGB(1, 2, 3));
    ICONINFO ii;
    const gdi::LiveCounts before = gdi::Live();
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    // The count rises by exactly the mask and the colour bitmap.
    EXPECT_EQ(gdi::Live().bitmaps, before.bitmaps + 2) << "fresh bitmaps for the caller";
    EXPECT_TRUE(ii.fIcon);
    {
        MemDC colour(ii.hbmColor);
        // Mask "10" makes x = 1 opaque, so the image holds the icon colour there.
        EXPECT_EQ(colour.At(1, 0), RGB(1, 2, 3));
    }
    DeleteObject(ii.hbmMask);

    const HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, 0u);
    EXPECT_NE(copy, icon);
    // Destroying the original before drawing shows the copy needs nothing from it.
    DestroyIcon(icon);
    MemDC m(2, 1, kDest);
    EXPECT_TRUE(DrawIconEx(m.dc(), 0, 0, copy, 0, 0, 0, 0, DI_NORMAL));
    // x = 0 is transparent and x = 1 is opaque.
    EXPECT_EQ(m.Pixels(), (std::vector<COLORREF>{kDest, RGB(1, 2, 3)}));
    EXPECT_TRUE(DestroyIcon(copy));
}

TEST_F(IconTest, CursorsKeepTheirHotSpot) {
    // With no colour bitmap, this 8-row mask splits into a 4-row AND half and a 4-row XOR half.
    const HBITMAP mask = CreateBitmap(4, 8, 1, 1, nullptr);
    ICONINFO ii;
    ii.fIcon = FALSE;
    ii.xHotspot = 3;
    ii.yHotspot = 1;
    ii.hbmMask = mask;
    const HICON cursor = CreateIconIndirect(&ii);
    DeleteObject(mask);
    ICONINFO back;
    ASSERT_TRUE(GetIconInfo(cursor, &back));
    EXPECT_FALSE(back.fIcon);
    EXPECT_EQ(back.xHotspot, 3u);
    EXPECT_EQ(back.yHotspot, 1u);
    DeleteObject(back.hbmMask);
    std::vector<std::uint32_t> argb;
    int w = 0, h = 0;
    POINT hot;
    ASSERT_TRUE(gdi::ReadIconArgb(cursor, &argb, &w, &h, &hot));
    EXPECT_EQ(w, 4);
    // The height is 4, half of the mask's 8 rows.
    EXPECT_EQ(h, 4);
    EXPECT_EQ(hot.x, 3);
    EXPECT_EQ(argb[0], 0xFF000000u) << "AND 0, XOR 0: opaque black";
    DestroyIcon(cursor);
}

TEST_F(IconTest, IconsOnMonochromeSurfaces) {
    const HICON icon = ColourIcon({"01"}, RGB(255, 255, 255));
    MemDC m = MemDC::Mono(2, 1);
    DrawIconEx(m.dc(), 0, 0, icon, 0, 0, 0, 0, DI_NORMAL);
    // x = 0 is opaque white. x = 1 is transparent, so it keeps the surface's black.
    EXPECT_EQ(m.Pixels(), (std::vector<COLORREF>{RGB(255, 255, 255), RGB(0, 0, 0)}));
    DestroyIcon(icon);
}

TEST_F(IconTest, BadIconInputsFail) {
    ICONINFO ii;
    EXPECT_EQ(CreateIconIndirect(nullptr), 0u);
    EXPECT_EQ(CreateIconIndirect(&ii), 0u) << "no mask";
    const HBITMAP mask = CreateBitmap(2, 1, 1, 1, nullptr);
    ii.hbmMask = mask;
    // A one-row mask with no colour bitmap cannot split into AND and XOR halves.
    EXPECT_EQ(CreateIconIndirect(&ii), 0u) << "a monochrome icon needs two halves";
    // An arbitrary handle value that no bitmap created here has.
    ii.hbmColor = 0x12345;
    EXPECT_EQ(CreateIconIndirect(&ii), 0u) << "bad colour bitmap";
    DeleteObject(mask);
    // Null handles fail in both calls.
    EXPECT_FALSE(GetIconInfo(0, &ii));
    EXPECT_EQ(CopyIcon(0), 0u);
}

}  // namespace
}  // namespace gditest
