#pragma once

#include <cstdint>
#include <span>

#include "DecodedImage.h"

namespace ole::detail {

bool IsJpegSignature(std::span<const std::uint8_t> data);

// Greyscale and colour (YCbCr or RGB) JPEG, baseline or progressive, to opaque ARGB. CMYK is
// refused, and so is data that ends before the image does.
bool DecodeJpeg(std::span<const std::uint8_t> data, DecodedImage* out);

}  // namespace ole::detail
