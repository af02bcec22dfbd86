/*
 * Formats a GUID as uppercase hex text, bare or braced, and hashes it for unordered containers.
 */
#include "core/Guid.h"

#include <cstdio>

namespace core {

std::string Guid::ToBareString() const {
    // Holds 36 characters plus the terminator that snprintf writes; the returned string takes only
    // the 36.
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(data1), static_cast<unsigned>(data2),
                  static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3], data4[4],
                  data4[5], data4[6], data4[7]);
    return std::string(buf, 36);
}

std::string Guid::ToString() const {
    return "{" + ToBareString() + "}";
}

std::size_t GuidHash::operator()(const Guid& g) const noexcept {
    // FNV-1a over the sixteen bytes; GUIDs are already well spread, this just folds them.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t byte) {
        h ^= byte;
        h *= 1099511628211ull;
    };
    // Fields are fed low byte first by shifting, so the hash does not depend on the machine's byte
    // order.
    for (int i = 0; i < 4; ++i) mix((g.data1 >> (8 * i)) & 0xFF);
    for (int i = 0; i < 2; ++i) mix((g.data2 >> (8 * i)) & 0xFF);
    for (int i = 0; i < 2; ++i) mix((g.data3 >> (8 * i)) & 0xFF);
    for (std::uint8_t b : g.data4) mix(b);
    return static_cast<std::size_t>(h);
}

}  // namespace core
