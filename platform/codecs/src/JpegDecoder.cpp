#include "JpegDecoder.h"

#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

namespace codecs {
namespace {

// Progressive files may hold any number of scans; a few hundred is already absurd, and more
// only serves to burn time.
constexpr int kMaxScans = 256;
constexpr long kMaxDecoderMemory = 512L << 20;

struct JpegErrors {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void Abort(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    // libjpeg pads data that ends early (at the end of the buffer, or at a marker in the middle
    // of a scan) and carries on; we call that invalid, as every other truncated picture is.
    if (level >= 0) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC)
        Abort(cinfo);
}

// Every block of every component costs at least one bit of entropy-coded data (a Huffman code
// is never shorter), so data shorter than that cannot hold the picture its frame declares.
bool LongEnoughForFrame(j_decompress_ptr cinfo, std::size_t bytes) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo->num_components; ++c) {
        const jpeg_component_info& comp = cinfo->comp_info[c];
        blocks += std::uint64_t{comp.width_in_blocks} * comp.height_in_blocks;
    }
    return std::uint64_t{bytes} * 8 >= blocks;
}

// A progressive file is complete when its scans have brought every coefficient of every
// component to full precision; one that ends cleanly after its first scans is still cut short.
bool ProgressionComplete(j_decompress_ptr cinfo) {
    if (!cinfo->progressive_mode) return true;
    if (!cinfo->coef_bits) return false;
    for (int c = 0; c < cinfo->num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo->coef_bits[c][k] != 0) return false;
    return true;
}

void OnProgress(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) Abort(cinfo);
}

static_assert(std::endian::native == std::endian::little,
              "BGRX bytes are read as 0xXXRRGGBB words");

// May leave by longjmp; holds no object with a destructor.
bool Decode(j_decompress_ptr cinfo, std::span<const std::uint8_t> data, DecodedImage* out) {
    jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (!DimensionsAcceptable(cinfo->image_width, cinfo->image_height)) return false;
    // Arithmetic coding can pad a cut stream without a warning and can code a block in less
    // than a bit, so neither check against truncation would hold; such files are refused.
    if (cinfo->arith_code || !LongEnoughForFrame(cinfo, data.size())) return false;
    switch (cinfo->jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            // Blue, green, red and a filler of 0xFF: each pixel lands as its final word.
            cinfo->out_color_space = JCS_EXT_BGRX;
            break;
        default:
            return false;  // CMYK, YCCK and unknown spaces
    }
    jpeg_start_decompress(cinfo);
    // A multi-scan file has been read to its end by now.
    if (!ProgressionComplete(cinfo)) return false;
    if (cinfo->output_components != 4 || !out->Begin(cinfo->output_width, cinfo->output_height))
        return false;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW rows[1] = {reinterpret_cast<JSAMPROW>(out->Row(static_cast<int>(cinfo->output_scanline)))};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) return false;
    }
    return true;
}

}  // namespace

bool IsJpegSignature(std::span<const std::uint8_t> data) {
    return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool DecodeJpeg(std::span<const std::uint8_t> data, DecodedImage* out) {
    if (!IsJpegSignature(data)) return false;
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    cinfo.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = Abort;
    errors.mgr.emit_message = OnMessage;
    progress.progress_monitor = OnProgress;

    volatile bool created = false;
    volatile bool ok = false;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&cinfo);
        created = true;
        cinfo.progress = &progress;
        cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
        ok = Decode(&cinfo, data, out);
    }
    if (created) jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace codecs
