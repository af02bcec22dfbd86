#include "DibDecoder.h"

#include <algorithm>
#include <bit>

namespace codecs {
namespace {

constexpr std::size_t kMaxHeaderSize = 1024;
constexpr std::int64_t kRlePixelsPerByte = 256;

bool BitCountAllowed(const DibHeader& h, bool core) {
    switch (h.compression) {
        case kBiRgb:
            if (core)
                return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 24;
            return h.bitCount == 1 || h.bitCount == 4 || h.bitCount == 8 || h.bitCount == 16 ||
                   h.bitCount == 24 || h.bitCount == 32;
        case kBiRle8:
            return h.bitCount == 8;
        case kBiRle4:
            return h.bitCount == 4;
        case kBiBitfields:
        case kBiAlphaBitfields:
            return h.bitCount == 16 || h.bitCount == 32;
        default:
            return false;  // embedded JPEG/PNG and anything unknown
    }
}

// One colour channel described by a bit mask, scaled to 8 bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    std::uint32_t Get(std::uint32_t v) const {
        if (max == 0) return 0;
        const std::uint64_t c = (v & mask) >> shift;
        return static_cast<std::uint32_t>((c * 255 + max / 2) / max);
    }
};

bool MapIndexed(const std::vector<std::uint32_t>& palette, std::uint32_t index,
                std::uint32_t* out) {
    if (index >= palette.size()) return false;
    *out = palette[index];
    return true;
}

bool DecodeUncompressed(const DibHeader& h, const std::vector<std::uint32_t>& palette,
                        std::span<const std::uint8_t> pixels, DecodedImage* out) {
    const std::int64_t stride = DibStride(h);
    if (stride <= 0 || static_cast<std::uint64_t>(stride * h.height) > pixels.size()) return false;
    if (!out->Allocate(h.width, h.height)) return false;

    std::uint32_t masks[4];
    if (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields) {
        for (int i = 0; i < 4; ++i) masks[i] = h.masks[i];
    } else if (h.bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
        masks[3] = 0;
    } else {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
        masks[3] = 0xFF000000;
    }
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const bool opaque = h.bitCount != 32;

    const int w = out->width;
    for (int y = 0; y < out->height; ++y) {
        const std::uint8_t* src = pixels.data() + static_cast<std::size_t>(y) * stride;
        std::uint32_t* dst = out->Row(h.topDown ? y : out->height - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t v;
            switch (h.bitCount) {
                case 1:
                    if (!MapIndexed(palette, (src[x >> 3] >> (7 - (x & 7))) & 1, &dst[x]))
                        return false;
                    continue;
                case 4:
                    if (!MapIndexed(palette, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF, &dst[x]))
                        return false;
                    continue;
                case 8:
                    if (!MapIndexed(palette, src[x], &dst[x])) return false;
                    continue;
                case 24: {
                    const std::uint8_t* p = src + static_cast<std::size_t>(x) * 3;
                    dst[x] = 0xFF000000u | (std::uint32_t{p[2]} << 16) |
                             (std::uint32_t{p[1]} << 8) | p[0];
                    continue;
                }
                case 16: {
                    const std::uint8_t* p = src + static_cast<std::size_t>(x) * 2;
                    v = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8);
                    break;
                }
                default: {
                    const std::uint8_t* p = src + static_cast<std::size_t>(x) * 4;
                    v = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) |
                        (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
                    break;
                }
            }
            const std::uint32_t a = opaque ? 0xFF : alpha.Get(v);
            dst[x] = (a << 24) | (red.Get(v) << 16) | (green.Get(v) << 8) | blue.Get(v);
        }
    }
    return true;
}

// Run-length encoded 8- and 4-bit images, decoded straight into the image: pixels the runs
// skip (deltas, early ends of lines or of the bitmap) keep colour 0. Runs and deltas that leave
// the image, and data that ends before the image is complete, make the whole picture invalid.
// Bytes of an RLE stream up to and with its end of bitmap (or all of it, when it has none).
std::int64_t RleStreamLength(std::span<const std::uint8_t> data, bool four) {
    std::size_t pos = 0;
    while (data.size() - pos >= 2) {
        const std::uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0 || value == 0) continue;  // a run, or an end of line
        if (value == 1) break;                  // end of bitmap
        const std::size_t bytes =
            value == 2 ? 2 : (four ? (value + 1u) / 2 : std::size_t{value});  // delta, absolute
        pos += std::min(data.size() - pos, bytes + (value > 2 ? (bytes & 1) : 0));
    }
    return static_cast<std::int64_t>(std::min(pos, data.size()));
}

