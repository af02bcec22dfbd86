// Device-independent bitmaps: the header and pixel layouts shared by BMP files and the
// BMP-style images inside icons and cursors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ByteReader.h"
#include "codecs/Image.h"

namespace codecs {

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

struct DibHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive; topDown gives the row order
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    std::uint32_t masks[4] = {};  // red, green, blue, alpha (bit fields only)
    std::size_t size = 0;         // bytes of header, with bit-field masks stored after it
    std::size_t paletteEntrySize = 4;
};

// Reads the header at the reader's position and leaves the reader after it (and after any
// masks that follow a plain 40-byte header). Checks dimensions, bit count and compression.
bool ReadDibHeader(ByteReader& r, DibHeader* h);

// Entries of the colour table the header declares: 2^bits or fewer for indexed images, the
// optional table of colorsUsed entries otherwise.
std::size_t DeclaredPaletteEntries(const DibHeader& h);

// Reads `count` colour-table entries as 0xFF|RGB words.
bool ReadPalette(std::span<const std::uint8_t> data, std::size_t offset, std::size_t count,
                 std::size_t entrySize, std::vector<std::uint32_t>* palette);

// Bytes of uncompressed pixel data the header describes (rows padded to 32 bits).
std::int64_t DibStride(const DibHeader& h);

// Decodes the pixels. Indexed pixels must fall inside `palette`. 32-bit images keep their
// fourth byte (or alpha mask) as alpha; other depths come out opaque.
bool DecodeDibPixels(const DibHeader& h, const std::vector<std::uint32_t>& palette,
                     std::span<const std::uint8_t> pixels, DecodedImage* out);

// A whole .bmp file: BITMAPFILEHEADER, header, colour table, pixels at the stored offset.
bool DecodeBmpFile(std::span<const std::uint8_t> data, DecodedImage* out);

}  // namespace codecs
