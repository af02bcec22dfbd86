// The blitter's fast paths against its general evaluator, pixman style: fixed-seed random
// scenes (formats, colours, brushes, clips, overlapping copies, stretches) run once with the
// fast paths and once without, each ending in a checksum of the destination's memory.
#include <cstring>
#include <iterator>
#include <random>

#include "Blitter.h"
#include "GdiTestSupport.h"

namespace gditest {
namespace {

// Rgb32 and Mono come from CreateBitmap, and the Dib kinds are DIB sections. kNames in Name must
// follow this order.
enum class Fmt { Rgb32, Mono, Dib1, Dib4, Dib8, Dib24, Dib32, Dib16 };
constexpr Fmt kAllFormats[] = {Fmt::Rgb32, Fmt::Mono,  Fmt::Dib1,  Fmt::Dib4,
                               Fmt::Dib8,  Fmt::Dib24, Fmt::Dib32, Fmt::Dib16};

const char* Name(Fmt f) {
    static const char* const kNames[] = {"rgb32", "mono",  "dib1",  "dib4",
                                         "dib8",  "dib24", "dib32", "dib16"};
    return kNames[static_cast<int>(f)];
}

using Rng = std::mt19937;

// Both bounds are inclusive, so Uniform(rng, 0, 3) == 0 is one chance in four.
int Uniform(Rng& rng, int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
COLORREF RandomColour(Rng& rng) {
    // Random low 24 bits; the COLORREF's top byte stays zero.
    return static_cast<COLORREF>(rng() & 0xFFFFFF);
}

// One surface selected into its own memory DC. bits and bytes are set only for DIB kinds, which
// lets Checksum hash their memory directly.
struct Image {
    HBITMAP bmp = 0;
    HDC dc = 0;
    HGDIOBJ old = 0;
    void* bits = nullptr;
    std::size_t bytes = 0;
    int w = 0, h = 0;
    Fmt fmt = Fmt::Rgb32;

    // Puts the DC's first bitmap back before deleting the DC and then the bitmap.
    void Release() {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

Image MakeImage(Fmt fmt, int w, int h, Rng& rng) {
    Image img;
    img.fmt = fmt;
    img.w = w;
    img.h = h;
    if (fmt == Fmt::Rgb32 || fmt == Fmt::Mono) {
        const int bpp = fmt == Fmt::Mono ? 1 : 32;
        // CreateBitmap rows are padded to whole 16-bit words: a 5-pixel mono row takes 2 bytes,
        // and a 5-pixel 32-bit row takes 20.
        const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 15) / 16 * 2;
        std::vector<std::uint8_t> data(stride * h);
        // Screen-compatible pixels sometimes carry a high byte: it must travel the same way.
        const bool highByte = Uniform(rng, 0, 3) == 0;
        for (std::size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<std::uint8_t>(rng());
            // Without highByte, every fourth byte, the top byte of each 32-bit pixel, is cleared.
            if (bpp == 32 && i % 4 == 3 && !highByte) data[i] = 0;
        }
        img.bmp = CreateBitmap(w, h, 1, bpp, data.data());
    } else {
        const int bits = fmt == Fmt::Dib1    ? 1
                         : fmt == Fmt::Dib4  ? 4
                         : fmt == Fmt::Dib8  ? 8
                         : fmt == Fmt::Dib24 ? 24
                         : fmt == Fmt::Dib16 ? 16
                                             : 32;
        std::vector<COLORREF> table;
        if (bits <= 8) {
            // 8-bit tables get a random size from 2 to 256, so random pixel bytes can index past
            // the table's end; 1-bit and 4-bit tables are full.
            const int n = bits == 8 ? Uniform(rng, 2, 256) : 1 << bits;
            for (int i = 0; i < n; ++i) table.push_back(RandomColour(rng));
            if (Uniform(rng, 0, 2) == 0) table[n - 1] = table[0];  // duplicate entries
        }
        // The sign of the height passed to MakeDib is chosen at random for each image.
        img.bmp = MakeDib(w, Uniform(rng, 0, 1) ? h : -h, bits, table, &img.bits);
        // Rows are padded to four bytes: 5 pixels at 4 bits make 20 bits, so 4 bytes a row. The
        // random fill covers the padding too.
        img.bytes = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4 * h;
        auto* p = static_cast<std::uint8_t*>(img.bits);
        for (std::size_t i = 0; i < img.bytes; ++i) p[i] = static_cast<std::uint8_t>(rng());
    }
    img.dc = CreateCompatibleDC(0);
    img.old = SelectObject(img.dc, img.bmp);
    return img;
}

std::uint64_t Checksum(const Image& img) {
    // Uses the same start value as the totals in CompareFastAndGeneral.
    std::uint64_t h = 1469598103934665603ull;
    // DIB memory is hashed whole, padding included.
    if (img.bits) return Fnv(h, img.bits, img.bytes);
    gdi::PixelView view;
    if (gdi::GetPixelView(img.bmp, &view)) {
        for (int y = 0; y < view.height; ++y)
            h = Fnv(h, view.pixels + y * view.stride, view.width * 4u);
        return h;
    }
    std::vector<std::uint32_t> rgb;
    int w, hgt;
    // Last resort: the bitmap read out as RGB values.
    gdi::ReadBitmapRgb(img.bmp, &rgb, &w, &hgt);
    return Fnv(h, rgb.data(), rgb.size() * 4);
}

struct Case {
    std::uint32_t seed = 0;
    DWORD rop = SRCCOPY;
    Fmt src = Fmt::Rgb32;
    Fmt dst = Fmt::Rgb32;
    bool stretch = false;
    bool sameImage = false;  // source and destination DC are one
    bool whole = false;      // equal sizes, the whole bitmap, no clip: one long row
};

// The fields that pick the scene; given them, the seed rebuilds everything else for a failure
// report.
std::string Describe(const Case& c) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "seed %u rop %06lx %s -> %s%s%s", c.seed,
                  static_cast<unsigned long>(c.rop), Name(c.src), Name(c.dst),
                  c.stretch ? " stretch" : "", c.sameImage ? " same" : "");
    if (c.whole) std::snprintf(buf + std::strlen(buf), sizeof buf - std::strlen(buf), " whole");
    return buf;
}

HBRUSH RandomBrush(Rng& rng) {
    // Four outcomes: an 8 x 8 monochrome pattern, a 5 x 3 colour pattern, or, with two chances in
    // four, a solid brush.
    switch (Uniform(rng, 0, 3)) {
        case 0: {
            // 16 bytes: 8 rows of 1 byte, each padded to a 2-byte word.
            std::vector<std::uint8_t> bits(16);
            for (auto& b : bits) b = static_cast<std::uint8_t>(rng());
            const HBITMAP pat = CreateBitmap(8, 8, 1, 1, bits.data());
            const HBRUSH b = CreatePatternBrush(pat);
            // The pattern bitmap is deleted at once; the returned brush is still selected and used
            // afterwards.
            DeleteObject(pat);
            return b;
        }
        case 1: {
            std::vector<std::uint32_t> px(5 * 3);
            for (auto& p : px) p = rng() & 0xFFFFFF;
            const HBITMAP pat = CreateBitmap(5, 3, 1, 32, px.data());
            const HBRUSH b = CreatePatternBrush(pat);
            DeleteObject(pat);
            return b;
        }
        default:
            // Often black or white, so monochrome destinations see both.
            return CreateSolidBrush(Uniform(rng, 0, 1) ? RandomColour(rng)
                                                       : (Uniform(rng, 0, 1) ? 0xFFFFFF : 0));
    }
}

// One scene; returns the checksum of the destination afterwards.
std::uint64_t RunCase(const Case& c, bool fast) {
    gdi::detail::SetFastPathsEnabled(fast);
    Rng rng(c.seed);
    // Every draw comes from c.seed in a fixed order, and fast changes none of them, so both runs
    // of a case build the same scene. Whole scenes are up to 150 pixels wide to give long rows.
    const int dw = Uniform(rng, 1, c.whole ? 150 : 40), dh = Uniform(rng, 1, 12);
    Image dst = MakeImage(c.dst, dw, dh, rng);
    // sameImage copies dst's handles, so both share one bitmap and DC, and only dst is released
    // later.
    Image src = c.sameImage ? dst
                : c.whole   ? MakeImage(c.src, dw, dh, rng)
                            : MakeImage(c.src, Uniform(rng, 1, 40), Uniform(rng, 1, 12), rng);

    // The source's background is often one of its own pixels, so the monochrome rule bites.
    const COLORREF bk = Uniform(rng, 0, 2) ? GetPixel(src.dc, Uniform(rng, 0, src.w - 1),
                                                      Uniform(rng, 0, src.h - 1))
                                           : RandomColour(rng);
    // Two times in three bk is one of the source's own pixels, so blits to monochrome see pixels
    // both equal to the background and different from it.
    SetBkColor(src.dc, bk);
    SetTextColor(src.dc, RandomColour(rng));
    // On a shared DC the source colours just set are the destination's too.
    if (!c.sameImage) {
        SetBkColor(dst.dc, RandomColour(rng));
        SetTextColor(dst.dc, RandomColour(rng));
    }
    const HBRUSH brush = RandomBrush(rng);
    const HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
    // Whole scenes skip viewport, clip and offsets: one blit of the full bitmap at (0, 0).
    if (c.whole) {
        BitBlt(dst.dc, 0, 0, dw, dh, src.dc, 0, 0, c.rop);
        const std::uint64_t sum = Checksum(dst);
        SelectObject(dst.dc, oldBrush);
        DeleteObject(brush);
        src.Release();
        dst.Release();
        gdi::detail::SetFastPathsEnabled(true);
        return sum;
    }
    SetViewportOrgEx(dst.dc, Uniform(rng, -2, 2), Uniform(rng, -2, 2), nullptr);
    // Half the scenes clip, a quarter by intersecting and a quarter by excluding a random
    // rectangle that can reach beyond the surface.
    switch (Uniform(rng, 0, 3)) {
        case 0:
            IntersectClipRect(dst.dc, Uniform(rng, -3, dw), Uniform(rng, -3, dh),
                              Uniform(rng, 0, dw + 3), Uniform(rng, 0, dh + 3));
            break;
        case 1:
            ExcludeClipRect(dst.dc, Uniform(rng, -3, dw), Uniform(rng, -3, dh),
                            Uniform(rng, 0, dw + 3), Uniform(rng, 0, dh + 3));
            break;
        default:
            break;
    }

    // Positions can start up to 5 pixels before either surface.
    const int x = Uniform(rng, -5, dw), y = Uniform(rng, -5, dh);
    const int xs = Uniform(rng, -5, src.w), ys = Uniform(rng, -5, src.h);
    if (c.stretch) {
        int w = Uniform(rng, 1, 50), h = Uniform(rng, 1, 16), ws = Uniform(rng, 1, 45),
            hs = Uniform(rng, 1, 14);
        // One time in five the destination width is negative, and separately the source height is,
        // which mirrors the stretch.
        if (Uniform(rng, 0, 4) == 0) w = -w;
        if (Uniform(rng, 0, 4) == 0) hs = -hs;
        StretchBlt(dst.dc, x, y, w, h, src.dc, xs, ys, ws, hs, c.rop);
    } else {
        BitBlt(dst.dc, x, y, Uniform(rng, 1, 45), Uniform(rng, 1, 14), src.dc, xs, ys, c.rop);
    }
    const std::uint64_t sum = Checksum(dst);

    SelectObject(dst.dc, oldBrush);
    DeleteObject(brush);
    if (!c.sameImage) src.Release();
    dst.Release();
    gdi::detail::SetFastPathsEnabled(true);
    return sum;
}

// Runs every case both ways; fails with the first few differing scenes and on the totals.
void CompareFastAndGeneral(const std::vector<Case>& cases) {
    std::uint64_t fastTotal = 1469598103934665603ull, generalTotal = fastTotal;
    int reported = 0;
    for (const Case& c : cases) {
        // Each case runs with fast paths first, then general; RunCase sets and resets the switch
        // itself.
        const std::uint64_t f = RunCase(c, true), g = RunCase(c, false);
        fastTotal = Fnv(fastTotal, &f, sizeof f);
        generalTotal = Fnv(generalTotal, &g, sizeof g);
        // At most five differing scenes are named, while the totals still catch any difference.
        if (f != g && reported++ < 5) ADD_FAILURE() << "fast path differs: " << Describe(c);
    }
    // The totals chain every scene's checksum, so a single difference changes them.
    EXPECT_EQ(fastTotal, generalTotal) << cases.size() << " scenes";
}

class RopSuite : public GdiTest {};

TEST_F(RopSuite, FastPathsMatchTheGeneralEvaluatorOnTheirOwnCases) {
    // With patterns and destination only: DPa, PATINVERT, DPo and Pn (tiled brushes on a
    // monochrome destination have a path of their own); with all three, PSDPxax (a mask's
    // recolouring) and MERGECOPY (a tiled brush over colour to monochrome).
    const DWORD rops[] = {SRCCOPY,    SRCAND,     SRCPAINT,   SRCINVERT,  0x00220326,
                          PATCOPY,    BLACKNESS,  WHITENESS,  0x00A000C9, PATINVERT,
                          0x00FA0089, 0x000F0001, 0x00B8074A, MERGECOPY};
    // 14 operations over 3 x 3 format pairs, 40 scenes each, make 5040 scenes; every third scene
    // with equal formats blits a bitmap onto itself.
    const Fmt formats[] = {Fmt::Rgb32, Fmt::Mono, Fmt::Dib32};
    std::vector<Case> cases;
    std::uint32_t seed = 1;
    for (DWORD rop : rops) {
        for (Fmt s : formats) {
            for (Fmt d : formats) {
                for (int i = 0; i < 40; ++i) {
                    Case c;
                    c.seed = seed++;
                    c.rop = rop;
                    c.src = s;
                    c.dst = d;
                    c.sameImage = s == d && i % 3 == 0;
                    cases.push_back(c);
                }
            }
        }
    }
    // The two-colour DIB steps of the disabled look.
    for (auto [s, d] :
         {std::pair{Fmt::Rgb32, Fmt::Dib1}, {Fmt::Dib32, Fmt::Dib1}, {Fmt::Dib1, Fmt::Mono}}) {
        // 150 plain copies for each of the three format pairs.
        for (int i = 0; i < 150; ++i) {
            Case c;
            c.seed = seed++;
            c.rop = SRCCOPY;
            c.src = s;
            c.dst = d;
            cases.push_back(c);
        }
    }
    // Copies within one bitmap, where the fast paths must order rows as the general one does.
    for (Fmt f : {Fmt::Rgb32, Fmt::Mono, Fmt::Dib32, Fmt::Dib8}) {
        for (int i = 0; i < 150; ++i) {
            Case c;
            c.seed = seed++;
            // Every fifth copy XORs instead of copying.
            c.rop = i % 5 ? SRCCOPY : SRCINVERT;
            c.src = c.dst = f;
            c.sameImage = true;
            cases.push_back(c);
        }
    }
    CompareFastAndGeneral(cases);
}

// Whole-bitmap blits run as one long row through the vector loops, with every length of tail.
TEST_F(RopSuite, FastPathsMatchOnWholeBitmaps) {
    // 8 operations x 9 pairs x 25 scenes = 1800, each a single full-size blit up to 150 pixels
    // wide.
    const DWORD rops[] = {SRCCOPY,    SRCAND,  SRCPAINT,   SRCINVERT,
                          0x00220326, PATCOPY, 0x00B8074A, MERGECOPY};
    const Fmt formats[] = {Fmt::Rgb32, Fmt::Mono, Fmt::Dib32};
    std::vector<Case> cases;
    // Seed ranges do not overlap between tests: 1 to 6090, then from 30000, 50000 and 100000.
    std::uint32_t seed = 30000;
    for (DWORD rop : rops) {
        for (Fmt s : formats) {
            for (Fmt d : formats) {
                for (int i = 0; i < 25; ++i) {
                    Case c;
                    c.seed = seed++;
                    c.rop = rop;
                    c.src = s;
                    c.dst = d;
                    c.whole = true;
                    cases.push_back(c);
                }
            }
        }
    }
    CompareFastAndGeneral(cases);
}

TEST_F(RopSuite, StretchFastPathsMatchTheGeneralEvaluator) {
    std::vector<Case> cases;
    std::uint32_t seed = 50000;
    // 3 x 4 x 3 x 30 = 1080 stretches; every sixth scene with equal formats stretches within one
    // bitmap.
    for (DWORD rop : {SRCCOPY, SRCAND, SRCINVERT}) {
        for (Fmt s : {Fmt::Rgb32, Fmt::Mono, Fmt::Dib32, Fmt::Dib8}) {
            for (Fmt d : {Fmt::Rgb32, Fmt::Mono, Fmt::Dib32}) {
                for (int i = 0; i < 30; ++i) {
                    Case c;
                    c.seed = seed++;
                    c.rop = rop;
                    c.src = s;
                    c.dst = d;
                    c.stretch = true;
                    c.sameImage = s == d && i % 6 == 0;
                    cases.push_back(c);
                }
            }
        }
    }
    CompareFastAndGeneral(cases);
}

// Monochrome sources on colour with the colours paints use: white and black (the kernels
// have lanes of their own for a black text colour, and for the mask recolouring's white on
// black), and random colours; every width up to three vector steps and more, destinations
// with and without a high byte.
TEST_F(RopSuite, MonochromeToColourWithBlackAndWhiteMatchesTheGeneralEvaluator) {
    const DWORD rops[] = {0x00B8074A, SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, 0x00220326};
    Rng rng(77);
    std::uint64_t sums[2] = {1469598103934665603ull, 1469598103934665603ull};
    for (int i = 0; i < 360; ++i) {
        // Widths cycle through 1 to 40, so each row length appears once every 40 scenes.
        const int w = 1 + i % 40, h = Uniform(rng, 1, 5);
        const std::uint32_t seed = static_cast<std::uint32_t>(rng());
        // Text and background are each independently white, black or one random colour.
        const COLORREF colours[] = {RGB(255, 255, 255), 0, RandomColour(rng)};
        const COLORREF text = colours[Uniform(rng, 0, 2)];
        const COLORREF back = colours[Uniform(rng, 0, 2)];
        const COLORREF paint = RandomColour(rng);
        const DWORD rop = rops[i % std::size(rops)];
        for (const bool fast : {true, false}) {
            gdi::detail::SetFastPathsEnabled(fast);
            // local is seeded the same for both runs, so destination and mask are identical.
            Rng local(seed);
            Image dst = MakeImage(Fmt::Rgb32, w, h, local);
            Image mask = MakeImage(Fmt::Mono, w, h, local);
            SetTextColor(dst.dc, text);
            SetBkColor(dst.dc, back);
            const HBRUSH brush = CreateSolidBrush(paint);
            const HGDIOBJ old = SelectObject(dst.dc, brush);
            BitBlt(dst.dc, 0, 0, w, h, mask.dc, 0, 0, rop);
            const std::uint64_t sum = Checksum(dst);
            // sums[1] collects the fast runs and sums[0] the general ones.
            sums[fast] = Fnv(sums[fast], &sum, sizeof sum);
            SelectObject(dst.dc, old);
            DeleteObject(brush);
            mask.Release();
            dst.Release();
        }
    }
    gdi::detail::SetFastPathsEnabled(true);
    EXPECT_EQ(sums[1], sums[0]);
}

TEST_F(RopSuite, AllRopsOnAllFormatPairs) {
    std::vector<Case> cases;
    std::uint32_t seed = 100000;
    // All 256 truth tables x 64 format pairs make 16384 scenes, about one in seven of them a
    // stretch.
    for (int table = 0; table < 256; ++table) {
        for (Fmt s : kAllFormats) {
            for (Fmt d : kAllFormats) {
                Case c;
                c.seed = seed++;
                // Only the truth-table byte, bits 16-23, is set; the low word is zero.
                c.rop = static_cast<DWORD>(table) << 16;
                c.src = s;
                c.dst = d;
                c.stretch = seed % 7 == 0;
                cases.push_back(c);
            }
        }
    }
    CompareFastAndGeneral(cases);
}

// The evaluator against a bit-by-bit reading of each truth table, on colour and monochrome.
TEST_F(RopSuite, EveryRopFollowsItsTruthTable) {
    // Three fixed colours; all 24 bits of each result are checked against the model.
    constexpr COLORREF kP = RGB(0x0F, 0x33, 0x55), kS = RGB(0xF0, 0x0F, 0x3C),
                       kD = RGB(0xCC, 0xAA, 0x5A);
    // Result bit b is bit 4P + 2S + D of the table, with P, S and D taken from bit b of each
    // input. For example, table 0xCC has bits 2, 3, 6 and 7 set, exactly the indices with S = 1,
    // so its result is S.
    auto reference = [](int table, std::uint32_t p, std::uint32_t s, std::uint32_t d, int bits) {
        std::uint32_t r = 0;
        for (int b = 0; b < bits; ++b) {
            const int index = ((p >> b & 1) << 2) | ((s >> b & 1) << 1) | (d >> b & 1);
            r |= static_cast<std::uint32_t>((table >> index) & 1) << b;
        }
        return r;
    };
    MemDC src(1, 1, kS);
    const HBRUSH brush = CreateSolidBrush(kP);
    // Source bits 0011 against destination bits 0101 make x >> 1 the source bit and x & 1 the
    // destination bit, so four pixels cover every S, D pair. The black and white brushes supply P
    // = 0 and 1.
    MemDC monoSrc(MonoFromRows({"0011"}));
    const HBRUSH monoBrushes[2] = {CreateSolidBrush(0), CreateSolidBrush(0xFFFFFF)};
    for (int table = 0; table < 256; ++table) {
        const DWORD rop = static_cast<DWORD>(table) << 16;
        MemDC dst(1, 1, kD);
        const HGDIOBJ old = SelectObject(dst.dc(), brush);
        BitBlt(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, rop);
        EXPECT_EQ(dst.At(0, 0), reference(table, kP, kS, kD, 24)) << "rop " << table;
        SelectObject(dst.dc(), old);

        // Monochrome: all eight input combinations over two pattern rows.
        for (int p = 0; p < 2; ++p) {
            // A fresh destination for each brush, since the blit overwrites it.
            MemDC mono(MonoFromRows({"0101"}));
            const HGDIOBJ oldMono = SelectObject(mono.dc(), monoBrushes[p]);
            BitBlt(mono.dc(), 0, 0, 4, 1, monoSrc.dc(), 0, 0, rop);
            for (int x = 0; x < 4; ++x) {
                const std::uint32_t expected = reference(table, p, x >> 1, x & 1, 1);
                // A set result bit reads back as white.
                EXPECT_EQ(mono.At(x, 0), expected ? 0xFFFFFFu : 0u)
                    << "rop " << table << " p " << p << " x " << x;
            }
            SelectObject(mono.dc(), oldMono);
        }
    }
    DeleteObject(brush);
    DeleteObject(monoBrushes[0]);
    DeleteObject(monoBrushes[1]);
}

TEST_F(RopSuite, OverlappingCopiesWithinOneBitmap) {
    // Each direction of overlap, on colour and monochrome: the result equals a copy through a
    // separate bitmap.
    for (bool mono : {false, true}) {
        for (auto [dx, dy] :
             {std::pair{2, 1}, {-2, -1}, {3, 0}, {-3, 0}, {0, 2}, {0, -2}, {1, -1}}) {
            // Each direction, and colour versus monochrome, gets its own seed.
            Rng rng(static_cast<std::uint32_t>(dx * 31 + dy + (mono ? 1000 : 0)));
            Image img = MakeImage(mono ? Fmt::Mono : Fmt::Rgb32, 12, 6, rng);
            // copy keeps the image as it was before the overlapping blit, so expected is built
            // from unchanged source pixels.
            MemDC copy(12, 6);
            BitBlt(copy.dc(), 0, 0, 12, 6, img.dc, 0, 0, SRCCOPY);
            MemDC expected(12, 6);
            BitBlt(expected.dc(), 0, 0, 12, 6, img.dc, 0, 0, SRCCOPY);
            BitBlt(expected.dc(), 2 + dx, 2 + dy, 7, 3, copy.dc(), 2, 2, SRCCOPY);
            // The 7 x 3 block at (2, 2) moves by (dx, dy). With (2, 1) it lands at (4, 3), sharing
            // columns 4-8 and rows 3-4 with its own source.
            BitBlt(img.dc, 2 + dx, 2 + dy, 7, 3, img.dc, 2, 2, SRCCOPY);
            MemDC result(12, 6);
            // img is read out through a separate blit so it can be compared pixel by pixel.
            BitBlt(result.dc(), 0, 0, 12, 6, img.dc, 0, 0, SRCCOPY);
            EXPECT_EQ(result.Pixels(), expected.Pixels())
                << dx << "," << dy << (mono ? " mono" : "");
            img.Release();
        }
    }
}

}  // namespace
}  // namespace gditest
