// Sounds the control tests hand out for themselves.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace testsupport {

// A one-second 16-bit mono WAV image of a constant level, by which a capture tells sounds apart.
inline std::string ConstantWav(float level, int rate) {
    std::string b;
    auto put16 = [&b](std::uint32_t v) {
        b.push_back(static_cast<char>(v & 0xFF));
        b.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const auto r = static_cast<std::uint32_t>(rate);
    b += "RIFF";
    put32(36 + r * 2);
    b += "WAVEfmt ";
    for (std::uint32_t v : {16u, 1u | (1u << 16), r, r * 2, 2u | (16u << 16)}) put32(v);
    b += "data";
    put32(r * 2);
    const auto sample = static_cast<std::int16_t>(std::lround(level * 32767.0f));
    for (int i = 0; i < rate; ++i) put16(static_cast<std::uint16_t>(sample));
    return b;
}

}  // namespace testsupport
