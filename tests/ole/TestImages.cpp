/*
 * Builds picture files in memory for the tests: BMP, icon and cursor, PNG, JPEG, GIF, placeable
 * WMF and EMF. Pixels come in as Pixels, top-down and row-major, as 0x00RRGGBB with alpha in the
 * top byte where used. The BMP and icon builders flip rows to bottom-up and pack them with
 * PackDibRows, then prefix little-endian headers written through the Put and Append helpers. PNG,
 * JPEG and GIF go through libpng, libjpeg and giflib, whose output is gathered into a Bytes by
 * write callbacks or a memory destination. Only the PNG builders report a library error, by
 * throwing std::runtime_error.
 */
#include "TestImages.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

// jpeglib.h needs FILE declared before it.
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace oletest {

// Each channel is its own linear function masked to 8 bits, and the alpha byte is zero. For seed
// 0, x=1, y=2: R=37, G=106, B=7+26+5=38.
Pixels Pattern(int width, int height, std::uint32_t seed) {
    Pixels p{width, height, {}};
    p.rgb.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.rgb[static_cast<std::size_t>(y) * width + x] = ((x * 37 + seed * 11) & 0xFF) << 16 |
                                                             ((y * 53 + seed) & 0xFF) << 8 |
                                                             ((x * 7 + y * 13 + 5) & 0xFF);
    return p;
}

// Put16 and Put32 overwrite little-endian at an existing offset, so b must already be long enough.
// The Append forms grow the vector.
void Put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}
void Append16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Append32(Bytes& b, std::uint32_t v) {
    Append16(b, v);
    Append16(b, v >> 16);
}

