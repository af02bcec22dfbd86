// The one-pass recolouring against the two blits it stands for: a comparison into a monochrome
// mask through the mask brush, and a select back through the mask with 0xB8074A.
#include <climits>
#include <cstring>
#include <random>

#include "Blitter.h"
#include "FastPaths.h"
#include "GdiTestSupport.h"

namespace gditest {
namespace {

class RecolorTest : public GdiTest {};

// The colour the scenes recolour on every kind but the 1-bit one (see MatchFor). Scribble writes
// it raw as 0xFF0000, because a 32-bit pixel in memory holds red in its third byte while a
// COLORREF holds red in its low byte.
constexpr COLORREF kMatch = RGB(255, 0, 0);

// One surface kind: how it is made, and its raw memory for comparing, high bytes included.
struct Kind {
    const char* name;
    int bits;  // 0: a screen-compatible bitmap
    // Colour table for DIB kinds of 8 bits or fewer; it is empty for the others.
    std::vector<COLORREF> table;
};

std::vector<COLORREF> GreyTableWithRed() {
    // Entry i is grey level i. Entry 1 is then replaced, so the 8-bit kind has one pixel value
    // that is exactly the match colour.
    std::vector<COLORREF> t(256);
    for (int i = 0; i < 256; ++i) t[i] = RGB(i, i, i);
    t[1] = kMatch;  // white stays the last entry, as in the usual tables
    return t;
}

// Every kind runs through every case of the first test; the second test uses only index 1, the
// 32-bit DIB.
const Kind kKinds[] = {
    {"32-bit bitmap", 0, {}},       {"32-bit DIB", 32, {}}, {"24-bit DIB", 24, {}},
    {"16-bit DIB", 16, {}},         {"8-bit DIB", 8, GreyTableWithRed()},
    {"1-bit DIB", 1, {RGB(0, 0, 0), RGB(255, 255, 255)}},
};

HBITMAP MakeSurface(const Kind& k, int w, int h, void** bits) {
    *bits = nullptr;
    // A bits value of 0 asks for a bitmap compatible with the screen. No pixel pointer comes back,
    // so *bits stays null and Scribble and Raw take their other paths.
    if (k.bits == 0) {
        const HDC screen = GetDC(0);
        const HBITMAP b = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(0, screen);
        return b;
    }
    return MakeDib(w, -h, k.bits, k.table, bits);
}

// The colour that matches on this kind (a mono surface has only black and white).
COLORREF MatchFor(const Kind& k) {
    return k.bits == 1 ? RGB(255, 255, 255) : kMatch;
}

// Random pixels, about half of them the matching colour; 32-bit pixels get random high bytes.
void Scribble(const Kind& k, HDC dc, HBITMAP bmp, void* bits, int w, int h, std::mt19937& rng) {
    gdi::PixelView view;
    std::uint32_t* words = nullptr;
    int stride = 0;
    // A 32-bit DIB row is exactly w words with no padding, so the stride equals the width.
    if (k.bits == 32) {
        words = static_cast<std::uint32_t*>(bits);
        stride = w;
    } else if (k.bits == 0 && gdi::GetPixelView(bmp, &view)) {
        words = view.pixels;
        stride = view.stride;
    }
    const COLORREF match = MatchFor(k);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // One draw decides the hit, so about half the pixels match. A miss draws a random
            // 24-bit colour, which may itself happen to match.
            const bool hit = rng() % 2 == 0;
            if (words) {
                const std::uint32_t colour = hit ? 0xFF0000u : rng() & 0xFFFFFFu;
                // The top byte is random on purpose: the recolouring must compare and write only
                // the low 24 bits, and Raw compares all 32 bits. Only the draw's low byte lands in
                // the top byte.
                words[static_cast<std::ptrdiff_t>(y) * stride + x] = colour | (rng() << 24);
            } else {
                // Other kinds get their colours through the DC, converted to the surface's format;
                // the 1-bit kind gets white for a hit.
                SetPixelV(dc, x, y, hit ? match : RGB(rng() & 255, rng() & 255, rng() & 255));
            }
        }
    }
}

