/*
 * Moves pixels between a surface's packed rows and 32-bit values, and between those native values
 * and 0xRRGGBB colours. FetchRow and StoreRow copy n pixels of a row in and out of a buffer.
 * NativeToRgb and RgbToNearestNative translate using the surface's table, which holds palette
 * colours for indexed formats and three channel masks for Bits16. Drawing code fetches a row,
 * converts it to RGB, changes it, converts back and stores it. Mono rows hold one byte per pixel,
 * and colour matching everywhere uses squared RGB distance.
 */
#include "Pixels.h"

#include <cstring>

namespace gdi::detail {

// Mono is all ones because FetchRow yields 0xFFFFFFFF for a set pixel.
std::uint32_t NativeMask(PixelFormat f) {
    switch (f) {
        case PixelFormat::Mono:
        case PixelFormat::Rgb32:
            return 0xFFFFFFFFu;
        case PixelFormat::Index1:
            return 0x1u;
        case PixelFormat::Index4:
            return 0xFu;
        case PixelFormat::Index8:
            return 0xFFu;
        case PixelFormat::Bgr24:
            return 0xFFFFFFu;
        case PixelFormat::Bits16:
            return 0xFFFFu;
    }
    return 0;
}

namespace {

// The position and width of one contiguous run of bits in a channel mask.
struct Channel {
    int shift = 0;
    int bits = 0;
};

// shift is the lowest set bit and bits the length of the run of ones from there. For example
// 0x07E0 gives shift 5 and bits 6. A zero mask returns early, since the first loop would never
// end.
Channel ChannelOf(std::uint32_t mask) {
    Channel c;
    if (mask == 0) return c;
    while (!((mask >> c.shift) & 1u)) ++c.shift;
    while (c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1u)) ++c.bits;
    return c;
}

// A channel of `bits` bits widened to 8 by repeating its high bits, so that full stays full.
std::uint32_t Widen(std::uint32_t v, int bits) {
    std::uint32_t out = 0;
    for (int have = 0; have < 8; have += bits) {
        const int shift = 8 - bits - have;
        out |= shift >= 0 ? v << shift : v >> -shift;
    }
    return out & 0xFFu;
}

// masks[0], masks[1] and masks[2] give red, green and blue, placed at bits 16, 8 and 0. A channel
// with a zero mask reads as 0.
std::uint32_t MaskedToRgb(const std::uint32_t* masks, std::uint32_t v) {
    std::uint32_t rgb = 0;
    for (int k = 0; k < 3; ++k) {
        const Channel c = ChannelOf(masks[k]);
        if (c.bits == 0) continue;
        rgb |= Widen((v & masks[k]) >> c.shift, c.bits) << (16 - 8 * k);
    }
    return rgb;
}

// Each channel keeps its high bits.
std::uint32_t RgbToMasked(const std::uint32_t* masks, std::uint32_t rgb) {
    std::uint32_t v = 0;
    for (int k = 0; k < 3; ++k) {
        const Channel c = ChannelOf(masks[k]);
        if (c.bits == 0) continue;
        const std::uint32_t channel = (rgb >> (16 - 8 * k)) & 0xFFu;
        v |= ((channel >> (8 - c.bits)) << c.shift) & masks[k];
    }
    return v;
}

}  // namespace

// Each mask must be non-zero, fit in 16 bits, not overlap the others, be one contiguous run, and
// be at most 8 bits wide. The width limit matters because RgbToMasked shifts by 8 - bits.
bool ValidMasks16(const std::uint32_t masks[3]) {
    std::uint32_t seen = 0;
    for (int k = 0; k < 3; ++k) {
        const std::uint32_t m = masks[k];
        if (m == 0 || m > 0xFFFFu || (m & seen)) return false;
        const Channel c = ChannelOf(m);
        if (c.bits > 8 || m != (((1u << c.bits) - 1u) << c.shift)) return false;
        seen |= m;
    }
    return true;
}

// Squared Euclidean distance. Its maximum, 3 * 255 * 255 = 195075, fits in int.
int ColorDistance(std::uint32_t a, std::uint32_t b) {
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    return dr * dr + dg * dg + db * db;
}

// Ties go to black. 0x808080 is nearer white (48387 against 49152), while 0x7F7F7F is nearer
// black.
bool NearerWhite(std::uint32_t rgb) {
    return ColorDistance(rgb, 0xFFFFFFu) < ColorDistance(rgb, 0);
}

