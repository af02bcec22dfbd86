/*
 * Decodes JPEG data into opaque 32-bit ARGB pixels through libjpeg, and turns every libjpeg error
 * exit into a longjmp back to DecodeJpeg. DecodeJpeg checks the signature, installs Abort as the
 * error exit, OnMessage for warnings, a progress monitor that caps the scan count and a memory
 * cap, then calls Decode inside setjmp. Decode reads the header, picks a grey or RGB output, and
 * widens one scanline at a time from a reused row buffer into the image. The decompressor is
 * destroyed afterwards whichever way Decode ended, provided it was created.
 */
#include "JpegDecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace ole::detail {
namespace {

// Progressive files may hold any number of scans; a few hundred is already absurd, and more
// only serves to burn time.
constexpr int kMaxScans = 256;
// 512 MiB, given to libjpeg's memory manager as max_memory_to_use once the decompressor exists.
constexpr long kMaxDecoderMemory = 512L << 20;

// mgr must stay the first member: cinfo->err points at it, and Abort casts that pointer back to
// the whole struct to reach jump.
struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Installed as error_exit and also called by OnMessage and OnProgress; setjmp in DecodeJpeg then
// returns 1, so ok stays false.
[[noreturn]] void Abort(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// Replaces emit_message, so nothing is printed; only the premature-end warning stops decoding, and
// other warnings and trace messages are dropped.
void OnMessage(j_common_ptr cinfo, int level) {
    // libjpeg pads a truncated stream with grey and carries on; we call that invalid.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) Abort(cinfo);
}

// libjpeg calls this periodically while decoding; input_scan_number counts the scans read so far,
// so the 257th scan aborts.
void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) Abort(cinfo);
}

// The row buffer lives in DecodeJpeg's frame because Decode may be left by longjmp, which would
// skip a local vector's destructor.
struct JpegState {
    std::vector<std::uint8_t> row;
};

// May leave by longjmp; holds no object with a destructor.
bool Decode(j_decompress_ptr cinfo, std::span<const std::uint8_t> data, JpegState* st,
            DecodedImage* out) {
    jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    // Sizes are refused from the header alone, before any pixel memory is asked for.
    if (!DimensionsAcceptable(cinfo->image_width, cinfo->image_height)) return false;
    // The output space fixes output_components at 1 or 3, which is all the pixel loop below
    // handles.
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
            cinfo->out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            cinfo->out_color_space = JCS_RGB;
            break;
        default:
            return false;  // CMYK, YCCK and unknown spaces
    }
    jpeg_start_decompress(cinfo);
    const int channels = cinfo->output_components;
    if ((channels != 1 && channels != 3) || !out->Begin(cinfo->output_width, cinfo->output_height))
        return false;
    // One scanline of bytes, e.g. 640 pixels of RGB need 1920.
    st->row.resize(static_cast<std::size_t>(out->width) * channels);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[1] = {st->row.data()};
        // A call that yields no row ends the decode as a failure rather than looping.
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
        std::uint32_t* dst = out->AppendRow();
        const std::uint8_t* p = st->row.data();
        for (int x = 0; x < out->width; ++x, p += channels) {
            const std::uint32_t r = p[0];
            const std::uint32_t g = channels == 3 ? p[1] : r;
            const std::uint32_t b = channels == 3 ? p[2] : r;
            // Grey 0x80 becomes 0xFF808080; RGB 0x12, 0x34, 0x56 becomes 0xFF123456.
            dst[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    return true;
}

}  // namespace

// FF D8 is the start-of-image marker, and the third FF begins the marker after it.
bool IsJpegSignature(std::span<const std::uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodeJpeg(std::span<const std::uint8_t> data, DecodedImage* out) {
    if (!IsJpegSignature(data)) return false;
    JpegState state;
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = Abort;
    errors.mgr.emit_message = OnMessage;
    progress.progress_monitor = OnProgress;

    // volatile, so values written after setjmp are still valid once longjmp returns to it.
    volatile bool created = false;
    volatile bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        created = true;
        cinfo.progress = &progress;
        // The memory manager exists only after jpeg_create_decompress, so the cap is set here.
        cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
        ok = Decode(&cinfo, data, &state, out);
    }
    // If creation itself aborted there is nothing to destroy.
    if (created) jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace ole::detail
