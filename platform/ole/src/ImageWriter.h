// The files Save writes for pictures that were made from a handle rather than loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "DecodedImage.h"

namespace ole::detail {

// A bottom-up 24-bit BMP file.
std::vector<std::uint8_t> EncodeBmp(const DecodedImage& image);

// A one-image ICO (or CUR, with the hot spot) file: a 32-bit colour image, with its alpha when
// it has one, followed by the AND mask.
std::vector<std::uint8_t> EncodeIcon(const DecodedIcon& icon);

}  // namespace ole::detail
