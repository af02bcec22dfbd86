// Ternary raster operations. The byte in bits 16..23 of a rop code is a truth table: bit
// (P << 2 | S << 1 | D) holds the result for pattern bit P, source bit S, destination bit D.
#pragma once

#include <cstdint>

#include "core/WinTypes.h"

namespace gdi::detail {

constexpr std::uint8_t RopTable(win::DWORD rop) {
    return static_cast<std::uint8_t>(rop >> 16);
}
constexpr bool RopUsesSource(std::uint8_t t) {
    return (((t >> 2) ^ t) & 0x33) != 0;
}
constexpr bool RopUsesPattern(std::uint8_t t) {
    return (((t >> 4) ^ t) & 0x0F) != 0;
}
constexpr bool RopUsesDest(std::uint8_t t) {
    return (((t >> 1) ^ t) & 0x55) != 0;
}

// The ternary table of a binary mix mode (R2_*): its low four bits are a table over
// (P << 1 | D), and the source plays no part.
constexpr std::uint8_t Rop2ToRop3(int rop2) {
    const unsigned t2 = static_cast<unsigned>(rop2 - 1) & 0xFu;
    unsigned t = 0;
    for (unsigned i = 0; i < 8; ++i) {
        const unsigned p = (i >> 2) & 1u, d = i & 1u;
        if ((t2 >> ((p << 1) | d)) & 1u) t |= 1u << i;
    }
    return static_cast<std::uint8_t>(t);
}

// out[i] = rop(P[i], S[i], D[i]) bit by bit: the OR of the table's minterms. Slow and plainly
// right; every fast path is checked against it.
void EvalRopRow(std::uint8_t table, const std::uint32_t* p, const std::uint32_t* s,
                const std::uint32_t* d, std::uint32_t* out, int n);

}  // namespace gdi::detail
