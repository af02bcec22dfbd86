// Handles: stale and foreign handles fail, selected objects cannot be deleted, stock objects
// are never deleted or counted, and every creation is balanced by its deletion.
#include "GdiTestSupport.h"

namespace gditest {
namespace {

using HandleTest = GdiTest;

// Once deleted, each handle must make every API return its failure value: FALSE, 0 or CLR_INVALID.
TEST_F(HandleTest, StaleHandlesFailEverywhere) {
    const HBITMAP bmp = CreateBitmap(4, 4, 1, 32, nullptr);
    const HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const HDC dc = CreateCompatibleDC(0);
    // Later checks mean nothing if creation failed, so the test stops here.
    ASSERT_TRUE(bmp && brush && dc);
    ASSERT_TRUE(DeleteObject(bmp));
    ASSERT_TRUE(DeleteObject(brush));
    ASSERT_TRUE(DeleteDC(dc));

    EXPECT_FALSE(DeleteObject(bmp));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_FALSE(DeleteDC(dc));
    BITMAP bm;
    EXPECT_EQ(GetObjectA(bmp, sizeof bm, &bm), 0);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(SetBkColor(dc, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    EXPECT_FALSE(PatBlt(dc, 0, 0, 1, 1, BLACKNESS));

    // The freed slots are reused under new handles; the old ones still find nothing.
    const HBRUSH again = CreateSolidBrush(0);
    // The brush's freed slot may be reused, but under a different value, so the stale handle never
    // reaches the new brush and deleting it leaves `again` alive.
    EXPECT_NE(again, brush);
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(again));
}

// Each call gets a live handle of the wrong kind, a brush where a DC or palette is due, and must
// refuse it.
TEST_F(HandleTest, HandlesOfTheWrongKindFail) {
    MemDC m(2, 2);
    const HBRUSH brush = CreateSolidBrush(0);
    EXPECT_FALSE(DeleteDC(brush));
    EXPECT_EQ(SelectPalette(m.dc(), brush, FALSE), 0u);
    EXPECT_FALSE(BitBlt(m.dc(), 0, 0, 1, 1, brush, 0, 0, SRCCOPY));
    EXPECT_EQ(SelectObject(brush, m.bitmap()), 0u);
    // Null and a value that names no object are refused the same way.
    EXPECT_EQ(SelectObject(m.dc(), 0), 0u);
    EXPECT_EQ(SelectObject(m.dc(), 0x12345678u), 0u);
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(HandleTest, ObjectsSelectedIntoADcCannotBeDeleted) {
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    const HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
    const HPEN pen = CreatePen(PS_SOLID, 1, 0);
    LOGFONTA lf;
    const HFONT font = CreateFontIndirectA(&lf);
    const HPALETTE pal = CreateHalftonePalette(0);
    const HGDIOBJ oldBmp = SelectObject(dc, bmp);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    const HGDIOBJ oldFont = SelectObject(dc, font);
    const HPALETTE oldPal = SelectPalette(dc, pal, TRUE);
    // Every kind, including the palette selected through SelectPalette, survives DeleteObject
    // while selected, and GetObjectType still finds it.
    for (HGDIOBJ obj : {static_cast<HGDIOBJ>(bmp), brush, pen, font, pal}) {
        EXPECT_FALSE(DeleteObject(obj)) << std::hex << obj;
        EXPECT_NE(GetObjectType(obj), 0u) << "still alive";
    }
    // Reselecting the saved defaults releases the test objects; only after this can they be
    // deleted.
    SelectObject(dc, oldBmp);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    SelectPalette(dc, oldPal, TRUE);
    for (HGDIOBJ obj : {static_cast<HGDIOBJ>(bmp), brush, pen, font, pal})
        EXPECT_TRUE(DeleteObject(obj));
    EXPECT_TRUE(DeleteDC(dc));
}

// DeleteDC drops the DC's selections, so the objects become deletable without being deselected
// first.
TEST_F(HandleTest, DeleteDcReleasesItsSelections) {
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
    const HBRUSH brush = CreateSolidBrush(0);
    SelectObject(dc, bmp);
    SelectObject(dc, brush);
    // If this had deleted the bitmap, the later DeleteObject would hit a stale handle, so the test
    // stops.
    ASSERT_FALSE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(HandleTest, ABitmapLivesInOneDcAtATime) {
    MemDC a(4, 4);
    const HDC b = CreateCompatibleDC(0);
    // The bitmap is already selected in a's DC, so a second DC gets 0.
    EXPECT_EQ(SelectObject(b, a.bitmap()), 0u);
    // Reselecting into its own DC is fine and returns it.
    EXPECT_EQ(SelectObject(a.dc(), a.bitmap()), a.bitmap());
    DeleteDC(b);
}

TEST_F(HandleTest, SelectObjectReturnsThePreviousObjectOfThatKind) {
    const HDC dc = CreateCompatibleDC(0);
    // A fresh memory DC starts out holding stock objects.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PAL), GetStockObject(DEFAULT_PALETTE));
    const HBRUSH b1 = CreateSolidBrush(1), b2 = CreateSolidBrush(2);
    EXPECT_EQ(SelectObject(dc, b1), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, b2), b1);
    const HBITMAP bmp = CreateBitmap(1, 1, 1, 1, nullptr);
    // The previous bitmap is the DC's default one; reselecting it releases bmp for deletion.
    const HGDIOBJ defaultBitmap = SelectObject(dc, bmp);
    EXPECT_NE(defaultBitmap, 0u);
    EXPECT_EQ(SelectObject(dc, defaultBitmap), bmp);
    // Palettes only through SelectPalette.
    const HPALETTE pal = CreateHalftonePalette(0);
    // SelectObject refuses palettes and returns 0.
    EXPECT_EQ(SelectObject(dc, pal), 0u);
    EXPECT_EQ(SelectPalette(dc, pal, TRUE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE), pal);
    // Deleting the DC releases b2 and the reselected defaults, so each DeleteObject below
    // succeeds.
    DeleteDC(dc);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(b1), b2, bmp, pal}) EXPECT_TRUE(DeleteObject(o));
}

TEST_F(HandleTest, StockObjectsAreNeverDeletedNorCounted) {
    const gdi::LiveCounts before = gdi::Live();
    for (int i : {WHITE_BRUSH, LTGRAY_BRUSH, GRAY_BRUSH, DKGRAY_BRUSH, BLACK_BRUSH, NULL_BRUSH,
                  WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_PALETTE, DEFAULT_GUI_FONT}) {
        const HGDIOBJ obj = GetStockObject(i);
        ASSERT_NE(obj, 0u) << i;
        // DeleteObject reports success on a stock object, yet the object stays alive and
        // GetStockObject still returns the same handle.
        EXPECT_TRUE(DeleteObject(obj)) << i;
        EXPECT_EQ(GetStockObject(i), obj) << i;
        EXPECT_NE(GetObjectType(obj), 0u) << "still alive " << i;
    }
    // System colour brushes and the screen bitmap behave like stock objects: deletion succeeds and
    // nothing is freed or counted.
    EXPECT_TRUE(DeleteObject(GetSysColorBrush(COLOR_BTNFACE)));
    EXPECT_NE(GetObjectType(GetSysColorBrush(COLOR_BTNFACE)), 0u);
    EXPECT_TRUE(DeleteObject(gdi::ScreenBitmap()));
    EXPECT_EQ(gdi::Live(), before);
    // Indexes outside the stock table return 0.
    EXPECT_EQ(GetStockObject(-1), 0u);
    EXPECT_EQ(GetStockObject(99), 0u);

    // The 1 x 1 default bitmap may sit in many DCs at once.
    const HDC a = CreateCompatibleDC(0), b = CreateCompatibleDC(0);
    // Unlike a created bitmap, the shared default bitmap sits in two DCs at once.
    EXPECT_EQ(GetCurrentObject(a, OBJ_BITMAP), GetCurrentObject(b, OBJ_BITMAP));
    DeleteDC(a);
    DeleteDC(b);
}

TEST_F(HandleTest, LiveCountsFollowEveryKind) {
    const gdi::LiveCounts base = gdi::Live();
    const HDC screen = GetDC(0);
    const HDC mem = CreateCompatibleDC(screen);
    const HBITMAP bmp = CreateCompatibleBitmap(screen, 3, 3);
    const HPALETTE pal = CreateHalftonePalette(screen);
    const HBRUSH brush = CreateSolidBrush(0);
    const HPEN pen = CreatePen(PS_SOLID, 1, 0);
    LOGFONTA lf;
    const HFONT font = CreateFontIndirectA(&lf);
    ICONINFO ii;
    const HBITMAP mask = CreateBitmap(2, 4, 1, 1, nullptr);
    ii.hbmMask = mask;
    const HICON icon = CreateIconIndirect(&ii);
    gdi::LiveCounts now = gdi::Live();
    // The screen DC from GetDC counts as well as the memory DC, giving +2; bmp and mask give +2
    // bitmaps, and the icon adds no bitmap to the count.
    EXPECT_EQ(now.dcs, base.dcs + 2);
    EXPECT_EQ(now.bitmaps, base.bitmaps + 2);
    EXPECT_EQ(now.palettes, base.palettes + 1);
    EXPECT_EQ(now.brushes, base.brushes + 1);
    EXPECT_EQ(now.pens, base.pens + 1);
    EXPECT_EQ(now.fonts, base.fonts + 1);
    EXPECT_EQ(now.icons, base.icons + 1);
    EXPECT_TRUE(ReleaseDC(0, screen));
    // ReleaseDC refuses a memory DC.
    EXPECT_FALSE(ReleaseDC(0, mem)) << "a memory DC is deleted, not released";
    DeleteDC(mem);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(bmp), pal, brush, pen, font, mask}) DeleteObject(o);
    EXPECT_TRUE(DestroyIcon(icon));
    // The second call sees a stale handle.
    EXPECT_FALSE(DestroyIcon(icon));
    // Equality covers every kind, so any leak above fails here.
    EXPECT_EQ(gdi::Live(), base);
}