// The first closest entry wins, and the search stops at an exact match. A count of 0 returns 0.
int NearestIndex(const std::uint32_t* table, int count, std::uint32_t rgb) {
    int best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < count; ++i) {
        const int d = ColorDistance(table[i], rgb);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

// An exact match, ignoring the top byte, wins. Otherwise each channel is cut to 5 bits with 4
// added at the midpoint, so 0x123456 is matched as 0x143454.
int ConvertedIndex(const std::uint32_t* table, int count, std::uint32_t rgb) {
    rgb &= 0xFFFFFFu;
    for (int i = 0; i < count; ++i) {
        if ((table[i] & 0xFFFFFFu) == rgb) return i;
    }
    return NearestIndex(table, count, (rgb & 0xF8F8F8u) | 0x040404u);
}

// Called with each new table. Filling every key byte with 0xFF keeps entries made against an
// earlier table from being reused.
void NearestCache::Reset(const std::uint32_t* table, int count, bool converting) {
    table_ = table;
    count_ = count;
    converting_ = converting;
    std::memset(keys_, 0xFF, sizeof keys_);
}

// There are no bounds checks, so callers clip x, y and n to the surface first. Index1 is read from
// the most significant bit first, Index4 from the high nibble first, Bgr24 from bytes B, G, R into
// 0xRRGGBB, and Bits16 as little-endian.
void FetchRow(const Surface& s, int x, int y, int n, std::uint32_t* out) {
    const std::uint8_t* row = s.Row(y);
    switch (s.format) {
        case PixelFormat::Mono: {
            const std::uint8_t* p = row + x;
            for (int i = 0; i < n; ++i) out[i] = p[i] ? 0xFFFFFFFFu : 0u;
            break;
        }
        case PixelFormat::Rgb32:
            std::memcpy(out, row + static_cast<std::ptrdiff_t>(x) * 4,
                        static_cast<std::size_t>(n) * 4);
            break;
        case PixelFormat::Index1:
            for (int i = 0; i < n; ++i) {
                const int px = x + i;
                out[i] = (row[px >> 3] >> (7 - (px & 7))) & 1u;
            }
            break;
        case PixelFormat::Index4:
            for (int i = 0; i < n; ++i) {
                const int px = x + i;
                out[i] = (row[px >> 1] >> ((px & 1) ? 0 : 4)) & 0xFu;
            }
            break;
        case PixelFormat::Index8:
            for (int i = 0; i < n; ++i) out[i] = row[x + i];
            break;
        case PixelFormat::Bgr24: {
            const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 3;
            for (int i = 0; i < n; ++i, p += 3) {
                out[i] = p[0] | (static_cast<std::uint32_t>(p[1]) << 8) |
                         (static_cast<std::uint32_t>(p[2]) << 16);
            }
            break;
        }
        case PixelFormat::Bits16: {
            const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 2;
            for (int i = 0; i < n; ++i, p += 2) out[i] = p[0] | (static_cast<std::uint32_t>(p[1]) << 8);
            break;
        }
    }
}

// Mono writes 0xFF for any value with bit 0 set, so both ink 0xFFFFFFFF and 1 light a pixel.
// Index1 and Index4 rewrite only their own bits, leaving neighbouring pixels in the shared byte
// intact. Rgb32 stores all 32 bits, top byte included.
void StoreRow(const Surface& s, int x, int y, int n, const std::uint32_t* in) {
    std::uint8_t* row = s.Row(y);
    switch (s.format) {
        case PixelFormat::Mono: {
            std::uint8_t* p = row + x;
            for (int i = 0; i < n; ++i) p[i] = (in[i] & 1u) ? 0xFF : 0x00;
            break;
        }
        case PixelFormat::Rgb32:
            std::memcpy(row + static_cast<std::ptrdiff_t>(x) * 4, in,
                        static_cast<std::size_t>(n) * 4);
            break;
        case PixelFormat::Index1:
            for (int i = 0; i < n; ++i) {
                const int px = x + i;
                const std::uint8_t bit = static_cast<std::uint8_t>(0x80u >> (px & 7));
                if (in[i] & 1u) {
                    row[px >> 3] |= bit;
                } else {
                    row[px >> 3] &= static_cast<std::uint8_t>(~bit);
                }
            }
            break;
        case PixelFormat::Index4:
            for (int i = 0; i < n; ++i) {
                const int px = x + i;
                std::uint8_t& b = row[px >> 1];
                const std::uint8_t v = static_cast<std::uint8_t>(in[i] & 0xFu);
                b = (px & 1) ? static_cast<std::uint8_t>((b & 0xF0) | v)
                             : static_cast<std::uint8_t>((b & 0x0F) | (v << 4));
            }
            break;
        case PixelFormat::Index8:
            for (int i = 0; i < n; ++i) row[x + i] = static_cast<std::uint8_t>(in[i]);
            break;
        case PixelFormat::Bgr24: {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 3;
            for (int i = 0; i < n; ++i, p += 3) {
                p[0] = static_cast<std::uint8_t>(in[i]);
                p[1] = static_cast<std::uint8_t>(in[i] >> 8);
                p[2] = static_cast<std::uint8_t>(in[i] >> 16);
            }
            break;
        }
        case PixelFormat::Bits16: {
            std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * 2;
            for (int i = 0; i < n; ++i, p += 2) {
                p[0] = static_cast<std::uint8_t>(in[i]);
                p[1] = static_cast<std::uint8_t>(in[i] >> 8);
            }
            break;
        }
    }
}

// Mono pixels take the caller's two colours. 24- and 32-bit values pass through unchanged, so an
// Rgb32 top byte survives and callers mask it off where it matters.
void NativeToRgb(const Surface& s, std::uint32_t* values, int n, std::uint32_t monoZero,
                 std::uint32_t monoOne) {
    switch (s.format) {
        case PixelFormat::Mono:
            for (int i = 0; i < n; ++i) values[i] = values[i] ? monoOne : monoZero;
            break;
        case PixelFormat::Index1:
        case PixelFormat::Index4:
        case PixelFormat::Index8:
            for (int i = 0; i < n; ++i) values[i] = s.table[values[i] & 0xFFu];
            break;
        case PixelFormat::Bits16:
            for (int i = 0; i < n; ++i) values[i] = MaskedToRgb(s.table, values[i]);
            break;
        case PixelFormat::Rgb32:
        case PixelFormat::Bgr24:
            break;
    }
}

std::uint32_t RgbToNearestNative(const Surface& s, std::uint32_t rgb) {
    rgb &= 0xFFFFFFu;
    switch (s.format) {
        case PixelFormat::Mono:
            return NearerWhite(rgb) ? 0xFFFFFFFFu : 0u;
        case PixelFormat::Index1:
        case PixelFormat::Index4:
        case PixelFormat::Index8:
            return static_cast<std::uint32_t>(NearestIndex(s.table, s.tableSize, rgb));
        case PixelFormat::Bits16:
            return RgbToMasked(s.table, rgb);
        case PixelFormat::Rgb32:
        case PixelFormat::Bgr24:
            return rgb;
    }
    return 0;
}

// On 1-bit surfaces, a colour equal to a table entry takes that index. Any other colour takes the
// index opposite the background's nearest one, so ink that differs from the background stays
// visible. For example, with a black and white table, a white background and red ink, the
// background is 1 and the ink 0.
std::uint32_t RgbToInkNative(const Surface& s, std::uint32_t rgb, std::uint32_t bkRgb) {
    if (s.format != PixelFormat::Index1) return RgbToNearestNative(s, rgb);
    rgb &= 0xFFFFFFu;
    bkRgb &= 0xFFFFFFu;
    for (std::uint32_t k = 0; k < 2; ++k) {
        if ((s.table[k] & 0xFFFFFFu) == rgb) return k;
    }
    const std::uint32_t bk = static_cast<std::uint32_t>(NearestIndex(s.table, 2, bkRgb));
    return rgb == bkRgb ? bk : bk ^ 1u;
}

// Reads one pixel as 0xRRGGBB, with set Mono pixels as white. There is no bounds check.
std::uint32_t PixelRgb(const Surface& s, int x, int y) {
    std::uint32_t v = 0;
    FetchRow(s, x, y, 1, &v);
    NativeToRgb(s, &v, 1, 0, 0xFFFFFFu);
    return v & 0xFFFFFFu;
}

}  // namespace gdi::detail
