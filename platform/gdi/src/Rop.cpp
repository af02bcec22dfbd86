#include "Rop.h"

namespace gdi::detail {

void EvalRopRow(std::uint8_t table, const std::uint32_t* p, const std::uint32_t* s,
                const std::uint32_t* d, std::uint32_t* out, int n) {
    for (int x = 0; x < n; ++x) out[x] = 0;
    for (unsigned term = 0; term < 8; ++term) {
        if (!((table >> term) & 1u)) continue;
        // A minterm takes each input as it is where its bit is 1, inverted where it is 0.
        const std::uint32_t pInvert = (term & 4u) ? 0u : 0xFFFFFFFFu;
        const std::uint32_t sInvert = (term & 2u) ? 0u : 0xFFFFFFFFu;
        const std::uint32_t dInvert = (term & 1u) ? 0u : 0xFFFFFFFFu;
        for (int x = 0; x < n; ++x)
            out[x] |= (p[x] ^ pInvert) & (s[x] ^ sInvert) & (d[x] ^ dInvert);
    }
}

}  // namespace gdi::detail