// Raw memory where there is some (high bytes and spare bits included), colours elsewhere.
std::vector<std::uint32_t> Raw(const Kind& k, const MemDC& m, int w, int h) {
    if (k.bits > 0) {
        BITMAP info{};
        GetObject(m.bitmap(), sizeof info, &info);
        // The word count rounds the byte count up, so a last partial word is kept and its unused
        // bytes stay zero. For example, 6 bytes give (6 + 3) / 4 = 2 words.
        std::vector<std::uint32_t> out((static_cast<std::size_t>(info.bmWidthBytes) * h + 3) / 4);
        std::memcpy(out.data(), info.bmBits, static_cast<std::size_t>(info.bmWidthBytes) * h);
        return out;
    }
    gdi::PixelView view;
    if (k.bits == 0 && gdi::GetPixelView(m.bitmap(), &view)) {
        // The view's stride may exceed the width, so only the first w words of each row are taken,
        // in row order.
        std::vector<std::uint32_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(view.pixels[y * view.stride + x]);
        return out;
    }
    // Last resort: per-pixel values read through the MemDC.
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(m.Raw(x, y));
    return out;
}

// The DC's state a case sets up: brush origin, viewport offset and clip.
struct DcSetup {
    POINT brushOrg;
    POINT viewport;
    bool clip;
};

// Every setting goes into the DC before either path runs, so TwoBlits and RecolorMatching both see
// the same origin, viewport, background and clip.
void Apply(HDC dc, const DcSetup& s) {
    SetBrushOrgEx(dc, s.brushOrg.x, s.brushOrg.y, nullptr);
    SetViewportOrgEx(dc, s.viewport.x, s.viewport.y, nullptr);
    // Black is the background TwoBlits copies into its mask DC and puts back afterwards.
    SetBkColor(dc, RGB(0, 0, 0));
    if (s.clip) {
        // The clip is the union of two separate rectangles, so it is not a single rectangle. The
        // DC keeps its own copy, so both regions can be deleted right away.
        const HRGN a = CreateRectRgn(2, 1, 15, 9);
        const HRGN b = CreateRectRgn(20, 12, 37, 30);
        CombineRgn(a, a, b, RGN_OR);
        SelectClipRgn(dc, a);
        DeleteObject(a);
        DeleteObject(b);
    }
}

// The two blits, with the mask bitmap's brush aligned as the DC's own brushes are.
void TwoBlits(HDC dc, const DcSetup& s, RECT r, COLORREF match, HBRUSH maskBrush, COLORREF paint) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The mask is a monochrome bitmap exactly the size of the rectangle; mask pixel (0, 0) stands
    // for logical (r.left, r.top) of dc.
    const HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    const HDC maskDc = CreateCompatibleDC(dc);
    const HGDIOBJ oldMask = SelectObject(maskDc, mask);
    // The mask DC takes dc's background and text colours, so a brush selected there is drawn with
    // the same two colours it would have in dc.
    SetBkColor(maskDc, GetBkColor(dc));
    SetTextColor(maskDc, GetTextColor(dc));
    HGDIOBJ oldMaskBrush = 0;
    if (maskBrush) {
        // Example: origin (3, 5), viewport (-4, 2) and a rectangle at (3, 2) give a mask origin of
        // (3 - (3 - 4), 5 - (2 + 2)) = (4, 1). Mask pixel (0, 0) then sees the brush exactly as
        // device pixel (-1, 4) of dc does.
        oldMaskBrush = SelectObject(maskDc, maskBrush);
        // Mask pixel (0, 0) lies on device (left + viewport) of the DC.
        SetBrushOrgEx(maskDc, s.brushOrg.x - (r.left + s.viewport.x),
                      s.brushOrg.y - (r.top + s.viewport.y), nullptr);
    }
    // With dc's background set to the match colour, the colour-to-monochrome blit gives 1 where a
    // pixel equals it and 0 elsewhere. The old background is kept so it can be restored.
    const COLORREF oldBack = SetBkColor(dc, match);
    // MERGECOPY is pattern AND source, so with a mask brush only matching pixels under the brush's
    // set bits stay 1. Without a brush the comparison is copied unchanged.
    BitBlt(maskDc, 0, 0, w, h, dc, r.left, r.top, maskBrush ? MERGECOPY : SRCCOPY);
    // In the monochrome-to-colour blit, mask 0 becomes the text colour (white) and mask 1 the
    // background (black).
    SetBkColor(dc, RGB(0, 0, 0));
    const COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    const HBRUSH brush = CreateSolidBrush(paint);
    const HGDIOBJ oldBrush = SelectObject(dc, brush);
    // Read as EveryRopFollowsItsTruthTable reads it, table 0xB8 keeps the destination where the
    // source bit is 1 and takes the pattern where it is 0. Since mask 1 arrives as black, matched
    // pixels take the paint brush and all other pixels keep their values, within dc's clip.
    BitBlt(dc, r.left, r.top, w, h, maskDc, 0, 0, 0x00B8074A);
    // Every object is deselected before it is deleted, and dc's colours are put back in reverse
    // order.
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    if (maskBrush) SelectObject(maskDc, oldMaskBrush);
    SelectObject(maskDc, oldMask);
    DeleteDC(maskDc);
    DeleteObject(mask);
}

