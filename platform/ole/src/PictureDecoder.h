// Recognises picture data by its first bytes and decodes it into memory, with no GDI involved.
#pragma once

#include <cstdint>
#include <span>

#include "DecodedImage.h"
#include "MetafileHeader.h"

namespace ole::detail {

enum class PictureFormat { kUnknown, kBmp, kIco, kCur, kGif, kJpeg, kPng, kWmf, kEmf };

PictureFormat SniffFormat(std::span<const std::uint8_t> data);

struct DecodedPicture {
    PictureFormat format = PictureFormat::kUnknown;
    std::int16_t type = 0;  // PICTYPE_* of the picture object it becomes
    DecodedImage bitmap;    // bitmaps: opaque pixels
    DecodedIcon icon;       // icons and cursors
    MetafileSize metafile;  // metafiles
};

// False for unknown, corrupt or oversized data. Icons pick the image nearest `iconSize`.
bool DecodePicture(std::span<const std::uint8_t> data, int iconSize, DecodedPicture* out);

}  // namespace ole::detail
