#include "IconDecoder.h"

#include <cstdlib>
#include <vector>

#include "ByteReader.h"
#include "DibDecoder.h"
#include "PngDecoder.h"

namespace codecs {
namespace {

constexpr std::size_t kDirHeader = 6;
constexpr std::size_t kDirEntry = 16;

// The directory holds an image's size in a byte (0 for 256), so no writer of the format stores
// a larger one; a margin lets oversized exporters through. An icon becomes a colour image and
// a mask, each copied into the GDI object, so one at the pixel limit would cost some 700 MB
// from a few kilobytes of PNG: larger images are refused from their headers.
constexpr std::int64_t kMaxIconDimension = 1024;

bool IconSizeAcceptable(std::int64_t width, std::int64_t height) {
    return width <= kMaxIconDimension && height <= kMaxIconDimension;
}

// The size a PNG's header declares (its first chunk must be IHDR); false when it has none.
bool PngHeaderSize(std::span<const std::uint8_t> png, std::int64_t* width, std::int64_t* height) {
    ByteReader r(png, 8);
    r.Skip(4);  // chunk length
    if (r.U8() != 'I' || r.U8() != 'H' || r.U8() != 'D' || r.U8() != 'R') return false;
    auto big = [&r] {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | r.U8();
        return v;
    };
    *width = big();
    *height = big();
    return r.ok();
}

struct DirEntry {
    IconEntryInfo info;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t bytes = 0;
    std::uint32_t offset = 0;
};

int BitsFromColorCount(int colors) {
    int bits = 0;
    while (bits < 8 && (1 << bits) < colors) ++bits;
    return bits;
}

void MaskFromAlpha(DecodedIcon* icon) {
    icon->mask.resize(icon->image.argb.size());
    for (std::size_t i = 0; i < icon->mask.size(); ++i)
        icon->mask[i] = (icon->image.argb[i] >> 24) == 0 ? 1 : 0;
}

bool DecodeBmpImage(std::span<const std::uint8_t> data, DecodedIcon* out) {
    ByteReader r(data);
    DibHeader h;
    if (!ReadDibHeader(r, &h)) return false;
    if (h.compression != kBiRgb && h.compression != kBiBitfields) return false;
    // The header counts the colour rows and the mask rows together.
    h.height /= 2;
    if (h.height <= 0 || !IconSizeAcceptable(h.width, h.height)) return false;

    std::vector<std::uint32_t> palette;
    const std::size_t entries = DeclaredPaletteEntries(h);
    if (!ReadPalette(data, r.pos(), entries, h.paletteEntrySize, &palette)) return false;
    const std::size_t pixelStart = r.pos() + entries * h.paletteEntrySize;
    if (!DecodeDibPixels(h, palette, data.subspan(pixelStart), &out->image)) return false;

    const int w = out->image.width;
    const int hgt = out->image.height;
    out->hasAlpha = h.bitCount == 32 && out->image.AnyAlpha();
    if (!out->hasAlpha) {
        for (std::uint32_t& p : out->image.argb) p |= 0xFF000000u;
    }

    const std::size_t maskStart = pixelStart + static_cast<std::size_t>(DibStride(h) * h.height);
    const std::size_t maskStride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
    const std::size_t maskBytes = maskStride * static_cast<std::size_t>(hgt);
    if (maskStart > data.size() || data.size() - maskStart < maskBytes) {
        // Some writers leave the mask out of images that carry alpha; nothing else may.
        if (!out->hasAlpha) return false;
        MaskFromAlpha(out);
        return true;
    }
    out->mask.assign(static_cast<std::size_t>(w) * hgt, 0);
    const std::uint8_t* bits = data.data() + maskStart;
    for (int y = 0; y < hgt; ++y) {
        const std::uint8_t* src = bits + static_cast<std::size_t>(y) * maskStride;
        std::uint8_t* dst =
            out->mask.data() + static_cast<std::size_t>(h.topDown ? y : hgt - 1 - y) * w;
        for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return true;
}

}  // namespace

bool IsIconSignature(std::span<const std::uint8_t> data, bool* isCursor) {
    if (data.size() < 4 || data[0] != 0 || data[1] != 0 || data[3] != 0) return false;
    if (data[2] != 1 && data[2] != 2) return false;
    *isCursor = data[2] == 2;
    return true;
}

int ChooseIconEntry(std::span<const IconEntryInfo> entries, int desired) {
    int best = -1;
    long bestDistance = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const IconEntryInfo& e = entries[i];
        const long distance = std::labs(e.width - desired) + std::labs(e.height - desired);
        bool better = best < 0 || distance < bestDistance;
        if (!better && distance == bestDistance) {
            const IconEntryInfo& b = entries[best];
            if (e.bitCount != b.bitCount)
                better = e.bitCount > b.bitCount;
            else
                better = e.width * e.height > b.width * b.height;
        }
        if (better) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}

bool DecodeIconFile(std::span<const std::uint8_t> data, int desired, DecodedIcon* out) {
    bool isCursor = false;
    if (!IsIconSignature(data, &isCursor)) return false;
    ByteReader r(data, 4);
    const std::uint16_t count = r.U16();
    if (!r.ok() || count == 0 || data.size() - kDirHeader < std::size_t{count} * kDirEntry)
        return false;

    std::vector<DirEntry> dir(count);
    std::vector<IconEntryInfo> infos(count);
    for (DirEntry& e : dir) {
        const int w = r.U8();
        const int h = r.U8();
        const int colors = r.U8();
        r.U8();  // reserved
        e.planes = r.U16();
        e.bitCount = r.U16();
        e.bytes = r.U32();
        e.offset = r.U32();
        e.info.width = w ? w : 256;
        e.info.height = h ? h : 256;
        // A cursor's planes and bit count hold its hot spot; only the colour count is left.
        e.info.bitCount = (!isCursor && e.bitCount) ? e.bitCount
                          : colors                  ? BitsFromColorCount(colors)
                                                    : 32;
    }
    if (!r.ok()) return false;
    for (std::size_t i = 0; i < dir.size(); ++i) infos[i] = dir[i].info;
    const DirEntry& e = dir[ChooseIconEntry(infos, desired)];

    if (e.offset > data.size() || e.bytes > data.size() - e.offset || e.bytes == 0) return false;
    const auto image = data.subspan(e.offset, e.bytes);
    out->isCursor = isCursor;
    out->hotSpotX = isCursor ? e.planes : 0;
    out->hotSpotY = isCursor ? e.bitCount : 0;
    if (IsPngSignature(image)) {
        std::int64_t width = 0, height = 0;
        if (!PngHeaderSize(image, &width, &height) || !IconSizeAcceptable(width, height) ||
            !DecodePng(image, &out->image))
            return false;
        out->hasAlpha = true;
        MaskFromAlpha(out);
        return true;
    }
    return DecodeBmpImage(image, out);
}

}  // namespace codecs