Bytes PackDibRows(int bits, int width, int rows, const std::vector<std::uint32_t>& values) {
    // Rows are padded to a multiple of 4 bytes: width 9 at 1 bit gives (9+31)/32*4 = 4.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    Bytes out(stride * rows, 0);
    for (int y = 0; y < rows; ++y) {
        std::uint8_t* row = out.data() + y * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = values[static_cast<std::size_t>(y) * width + x];
            // 1- and 4-bit pixels fill from the high bits of each byte. Wider values go low byte
            // first, so 0xRRGGBB at 24 bits lands as B, G, R. Other depths leave zeros, and values
            // needs width*rows entries.
            switch (bits) {
                case 1:
                    row[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
                    break;
                case 4:
                    row[x / 2] |= static_cast<std::uint8_t>((v & 0xF) << (x % 2 ? 0 : 4));
                    break;
                case 8:
                    row[x] = static_cast<std::uint8_t>(v);
                    break;
                case 16:
                    row[2 * x] = static_cast<std::uint8_t>(v);
                    row[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    break;
                case 24:
                    row[3 * x] = static_cast<std::uint8_t>(v);
                    row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                    row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
                    break;
                case 32:
                    for (int i = 0; i < 4; ++i)
                        row[4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
                    break;
            }
        }
    }
    return out;
}

Bytes MakeBmp(const BmpLayout& s) {
    Bytes header;
    // The 12-byte core header stores width and height in 16 bits and palette entries in 3 bytes.
    // Larger headers use 32-bit fields and 4-byte entries.
    if (s.headerSize == 12) {
        Append32(header, 12);
        Append16(header, s.width);
        Append16(header, s.height);
        Append16(header, 1);
        Append16(header, s.bits);
    } else {
        Append32(header, s.headerSize);
        Append32(header, static_cast<std::uint32_t>(s.width));
        Append32(header, static_cast<std::uint32_t>(s.height));
        Append16(header, 1);
        Append16(header, s.bits);
        Append32(header, s.compression);
        Append32(header, static_cast<std::uint32_t>(s.pixels.size()));
        // 3780 pixels per metre is about 96 per inch (96 / 0.0254 = 3779.5).
        Append32(header, 3780);
        Append32(header, 3780);
        Append32(header, s.colorsUsed);
        Append32(header, 0);
        // Larger headers hold four mask slots after the 40-byte fields, missing masks written as
        // zero, then are zero-padded to headerSize. A 40-byte header takes its masks right after
        // it instead.
        if (s.headerSize > 40) {
            for (int i = 0; i < 4; ++i)
                Append32(header, i < static_cast<int>(s.masks.size()) ? s.masks[i] : 0);
            header.resize(s.headerSize, 0);
        } else {
            for (std::uint32_t m : s.masks) Append32(header, m);
        }
    }
    for (std::uint32_t c : s.palette) {
        header.push_back(static_cast<std::uint8_t>(c));
        header.push_back(static_cast<std::uint8_t>(c >> 8));
        header.push_back(static_cast<std::uint8_t>(c >> 16));
        if (s.headerSize != 12) header.push_back(0);
    }
    Bytes out{'B', 'M'};
    // The file size is 14 + header + pixels. The pixel offset covers the palette too, since it was
    // appended to header.
    Append32(out, static_cast<std::uint32_t>(14 + header.size() + s.pixels.size()));
    Append32(out, 0);
    Append32(out, static_cast<std::uint32_t>(14 + header.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    return out;
}

std::vector<std::uint32_t> BottomUp(const Pixels& p) {
    std::vector<std::uint32_t> v;
    v.reserve(p.rgb.size());
    // Rows go last to first, since a positive BMP height means bottom-up storage.
    for (int y = p.height - 1; y >= 0; --y)
        for (int x = 0; x < p.width; ++x) v.push_back(p.At(x, y));
    return v;
}

Bytes MakeBmp24(const Pixels& p) {
    BmpLayout s;
    s.width = p.width;
    s.height = p.height;
    s.bits = 24;
    s.pixels = PackDibRows(24, p.width, p.height, BottomUp(p));
    return MakeBmp(s);
}

// The header height is doubled because an icon image stacks the colour rows and the AND mask. The
// six zero dwords fill compression through important colours. Palette entries are cut to 24 bits
// so the reserved byte stays zero. includeMask false leaves the AND rows out.
Bytes MakeIconDib(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
                  const std::vector<std::uint32_t>& values, const std::vector<std::uint8_t>& mask,
                  bool includeMask) {
    Bytes out;
    Append32(out, 40);
    Append32(out, static_cast<std::uint32_t>(width));
    Append32(out, static_cast<std::uint32_t>(height * 2));
    Append16(out, 1);
    Append16(out, bits);
    for (int i = 0; i < 6; ++i) Append32(out, 0);
    for (std::uint32_t c : palette) Append32(out, c & 0xFFFFFF);
    std::vector<std::uint32_t> flipped, maskFlipped;
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            flipped.push_back(values[static_cast<std::size_t>(y) * width + x]);
            maskFlipped.push_back(mask[static_cast<std::size_t>(y) * width + x]);
        }
    const Bytes colour = PackDibRows(bits, width, height, flipped);
    out.insert(out.end(), colour.begin(), colour.end());
    if (includeMask) {
        const Bytes andMask = PackDibRows(1, width, height, maskFlipped);
        out.insert(out.end(), andMask.begin(), andMask.end());
    }
    return out;
}

// A 6-byte header (reserved, type, count) and 16-byte entries come first, so with two entries the
// first image starts at 6 + 32 = 38. Width, height and colours are cut to a byte, so 256 is
// written as 0.
Bytes MakeIconFile(int type, const std::vector<IconEntry>& entries) {
    Bytes out;
    Append16(out, 0);
    Append16(out, type);
    Append16(out, static_cast<std::uint32_t>(entries.size()));
    std::size_t offset = 6 + 16 * entries.size();
    for (const IconEntry& e : entries) {
        out.push_back(static_cast<std::uint8_t>(e.dirWidth));
        out.push_back(static_cast<std::uint8_t>(e.dirHeight));
        out.push_back(static_cast<std::uint8_t>(e.colors));
        out.push_back(0);
        Append16(out, e.planes);
        Append16(out, e.bitCount);
        Append32(out, static_cast<std::uint32_t>(e.image.size()));
        Append32(out, static_cast<std::uint32_t>(offset));
        offset += e.image.size();
    }
    for (const IconEntry& e : entries) out.insert(out.end(), e.image.begin(), e.image.end());
    return out;
}

namespace {

// Appends to the Bytes registered with png_set_write_fn. Flush does nothing because output stays
// in memory.
void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

// Returning n tells giflib every byte was taken.
int GifWrite(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

}  // namespace

Bytes MakePng(const Pixels& p, bool alpha, bool interlaced) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back here, and the structs are freed before throwing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png writer failed");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, p.width, p.height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // png_set_interlace_handling returns the pass count, and each pass needs every row again. The
    // loop therefore writes all rows once per pass, with y % height picking the row.
    const int passes = png_set_interlace_handling(png);
    std::vector<std::uint8_t> row;
    for (int y = 0; y < p.height * passes; ++y) {
        row.clear();
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.At(x, y % p.height);
            row.push_back(static_cast<std::uint8_t>(c >> 16));
            row.push_back(static_cast<std::uint8_t>(c >> 8));
            row.push_back(static_cast<std::uint8_t>(c));
            if (alpha) row.push_back(static_cast<std::uint8_t>(c >> 24));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A 1-bit grey picture of zero rows, written unfiltered at maximum compression so a large blank
// image stays small.
Bytes MakeBlankOneBitPng(int width, int height) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png writer failed");
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_compression_level(png, 9);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, width, height, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::vector<std::uint8_t> row((width + 7) / 8, 0);
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes MakeJpeg(const Pixels& p, bool grey, int quality, bool progressive) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself. It is copied into a Bytes and then
    // released with free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = p.width;
    cinfo.image_height = p.height;
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    for (int i = 0; i < cinfo.num_components; ++i) {
        // Without subsampling, each channel keeps one sample per pixel. The grey path below uses
        // only the low (blue) byte.
        cinfo.comp_info[i].h_samp_factor = 1;  // no subsampling: flat colours survive exactly
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row;
    while (cinfo.next_scanline < cinfo.image_height) {
        row.clear();
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t c = p.At(x, static_cast<int>(cinfo.next_scanline));
            if (grey) {
                row.push_back(static_cast<std::uint8_t>(c));
            } else {
                row.push_back(static_cast<std::uint8_t>(c >> 16));
                row.push_back(static_cast<std::uint8_t>(c >> 8));
                row.push_back(static_cast<std::uint8_t>(c));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes MakeJpegCmyk(int width, int height) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // Every CMYK sample is 0x40 on every row.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4, 0x40);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

Bytes MakeGif(int width, int height, const std::vector<std::uint32_t>& palette,
              const std::vector<std::uint8_t>& indexes, int transparent, int background,
              bool interlaced) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    // The colour table is rounded up to a power of two of at least 2: three colours give 4. Extra
    // entries stay black from value-initialisation.
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(size);
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {static_cast<GifByteType>(palette[i] >> 16),
                      static_cast<GifByteType>(palette[i] >> 8),
                      static_cast<GifByteType>(palette[i])};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    // Selects GIF89, which the graphics control extension written below needs.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, background, map);
    if (transparent >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = transparent;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
    std::vector<GifPixelType> line(width);
    auto putRow = [&](int y) {
        for (int x = 0; x < width; ++x) line[x] = indexes[static_cast<std::size_t>(y) * width + x];
        EGifPutLine(gif, line.data(), width);
    };
    if (interlaced) {
        // Rows are handed over in stream order for the four interlace passes: for 8 rows that is
        // 0, 4, 2, 6, 1, 3, 5, 7.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass]) putRow(y);
    } else {
        for (int y = 0; y < height; ++y) putRow(y);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// Places a frame at left/top on a larger logical screen, with no version set, no transparency and
// no interlacing.
Bytes MakeGifOnScreen(int screenWidth, int screenHeight, int left, int top, int width, int height,
                      const std::vector<std::uint32_t>& palette,
                      const std::vector<std::uint8_t>& indexes, int background) {
    Bytes out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &error);
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    std::vector<GifColorType> colours(size);
    for (std::size_t i = 0; i < palette.size(); ++i)
        colours[i] = {static_cast<GifByteType>(palette[i] >> 16),
                      static_cast<GifByteType>(palette[i] >> 8),
                      static_cast<GifByteType>(palette[i])};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, background, map);
    EGifPutImageDesc(gif, left, top, width, height, false, nullptr);
    std::vector<GifPixelType> line(width);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) line[x] = indexes[static_cast<std::size_t>(y) * width + x];
        EGifPutLine(gif, line.data(), width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

Bytes MakePlaceableWmf(int w, int h, int inch) {
    Bytes out;
    // The 22-byte placeable header holds the key, a zero handle, the bounds 0, 0, w, h, the units
    // per inch and a reserved dword, then a checksum.
    Append32(out, 0x9AC6CDD7u);
    Append16(out, 0);
    Append16(out, 0);
    Append16(out, 0);
    Append16(out, static_cast<std::uint32_t>(w));
    Append16(out, static_cast<std::uint32_t>(h));
    Append16(out, static_cast<std::uint32_t>(inch));
    Append32(out, 0);
    std::uint16_t sum = 0;
    // The checksum XORs the ten 16-bit words that come before it.
    for (int i = 0; i < 10; ++i)
        sum ^= static_cast<std::uint16_t>(out[2 * i] | (out[2 * i + 1] << 8));
    Append16(out, sum);
    Append16(out, 1);      // memory metafile
    Append16(out, 9);      // header words
    Append16(out, 0x300);  // version
    // 12 words: the 9-word header plus the 3-word end record that follows.
    Append32(out, 9 + 3);  // size in words
    Append16(out, 0);      // objects
    Append32(out, 3);      // largest record
    Append16(out, 0);
    Append32(out, 3);  // end-of-file record
    Append16(out, 0);
    return out;
}

Bytes MakeEmf(int left, int top, int right, int bottom) {
    Bytes out;
    // The total of 108 bytes is the 88-byte header record plus the 20-byte end record, two records
    // in all.
    const int records = 88 + 20;
    Append32(out, 1);
    Append32(out, 88);
    for (int v : {0, 0, 99, 99}) Append32(out, static_cast<std::uint32_t>(v));
    // The frame is taken in 0.01 mm, which is why PictureTest sees Width 2540 for a right edge of
    // 2540. The bounds before it are fixed at 0..99.
    for (int v : {left, top, right, bottom}) Append32(out, static_cast<std::uint32_t>(v));
    Append32(out, 0x464D4520u);
    Append32(out, 0x10000);
    Append32(out, records);
    Append32(out, 2);
    Append16(out, 1);
    Append16(out, 0);
    Append32(out, 0);
    Append32(out, 0);
    Append32(out, 0);
    // Reference device size: 1024 x 768 pixels and 320 x 240 millimetres.
    for (int v : {1024, 768, 320, 240}) Append32(out, static_cast<std::uint32_t>(v));
    // End record: type 14, 20 bytes, no palette entries, palette offset 16, and a trailing copy of
    // its size.
    Append32(out, 14);  // end of file
    Append32(out, 20);
    Append32(out, 0);
    Append32(out, 16);
    Append32(out, 20);
    return out;
}

}  // namespace oletest
