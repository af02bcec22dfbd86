// Tiny pictures made in memory for the component tests.
#pragma once

#include <cstdint>
#include <vector>

namespace comtest {

// A 24-bit BMP file of width x height pixels, every pixel the given RGB colour.
inline std::vector<std::uint8_t> SolidBmp(int width, int height, std::uint32_t rgb) {
    const int stride = (width * 3 + 3) & ~3;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(stride * height);
    const std::uint32_t fileSize = 14 + 40 + pixelBytes;
    std::vector<std::uint8_t> b;
    auto u16 = [&b](std::uint32_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    u32(fileSize);
    u32(0);
    u32(14 + 40);
    u32(40);
    u32(static_cast<std::uint32_t>(width));
    u32(static_cast<std::uint32_t>(height));
    u16(1);
    u16(24);
    u32(0);
    u32(pixelBytes);
    u32(3780);
    u32(3780);
    u32(0);
    u32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            b.push_back(static_cast<std::uint8_t>(rgb >> 16));  // blue
            b.push_back(static_cast<std::uint8_t>(rgb >> 8));
            b.push_back(static_cast<std::uint8_t>(rgb));
        }
        for (int pad = width * 3; pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

}  // namespace comtest
