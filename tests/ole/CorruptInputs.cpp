/*
 * Builds in-memory picture files for loader tests: valid bases in each format, pictures that
 * declare huge sizes while holding very little data, and a long named list of damaged files.
 * Almost every damaged case begins as a valid file from the Make* helpers and is then truncated,
 * or patched at a fixed header offset with Put16/Put32, so each one differs from a good file in
 * one field or one cut. PngCrc, MakeRawGif and ScanCount are also available to other tests; the
 * anonymous-namespace helpers are used only here.
 */
#include "CorruptInputs.h"

#include <algorithm>

namespace oletest {
namespace {

// A 4 x 2, 8-bit file with a 4-entry colour table; pixel data starts at offset 70.
BmpLayout Indexed8() {
    // The offset of 70 is 14 file-header bytes, 40 info-header bytes and 4 palette entries of 4
    // bytes. Each 4-pixel row is 4 bytes, already a multiple of 4, so the 2 rows add 8 bytes and
    // the file ends at 78.
    BmpLayout s;
    s.width = 4;
    s.height = 2;
    s.bits = 8;
    s.colorsUsed = 4;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.pixels = PackDibRows(8, 4, 2, {0, 1, 2, 3, 3, 2, 1, 0});
    return s;
}

// Compression 1 is BI_RLE8 and 2 is BI_RLE4; `stream` becomes the pixel data as it is. The same
// four-entry palette means that any index of 4 or more is beyond the table.
Bytes Rle(std::uint32_t compression, int bits, int width, int height, const Bytes& stream) {
    BmpLayout s;
    s.width = width;
    s.height = height;
    s.bits = bits;
    s.compression = compression;
    s.colorsUsed = 4;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.pixels = stream;
    return MakeBmp(s);
}

// Only ever shortens; a size past the end returns the data unchanged.
Bytes Truncate(Bytes b, std::size_t size) {
    b.resize(std::min(size, b.size()));
    return b;
}

// Offsets inside a BMP with a 40-byte header.
constexpr std::size_t kOffBits = 10;
// The 14-byte file header is followed by the info header, whose size field comes first; width,
// height, bit count and compression follow at the standard BITMAPINFOHEADER positions.
constexpr std::size_t kHeaderSize = 14;
constexpr std::size_t kWidth = 18;
constexpr std::size_t kHeight = 22;
constexpr std::size_t kBitCount = 28;
constexpr std::size_t kCompression = 30;

// The bit-count field is 16 bits wide, so its patches pass wide = false; every other field here is
// 32 bits.
Bytes PatchedBmp(std::size_t at, std::uint32_t value, bool wide = true) {
    Bytes b = MakeBmp(Indexed8());
    if (wide)
        Put32(b, at, value);
    else
        Put16(b, at, value);
    return b;
}

// A single colour everywhere and an all-zero mask, so only the declared sizes and layout matter.
Bytes Icon24(int size) {
    std::vector<std::uint32_t> values(static_cast<std::size_t>(size) * size, 0x336699);
    std::vector<std::uint8_t> mask(values.size(), 0);
    return MakeIconDib(size, size, 24, {}, values, mask);
}

// ICO type 1 is an icon and 2 a cursor; the file holds one entry for the given image.
Bytes IconWith(const Bytes& image, int type = 1) {
    return MakeIconFile(type, {{32, 32, 0, 1, 24, image}});
}

// Offsets of the first directory entry's fields.
constexpr std::size_t kIcoBytes = 6 + 8;
// The 6-byte ICONDIR comes first; in each 16-byte entry the image's byte size is at 8 and its file
// offset at 12.
constexpr std::size_t kIcoOffset = 6 + 12;

Bytes PatchedIcon(std::size_t at, std::uint32_t value) {
    Bytes b = IconWith(Icon24(32));
    Put32(b, at, value);
    return b;
}

Bytes ValidPng() {
    return MakePng(Pattern(8, 8), true);
}

// Byte offsets in a PNG: IHDR data starts at 16 (width), 20 (height); its CRC at 29.
Bytes PatchedPng(std::size_t at, std::uint32_t bigEndianValue) {
    // The IHDR CRC is left as it was, so a patched width or height also no longer matches it;
    // PngWithSize recomputes the CRC instead.
    Bytes b = ValidPng();
    b[at] = static_cast<std::uint8_t>(bigEndianValue >> 24);
    b[at + 1] = static_cast<std::uint8_t>(bigEndianValue >> 16);
    b[at + 2] = static_cast<std::uint8_t>(bigEndianValue >> 8);
    b[at + 3] = static_cast<std::uint8_t>(bigEndianValue);
    return b;
}

Bytes ValidJpeg() {
    return MakeJpeg(Pattern(16, 16), false, 90);
}

// The frame header's height and width, big-endian, follow its marker by 5 and 7 bytes.
Bytes JpegWithSize(std::uint16_t w, std::uint16_t h, Bytes b = ValidJpeg()) {
    // The search starts after the 2-byte start-of-image marker. C0 and C2 are the baseline and
    // progressive frame markers, and i + 9 < size keeps every byte written up to i + 8 in range.
    // Only the first frame header found is changed; data without one comes back unchanged.
    for (std::size_t i = 2; i + 9 < b.size(); ++i) {
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
            b[i + 5] = static_cast<std::uint8_t>(h >> 8);
            b[i + 6] = static_cast<std::uint8_t>(h);
            b[i + 7] = static_cast<std::uint8_t>(w >> 8);
            b[i + 8] = static_cast<std::uint8_t>(w);
            break;
        }
    }
    return b;
}

// Where the n-th (0-based) start-of-scan marker begins, or the size when there is none.
std::size_t ScanStart(const Bytes& b, int n) {
    // n-- == 0 counts the matches down, so n = 1 skips the first start-of-scan marker and returns
    // the second.
    for (std::size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA && n-- == 0) return i;
    return b.size();
}

// The data cut at `size` and closed with an end-of-image marker, as a stream that stopped early
// but cleanly would be.
Bytes EndedAt(Bytes b, std::size_t size) {
    // FF D9 is JPEG's end-of-image marker.
    b.resize(std::min(size, b.size()));
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
}

// The CRC covers the chunk type and data: 8 signature bytes plus the 4-byte length put "IHDR" at
// 12, and 4 + 13 data bytes make the 17 ending just before the CRC at 29.
Bytes PngWithSize(std::uint32_t w, std::uint32_t h) {
    Bytes b = ValidPng();
    auto put = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    put(29, PngCrc(std::span<const std::uint8_t>(b).subspan(12, 17)));
    return b;
}

Bytes ValidGif() {
    // A 4 x 4 black-and-white image, every pixel index 1.
    return MakeGif(4, 4, {0x000000, 0xFFFFFF}, std::vector<std::uint8_t>(16, 1));
}

// A 1x1 frame whose only pixel is index 3 although the table has two colours. Codes are 3 bits:
// clear (4), 3, end (5), packed from the low bit.
Bytes GifIndexPastTable() {
    return MakeRawGif(1, 1, 1, 2, {0x5C, 0x01});
}

Bytes WmfPatched(std::size_t at, std::uint16_t value) {
    Bytes b = MakePlaceableWmf(100, 100, 1440);
    Put16(b, at, value);
    return b;
}

Bytes EmfPatched(std::size_t at, std::uint32_t value) {
    // Offset 4 is the header record's own size, and the frame rectangle starts at 24, so 32 is one
    // of its coordinates.
    Bytes b = MakeEmf(0, 0, 1000, 1000);
    Put32(b, at, value);
    return b;
}

}  // namespace

