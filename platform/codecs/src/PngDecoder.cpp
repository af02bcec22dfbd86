#include "PngDecoder.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace codecs {
namespace {

// Everything the decode touches lives here, owned by the frame that calls setjmp, so that a
// longjmp out of libpng skips no destructor.
struct PngState {
    std::span<const std::uint8_t> data;
    std::size_t pos = 0;
    std::vector<png_bytep> rows;
};

void ReadData(png_structp png, png_bytep out, png_size_t n) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    if (n > st->data.size() - st->pos) png_error(png, "truncated");
    std::memcpy(out, st->data.data() + st->pos, n);
    st->pos += n;
}

void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

static_assert(std::endian::native == std::endian::little,
              "BGRA bytes are read as 0xAARRGGBB words");

// May leave by longjmp; holds no object with a destructor.
bool Decode(png_structp png, png_infop info, PngState* st, DecodedImage* out) {
    png_set_read_fn(png, st, ReadData);
    png_set_user_limits(png, kMaxDimension, kMaxDimension);
    png_set_chunk_malloc_max(png, 8u << 20);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Let mutated data past the checksums, so the fuzzer reaches the decoder behind them.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, &interlace, nullptr, nullptr);
    if (!DimensionsAcceptable(width, height)) return false;
    // Deflate packs at most 1032 bytes into one, so the file must hold at least that share of
    // the filtered rows its header declares (a filter byte and the packed samples per row).
    const std::uint64_t rowBytes =
        1 + (std::uint64_t{width} * png_get_channels(png, info) * depth + 7) / 8;
    if (std::uint64_t{st->data.size()} * 1032 < rowBytes * height) return false;

    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Blue, green, red, alpha: each pixel lands in the image as its final word.
    png_set_bgr(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t outRowBytes = png_get_rowbytes(png, info);
    if (outRowBytes != static_cast<std::size_t>(width) * 4 || !out->Begin(width, height))
        return false;

    if (passes == 1) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(out->Row(static_cast<int>(y))), nullptr);
    } else {
        // Interlaced rows are revisited on every pass: they are read straight into the image.
        st->rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            st->rows[y] = reinterpret_cast<png_bytep>(out->Row(static_cast<int>(y)));
        png_read_image(png, st->rows.data());
    }
    return true;
}

}  // namespace

bool IsPngSignature(std::span<const std::uint8_t> data) {
    return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

bool DecodePng(std::span<const std::uint8_t> data, DecodedImage* out) {
    if (!IsPngSignature(data)) return false;
    PngState state;
    state.data = data;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) ok = Decode(png, info, &state, out);
    png_destroy_read_struct(&png, &info, nullptr);
    return ok;
}

}  // namespace codecs
