// Metafiles are recognised and sized, not rendered: a picture made from one carries its type,
// its size and its bytes.
#pragma once

#include <cstdint>
#include <span>

#include "codecs/Image.h"

namespace codecs {

bool IsPlaceableWmfSignature(std::span<const std::uint8_t> data);
bool IsEmfSignature(std::span<const std::uint8_t> data);

// Placeable WMF: the size is the bounding box in metafile units over units per inch.
bool ParsePlaceableWmf(std::span<const std::uint8_t> data, MetafileSize* out);
// EMF: the size is the header's frame rectangle, already in HIMETRIC.
bool ParseEmf(std::span<const std::uint8_t> data, MetafileSize* out);

}  // namespace codecs
