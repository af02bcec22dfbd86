// Writes the seed corpus of the picture fuzz targets: tiny valid files of every variant the
// parsers know. Usage: lq_ole_make_corpus <fuzz/corpus directory>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CorruptInputs.h"
#include "TestImages.h"

using namespace oletest;

namespace {

// Makes the target subdirectory first, so a fresh corpus root works. A short write and a failed
// close both count as failure, and the file is closed even after a short write. Without an
// error_code, create_directories throws instead of returning false.
bool Write(const std::filesystem::path& dir, const std::string& target, const std::string& name,
           const Bytes& data) {
    std::filesystem::create_directories(dir / target);
    const std::string path = (dir / target / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && ok;
}

// Builds an uncompressed palette BMP whose table has the full 2^bits entries. Pixel i gets (i*5 +
// i/w) % 2^bits: for bits 1 and w 9, pixel 9 is (45+1)%2 = 0. A headerSize of 12 selects the core
// header, and topDown stores a negative height.
Bytes Indexed(int bits, int w, int h, int headerSize = 40, bool topDown = false) {
    BmpLayout s;
    s.width = w;
    s.height = topDown ? -h : h;
    s.bits = bits;
    s.headerSize = headerSize;
    for (int i = 0; i < (1 << bits); ++i) s.palette.push_back((i * 0x3F5A17u) & 0xFFFFFF);
    std::vector<std::uint32_t> v;
    for (int i = 0; i < w * h; ++i) v.push_back((i * 5 + i / w) % (1 << bits));
    s.pixels = PackDibRows(bits, w, h, v);
    return MakeBmp(s);
}

// Always a 6 x 4 picture. Each value i*0x01234567 is cut by PackDibRows to the bit depth, so
// 16-bit pixels keep only the low 16 bits. MakeBmp places masks after a 40-byte header, or inside
// a larger one.
Bytes Direct(int bits, std::uint32_t compression, std::vector<std::uint32_t> masks,
             int headerSize = 40) {
    BmpLayout s;
    s.width = 6;
    s.height = 4;
    s.bits = bits;
    s.compression = compression;
    s.headerSize = headerSize;
    s.masks = std::move(masks);
    std::vector<std::uint32_t> v;
    for (int i = 0; i < 24; ++i) v.push_back(i * 0x01234567u);
    s.pixels = PackDibRows(bits, 6, 4, v);
    return MakeBmp(s);
}

// The stream is stored as the pixel data unchanged, so each call's bytes alone decide the
// run-length content. colorsUsed matches the four-entry palette, so the table length agrees with
// the declared count.
Bytes Rle(std::uint32_t compression, int bits, const Bytes& stream) {
    BmpLayout s;
    s.width = 8;
    s.height = 3;
    s.bits = bits;
    s.compression = compression;
    s.colorsUsed = 4;
    s.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    s.pixels = stream;
    return MakeBmp(s);
}

// Only depths up to 8 bits get a palette. Deeper values carry 0x80 in the top byte, which lands in
// the 32-bit byte PackDibRows writes and is dropped at 24 bits. Every seventh pixel is set in the
// AND mask.
Bytes IconImage(int size, int bits) {
    std::vector<std::uint32_t> palette, values;
    std::vector<std::uint8_t> mask;
    if (bits <= 8)
        for (int i = 0; i < (1 << bits); ++i) palette.push_back(i * 0x102030u & 0xFFFFFF);
    for (int i = 0; i < size * size; ++i) {
        values.push_back(bits <= 8 ? i % (1 << bits) : 0x80000000u | (i * 0x030507u));
        mask.push_back(i % 7 == 0);
    }
    return MakeIconDib(size, size, bits, palette, values, mask);
}

}  // namespace

// Exits 2 on a wrong argument count, 1 if any write or copy failed, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus directory>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    bool ok = true;
    // Write is evaluated before ok, so a failure does not short-circuit the remaining files and
    // every seed is still attempted.
    auto put = [&](const char* target, const char* name, const Bytes& data) {
        ok = Write(dir, target, name, data) && ok;
    };

