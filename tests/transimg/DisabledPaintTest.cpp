/*
 * Checks the disabled paint of the painter. Each dark source pixel comes out in the shadow colour
 * over a highlight copy shifted one pixel right and down, and every other pixel leaves the
 * destination as it was. Each test paints from a MemDC or an ole::Picture onto a Pattern-filled
 * destination and compares the result pixel by pixel with an expected function. ModelTransparent
 * predicts the stretched case exactly.
 */
#include <vector>

#include "PaintFixture.h"

namespace painttest {
namespace {

using namespace win;

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
// The embossing tests below expect these system colours to paint as kWhite and kGrey.
constexpr OLE_COLOR kSysHighlight = 0x80000014;
constexpr OLE_COLOR kSysShadow = 0x80000010;

// 8 x 8: a black 4 x 4 square at (2, 2) on the mask colour.
COLORREF BlackSquare(int x, int y) {
    return x >= 2 && x < 6 && y >= 2 && y < 6 ? RGB(0, 0, 0) : kMagenta;
}

bool InSquare(int x, int y) { return x >= 2 && x < 6 && y >= 2 && y < 6; }

// Shape in the shadow colour, a highlight copy one pixel right and down under it.
PixelFn Embossed(int xDest, int yDest, COLORREF highlight, COLORREF shadow) {
    // The shadow is tested first, so it covers the highlight. The highlight remains only where the
    // shifted square sticks out: the column ix = 6 and the row iy = 6, for values from 3 to 6.
    return [=](int x, int y) {
        const int ix = x - xDest, iy = y - yDest;
        if (ix >= 0 && iy >= 0 && ix < 8 && iy < 8) {
            if (InSquare(ix, iy)) return shadow;
            if (InSquare(ix - 1, iy - 1)) return highlight;
        }
        return Pattern(x, y);
    };
}

TEST_F(PaintTest, EmbossShowsShadowWithHighlightFringeRightAndBottom) {
    MemDC src(8, 8, BlackSquare);
    MemDC dest(12, 12, Pattern);
    painter()->PaintDisabledDC(dest.dc(), 2, 3, 8, 8, src.dc(), 0, 0, 8, 8, kMagenta, kSysHighlight,
                               kSysShadow, 0);
    ExpectPixels(dest, Embossed(2, 3, kWhite, kGrey), "embossed square");
}

TEST_F(PaintTest, LightPartsProduceNothing) {
    // White, RGB(200, 210, 190) and RGB(250, 250, 0) all count as light, and the rest is mask, so
    // nothing is dark.
    auto light = [](int x, int y) {
        if (x < 3) return kWhite;
        if (x < 6) return RGB(200, 210, 190);
        return y % 2 ? kMagenta : RGB(250, 250, 0);
    };
    MemDC src(8, 4, light);
    MemDC dest(8, 4, Pattern);
    painter()->PaintDisabledDC(dest.dc(), 0, 0, 8, 4, src.dc(), 0, 0, 8, 4, kMagenta, kSysHighlight,
                               kSysShadow, 0);
    ExpectPixels(dest, Pattern, "light image");
}

TEST_F(PaintTest, WhiteMaskMeansWhiteIsTransparent) {
    // Dark blue inside counts as dark; white is both "light" and transparent.
    MemDC src(8, 8, [](int x, int y) { return InSquare(x, y) ? RGB(0, 0, 100) : kWhite; });
    MemDC dest(10, 10, Pattern);
    painter()->PaintDisabledDC(dest.dc(), 1, 1, 8, 8, src.dc(), 0, 0, 8, 8, kWhite, kSysHighlight,
                               kSysShadow, 0);
    ExpectPixels(dest, Embossed(1, 1, kWhite, kGrey), "white mask");
}

TEST_F(PaintTest, KeyColourAvoidsHighlightAndShadow) {
    struct Case {
        COLORREF highlight, shadow;
    };
    // With black as highlight, black cannot be the key: red is, unless red is the shadow.
    const Case cases[] = {
        {RGB(0, 0, 0), RGB(255, 0, 0)},
        {RGB(0, 0, 0), RGB(0, 0, 255)},
        {RGB(255, 0, 0), RGB(0, 0, 0)},
        {RGB(0, 0, 255), RGB(255, 0, 0)},
    };
    // The expected image uses the exact highlight and shadow colours, so the key the paint picks
    // must differ from both.
    for (const Case& c : cases) {
        MemDC src(8, 8, BlackSquare);
        MemDC dest(10, 10, Pattern);
        painter()->PaintDisabledDC(dest.dc(), 0, 0, 8, 8, src.dc(), 0, 0, 8, 8, kMagenta,
                                   c.highlight, c.shadow, 0);
        ExpectPixels(dest, Embossed(0, 0, c.highlight, c.shadow), "key colour");
    }
}

// What a transparent paint does, pixel by pixel: compose at source size over the destination,
// then stretch the block. `canvas` is read and written; outside it reads black.
void ModelTransparent(std::vector<COLORREF>& canvas, int cw, int ch, int xD, int yD, int W, int H,
                      const std::function<COLORREF(int, int)>& src, int wR, int hR, COLORREF mask) {
    auto at = [&](int x, int y) -> COLORREF {
        return x >= 0 && y >= 0 && x < cw && y < ch ? canvas[y * cw + x] : 0;
    };
    // The whole block is composed before any pixel is written, so the stretch below reads the
    // destination as it was, not its own output.
    std::vector<COLORREF> block(W * H);
    for (int b = 0; b < H; ++b)
        for (int a = 0; a < W; ++a) {
            const COLORREF s = src(a, b);
            block[b * W + a] = s == mask ? at(xD + a, yD + b) : s;
        }
    // This is a nearest-neighbour stretch of the W x H block to wR x hR, clipped to the canvas.
    // With W = 6 and wR = 11, i = 10 samples column 60 / 11 = 5.
    for (int j = 0; j < hR; ++j)
        for (int i = 0; i < wR; ++i) {
            const int x = xD + i, y = yD + j;
            if (x >= 0 && y >= 0 && x < cw && y < ch)
                canvas[y * cw + x] = block[(j * H / hR) * W + (i * W / wR)];
        }
}

TEST_F(PaintTest, StretchedEmbossIsCutAtSourceSize) {
    // A dark diagonal and a dark corner on the mask colour, 6 x 5.
    auto image = [](int x, int y) {
        if (x == y || (x >= 4 && y >= 3)) return RGB(0, 0, 0);
        return x == 5 && y == 0 ? kWhite : kMagenta;
    };
    for (const COLORREF mask : {kMagenta, kWhite}) {
        // The paint asks for 11 x 9, but the expected result covers only the 6 x 5 work area at
        // (2, 1).
        const int W = 6, H = 5, wR = 11, hR = 9, xD = 2, yD = 1, cw = 16, ch = 12;
        MemDC src(W, H, image);
        MemDC dest(cw, ch, Pattern);
        painter()->PaintDisabledDC(dest.dc(), xD, yD, W, H, src.dc(), 0, 0, wR, hR, mask,
                                   kSysHighlight, kSysShadow, 0);

        // Two-colour reduction: with a coloured mask the image is flattened over white through a
        // transparent paint, which stretches it once already.
        std::vector<COLORREF> flat(W * H, kWhite);
        if (mask == kWhite) {
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) flat[y * W + x] = image(x, y);
        } else {
            // This stretches 6 x 5 to 11 x 9 onto a 6 x 5 canvas, so flat (x, y) comes from
            // image(x * 6 / 11, y * 5 / 9), or white where that is the mask.
            ModelTransparent(flat, W, H, 0, 0, W, H, image, wR, hR, mask);
        }
        auto dark = [&](int x, int y) { return flat[y * W + x] == RGB(0, 0, 0); };

        // The expected pixels start as the destination under the work area. The highlight pass at
        // (1, 1) goes on first and the shadow pass at (0, 0) on top; each draws dark pixels over a
        // black key and is stretched again.
        std::vector<COLORREF> result(W * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) result[y * W + x] = Pattern(xD + x, yD + y);
        const COLORREF key = RGB(0, 0, 0);
        ModelTransparent(result, W, H, 1, 1, W, H,
                         [&](int x, int y) { return dark(x, y) ? kWhite : key; }, wR, hR, key);
        ModelTransparent(result, W, H, 0, 0, W, H,
                         [&](int x, int y) { return dark(x, y) ? kGrey : key; }, wR, hR, key);

        ExpectPixels(dest, [&](int x, int y) {
            const int rx = x - xD, ry = y - yD;
            if (rx >= 0 && ry >= 0 && rx < W && ry < H) return result[ry * W + rx];
            return Pattern(x, y);
        }, mask == kWhite ? "stretched, white mask" : "stretched, coloured mask");
    }
}

TEST_F(PaintTest, DisabledPictureRaisesInvalidPictureForNonImages) {
    MemDC dest(4, 4, Pattern);
    auto empty = ole::Picture::Empty();
    // A null pointer and an empty picture must both fail with kErrInvalidPicture and leave the
    // destination untouched.
    const ole::Picture* pictures[] = {nullptr, empty.Get()};
    for (const ole::Picture* pic : pictures) {
        EXPECT_EQ(painter()
                      ->PaintDisabledStdPic(dest.dc(), 0, 0, 4, 4, pic, 0, 0, 4, 4, kMagenta,
                                            kSysHighlight, kSysShadow, 0)
                      .Number(),
                  core::kErrInvalidPicture);
    }
    ExpectPixels(dest, Pattern, "nothing painted");
}

TEST_F(PaintTest, DisabledBitmapPictureMatchesTheDCMethod) {
    auto pic = ole::Picture::FromBitmap(MakeBitmap(8, 8, BlackSquare), true);
    MemDC dest(12, 12, Pattern);
    EXPECT_TRUE(painter()
                    ->PaintDisabledStdPic(dest.dc(), 2, 3, 8, 8, pic.Get(), 0, 0, 8, 8, kMagenta,
                                          kSysHighlight, kSysShadow, 0)
                    .Ok());
    ExpectPixels(dest, Embossed(2, 3, kWhite, kGrey), "bitmap picture");
}

TEST_F(PaintTest, DisabledIconIsDrawnOnTheMaskColourFirst) {
    // A 32 x 32 icon whose opaque part is the 4 x 4 square at (2, 2); the rest transparent.
    const int rowBytes = 4;
    // Each AND-mask row is 4 bytes for 32 pixels, and set bits are transparent. Clearing the bits
    // for x and y from 2 to 5 leaves only that square opaque over the all-black colour bitmap.
    std::vector<BYTE> andBits(rowBytes * 32, 0xFF);
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x) andBits[y * rowBytes + x / 8] &= ~(0x80 >> (x % 8));
    ICONINFO info;
    info.hbmMask = CreateBitmap(32, 32, 1, 1, andBits.data());
    info.hbmColor = MakeBitmap(32, 32, [](int, int) { return RGB(0, 0, 0); });
    auto pic = ole::Picture::FromIcon(CreateIconIndirect(&info), true);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);

    MemDC dest(12, 12, Pattern);
    // The expected image is the same as for source (0, 0), so the origin 7, 7 shows no effect. The
    // transparent black must come out as the mask colour.
    EXPECT_TRUE(painter()
                    ->PaintDisabledStdPic(dest.dc(), 2, 3, 8, 8, pic.Get(), 7, 7, 8, 8, kMagenta,
                                          kSysHighlight, kSysShadow, 0)
                    .Ok());
    ExpectPixels(dest, Embossed(2, 3, kWhite, kGrey), "icon");
}

}  // namespace
}  // namespace painttest
