#pragma once

#include <cstdint>
#include <span>

#include "codecs/Image.h"

namespace codecs {

bool IsGifSignature(std::span<const std::uint8_t> data);

// The first frame of a GIF, placed on its logical screen. The screen outside the frame and the
// frame's transparent pixels take the background colour (the first colour when the background
// index is out of range).
bool DecodeGif(std::span<const std::uint8_t> data, DecodedImage* out);

}  // namespace codecs