    // One seed per header size, bit depth, compression and row order that MakeBmp can express.
    put("bmp", "1bit.bmp", Indexed(1, 9, 4));
    put("bmp", "4bit.bmp", Indexed(4, 5, 4));
    put("bmp", "8bit-core.bmp", Indexed(8, 4, 3, 12));
    put("bmp", "4bit-v5-topdown.bmp", Indexed(4, 6, 3, 124, true));
    put("bmp", "16bit-555.bmp", Direct(16, 0, {}));
    put("bmp", "16bit-565.bmp", Direct(16, 3, {0xF800, 0x07E0, 0x001F}));
    put("bmp", "24bit.bmp", MakeBmp24(Pattern(5, 3)));
    put("bmp", "32bit.bmp", Direct(32, 0, {}));
    put("bmp", "32bit-v4-fields.bmp", Direct(32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 108));
    put("bmp", "rle8.bmp", Rle(1, 8, {3, 1, 0, 3, 2, 3, 1, 0, 2, 2, 0, 0, 0, 2, 1, 1, 4, 2, 0, 1}));
    put("bmp", "rle4.bmp", Rle(2, 4, {8, 0x12, 0, 0, 0, 5, 0x12, 0x31, 0x20, 0, 0, 0, 0, 1}));

    put("ico", "4bit-16.ico", MakeIconFile(1, {{16, 16, 16, 1, 4, IconImage(16, 4)}}));
    put("ico", "1bit-8.ico", MakeIconFile(1, {{8, 8, 2, 1, 1, IconImage(8, 1)}}));
    put("ico", "32bit-alpha-8.ico", MakeIconFile(1, {{8, 8, 0, 1, 32, IconImage(8, 32)}}));
    put("ico", "two-sizes.ico",
        MakeIconFile(1, {{4, 4, 0, 1, 24, IconImage(4, 24)}, {8, 8, 16, 1, 4, IconImage(8, 4)}}));
    // The alpha byte is i*4, which stays within 0..252 over the 64 pixels, so the ramp never wraps
    // into the red byte.
    Pixels alpha = Pattern(8, 8);
    for (std::size_t i = 0; i < alpha.rgb.size(); ++i) alpha.rgb[i] |= (i * 4u) << 24;
    put("ico", "png-8.ico", MakeIconFile(1, {{8, 8, 0, 1, 32, MakePng(alpha, true)}}));
    // In a type-2 file the planes and bit-count slots hold the cursor hot spot, here (3, 5).
    put("ico", "24bit-8.cur", MakeIconFile(2, {{8, 8, 0, 3, 5, IconImage(8, 24)}}));

    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<std::uint8_t> idx;
    // Index (i*3 + i/8) % 4 shifts each 8-pixel row, so all four palette entries appear in every
    // row.
    for (int i = 0; i < 64; ++i) idx.push_back(static_cast<std::uint8_t>((i * 3 + i / 8) % 4));
    put("gif", "8x8.gif", MakeGif(8, 8, palette, idx));
    // No transparency (-1), background index 0, rows written in interlaced order.
    put("gif", "8x8-interlaced.gif", MakeGif(8, 8, palette, idx, -1, 0, true));
    put("gif", "8x8-transparent.gif", MakeGif(8, 8, palette, idx, 2, 1));

    put("jpeg", "8x8.jpg", MakeJpeg(Pattern(8, 8), false, 75));
    put("jpeg", "8x8-grey.jpg", MakeJpeg(Pattern(8, 8), true, 75));
    put("jpeg", "16x8-progressive.jpg", MakeJpeg(Pattern(16, 8), false, 50, true));

    put("png", "8x8-rgb.png", MakePng(Pattern(8, 8), false));
    put("png", "8x8-rgba.png", MakePng(alpha, true));

    // 1440 x 720 units at 1440 per inch describes one inch by half an inch.
    put("metafile", "placeable.wmf", MakePlaceableWmf(1440, 720, 1440));
    put("metafile", "frame.emf", MakeEmf(0, 0, 2540, 1270));

    // The download completion takes any format: a few of each family.
    for (const auto& [from, name] :
         {std::pair{"bmp", "rle8.bmp"}, {"bmp", "24bit.bmp"}, {"ico", "png-8.ico"},
          {"ico", "24bit-8.cur"}, {"gif", "8x8-transparent.gif"}, {"jpeg", "16x8-progressive.jpg"},
          {"jpeg", "8x8.jpg"}, {"png", "8x8-rgba.png"}, {"metafile", "frame.emf"}}) {
        // The error_code overload records a missing source instead of throwing, so one failed copy
        // still lets the rest run before ok turns false.
        std::error_code error;
        std::filesystem::create_directories(dir / "download");
        std::filesystem::copy_file(dir / from / name, dir / "download" / name,
                                   std::filesystem::copy_options::overwrite_existing, error);
        ok = ok && !error;
    }
    return ok ? 0 : 1;
}
