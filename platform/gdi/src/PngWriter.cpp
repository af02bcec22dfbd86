// Bitmaps to PNG files, for screenshots and the demo. Encoded in memory and saved through the
// one atomic writer, so a failed write never leaves half a file.
#include <png.h>

#include <string>
#include <vector>

#include "core/Files.h"
#include "gdi/GdiPlatform.h"

namespace gdi {
namespace {

// libpng's write callback: each encoded chunk is appended to the string that png_set_write_fn
// registered as the I/O pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), size);
}

// Everything goes to memory, so flushing has nothing to do.
void NoFlush(png_structp) {}

bool EncodePng(std::string* out, const std::vector<std::uint32_t>& pixels, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Built before setjmp, so a longjmp back from a libpng error leaves it alive and it is
    // destroyed normally on return.
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports errors by jumping here; both structures are freed and the encoding fails.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* src = pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            // Each 0x00RRGGBB pixel becomes three bytes, red first, as 8-bit RGB without alpha
            // expects.
            row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool SaveBitmapPng(win::HBITMAP bitmap, const char* path) {
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    if (!path || !ReadBitmapRgb(bitmap, &pixels, &width, &height)) return false;
    std::string encoded;
    if (!EncodePng(&encoded, pixels, width, height)) return false;
    // The whole PNG is already in memory; success is the atomic writer returning a zero or false
    // result.
    return !core::WriteFileAtomically(path, encoded);
}

}  // namespace gdi