// Covers every kind, mask brush, DC setup and rectangle, 6 x 6 x 3 x 4 = 432 scenes. Each scene is
// recoloured once with fast paths and once without, and both results are compared with the
// two-blit memory.
TEST_F(RecolorTest, OnePassGivesWhatTheTwoBlitsGiveOnEveryFormat) {
    constexpr int kW = 40, kH = 32;
    const HBITMAP checker =
        MonoFromRows({"01010101", "10101010", "01010101", "10101010", "01010101", "10101010",
                      "01010101", "10101010"});
    const HBITMAP odd = MonoFromRows({"110", "011", "000", "101", "111"});
    const HBRUSH checkerBrush = CreatePatternBrush(checker);
    const HBRUSH oddBrush = CreatePatternBrush(odd);
    const HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(255, 255, 255));
    const HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    const HBRUSH light = CreateSolidBrush(RGB(200, 220, 240));
    struct Mask {
        const char* name;
        HBRUSH brush;
    };
    // A null brush means no mask, so TwoBlits uses the plain SRCCOPY comparison.
    const Mask masks[] = {{"no mask", 0},         {"checker", checkerBrush}, {"5x3", oddBrush},
                          {"hatch", hatch},       {"black", black},          {"light", light}};
    const DcSetup setups[] = {
        {{0, 0}, {0, 0}, false},
        {{3, 5}, {-4, 2}, false},
        {{-7, 11}, {1, -3}, true},
    };
    // The rectangles are the whole surface, one inside it, one running off the top, left and
    // bottom, and one running past the right edge at 40.
    const RECT rects[] = {{0, 0, kW, kH}, {3, 2, 29, 23}, {-6, -5, 17, 50}, {35, 1, 60, 7}};
    std::mt19937 rng(20261213);
    for (const Kind& k : kKinds) {
        for (const Mask& m : masks) {
            for (const DcSetup& s : setups) {
                for (const RECT& r : rects) {
                    void* bitsA = nullptr;
                    void* bitsB = nullptr;
                    MemDC expected(MakeSurface(k, kW, kH, &bitsA));
                    // The generator state before Scribble is saved, so each later run rebuilds the
                    // identical picture, top bytes included.
                    const std::mt19937 start = rng;
                    Scribble(k, expected.dc(), expected.bitmap(), bitsA, kW, kH, rng);
                    Apply(expected.dc(), s);
                    // The paint colour is drawn once and used by both runs, because the runs
                    // restore the generator only to its state before Scribble.
                    const COLORREF paint = RGB(rng() & 255, rng() & 255, rng() & 255);
                    const COLORREF match = MatchFor(k);
                    TwoBlits(expected.dc(), s, r, match, m.brush, paint);
                    const std::vector<std::uint32_t> want = Raw(k, expected, kW, kH);
                    // Each path must reproduce the two-blit memory on its own.
                    for (const bool fast : {true, false}) {
                        gdi::detail::SetFastPathsEnabled(fast);
                        MemDC again(MakeSurface(k, kW, kH, &bitsB));
                        rng = start;
                        Scribble(k, again.dc(), again.bitmap(), bitsB, kW, kH, rng);
                        Apply(again.dc(), s);
                        EXPECT_TRUE(gdi::RecolorMatching(again.dc(), r.left, r.top,
                                                         r.right - r.left, r.bottom - r.top,
                                                         match, m.brush, paint));
                        EXPECT_EQ(Raw(k, again, kW, kH), want)
                            << k.name << ", " << m.name << ", origin " << s.brushOrg.x
                            << ", viewport " << s.viewport.x << ", clip " << s.clip
                            << ", rect " << r.left << "," << r.top << (fast ? "" : " (general)");
                    }
                    // The fast paths are switched back on, so the next case and later tests start
                    // from that setting.
                    gdi::detail::SetFastPathsEnabled(true);
                }
            }
        }
    }
    for (const HBRUSH b : {checkerBrush, oddBrush, hatch, black, light}) DeleteObject(b);
    DeleteObject(checker);
    DeleteObject(odd);
}

