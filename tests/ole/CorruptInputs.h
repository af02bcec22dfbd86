// Broken and hostile picture data: every entry must be refused as an invalid picture, without
// a crash, a hang, a leak or a huge allocation.
#pragma once

#include <string>
#include <vector>

#include "TestImages.h"

namespace oletest {

struct NamedBytes {
    std::string name;
    Bytes data;
};

std::vector<NamedBytes> CorruptPictures();

// Headers declaring pictures of some 48 million pixels (within the limit) over a few hundred
// bytes of data at most: refused before any image memory is taken.
std::vector<NamedBytes> HugeDeclaredPictures();

// The CRC-32 of PNG chunks (over type and data).
std::uint32_t PngCrc(std::span<const std::uint8_t> bytes);

// The valid files the corrupt cases are cut from, so a test can prove each starts out good.
std::vector<NamedBytes> CorruptionBases();

// A GIF written by hand, so the test controls the LZW stream: a `width` x `height` screen and
// frame with a global colour table of 2^colorBits entries (grey ramp).
Bytes MakeRawGif(int width, int height, int colorBits, int lzwMinCodeSize, const Bytes& lzw);

}  // namespace oletest
