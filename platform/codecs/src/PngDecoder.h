#pragma once

#include <cstdint>
#include <span>

#include "codecs/Image.h"

namespace codecs {

bool IsPngSignature(std::span<const std::uint8_t> data);

// Any PNG, expanded to 8-bit ARGB with its alpha kept (not premultiplied).
bool DecodePng(std::span<const std::uint8_t> data, DecodedImage* out);

}  // namespace codecs
