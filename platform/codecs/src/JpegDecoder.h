#pragma once

#include <cstdint>
#include <span>

#include "codecs/Image.h"

namespace codecs {

bool IsJpegSignature(std::span<const std::uint8_t> data);

// Greyscale and colour (YCbCr or RGB) JPEG, baseline or progressive, to opaque ARGB. CMYK and
// arithmetic coding are refused, and so is data that ends before the image does: at the end of
// the buffer, at a marker inside a scan, or after too few scans of a progressive file.
bool DecodeJpeg(std::span<const std::uint8_t> data, DecodedImage* out);

}  // namespace codecs
