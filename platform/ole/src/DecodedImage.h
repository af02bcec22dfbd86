// What the decoders produce before anything touches the GDI: plain pixels in memory, so that
// every parser can be tested and fuzzed on its own.
#pragma once

#include <cstdint>
#include <vector>

namespace ole::detail {

// Largest picture any decoder accepts. Anything bigger is refused before a pixel buffer is
// allocated, whatever the header claims.
constexpr std::int64_t kMaxDimension = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{64} << 20;

inline bool DimensionsAcceptable(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           width * height <= kMaxPixels;
}

// 0xAARRGGBB words, top row first, no row padding.
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;

    bool Allocate(std::int64_t w, std::int64_t h, std::uint32_t fill = 0xFF000000u) {
        if (!DimensionsAcceptable(w, h)) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        argb.assign(static_cast<std::size_t>(w * h), fill);
        return true;
    }
    // Sets the size without allocating; rows then come one at a time through AppendRow, so
    // that a header promising a huge image costs memory only as its data actually arrives.
    bool Begin(std::int64_t w, std::int64_t h) {
        if (!DimensionsAcceptable(w, h)) return false;
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        argb.clear();
        return true;
    }
    std::uint32_t* AppendRow() {
        argb.resize(argb.size() + static_cast<std::size_t>(width));
        return argb.data() + argb.size() - width;
    }
    bool Complete() const { return argb.size() == static_cast<std::size_t>(width) * height; }

    std::uint32_t* Row(int y) { return argb.data() + static_cast<std::size_t>(y) * width; }
    const std::uint32_t* Row(int y) const {
        return argb.data() + static_cast<std::size_t>(y) * width;
    }
    bool AnyAlpha() const {
        for (std::uint32_t p : argb)
            if (p >> 24) return true;
        return false;
    }
};

// An icon or cursor image: colour pixels plus an AND mask (1 = transparent, one byte per pixel).
// With per-pixel alpha the mask is derived from it and the alpha is what counts.
struct DecodedIcon {
    DecodedImage image;
    std::vector<std::uint8_t> mask;
    bool hasAlpha = false;
    bool isCursor = false;
    int hotSpotX = 0;
    int hotSpotY = 0;
};

}  // namespace ole::detail