TEST_F(HandleTest, GetObjectDescribesEachKind) {
    BITMAP bm;
    const HBITMAP mono = CreateBitmap(17, 3, 1, 1, nullptr);
    ASSERT_EQ(GetObjectA(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 17);
    EXPECT_EQ(bm.bmHeight, 3);
    // 17 one-bit pixels need 3 bytes, rounded up to a 16-bit word: 4.
    EXPECT_EQ(bm.bmWidthBytes, 4) << "DDB rows are word aligned";
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBits, nullptr);
    // With a size of 0 and no buffer, the call returns the size a buffer needs.
    EXPECT_EQ(GetObjectA(mono, 0, nullptr), static_cast<int>(sizeof bm));
    EXPECT_EQ(GetObjectA(mono, 4, &bm), 0) << "too small";

    const HDC screen = GetDC(0);
    const HBITMAP colour = CreateCompatibleBitmap(screen, 5, 2);
    ReleaseDC(0, screen);
    GetObjectA(colour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // 5 pixels at 4 bytes each is 20, already aligned.
    EXPECT_EQ(bm.bmWidthBytes, 20);

    void* bits = nullptr;
    const HBITMAP dib = MakeDib(5, 3, 24, {}, &bits);
    GetObjectA(dib, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // 5 pixels at 3 bytes each is 15, rounded up to a multiple of 4: 16.
    EXPECT_EQ(bm.bmWidthBytes, 16) << "DIB rows are DWORD aligned";
    // A DIB section exposes its bits pointer, where the DDB above reports null.
    EXPECT_EQ(bm.bmBits, bits);

    LOGPEN lp;
    const HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    ASSERT_EQ(GetObjectA(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));

    LOGBRUSH lb;
    const HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    ASSERT_EQ(GetObjectA(brush, sizeof lb, &lb), static_cast<int>(sizeof lb));
    // Style 0 is BS_SOLID and style 1 is BS_NULL.
    EXPECT_EQ(lb.lbStyle, 0u);
    EXPECT_EQ(lb.lbColor, RGB(4, 5, 6));
    GetObjectA(GetStockObject(NULL_BRUSH), sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, 1u);

    LOGFONTA in;
    in.lfHeight = -13;
    in.lfWeight = FW_BOLD;
    std::snprintf(in.lfFaceName, sizeof in.lfFaceName, "Arial");
    const HFONT font = CreateFontIndirectA(&in);
    LOGFONTA out;
    ASSERT_EQ(GetObjectA(font, sizeof out, &out), static_cast<int>(sizeof out));
    EXPECT_EQ(out.lfHeight, -13);
    EXPECT_EQ(out.lfWeight, FW_BOLD);
    EXPECT_STREQ(out.lfFaceName, "Arial");
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof out, &out);
    EXPECT_STREQ(out.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(out.lfHeight, -11);

    WORD count = 0;
    const HPALETTE pal = CreateHalftonePalette(0);
    // For a palette, only the WORD entry count is written, so 2 bytes are returned.
    ASSERT_EQ(GetObjectA(pal, sizeof count, &count), 2);
    EXPECT_EQ(count, 256);
    GetObjectA(GetStockObject(DEFAULT_PALETTE), sizeof count, &count);
    EXPECT_EQ(count, 20);

    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_EQ(GetObjectType(brush), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(font), OBJ_FONT);
    EXPECT_EQ(GetObjectType(pal), OBJ_PAL);
    EXPECT_EQ(GetObjectType(dib), OBJ_BITMAP);
    const HDC mem = CreateCompatibleDC(0);
    const HDC scr = GetDC(0);
    EXPECT_EQ(GetObjectType(mem), OBJ_MEMDC);
    EXPECT_EQ(GetObjectType(scr), OBJ_DC);
    ReleaseDC(0, scr);
    DeleteDC(mem);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(mono), colour, dib, pen, brush, font, pal})
        DeleteObject(o);
}

