#pragma once

#include <cstdint>
#include <span>

#include "codecs/Image.h"

namespace codecs {

// ICO (type 1) and CUR (type 2) resource directories.
bool IsIconSignature(std::span<const std::uint8_t> data, bool* isCursor);

// One directory entry, as far as choosing between images goes.
struct IconEntryInfo {
    int width = 0;  // 0 in the file means 256
    int height = 0;
    int bitCount = 0;
};

// The entry nearest in size to `desired` pixels square; on a tie the one with more colours, then
// the larger one, then the first. -1 for an empty list.
int ChooseIconEntry(std::span<const IconEntryInfo> entries, int desired);

// Decodes the entry of an .ico or .cur file that ChooseIconEntry picks for `desired`. Images are
// BMP-style (colour rows, then the AND mask) or PNG.
bool DecodeIconFile(std::span<const std::uint8_t> data, int desired, DecodedIcon* out);

}  // namespace codecs
