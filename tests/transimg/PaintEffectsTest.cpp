/*
 * Checks the transparent and normal paints of the painter. Transparent paint copies a source area
 * from a MemDC or an ole::Picture onto a Pattern-filled destination and skips only pixels equal to
 * the mask colour. System colours are looked up at paint time, and one-bit sources are converted
 * through their DC's text and background colours. Stretching is checked against a source-size
 * reference: all three Composition modes must agree with it bit for bit, and a checksum pins the
 * reference itself. Pictures that are not bitmaps or icons are skipped by the transparent paint
 * and rejected by the normal one.
 */
#include <vector>

#include "PaintFixture.h"

namespace painttest {
namespace {

using namespace win;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr OLE_COLOR kButtonFace = 0x8000000F;

// Source of 6 x 5: a frame of the mask colour, with pixels one unit off it inside.
COLORREF MaskedSource(int x, int y) {
    // Each of the pixels (1, 1) to (3, 1) is one unit off the mask in one channel, so any
    // tolerance in the mask compare shows up as Pattern there. Blue 7 keeps the other inner pixels
    // off the mask.
    if (x == 0 || y == 0 || x == 5 || y == 4) return kMagenta;
    if (x == 1 && y == 1) return RGB(254, 0, 255);
    if (x == 2 && y == 1) return RGB(255, 1, 255);
    if (x == 3 && y == 1) return RGB(255, 0, 254);
    return RGB(x * 40, y * 50, 7);
}

// A 32 x 32 icon: opaque red disc-ish square in the middle, transparent elsewhere.
HICON MakeIcon(int size, const std::function<bool(int, int)>& opaque, COLORREF color) {
    // Monochrome rows are padded to a multiple of 16 bits, so (32 + 15) / 16 * 2 gives 4 bytes.
    // Set AND bits mark transparent pixels, whose colour is 0.
    const int rowBytes = ((size + 15) / 16) * 2;
    std::vector<BYTE> andBits(static_cast<size_t>(rowBytes) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (!opaque(x, y)) andBits[y * rowBytes + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    ICONINFO info;
    info.fIcon = TRUE;
    info.hbmMask = CreateBitmap(size, size, 1, 1, andBits.data());
    info.hbmColor = MakeBitmap(size, size, [&](int x, int y) { return opaque(x, y) ? color : 0; });
    const HICON icon = CreateIconIndirect(&info);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return icon;
}

bool CentreSquare(int x, int y) { return x >= 8 && x < 24 && y >= 8 && y < 24; }

TEST_F(PaintTest, MaskColourIsExactlyTransparent) {
    MemDC src(6, 5, MaskedSource);
    MemDC dest(12, 10, Pattern);
    painter()->PaintTransparentDC(dest.dc(), 3, 2, 6, 5, src.dc(), 0, 0, 6, 5, kMagenta, 0);
    ExpectPixels(dest, [](int x, int y) {
        const int sx = x - 3, sy = y - 2;
        if (sx < 0 || sy < 0 || sx >= 6 || sy >= 5) return Pattern(x, y);
        const COLORREF s = MaskedSource(sx, sy);
        return s == kMagenta ? Pattern(x, y) : s;
    }, "transparent paint");
}

TEST_F(PaintTest, SourceOriginSelectsThePartTaken) {
    MemDC src(6, 5, MaskedSource);
    MemDC dest(8, 8, Pattern);
    // The 3 x 2 area from (2, 1) holds (2, 1) and (3, 1), both one unit off the mask, so they must
    // appear.
    painter()->PaintTransparentDC(dest.dc(), 0, 0, 3, 2, src.dc(), 2, 1, 3, 2, kMagenta, 0);
    ExpectPixels(dest, [](int x, int y) {
        if (x >= 3 || y >= 2) return Pattern(x, y);
        const COLORREF s = MaskedSource(x + 2, y + 1);
        return s == kMagenta ? Pattern(x, y) : s;
    }, "part of the source");
}

TEST_F(PaintTest, SystemColourMaskFollowsTheScheme) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF other = RGB(1, 2, 3);
    auto source = [&](int x, int) { return x < 2 ? face : other; };
    {
        MemDC src(4, 1, source);
        MemDC dest(4, 1, Pattern);
        painter()->PaintTransparentDC(dest.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 4, 1, kButtonFace, 0);
        ExpectPixels(dest, [&](int x, int y) { return x < 2 ? Pattern(x, y) : other; },
                     "button face transparent");
    }
    const int index = COLOR_BTNFACE;
    // Once the button face equals other, the same mask hides the right half and lets the old face
    // colour through. This shows that the colour is looked up on each paint.
    ASSERT_TRUE(SetSysColors(1, &index, &other));
    {
        MemDC src(4, 1, source);
        MemDC dest(4, 1, Pattern);
        painter()->PaintTransparentDC(dest.dc(), 0, 0, 4, 1, src.dc(), 0, 0, 4, 1, kButtonFace, 0);
        ExpectPixels(dest, [&](int x, int y) { return x < 2 ? face : Pattern(x, y); },
                     "new scheme's face transparent");
    }
}

TEST_F(PaintTest, MonochromeSourceUsesItsOwnDCColours) {
    // Left half black (0 bits), right half white (1 bits).
    const BYTE bits[] = {0x0F, 0x00, 0x0F, 0x00};
    MemDC src(CreateBitmap(8, 2, 1, 1, bits));
    SetTextColor(src.dc(), RGB(200, 0, 0));
    SetBkColor(src.dc(), RGB(0, 200, 0));
    MemDC dest(8, 2, Pattern);

    // Nothing is transparent: the two halves come out in the source DC's colours.
    painter()->PaintTransparentDC(dest.dc(), 0, 0, 8, 2, src.dc(), 0, 0, 8, 2, kMagenta, 0);
    // 0 bits take the source DC's text colour and 1 bits take its background colour.
    ExpectPixels(dest, [](int x, int) { return x < 4 ? RGB(200, 0, 0) : RGB(0, 200, 0); },
                 "monochrome converted");

    // With the background colour as mask, the 1 bits are transparent.
    MemDC dest2(8, 2, Pattern);
    painter()->PaintTransparentDC(dest2.dc(), 0, 0, 8, 2, src.dc(), 0, 0, 8, 2, RGB(0, 200, 0), 0);
    ExpectPixels(dest2, [](int x, int y) { return x < 4 ? RGB(200, 0, 0) : Pattern(x, y); },
                 "monochrome with mask");
}

TEST_F(PaintTest, StretchingStretchesTheBackgroundToo) {
    MemDC src(6, 5, MaskedSource);
    MemDC dest(20, 14, Pattern);
    painter()->PaintTransparentDC(dest.dc(), 1, 2, 6, 5, src.dc(), 0, 0, 12, 10, kMagenta, 0);
    ExpectPixels(dest, [](int x, int y) {
        const int rx = x - 1, ry = y - 2;
        if (rx < 0 || ry < 0 || rx >= 12 || ry >= 10) return Pattern(x, y);
        // Each source pixel covers 2 x 2. At destination (12, 2), rx = 11 gives source (5, 0) on
        // the frame, so that pixel shows Pattern(6, 2) rather than Pattern(12, 2).
        const int sx = rx / 2, sy = ry / 2;
        const COLORREF s = MaskedSource(sx, sy);
        // Transparent pixels show the destination as it was under the unstretched block.
        return s == kMagenta ? Pattern(1 + sx, 2 + sy) : s;
    }, "double size");
}

// Composing a stretched paint at the size shown must give exactly what composing at source
// size and stretching gives: shrinking and growing, odd ratios, mirrored either way, partly
// off the destination, monochrome sources, and fixed-seed random cases.
TEST_F(PaintTest, StretchedPaintComposedAtTheShownSizeMatchesTheSourceSizeBitForBit) {
    struct Case {
        const char* name;
        int sw, sh, xDest, yDest, wReq, hReq;
        bool mono = false;
    };
    // Each case gives a source size, a destination point and a requested size. Negative requests
    // mirror, and some areas run past the 40 x 32 destination.
    std::vector<Case> cases = {
        {"halved", 24, 18, 2, 1, 12, 9},
        {"down by odd ratios", 23, 17, 3, 2, 7, 11},
        {"down to one pixel", 9, 7, 4, 4, 1, 1},
        {"up by odd ratios", 5, 4, 1, 1, 13, 11},
        {"wider but shorter", 10, 20, 0, 0, 31, 6},
        {"mirrored across", 24, 18, 30, 1, -11, 7},
        {"mirrored down", 24, 18, 2, 25, 9, -13},
        {"mirrored both ways", 17, 13, 33, 26, -16, -12},
        {"mirrored and grown", 4, 3, 30, 20, -17, -9},
        {"partly off the top left", 30, 20, -5, -4, 19, 13},
        {"partly off the bottom right", 30, 20, 28, 22, 17, 11},
        {"source area off the destination", 40, 30, 20, 15, 9, 7},
        {"monochrome source", 16, 12, 3, 3, 7, 5, true},
    };
    std::uint32_t seed = 12345;
    // This is a linear congruential step from a fixed seed. next(n) takes the bits from 16 up
    // modulo n, so every run draws the same cases.
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int i = 0; i < 40; ++i) {
        // Random sources are 1 to 40 by 1 to 30, placed at -4 to 39 and -4 to 29. Requests are 1
        // to 45 by 1 to 35, each negated when next(4) is 0, and the source is mono when next(6) is
        // 0.
        Case c{"random", 1 + next(40), 1 + next(30), next(44) - 4, next(34) - 4, 0, 0};
        c.wReq = (1 + next(45)) * (next(4) == 0 ? -1 : 1);
        c.hReq = (1 + next(35)) * (next(4) == 0 ? -1 : 1);
        c.mono = next(6) == 0;
        cases.push_back(c);
    }

    constexpr int kW = 40, kH = 32;
    using Composition = clearpane::PaintEffects::Composition;
    std::uint64_t checksum = 0;
    for (const Case& c : cases) {
        // seed does not advance inside this loop, so every case uses the same picture seed: the
        // value left after the random cases were drawn.
        const std::uint32_t pictureSeed = seed;
        const PixelFn source = [pictureSeed](int x, int y) -> COLORREF {
            const std::uint32_t h = (static_cast<std::uint32_t>(x) * 73856093u) ^
                                    (static_cast<std::uint32_t>(y) * 19349663u) ^ pictureSeed;
            // Pixels whose hash is divisible by 3 take the mask colour, and the rest take a 24-bit
            // colour from the hash.
            return h % 3 == 0 ? kMagenta : (h * 2654435761u) & 0xFFFFFF;
        };
        // SetComposition sets a static mode, so each paint selects its mode first and draws into a
        // fresh destination.
        auto paint = [&](Composition how) {
            clearpane::PaintEffects::SetComposition(how);
            auto dest = std::make_unique<MemDC>(kW, kH, Pattern);
            if (c.mono) {
                // A 1-bit source converts through its DC's colours; white is the mask colour.
                const HBITMAP bits = CreateBitmap(c.sw, c.sh, 1, 1, nullptr);
                MemDC src(bits);
                // Setting white gives 1 bits. The mask passed is the background colour those bits
                // convert to, so they are the transparent ones.
                for (int y = 0; y < c.sh; ++y)
                    for (int x = 0; x < c.sw; ++x)
                        SetPixel(src.dc(), x, y, (x * 7 + y * 3) % 5 < 2 ? 0xFFFFFF : 0);
                SetTextColor(src.dc(), RGB(10, 20, 30));
                SetBkColor(src.dc(), RGB(250, 240, 230));
                painter()->PaintTransparentDC(dest->dc(), c.xDest, c.yDest, c.sw, c.sh, src.dc(),
                                              0, 0, c.wReq, c.hReq, RGB(250, 240, 230), 0);
            } else {
                MemDC src(c.sw, c.sh, source);
                painter()->PaintTransparentDC(dest->dc(), c.xDest, c.yDest, c.sw, c.sh, src.dc(),
                                              0, 0, c.wReq, c.hReq, kMagenta, 0);
            }
            return dest;
        };
        const auto atSource = paint(Composition::AtSourceSize);
        const auto atShown = paint(Composition::AtShownSize);
        const auto automatic = paint(Composition::Automatic);
        int differences = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const COLORREF expected = atSource->At(x, y);
                differences += atShown->At(x, y) != expected;
                differences += automatic->At(x, y) != expected;
                // The checksum folds in only the reference pixels, in row order, across all cases.
                checksum = checksum * 31 + expected;
            }
        EXPECT_EQ(differences, 0) << c.name << ": " << c.sw << "x" << c.sh << " at " << c.xDest
                                  << "," << c.yDest << " to " << c.wReq << "x" << c.hReq;
    }
    // Restores the default mode so that later tests do not inherit the last one.
    clearpane::PaintEffects::SetComposition(Composition::Automatic);
    // The source-size composition is the reference; its pixels are pinned, so that a change
    // to it cannot pass unseen by moving both sides at once.
    EXPECT_EQ(checksum, 6468758735503281500u);
}

TEST_F(PaintTest, HalftonePaletteIsTheDefault) {
    MemDC src(6, 5, MaskedSource);
    MemDC a(10, 8, Pattern), b(10, 8, Pattern);
    painter()->PaintTransparentDC(a.dc(), 1, 1, 6, 5, src.dc(), 0, 0, 9, 7, kMagenta, 0);
    painter()->PaintTransparentDC(b.dc(), 1, 1, 6, 5, src.dc(), 0, 0, 9, 7, kMagenta,
                                  painter()->HalftonePalette());
    ExpectPixels(a, [&](int x, int y) { return b.At(x, y); }, "hPal 0 against halftone");
}

TEST_F(PaintTest, BitmapPictureIsPaintedTransparentlyAndKept) {
    auto pic = ole::Picture::FromBitmap(MakeBitmap(6, 5, MaskedSource), true);
    MemDC dest(10, 8, Pattern);
    painter()->PaintTransparentStdPic(dest.dc(), 2, 1, 6, 5, pic.Get(), 0, 0, 6, 5, kMagenta, 0);
    ExpectPixels(dest, [](int x, int y) {
        const int sx = x - 2, sy = y - 1;
        if (sx < 0 || sy < 0 || sx >= 6 || sy >= 5) return Pattern(x, y);
        const COLORREF s = MaskedSource(sx, sy);
        return s == kMagenta ? Pattern(x, y) : s;
    }, "bitmap picture");
    // The picture's bitmap is only borrowed.
    BITMAP info{};
    // GetObjectA succeeds only on a live handle, so a nonzero return shows that the paint left the
    // picture's bitmap alive.
    EXPECT_NE(GetObjectA(pic->Handle(), sizeof info, &info), 0);
}

TEST_F(PaintTest, IconIsDrawnAtSystemSizeWithTheRestTransparent) {
    auto pic = ole::Picture::FromIcon(MakeIcon(32, CentreSquare, RGB(200, 10, 10)), true);
    MemDC dest(48, 48, Pattern);
    // A work area larger than the icon: the part beyond 32 x 32 keeps the mask colour.
    painter()->PaintTransparentStdPic(dest.dc(), 4, 4, 40, 40, pic.Get(), 5, 5, 40, 40, kMagenta,
                                      0);
    // The icon lands at (4, 4) at 32 x 32 whatever the source origin. Inside the 40 x 40 work
    // area, only the centre square, at 12 to 27, is painted.
    ExpectPixels(dest, [](int x, int y) {
        const int ix = x - 4, iy = y - 4;  // the source origin is not used for icons
        if (ix >= 0 && iy >= 0 && ix < 32 && iy < 32 && CentreSquare(ix, iy))
            return RGB(200, 10, 10);
        return Pattern(x, y);
    }, "icon");

    // A work area smaller than the icon cuts it off.
    MemDC small(20, 20, Pattern);
    // With a 12 x 12 work area, only the corner of the centre square from 8 to 11 survives.
    painter()->PaintTransparentStdPic(small.dc(), 0, 0, 12, 12, pic.Get(), 0, 0, 12, 12, kMagenta,
                                      0);
    ExpectPixels(small, [](int x, int y) {
        return x < 12 && y < 12 && CentreSquare(x, y) ? RGB(200, 10, 10) : Pattern(x, y);
    }, "icon cut");
}

TEST_F(PaintTest, TransparentPaintIgnoresMissingAndUnsupportedPictures) {
    MemDC dest(4, 4, Pattern);
    auto empty = ole::Picture::Empty();
    // Return values are not checked here; the test requires only that nothing is drawn.
    painter()->PaintTransparentStdPic(dest.dc(), 0, 0, 4, 4, nullptr, 0, 0, 4, 4, kMagenta, 0);
    painter()->PaintTransparentStdPic(dest.dc(), 0, 0, 4, 4, empty.Get(), 0, 0, 4, 4, kMagenta, 0);
    ExpectPixels(dest, Pattern, "nothing painted");
}

TEST_F(PaintTest, NormalPaintRaisesInvalidPictureForNonImages) {
    MemDC dest(4, 4, Pattern);
    auto empty = ole::Picture::Empty();
    EXPECT_EQ(painter()->PaintNormalStdPic(dest.dc(), 0, 0, 4, 4, nullptr, 0, 0, 4, 4, 0).Number(),
              core::kErrInvalidPicture);
    EXPECT_EQ(
        painter()->PaintNormalStdPic(dest.dc(), 0, 0, 4, 4, empty.Get(), 0, 0, 4, 4, 0).Number(),
        core::kErrInvalidPicture);
    // A metafile is recognised as a picture but is not a bitmap or icon.
    std::vector<std::uint8_t> emf(108, 0);
    // Writes v little-endian at the given offset into the 108-byte single-record buffer.
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) emf[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(0, 1);                // EMR_HEADER
    put32(4, 108);              // record size
    put32(8 + 8, 10);           // bounds right
    put32(8 + 12, 10);          // bounds bottom
    put32(24 + 8, 1000);        // frame right, HIMETRIC
    put32(24 + 12, 500);        // frame bottom
    put32(40, 0x464D4520);      // " EMF"
    put32(44, 0x00010000);      // version
    put32(48, 108);             // total bytes
    put32(52, 1);               // records
    put32(72, 1024);            // reference device in pixels
    put32(76, 768);
    put32(80, 320);             // ... and millimetres
    put32(84, 240);
    // Load must accept the buffer and report an enhanced metafile before any paint is tried.
    auto metafile = ole::Picture::Load(emf);
    ASSERT_TRUE(metafile.Ok()) << metafile.GetError().Number();
    ASSERT_EQ((*metafile)->Type(), ole::PICTYPE_ENHMETAFILE);
    EXPECT_EQ(painter()
                  ->PaintNormalStdPic(dest.dc(), 0, 0, 4, 4, metafile->Get(), 0, 0, 4, 4, 0)
                  .Number(),
              core::kErrInvalidPicture);
    // The transparent paint skips the metafile, so the destination stays Pattern.
    painter()->PaintTransparentStdPic(dest.dc(), 0, 0, 4, 4, metafile->Get(), 0, 0, 4, 4, 0, 0);
    ExpectPixels(dest, Pattern, "nothing painted");
}

TEST_F(PaintTest, NormalPaintStretchesBitmapsAndSizesIcons) {
    auto bmp = ole::Picture::FromBitmap(MakeBitmap(6, 5, MaskedSource), true);
    MemDC dest(16, 12, Pattern);
    // The 3 x 2 area from (1, 1), drawn at 6 x 4, doubles each pixel: destination (4, 3) gives rx
    // 3, ry 2 and source (2, 2).
    EXPECT_TRUE(painter()->PaintNormalStdPic(dest.dc(), 1, 1, 3, 2, bmp.Get(), 1, 1, 6, 4, 0).Ok());
    ExpectPixels(dest, [](int x, int y) {
        const int rx = x - 1, ry = y - 1;
        if (rx < 0 || ry < 0 || rx >= 6 || ry >= 4) return Pattern(x, y);
        return MaskedSource(1 + rx / 2, 1 + ry / 2);  // opaque: the mask colour shows
    }, "opaque stretch");

    auto icon = ole::Picture::FromIcon(MakeIcon(32, CentreSquare, RGB(0, 0, 250)), true);
    MemDC canvas(20, 20, Pattern);
    // The icon is drawn at 16 x 16 whatever source area is passed. Destination pixel ix samples
    // icon pixel 2 * ix, so the square covers ix from 4 to 11.
    EXPECT_TRUE(
        painter()->PaintNormalStdPic(canvas.dc(), 2, 2, 16, 16, icon.Get(), 9, 9, 3, 3, 0).Ok());
    ExpectPixels(canvas, [](int x, int y) {
        const int ix = x - 2, iy = y - 2;  // drawn at 16 x 16: every icon pixel halves
        if (ix >= 0 && iy >= 0 && ix < 16 && iy < 16 && CentreSquare(ix * 2, iy * 2))
            return RGB(0, 0, 250);
        return Pattern(x, y);
    }, "icon at the given size");
}

}  // namespace
}  // namespace painttest
