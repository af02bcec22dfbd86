// The picture file formats (BMP, ICO, CUR, GIF, JPEG, PNG, and the headers of WMF and EMF):
// recognised by their first bytes and decoded into memory, and the two formats written back.
// No GDI is involved; every decoder treats its input as hostile and is fuzzed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "codecs/Image.h"

namespace codecs {

enum class PictureFormat { kUnknown, kBmp, kIco, kCur, kGif, kJpeg, kPng, kWmf, kEmf };

PictureFormat SniffFormat(std::span<const std::uint8_t> data);

// The type numbers of the picture object each kind of data becomes.
constexpr std::int16_t kTypeBitmap = 1;  // BMP, GIF, JPEG, PNG
constexpr std::int16_t kTypeMetafile = 2;
constexpr std::int16_t kTypeIcon = 3;  // ICO, CUR
constexpr std::int16_t kTypeEnhMetafile = 4;

struct DecodedPicture {
    PictureFormat format = PictureFormat::kUnknown;
    std::int16_t type = 0;  // kType*: the type of the picture object it becomes
    DecodedImage bitmap;    // bitmaps: opaque pixels
    DecodedIcon icon;       // icons and cursors
    MetafileSize metafile;  // metafiles
};

// False for unknown, corrupt or oversized data. Icons pick the image nearest `iconSize`. The
// pixels of a bitmap are taken from `bitmapMemory`.
bool DecodePicture(std::span<const std::uint8_t> data, int iconSize, DecodedPicture* out,
                   PixelAllocator bitmapMemory = {});

// A bottom-up 24-bit BMP file, as a picture made from a bitmap handle saves.
std::vector<std::uint8_t> EncodeBmp(const DecodedImage& image);

// A one-image ICO (or CUR, with the hot spot) file: a 32-bit colour image, with its alpha when
// it has one, followed by the AND mask.
std::vector<std::uint8_t> EncodeIcon(const DecodedIcon& icon);

}  // namespace codecs