TEST_F(HandleTest, AbsurdSizesAreRefused) {
    const HDC screen = GetDC(0);
    // Zero and negative sides, oversized single sides and a large square are all refused by each
    // of the three creators.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {32768, 1}, {1, 40000}, {30000, 30000}}) {
        EXPECT_EQ(CreateCompatibleBitmap(screen, w, h), 0u) << w << "x" << h;
        EXPECT_EQ(CreateBitmap(w, h, 1, 1, nullptr), 0u) << w << "x" << h;
        // A null bitsOut takes the discarded-pointer path in MakeDib.
        EXPECT_EQ(MakeDib(w, h, 8, {0}, nullptr), 0u) << w << "x" << h;
    }
    EXPECT_EQ(CreateBitmap(4, 4, 1, 7, nullptr), 0u);
    // Bit count 12, like 7 above, is not accepted.
    EXPECT_EQ(MakeDib(4, 4, 12, {}, nullptr), 0u) << "no such bit count";
    ReleaseDC(0, screen);
}

TEST_F(HandleTest, CompatibleBitmapFollowsTheDcsBitmap) {
    const HDC screen = GetDC(0);
    const HDC mem = CreateCompatibleDC(screen);
    BITMAP bm;
    // A fresh memory DC holds the 1 x 1 monochrome bitmap, so it makes monochrome bitmaps.
    const HBITMAP fromMem = CreateCompatibleBitmap(mem, 4, 4);
    GetObjectA(fromMem, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    const HBITMAP fromScreen = CreateCompatibleBitmap(screen, 4, 4);
    GetObjectA(fromScreen, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // With a 32-bit bitmap selected, the same memory DC now yields 32-bit bitmaps.
    const HGDIOBJ old = SelectObject(mem, fromScreen);
    const HBITMAP fromColour = CreateCompatibleBitmap(mem, 4, 4);
    GetObjectA(fromColour, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // Reselecting the default frees fromScreen for the deletion below.
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(0, screen);
    for (HGDIOBJ o : {fromMem, fromScreen, fromColour}) DeleteObject(o);
}

TEST_F(HandleTest, SaveAndRestoreBringBackAttributesAndObjects) {
    MemDC m(4, 4);
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SetTextColor(m.dc(), RGB(1, 1, 1));
    // Save levels start at 1; RestoreDC(-1) pops the latest save, and a positive level restores
    // that save and drops all above it.
    const int level = SaveDC(m.dc());
    EXPECT_EQ(level, 1);
    SetTextColor(m.dc(), RGB(2, 2, 2));
    SetBkMode(m.dc(), TRANSPARENT);
    const HGDIOBJ oldBrush = SelectObject(m.dc(), red);
    SetViewportOrgEx(m.dc(), 1, 1, nullptr);
    IntersectClipRect(m.dc(), 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(m.dc()), 2);
    SetTextColor(m.dc(), RGB(3, 3, 3));
    EXPECT_TRUE(RestoreDC(m.dc(), -1));
    EXPECT_EQ(GetTextColor(m.dc()), RGB(2, 2, 2));
    // Level 1 was saved before the bk mode, brush, viewport and clip changed, so all of them
    // revert.
    EXPECT_TRUE(RestoreDC(m.dc(), 1));
    EXPECT_EQ(GetTextColor(m.dc()), RGB(1, 1, 1));
    EXPECT_EQ(GetBkMode(m.dc()), OPAQUE);
    EXPECT_EQ(GetCurrentObject(m.dc(), OBJ_BRUSH), oldBrush);
    POINT org;
    GetViewportOrgEx(m.dc(), &org);
    EXPECT_EQ(org.x, 0);
    RECT box;
    // 2 is SIMPLEREGION, and the box spans the whole 4-pixel-wide bitmap again.
    EXPECT_EQ(GetClipBox(m.dc(), &box), 2);
    EXPECT_EQ(box.right, 4) << "clip restored";
    // Restoring level 1 consumed it and every later save.
    EXPECT_FALSE(RestoreDC(m.dc(), 1)) << "nothing saved any more";
    // Deletion succeeds only because the restore reselected the previous brush.
    EXPECT_TRUE(DeleteObject(red)) << "restore deselected it";
}

}  // namespace
}  // namespace gditest
