// A 128-bit globally unique identifier as the component model uses it for classes, interfaces
// and type libraries. The registry text form is "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
// parsing accepts either letter case, formatting writes upper case.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace core {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // "{...}" with braces, or the same 36 characters without them. Nothing else: no spaces,
    // no missing or extra digits, hyphens only in their places.
    static constexpr std::optional<Guid> Parse(std::string_view text);
    static constexpr Guid Null() { return Guid{}; }

    std::string ToString() const;      // "{...}", upper case
    std::string ToBareString() const;  // the same without braces
    constexpr bool IsNull() const { return *this == Guid{}; }

    friend constexpr bool operator==(const Guid&, const Guid&) = default;
    friend constexpr auto operator<=>(const Guid&, const Guid&) = default;
};

namespace detail {
constexpr int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Reads `n` hex digits at s[pos], or returns false.
constexpr bool ReadHex(std::string_view s, std::size_t pos, std::size_t n, std::uint64_t& out) {
    out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int d = HexDigit(s[pos + i]);
        if (d < 0) return false;
        out = out * 16 + static_cast<std::uint64_t>(d);
    }
    return true;
}
}  // namespace detail

constexpr std::optional<Guid> Guid::Parse(std::string_view text) {
    if (text.size() == 38) {
        if (text.front() != '{' || text.back() != '}') return std::nullopt;
        text = text.substr(1, 36);
    }
    if (text.size() != 36) return std::nullopt;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    Guid g;
    std::uint64_t v = 0;
    if (!detail::ReadHex(text, 0, 8, v)) return std::nullopt;
    g.data1 = static_cast<std::uint32_t>(v);
    if (!detail::ReadHex(text, 9, 4, v)) return std::nullopt;
    g.data2 = static_cast<std::uint16_t>(v);
    if (!detail::ReadHex(text, 14, 4, v)) return std::nullopt;
    g.data3 = static_cast<std::uint16_t>(v);
    constexpr std::size_t kByteAt[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (std::size_t i = 0; i < 8; ++i) {
        if (!detail::ReadHex(text, kByteAt[i], 2, v)) return std::nullopt;
        g.data4[i] = static_cast<std::uint8_t>(v);
    }
    return g;
}

// A GUID constant from its text, checked at compile time:
//   constexpr core::Guid kClsidThing = core::MakeGuid("{0B5E7F32-....}");
// A malformed literal does not compile.
consteval Guid MakeGuid(std::string_view text) {
    const std::optional<Guid> g = Guid::Parse(text);
    if (!g) throw "malformed GUID literal";  // only ever evaluated at compile time
    return *g;
}

struct GuidHash {
    std::size_t operator()(const Guid& g) const noexcept;
};

}  // namespace core

template <>
struct std::hash<core::Guid> : core::GuidHash {};
