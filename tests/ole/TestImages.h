// Small picture files built in code for the tests: our own writers for the container formats,
// and libpng, libjpeg and giflib for the compressed ones.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace oletest {

using Bytes = std::vector<std::uint8_t>;

// Pixels as 0x00RRGGBB (or 0xAARRGGBB where alpha matters), top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// A recognisable test pattern: a different colour per pixel.
Pixels Pattern(int width, int height, std::uint32_t seed = 0);

void Put16(Bytes& b, std::size_t at, std::uint32_t v);
void Put32(Bytes& b, std::size_t at, std::uint32_t v);
void Append16(Bytes& b, std::uint32_t v);
void Append32(Bytes& b, std::uint32_t v);

// Packs per-pixel values (palette indexes, 16-bit words, 0x00RRGGBB for 24 bits, raw words for
// 32) into DIB rows padded to 32 bits. `values` is in the order the rows are stored.
Bytes PackDibRows(int bits, int width, int rows, const std::vector<std::uint32_t>& values);

struct BmpLayout {
    int width = 0;
    int height = 0;  // negative: top-down
    int bits = 24;
    std::uint32_t compression = 0;
    int headerSize = 40;                 // 12, 40, 108 or 124
    std::vector<std::uint32_t> palette;  // 0x00RRGGBB
    std::vector<std::uint32_t> masks;    // bit fields; after a 40-byte header or inside V4/V5
    Bytes pixels;                        // stored exactly as given
    std::uint32_t colorsUsed = 0;
};
Bytes MakeBmp(const BmpLayout& layout);
// The stored order of `p` for a bottom-up file.
std::vector<std::uint32_t> BottomUp(const Pixels& p);
// A 24-bit bottom-up BMP of the pixels.
Bytes MakeBmp24(const Pixels& p);

// A BMP-style icon image: header with doubled height, colour table, colour rows, AND mask.
// `values` are palette indexes (bits <= 8) or 0xAARRGGBB colours; `mask` 1 = transparent; both
// top row first.
Bytes MakeIconDib(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                  const std::vector<std::uint32_t>& values, const std::vector<std::uint8_t>& mask,
                  bool includeMask = true);

struct IconEntry {
    int dirWidth = 0;  // as stored: 0 means 256
    int dirHeight = 0;
    int colors = 0;
    int planes = 1;     // a cursor's hot spot x
    int bitCount = 32;  // a cursor's hot spot y
    Bytes image;
};
// An ICO (type 1) or CUR (type 2) file with the images laid out after the directory.
Bytes MakeIconFile(int type, const std::vector<IconEntry>& entries);

Bytes MakePng(const Pixels& argb, bool alpha, bool interlaced = false);
// A black 1-bit greyscale PNG, deflated as far as zlib goes (some 6 KB at 8192 x 6144).
Bytes MakeBlankOneBitPng(int width, int height);
Bytes MakeJpeg(const Pixels& p, bool grey, int quality = 100, bool progressive = false);
// A four-component (CMYK) JPEG, which pictures refuse.
Bytes MakeJpegCmyk(int width, int height);
// A GIF with a global colour table; `indexes` top row first; `transparent` -1 for none.
Bytes MakeGif(int width, int height, const std::vector<std::uint32_t>& palette,
              const std::vector<std::uint8_t>& indexes, int transparent = -1, int background = 0,
              bool interlaced = false);

// A GIF whose first frame covers only part of its logical screen.
Bytes MakeGifOnScreen(int screenWidth, int screenHeight, int left, int top, int width, int height,
                      const std::vector<std::uint32_t>& palette,
                      const std::vector<std::uint8_t>& indexes, int background);

// A placeable WMF whose bounding box is w x h units at `inch` units per inch.
Bytes MakePlaceableWmf(int w, int h, int inch);
// An EMF whose frame is the given rectangle in HIMETRIC.
Bytes MakeEmf(int left, int top, int right, int bottom);

}  // namespace oletest