bool DecodeRle(const DibHeader& h, const std::vector<std::uint32_t>& palette,
               std::span<const std::uint8_t> data, DecodedImage* out) {
    const bool four = h.compression == kBiRle4;
    // The densest run draws 255 pixels with two bytes; deltas and early ends skip pixels for
    // nothing, which writers use for blank areas, so twice that density is allowed. A header
    // that claims more than its stream (up to the end of bitmap: bytes after it are not data)
    // could draw is refused before the image is allocated, as the other formats refuse data
    // too short for their size.
    if (h.width * h.height > RleStreamLength(data, four) * kRlePixelsPerByte) return false;
    if (palette.empty() || !out->Allocate(h.width, h.height, palette[0])) return false;
    const std::int64_t width = h.width;
    const std::int64_t height = h.height;

    ByteReader r(data);
    std::int64_t x = 0, y = 0;
    auto put = [&](std::uint8_t index) {
        std::uint32_t* row = out->Row(static_cast<int>(h.topDown ? y : height - 1 - y));
        return MapIndexed(palette, index, &row[x++]);
    };
    for (;;) {
        if (r.remaining() < 2) {
            if (y >= height) break;  // every row came with its end-of-line
            return false;
        }
        const std::uint8_t count = r.U8();
        const std::uint8_t value = r.U8();
        if (count > 0) {
            if (y >= height || x + count > width) return false;
            for (int i = 0; i < count; ++i)
                if (!put(four ? ((i & 1) ? value & 0xF : value >> 4) : value)) return false;
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            if (++y > height) return false;
        } else if (value == 1) {  // end of bitmap
            break;
        } else if (value == 2) {  // delta
            const std::uint8_t dx = r.U8();
            const std::uint8_t dy = r.U8();
            if (!r.ok()) return false;
            x += dx;
            y += dy;
            if (x > width || y > height) return false;
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            if (y >= height || x + value > width) return false;
            const std::size_t bytes = four ? (value + 1u) / 2 : value;
            auto run = r.Bytes(bytes);
            if (!r.ok()) return false;
            for (int i = 0; i < value; ++i)
                if (!put(four ? ((i & 1) ? run[i / 2] & 0xF : run[i / 2] >> 4) : run[i]))
                    return false;
            if (bytes & 1) r.Skip(1);  // a missing pad byte at the very end is harmless
        }
    }
    return true;
}

}  // namespace

bool ReadDibHeader(ByteReader& r, DibHeader* h) {
    const std::size_t start = r.pos();
    const std::uint32_t size = r.U32();
    bool core = false;
    std::int64_t height = 0;
    if (size == 12) {
        core = true;
        h->width = r.U16();
        height = r.U16();
        r.U16();  // planes
        h->bitCount = r.U16();
        h->compression = kBiRgb;
        h->paletteEntrySize = 3;
    } else if (size >= 40 && size <= kMaxHeaderSize) {
        h->width = r.I32();
        height = r.I32();
        r.U16();  // planes
        h->bitCount = r.U16();
        h->compression = r.U32();
        r.Skip(12);  // image size and resolution
        h->colorsUsed = r.U32();
        r.U32();  // colours important
        if (size >= 52) {
            for (int i = 0; i < 3; ++i) h->masks[i] = r.U32();
            if (size >= 56) h->masks[3] = r.U32();
        }
        h->paletteEntrySize = 4;
    } else {
        return false;
    }
    if (!r.Seek(start + size)) return false;
    if (size == 40 && h->compression == kBiBitfields) {
        for (int i = 0; i < 3; ++i) h->masks[i] = r.U32();
    } else if (size == 40 && h->compression == kBiAlphaBitfields) {
        for (int i = 0; i < 4; ++i) h->masks[i] = r.U32();
    }
    if (!r.ok()) return false;
    h->size = r.pos() - start;

    h->topDown = height < 0;
    h->height = height < 0 ? -height : height;
    return DimensionsAcceptable(h->width, h->height) && BitCountAllowed(*h, core);
}

std::size_t DeclaredPaletteEntries(const DibHeader& h) {
    if (h.bitCount <= 8) {
        const std::size_t full = std::size_t{1} << h.bitCount;
        return (h.colorsUsed == 0 || h.colorsUsed > full) ? full : h.colorsUsed;
    }
    return h.colorsUsed;
}

bool ReadPalette(std::span<const std::uint8_t> data, std::size_t offset, std::size_t count,
                 std::size_t entrySize, std::vector<std::uint32_t>* palette) {
    palette->clear();
    ByteReader r(data, offset);
    if (count > r.remaining() / entrySize) return false;
    palette->reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t b = r.U8(), g = r.U8(), rd = r.U8();
        if (entrySize == 4) r.U8();
        palette->push_back(0xFF000000u | (rd << 16) | (g << 8) | b);
    }
    return r.ok();
}

std::int64_t DibStride(const DibHeader& h) {
    return (h.width * h.bitCount + 31) / 32 * 4;
}

bool DecodeDibPixels(const DibHeader& h, const std::vector<std::uint32_t>& palette,
                     std::span<const std::uint8_t> pixels, DecodedImage* out) {
    if (h.compression == kBiRle8 || h.compression == kBiRle4)
        return DecodeRle(h, palette, pixels, out);
    return DecodeUncompressed(h, palette, pixels, out);
}

bool DecodeBmpFile(std::span<const std::uint8_t> data, DecodedImage* out) {
    ByteReader r(data);
    if (r.U8() != 'B' || r.U8() != 'M') return false;
    r.Skip(8);  // file size and reserved words: often wrong, never needed
    const std::uint32_t offBits = r.U32();
    DibHeader h;
    if (!r.ok() || !ReadDibHeader(r, &h)) return false;
    const std::size_t paletteStart = r.pos();
    if (offBits < paletteStart || offBits >= data.size()) return false;

    // The colour table ends where the pixels begin; writers that store a short table rely on
    // that, so take what fits and let the index checks catch pixels that point past it.
    std::size_t entries = DeclaredPaletteEntries(h);
    if (h.bitCount > 8) entries = 0;
    const std::size_t room = (offBits - paletteStart) / h.paletteEntrySize;
    if (entries > room) entries = room;
    if (h.bitCount <= 8 && entries == 0) return false;
    std::vector<std::uint32_t> palette;
    if (!ReadPalette(data, paletteStart, entries, h.paletteEntrySize, &palette)) return false;
    return DecodeDibPixels(h, palette, data.subspan(offBits), out);
}

}  // namespace codecs