// The bitwise CRC-32 that PNG chunks carry. 0u - (crc & 1) is all ones when the low bit is set and
// zero otherwise, so the polynomial is XORed in only for a set bit, without a branch.
std::uint32_t PngCrc(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The logical screen takes the frame's size. 0x80 | (colorBits - 1) declares a global table of 1
// << colorBits entries, filled with a grey ramp: for colorBits 1 the entries are 0 and 255. The
// header, screen and table take 6 + 7 + 3 * 2 = 19 bytes there, so the image descriptor starts at
// 19 with its width at 24 and height at 26. colorBits must be at least 1, since with 0 the ramp
// would divide by zero.
Bytes MakeRawGif(int width, int height, int colorBits, int lzwMinCodeSize, const Bytes& lzw) {
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Append16(b, width);
    Append16(b, height);
    b.push_back(static_cast<std::uint8_t>(0x80 | (colorBits - 1)));
    // Background index and aspect ratio, both 0.
    b.push_back(0);
    b.push_back(0);
    for (int i = 0; i < (1 << colorBits); ++i)
        for (int c = 0; c < 3; ++c)
            b.push_back(static_cast<std::uint8_t>(i * 255 / ((1 << colorBits) - 1)));
    b.push_back(0x2C);
    Append16(b, 0);
    Append16(b, 0);
    Append16(b, width);
    Append16(b, height);
    // No local colour table and no interlacing, so the frame uses the global table.
    b.push_back(0);
    b.push_back(static_cast<std::uint8_t>(lzwMinCodeSize));
    // The LZW data goes out in sub-blocks of at most 255 bytes, each preceded by its length; empty
    // data gives only the zero terminator that follows.
    for (std::size_t i = 0; i < lzw.size(); i += 255) {
        const std::size_t n = std::min<std::size_t>(255, lzw.size() - i);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), lzw.begin() + i, lzw.begin() + i + n);
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

// One valid file for each format and variant; fuzzing or patching tests start from these.
std::vector<NamedBytes> CorruptionBases() {
    return {{"bmp", MakeBmp(Indexed8())},
            {"rle8", Rle(1, 8, 4, 2, {4, 1, 0, 0, 4, 2, 0, 1})},
            {"rle4", Rle(2, 4, 4, 2, {4, 0x12, 0, 0, 4, 0x30, 0, 1})},
            {"ico", IconWith(Icon24(32))},
            {"cur", IconWith(Icon24(32), 2)},
            {"ico png", IconWith(ValidPng())},
            {"gif", ValidGif()},
            {"raw gif", MakeRawGif(1, 1, 1, 2, {0x4C, 0x01})},
            {"jpeg", ValidJpeg()},
            {"png", ValidPng()},
            {"wmf", MakePlaceableWmf(100, 100, 1440)},
            {"emf", MakeEmf(0, 0, 1000, 1000)}};
}

std::size_t ScanCount(const Bytes& b) {
    std::size_t n = 0;
    while (ScanStart(b, static_cast<int>(n)) < b.size()) ++n;
    return n;
}

namespace {

// Bytes after the end of a picture's data, which only make the file look big enough.
Bytes Padded(Bytes b, std::size_t size) {
    // Only grows, with zero bytes; data already at least `size` long is left alone.
    if (b.size() < size) b.resize(size, 0);
    return b;
}

// A 4-bit RLE stream that draws nothing: deltas down 255 rows at a time, then an end.
Bytes RleSkippedByDeltas(int height) {
    Bytes stream;
    // For a height of 6144 the loop emits 24 deltas covering 6120 rows (y from 0 through 5865),
    // and the end marker follows with the last 24 rows never reached.
    for (int y = 0; y + 255 <= height; y += 255) stream.insert(stream.end(), {0, 2, 0, 255});
    stream.insert(stream.end(), {0, 1});
    return stream;
}

}  // namespace

// Each entry declares tens of millions of pixels (8192 x 6144 is 50,331,648) in at most some
// kilobytes of data, so a loader that allocates from the declared size alone does far more work
// than the data can fill.
std::vector<NamedBytes> HugeDeclaredPictures() {
    return {{"rle8 8192 x 6144 that ends at once", Rle(1, 8, 8192, 6144, {0, 1})},
            {"rle8 8192 x 6144 that ends at once, padded to 200 KB",
             Padded(Rle(1, 8, 8192, 6144, {0, 1}), 200 << 10)},
            {"rle4 8192 x 6144 skipped by deltas", Rle(2, 4, 8192, 6144, RleSkippedByDeltas(6144))},
            {"gif screen 8192 x 6144 around a 1 x 1 frame, padded to 12 KB",
             Padded(MakeGifOnScreen(8192, 6144, 0, 0, 1, 1, {0x000000, 0xFFFFFF}, {1}, 0),
                    12 << 10)},
            {"ico holding a 1-bit png of 8192 x 6144 in some 6 KB", [] {
                 // The lambda is called on the spot, so the entry holds the finished icon file.
                 IconEntry e;
                 e.image = MakeBlankOneBitPng(8192, 6144);
                 return MakeIconFile(1, {e});
             }()},
            {"gif 1 x 1 frame at the far corner of a zero screen, padded to 12 KB",
             Padded(MakeGifOnScreen(0, 0, 8191, 6143, 1, 1, {0x000000, 0xFFFFFF}, {1}, 0),
                    12 << 10)},
            {"jpeg 8000 x 6000 in a few hundred bytes", JpegWithSize(8000, 6000)},
            {"progressive jpeg 8000 x 6000 in a few hundred bytes",
             JpegWithSize(8000, 6000, MakeJpeg(Pattern(16, 16), false, 90, true))},
            {"png 8000 x 6000 in a few hundred bytes", PngWithSize(8000, 6000)},
            {"gif screen 8000 x 6000 in a few dozen bytes",
             MakeGifOnScreen(8000, 6000, 0, 0, 2, 2, {0x000000, 0xFFFFFF}, {0, 1, 1, 0}, 0)},
            {"gif frame 8000 x 6000 in a few dozen bytes",
             MakeRawGif(8000, 6000, 1, 2, {0x4C, 0x01})}};
}

std::vector<NamedBytes> CorruptPictures() {
    std::vector<NamedBytes> c;
    // Moves each name and byte buffer into the list in the order the cases are written.
    auto add = [&c](std::string name, Bytes b) { c.push_back({std::move(name), std::move(b)}); };

    add("garbage", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    add("one byte", {0x42});

    // BMP headers.
    const Bytes bmp = MakeBmp(Indexed8());
    // 2 keeps only "BM"; 12 ends inside the 14-byte file header, 30 inside the info header that
    // ends at 54, and 60 inside the palette that ends at 70.
    add("bmp signature only", Truncate(bmp, 2));
    add("bmp file header truncated", Truncate(bmp, 12));
    add("bmp info header truncated", Truncate(bmp, 30));
    add("bmp palette truncated", Truncate(bmp, 60));
    add("bmp pixels truncated by one byte", Truncate(bmp, bmp.size() - 1));
    // 70 is exactly where the pixels start, so every header and the whole palette remain.
    add("bmp no pixels", Truncate(bmp, 70));
    add("bmp header size 0", PatchedBmp(kHeaderSize, 0));
    add("bmp header size 13", PatchedBmp(kHeaderSize, 13));
    add("bmp header size past end", PatchedBmp(kHeaderSize, 5000));
    add("bmp width 0", PatchedBmp(kWidth, 0));
    add("bmp width negative", PatchedBmp(kWidth, static_cast<std::uint32_t>(-4)));
    add("bmp height 0", PatchedBmp(kHeight, 0));
    // 0x80000000 is the most negative 32-bit value, whose negation does not fit in 32 bits.
    add("bmp height most negative", PatchedBmp(kHeight, 0x80000000u));
    add("bmp width 16385", PatchedBmp(kWidth, 16385));
    add("bmp 9000 x 9000", [] {
        Bytes b = PatchedBmp(kWidth, 9000);
        Put32(b, kHeight, 9000);
        return b;
    }());
    add("bmp width*height*bpp overflows 32 bits", [] {
        Bytes b = PatchedBmp(kWidth, 0x7FFFFFFF);
        Put32(b, kHeight, 0x7FFFFFFF);
        Put16(b, kBitCount, 32);
        return b;
    }());
    // 16384 x 16384 pixels at 4 bytes each is 1,073,741,824 bytes, with almost none of them
    // present.
    add("bmp 32-bit claims 16384 x 16384", [] {
        Bytes b = PatchedBmp(kWidth, 16384);
        Put32(b, kHeight, 16384);
        Put16(b, kBitCount, 32);
        return b;
    }());
    add("bmp bit count 7", PatchedBmp(kBitCount, 7, false));
    add("bmp bit count 0", PatchedBmp(kBitCount, 0, false));
    add("bmp compression jpeg", PatchedBmp(kCompression, 4));
    add("bmp compression unknown", PatchedBmp(kCompression, 99));
    // An RLE8 stream in a file that declares 4 bits per pixel.
    add("bmp rle8 at 4 bits", [] {
        Bytes b = Rle(1, 8, 4, 1, {4, 1, 0, 1});
        Put16(b, kBitCount, 4);
        return b;
    }());
    // Compression 3 is bitfields, here on an 8-bit file.
    add("bmp bitfields at 8 bits", PatchedBmp(kCompression, 3));
    // Added to the file's small size, 0xFFFFFFF0 goes past 32 bits.
    add("bmp pixel offset past end", PatchedBmp(kOffBits, 0xFFFFFFF0u));
    // 20 lies inside the 54 header bytes.
    add("bmp pixel offset inside header", PatchedBmp(kOffBits, 20));
    add("bmp pixel offset at end", [] {
        Bytes b = MakeBmp(Indexed8());
        Put32(b, kOffBits, static_cast<std::uint32_t>(b.size()));
        return b;
    }());
    add("bmp palette index beyond table", [] {
        BmpLayout s = Indexed8();
        // The last pixel uses index 4, one past the four-entry table.
        s.pixels = PackDibRows(8, 4, 2, {0, 1, 2, 3, 3, 2, 1, 4});
        return MakeBmp(s);
    }());
    add("bmp indexed without a colour table", [] {
        BmpLayout s = Indexed8();
        s.palette.clear();
        return MakeBmp(s);
    }());
    add("bmp core header truncated", [] {
        BmpLayout s;
        s.width = 2;
        s.height = 2;
        // A 12-byte core header; 14 + 12 = 26, so cutting at 20 ends inside it.
        s.headerSize = 12;
        s.bits = 24;
        s.pixels = PackDibRows(24, 2, 2, {1, 2, 3, 4});
        return Truncate(MakeBmp(s), 20);
    }());

    // RLE streams on a 4 x 2 image.
    add("rle8 run past row end", Rle(1, 8, 4, 2, {5, 1, 0, 1}));
    add("rle8 run continues past row end", Rle(1, 8, 4, 2, {3, 1, 2, 1, 0, 1}));
    add("rle8 absolute run past row end", Rle(1, 8, 4, 2, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1}));
    add("rle8 absolute run truncated", Rle(1, 8, 4, 2, {0, 4, 1, 1}));
    add("rle8 delta past right edge", Rle(1, 8, 4, 2, {0, 2, 5, 0, 0, 1}));
    add("rle8 delta past last row", Rle(1, 8, 4, 2, {0, 2, 0, 3, 0, 1}));
    add("rle8 pixels after last row", Rle(1, 8, 4, 2, {0, 0, 0, 0, 1, 1, 0, 1}));
    add("rle8 too many line ends", Rle(1, 8, 4, 2, {0, 0, 0, 0, 0, 0, 0, 1}));
    add("rle8 ends before the image", Rle(1, 8, 4, 2, {4, 1, 0, 0}));
    add("rle8 delta truncated", Rle(1, 8, 4, 2, {0, 2, 1}));
    add("rle8 index beyond table", Rle(1, 8, 4, 2, {4, 9, 0, 0, 4, 1, 0, 1}));
    add("rle4 run past row end", Rle(2, 4, 4, 2, {5, 0x12, 0, 1}));
    add("rle4 absolute run past row end", Rle(2, 4, 4, 2, {0, 6, 0x12, 0x12, 0x12, 0, 0, 1}));
    add("rle4 index beyond table", Rle(2, 4, 4, 2, {4, 0x1F, 0, 1}));

    // ICO and CUR.
    add("ico header only", Truncate(IconWith(Icon24(32)), 6));
    add("ico no entries", [] {
        Bytes b = IconWith(Icon24(32));
        // The entry count is the 16-bit field at offset 4.
        Put16(b, 4, 0);
        return b;
    }());
    add("ico directory truncated", [] {
        Bytes b = IconWith(Icon24(32));
        // 5000 entries would need 80,000 directory bytes, far more than the file holds.
        Put16(b, 4, 5000);
        return b;
    }());
    add("ico entry offset past end", PatchedIcon(kIcoOffset, 0x7FFFFFFF));
    add("ico entry size past end", PatchedIcon(kIcoBytes, 0x7FFFFFFF));
    add("ico entry offset plus size wraps", [] {
        // 0xFFFFFFF0 + 0x20 is 0x100000010, which in 32 bits wraps to 0x10, inside the file.
        Bytes b = PatchedIcon(kIcoOffset, 0xFFFFFFF0u);
        Put32(b, kIcoBytes, 0x20);
        return b;
    }());
    add("ico entry size zero", PatchedIcon(kIcoBytes, 0));
    add("ico image header garbage", IconWith(Bytes(64, 0xEE)));
    add("ico image height 1", [] {
        Bytes img = Icon24(32);
        // Offset 8 of the image's DIB header is its height; an icon's DIB height covers both the
        // colour and mask planes, so 1 leaves room for neither.
        Put32(img, 8, 1);
        return IconWith(img);
    }());
    // A 24-bit row of 32 pixels is 96 bytes, so 40 + 32 * 96 ends exactly after the colour plane;
    // one byte less cuts it and drops the whole mask.
    add("ico image pixels truncated", IconWith(Truncate(Icon24(32), 40 + 32 * 96 - 1)));
    add("ico 24-bit without mask", [] {
        std::vector<std::uint32_t> v(32 * 32, 0x112233);
        std::vector<std::uint8_t> m(v.size(), 0);
        return IconWith(MakeIconDib(32, 32, 24, {}, v, m, false));
    }());
    add("ico palette truncated", [] {
        std::vector<std::uint32_t> v(16 * 16, 1);
        std::vector<std::uint8_t> m(v.size(), 0);
        Bytes img = MakeIconDib(16, 16, 8, std::vector<std::uint32_t>(256, 0x123456), v, m);
        // 40 + 100 * 4 keeps 100 of the 256 palette entries.
        return IconWith(Truncate(img, 40 + 100 * 4));
    }());
    add("ico palette index beyond table", [] {
        std::vector<std::uint32_t> v(16 * 16, 7);
        std::vector<std::uint8_t> m(v.size(), 0);
        Bytes img = MakeIconDib(16, 16, 8, std::vector<std::uint32_t>(4, 0x123456), v, m);
        // Offset 32 of the DIB header is the colours-used count: the table holds 4 colours while
        // every pixel is index 7.
        Put32(img, 32, 4);  // colours used
        return IconWith(img);
    }());
    add("ico rle image", [] {
        Bytes img = Icon24(32);
        // Offset 16 is the compression field; 1 marks RLE8 on a 24-bit image.
        Put32(img, 16, 1);
        return IconWith(img);
    }());
    add("ico png corrupt", [] {
        Bytes png = ValidPng();
        // Bytes from 40 on lie past the 8-byte signature and the 25-byte IHDR chunk, so the PNG is
        // still recognised but its later chunks are scrambled.
        for (std::size_t i = 40; i < png.size(); ++i) png[i] ^= 0x5A;
        return IconWith(png);
    }());
    add("ico png truncated", IconWith(Truncate(ValidPng(), 50)));
    add("cur entry offset past end", [] {
        Bytes b = IconWith(Icon24(32), 2);
        Put32(b, kIcoOffset, 0x10000);
        return b;
    }());

    // GIF.
    const Bytes gif = ValidGif();
    // 6 keeps the signature, 10 ends inside the 7-byte screen descriptor, and 15 ends inside the
    // two-colour table that runs from 13 to 19.
    add("gif signature only", Truncate(gif, 6));
    add("gif screen truncated", Truncate(gif, 10));
    add("gif colour table truncated", Truncate(gif, 15));
    add("gif no frame", [] {
        Bytes b = MakeRawGif(1, 1, 1, 2, {0x5C, 0x01});
        // Keeps the signature, the screen and the two-entry table, then adds only the trailer, so
        // no frame is left.
        b.resize(6 + 7 + 6);  // signature, screen, colour table
        b.push_back(0x3B);
        return b;
    }());
    add("gif frame truncated", Truncate(gif, gif.size() - 4));
    add("gif garbage after signature", [] {
        Bytes b{'G', 'I', 'F', '8', '9', 'a'};
        for (int i = 0; i < 64; ++i) b.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        return b;
    }());
    // Every byte of the LZW data is 0xFF.
    add("gif lzw garbage", MakeRawGif(8, 8, 1, 2, Bytes(20, 0xFF)));
    add("gif index beyond table", GifIndexPastTable());
    add("gif 65535 x 65535", [] {
        Bytes b = MakeRawGif(1, 1, 1, 2, {0x5C, 0x01});
        Put16(b, 6, 0xFFFF);
        Put16(b, 8, 0xFFFF);
        // 6 + 7 + 6 is where the image descriptor begins, and its width and height sit at 5 and 7
        // into it; the screen size was set at 6 and 8 just before.
        Put16(b, 6 + 7 + 6 + 5, 0xFFFF);
        Put16(b, 6 + 7 + 6 + 7, 0xFFFF);
        return b;
    }());

    // JPEG.
    const Bytes jpeg = ValidJpeg();
    // The start-of-image marker and one more byte.
    add("jpeg signature only", Truncate(jpeg, 3));
    add("jpeg truncated header", Truncate(jpeg, 40));
    add("jpeg truncated data", Truncate(jpeg, jpeg.size() / 2));
    add("jpeg garbage after signature", [] {
        Bytes b{0xFF, 0xD8, 0xFF};
        for (int i = 0; i < 200; ++i) b.push_back(static_cast<std::uint8_t>(i * 73 + 5));
        return b;
    }());
    add("jpeg zero width", JpegWithSize(0, 16));
    add("jpeg 65535 x 65535", JpegWithSize(0xFFFF, 0xFFFF));
    add("jpeg cmyk", MakeJpegCmyk(8, 8));
    // Streams that stop early at an end marker: in the middle of a scan, and a progressive file
    // that holds only its first scans.
    const Bytes photo = MakeJpeg(Pattern(64, 64), false, 90);
    // Cuts halfway through the data that follows the first start-of-scan marker.
    add("jpeg ended mid-scan", EndedAt(photo, ScanStart(photo, 0) + (photo.size() - ScanStart(photo, 0)) / 2));
    const Bytes progressive = MakeJpeg(Pattern(64, 64), false, 90, true);
    // Cutting at the second start-of-scan marker keeps the headers and the first scan only.
    add("progressive jpeg with its first scan only", EndedAt(progressive, ScanStart(progressive, 1)));
    add("progressive jpeg without its last scan",
        EndedAt(progressive, ScanStart(progressive, ScanCount(progressive) - 1)));
    // Far too little data for the size declared (the sizes are within the pixel limit).
    for (const NamedBytes& big : HugeDeclaredPictures()) add(big.name, big.data);

    // PNG.
    const Bytes png = ValidPng();
    // 8 is the length of the PNG signature.
    add("png signature only", Truncate(png, 8));
    add("png truncated", Truncate(png, png.size() - 20));
    add("png ihdr crc wrong", PatchedPng(29, 0x12345678));
    // Patched without a new CRC, so the IHDR check fails as well as the width being zero.
    add("png width 0", PatchedPng(16, 0));
    add("png width 1 << 20", PatchedPng(16, 1u << 20));
    add("png idat corrupt", [] {
        Bytes b = ValidPng();
        // Overwrites everything from 45 up to 16 bytes before the end with a counting pattern.
        for (std::size_t i = 45; i + 16 < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
        return b;
    }());

    // Metafiles.
    add("wmf key only", Truncate(MakePlaceableWmf(100, 100, 1440), 4));
    add("wmf header truncated", Truncate(MakePlaceableWmf(100, 100, 1440), 30));
    // Offset 14 of the placeable header is the units-per-inch field.
    add("wmf inch 0", WmfPatched(14, 0));
    add("wmf bad metafile type", WmfPatched(22, 7));
    add("wmf empty box", WmfPatched(10, 0));
    add("emf truncated", Truncate(MakeEmf(0, 0, 1000, 1000), 44));
    // An EMF header record that claims to be only 8 bytes long.
    add("emf header size 8", EmfPatched(4, 8));
    // 4096 is more bytes than the file holds.
    add("emf header size past end", EmfPatched(4, 4096));
    add("emf empty frame", EmfPatched(32, 0));
    return c;
}

}  // namespace oletest
