/*
 * Identifies a picture by its leading bytes and decodes it into a DecodedPicture: bitmaps become
 * opaque ARGB, icons and cursors keep their alpha and mask, and metafiles yield only a size.
 * SniffFormat tries each signature in a fixed order and the first match wins. DecodePicture sets
 * the type before decoding, so the type stays set even when decoding fails.
 */
#include "codecs/Codecs.h"

#include "DibDecoder.h"
#include "GifDecoder.h"
#include "IconDecoder.h"
#include "JpegDecoder.h"
#include "MetafileHeader.h"
#include "PngDecoder.h"

namespace codecs {
namespace {

// A bitmap has no alpha: partly transparent pixels are blended onto white, as a page shows them.
void FlattenOntoWhite(DecodedImage* image) {
    for (std::uint32_t& p : image->argb) {
        const std::uint32_t a = p >> 24;
        if (a == 0xFF) continue;
        // Each channel is blended with white and rounded: a channel of 0 at alpha 128 gives (0 +
        // 255 × 127 + 127) / 255 = 127, and alpha 0 gives 255.
        auto blend = [a](std::uint32_t c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        p = 0xFF000000u | (blend((p >> 16) & 0xFF) << 16) | (blend((p >> 8) & 0xFF) << 8) |
            blend(p & 0xFF);
    }
}

void MakeOpaque(DecodedImage* image) {
    for (std::uint32_t& p : image->argb) p |= 0xFF000000u;
}

}  // namespace

PictureFormat SniffFormat(std::span<const std::uint8_t> data) {
    bool cursor = false;
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return PictureFormat::kBmp;
    if (IsIconSignature(data, &cursor)) return cursor ? PictureFormat::kCur : PictureFormat::kIco;
    if (IsGifSignature(data)) return PictureFormat::kGif;
    if (IsJpegSignature(data)) return PictureFormat::kJpeg;
    if (IsPngSignature(data)) return PictureFormat::kPng;
    if (IsPlaceableWmfSignature(data)) return PictureFormat::kWmf;
    if (IsEmfSignature(data)) return PictureFormat::kEmf;
    return PictureFormat::kUnknown;
}

bool DecodePicture(std::span<const std::uint8_t> data, int iconSize, DecodedPicture* out,
                   PixelAllocator bitmapMemory) {
    // The bitmap is rebuilt with `bitmapMemory` before any decoder fills it.
    out->bitmap = DecodedImage(bitmapMemory);
    out->format = SniffFormat(data);
    switch (out->format) {
        case PictureFormat::kBmp:
            out->type = kTypeBitmap;
            if (!DecodeBmpFile(data, &out->bitmap)) return false;
            MakeOpaque(&out->bitmap);  // the fourth byte of 32-bit bitmaps is not alpha
            return true;
        case PictureFormat::kGif:
            out->type = kTypeBitmap;
            // GIF and JPEG results need no flattening: the GIF decoder fills transparent pixels
            // with the background colour, and the JPEG decoder produces opaque pixels.
            return DecodeGif(data, &out->bitmap);
        case PictureFormat::kJpeg:
            out->type = kTypeBitmap;
            return DecodeJpeg(data, &out->bitmap);
        case PictureFormat::kPng:
            out->type = kTypeBitmap;
            if (!DecodePng(data, &out->bitmap)) return false;
            FlattenOntoWhite(&out->bitmap);
            return true;
        case PictureFormat::kIco:
        case PictureFormat::kCur:
            out->type = kTypeIcon;
            // Icons keep their alpha; iconSize picks which directory entry is decoded.
            return DecodeIconFile(data, iconSize, &out->icon);
        case PictureFormat::kWmf:
            out->type = kTypeMetafile;
            return ParsePlaceableWmf(data, &out->metafile);
        case PictureFormat::kEmf:
            out->type = kTypeEnhMetafile;
            return ParseEmf(data, &out->metafile);
        case PictureFormat::kUnknown:
            break;
    }
    return false;
}

}  // namespace codecs