TEST_F(RecolorTest, RectanglesFromAnywhereInTheIntRangeRecolourOnlyWhatIsVisible) {
    constexpr int kW = 24, kH = 16;
    // kKinds[1] is the 32-bit DIB, whose whole memory Raw reads.
    const Kind& k = kKinds[1];
    std::mt19937 rng(7);
    const std::mt19937 start = rng;
    void* bits = nullptr;
    MemDC whole(MakeSurface(k, kW, kH, &bits));
    Scribble(k, whole.dc(), whole.bitmap(), bits, kW, kH, rng);
    // Recolouring the whole surface with no mask gives the result every case that covers the
    // surface must reach.
    ASSERT_TRUE(gdi::RecolorMatching(whole.dc(), 0, 0, kW, kH, kMatch, 0, RGB(1, 2, 3)));
    const std::vector<std::uint32_t> want = Raw(k, whole, kW, kH);
    struct Case {
        int x, y, w, h;
    };
    // INT_MIN + INT_MAX = -1, so the first case ends before column 0. The second spans -1000000000
    // to 1147483647 and rows -5 to 95, covering all of 24 x 16. The third runs back from (24, 16)
    // by 2^31 and covers everything. In the fourth, INT_MAX + INT_MIN + 1 = 0, so it spans 0 to
    // INT_MAX.
    const Case cases[] = {
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // reaches -2 only: nothing visible
        {-1000000000, -5, INT_MAX, 100},
        {kW, kH, INT_MIN, INT_MIN},  // negative sizes run back over the surface
        {INT_MAX, 0, INT_MIN + 1, kH},
    };
    for (const Case& c : cases) {
        rng = start;
        MemDC m(MakeSurface(k, kW, kH, &bits));
        Scribble(k, m.dc(), m.bitmap(), bits, kW, kH, rng);
        const std::vector<std::uint32_t> before = Raw(k, m, kW, kH);
        EXPECT_TRUE(gdi::RecolorMatching(m.dc(), c.x, c.y, c.w, c.h, kMatch, 0, RGB(1, 2, 3)));
        // Only the first case leaves the surface as Scribble drew it; every other case covers the
        // whole surface.
        const bool none = c.x == INT_MIN;
        EXPECT_EQ(Raw(k, m, kW, kH), none ? before : want) << c.x << "," << c.y;
    }
}

// Each instruction set's kernel against the plain rule, over row lengths that end inside and
// outside its vector steps and masks with every bit pattern.
TEST(RecolorKernelTest, EveryInstructionSetRecoloursARowAlike) {
    // There is room for four kernels; RecolorKernels reports how many it filled, and at least one
    // is required.
    gdi::detail::RecolorRowFn kernels[4];
    const int count = gdi::detail::RecolorKernels(kernels, 4);
    ASSERT_GE(count, 1);
    std::mt19937 rng(11);
    constexpr std::uint32_t kKey = 0x123456, kInk = 0xABCDEF;
    // Widths 0 to 70, the empty row included, end both on and between the kernels' vector steps.
    for (int w = 0; w <= 70; ++w) {
        std::vector<std::uint32_t> row(static_cast<std::size_t>(w));
        // Half the pixels are the key, and every pixel gets a random top byte that must not stop a
        // key from matching.
        for (std::uint32_t& p : row) p = (rng() % 2 ? kKey : rng() & 0xFFFFFF) | (rng() << 24);
        // One mask bit per pixel, rounded up to whole 16-bit words; for example, width 17 gives 4
        // bytes.
        std::vector<std::uint8_t> bits((static_cast<std::size_t>(w) + 15) / 16 * 2);
        for (std::uint8_t& b : bits) b = static_cast<std::uint8_t>(rng());
        for (const bool masked : {false, true}) {
            std::vector<std::uint32_t> want = row;
            for (int i = 0; i < w; ++i) {
                // Bit i is bit i % 8 of byte i / 8, least significant bit first. When masked is
                // false no mask pointer is passed and every pixel can be recoloured.
                const bool on = !masked || ((bits[i / 8] >> (i % 8)) & 1);
                const std::uint32_t v = row[i] & 0xFFFFFF;
                // The model clears the top byte of every pixel, matched or not, and writes kInk
                // only where the low 24 bits equal kKey and the pixel is enabled.
                want[i] = v == kKey && on ? kInk : v;
            }
            for (int k = 0; k < count; ++k) {
                std::vector<std::uint32_t> got = row;
                // Every kernel starts from the same fresh copy of the row.
                kernels[k](got.data(), masked ? bits.data() : nullptr, w, kKey, kInk);
                EXPECT_EQ(got, want) << "kernel " << k << ", width " << w << ", masked " << masked;
            }
        }
    }
}

// Blits between monochrome bitmaps copy bits instead of comparing colours, so there the two
// blits mean something else; the recolouring still recolours.
TEST_F(RecolorTest, OnAMonochromeBitmapWhiteUnderTheMaskTakesThePaint) {
    // SetPixelV below overwrites every pixel: rows 0 and 1 are white in columns 0-3 and black
    // after that, and row 2 is all white.
    MemDC m(MonoFromRows({"11110000", "11110000", "11111111"}));
    const HBITMAP checker = MonoFromRows({"01", "10"});
    const HBRUSH brush = CreatePatternBrush(checker);
    for (const bool fast : {true, false}) {
        gdi::detail::SetFastPathsEnabled(fast);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 8; ++x)
                SetPixelV(m.dc(), x, y, y == 2 || x < 4 ? RGB(255, 255, 255) : RGB(0, 0, 0));
        // Only rows 0 and 1 lie in the rectangle, and white is the colour to match; the dark paint
        // reads back as not white.
        EXPECT_TRUE(gdi::RecolorMatching(m.dc(), 0, 0, 8, 2, RGB(255, 255, 255), brush,
                                         RGB(10, 20, 30)));
        std::string rows;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 8; ++x) rows += m.Raw(x, y) == RGB(255, 255, 255) ? '1' : '0';
            rows += '/';
        }
        // White pixels lose their white where the checker row has '1', columns 1 and 3 in row 0
        // and columns 0 and 2 in row 1. The black half and row 2 are unchanged.
        EXPECT_EQ(rows, "10100000/01010000/11111111/") << (fast ? "" : " (general)");
    }
    gdi::detail::SetFastPathsEnabled(true);
    DeleteObject(brush);
    DeleteObject(checker);
}

TEST_F(RecolorTest, RefusesADcWithoutBitmapAndAnUnknownBrush) {
    // A 4 x 4 surface filled with the match colour, so any recolouring would show.
    MemDC m(4, 4, RGB(255, 0, 0));
    const HBRUSH gone = CreateSolidBrush(RGB(0, 0, 0));
    // The brush handle is deleted before use, so RecolorMatching must refuse it and leave pixel
    // (0, 0) red.
    DeleteObject(gone);
    EXPECT_FALSE(gdi::RecolorMatching(m.dc(), 0, 0, 4, 4, kMatch, gone, RGB(0, 0, 255)));
    EXPECT_EQ(m.At(0, 0), kMatch);
    // A null DC is refused as well.
    EXPECT_FALSE(gdi::RecolorMatching(0, 0, 0, 4, 4, kMatch, 0, RGB(0, 0, 255)));
    // With a null brush the same call succeeds, and the last pixel takes the paint.
    EXPECT_TRUE(gdi::RecolorMatching(m.dc(), 0, 0, 4, 4, kMatch, 0, RGB(0, 0, 255)));
    EXPECT_EQ(m.At(3, 3), RGB(0, 0, 255));
}

}  // namespace
}  // namespace gditest
