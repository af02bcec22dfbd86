/*
 * Reads one numeric literal from source text at a given position into a typed Variant. ReadNumber
 * takes an optional '-', digits, a fraction and, when the rules allow, an exponent. It then picks
 * Integer, Long, Single or Double from the suffix and the value's size. "0x" literals go to
 * ReadHex, which yields a colour unless a suffix asks for an integer. On failure pos is moved to
 * where the error is reported, mostly the literal's start.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Guid.h"

namespace core {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The whole of `s` as a T; no partial reads.
template <class T>
bool Parse(std::string_view s, T& v) {
    // from_chars must consume all of s: "12a" fails because end stops before the 'a'.
    const char* last = s.data() + s.size();
    const auto [end, ec] = std::from_chars(s.data(), last, v);
    if (ec != std::errc() || end != last) return false;
    // For floating types, a reading that is not finite also counts as failure.
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(v);
    return true;
}

NumberError Fail(std::size_t& pos, std::size_t at, NumberError e) {
    pos = at;
    return e;
}

NumberError ReadHex(std::string_view text, std::size_t& pos, std::size_t start, bool negative,
                    Variant& out, const NumberRules& rules) {
    pos += 2;  // 0x
    std::uint32_t bits = 0;
    int digits = 0;
    while (pos < text.size() && detail::HexDigit(text[pos]) >= 0) {
        // Eight digits fill the 32 bits exactly, so a ninth is an error reported just past that
        // digit.
        if (digits == 8) return Fail(pos, pos + 1, NumberError::HexTooLong);
        bits = bits * 16 + static_cast<std::uint32_t>(detail::HexDigit(text[pos]));
        ++pos;
        ++digits;
    }
    // The sign is refused only after the digits are consumed, and the error points back at the
    // '-'.
    if (negative) return Fail(pos, start, NumberError::SignedHex);
    if (digits == 0) return Fail(pos, start, NumberError::NoHexDigits);
    // Without hexSuffixes the character after the digits is left unread and the literal is a
    // colour.
    const char suffix = rules.hexSuffixes && pos < text.size() ? text[pos] : '\0';
    switch (suffix) {
        case '%':
            // "0xFFFF%" becomes Integer -1 by reinterpreting the 16 bits; "0x10000%" is out of
            // range.
            if (bits > 0xFFFF) return Fail(pos, start, NumberError::OutOfRange);
            out = Variant(static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)));
            ++pos;
            return NumberError::None;
        case '&':
            out = Variant(static_cast<std::int32_t>(bits));
            ++pos;
            return NumberError::None;
        case '!':
            return Fail(pos, start, NumberError::Malformed);
        default:
            out = Variant(OleColor(bits));
            return NumberError::None;
    }
}

}  // namespace

NumberError ReadNumber(std::string_view text, std::size_t& pos, Variant& out,
                       const NumberRules& rules) {
    const std::size_t start = pos;
    // The '-' stays part of the text later handed to Parse, so from_chars reads the sign itself.
    const bool negative = pos < text.size() && text[pos] == '-';
    if (negative) ++pos;
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X'))
        return ReadHex(text, pos, start, negative, out, rules);

    auto digits = [&] {
        const std::size_t from = pos;
        while (pos < text.size() && IsDigit(text[pos])) ++pos;
        return pos - from;
    };
    std::size_t count = digits();
    // ".5" gets past this check only when exponents are allowed; otherwise a leading digit is
    // required.
    if (count == 0 && !rules.exponents) return Fail(pos, start, NumberError::Malformed);
    bool integral = true;
    if (pos < text.size() && text[pos] == '.') {
        integral = false;
        ++pos;
        const std::size_t fraction = digits();
        // Malformed just past the point.
        if (fraction == 0 && !rules.exponents) return NumberError::Malformed;
        count += fraction;
    }
    if (count == 0) return Fail(pos, start, NumberError::Malformed);
    if (rules.exponents && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        integral = false;
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
        if (digits() == 0) return NumberError::Malformed;
    }
    const std::string_view number = text.substr(start, pos - start);

    char suffix = pos < text.size() ? text[pos] : '\0';
    // When integerSuffix is off, '%' is not consumed and stays in the text for the caller.
    if (suffix == '%' && !rules.integerSuffix) suffix = '\0';
    if (suffix != '%' && suffix != '&' && suffix != '!') suffix = '\0';
    if (suffix) ++pos;

    // A Single is read from the text, not from a wider reading, so it is the nearest one.
    if (suffix == '!') {
        float f = 0;
        if (!Parse(number, f)) return Fail(pos, start, NumberError::OutOfRange);
        out = Variant(f);
        return NumberError::None;
    }
    if (!integral) {
        if (suffix) return Fail(pos, start, NumberError::FractionSuffix);
        double d = 0;
        if (!Parse(number, d)) return Fail(pos, start, NumberError::OutOfRange);
        out = Variant(d);
        return NumberError::None;
    }
    std::int64_t v = 0;
    if (!Parse(number, v)) return Fail(pos, start, NumberError::OutOfRange);
    constexpr auto kInt16 = std::numeric_limits<std::int16_t>();
    constexpr auto kInt32 = std::numeric_limits<std::int32_t>();
    const bool fits16 = v >= kInt16.min() && v <= kInt16.max();
    const bool fits32 = v >= kInt32.min() && v <= kInt32.max();
    // Without a suffix a literal stays Integer when it fits 16 bits. Wider values become Long,
    // then Double, only under wideIntegers. For example, 70000 is out of range without
    // wideIntegers and Long with it, and 3000000000 becomes Double.
    if (suffix == '%' || (!suffix && (fits16 || !rules.wideIntegers))) {
        if (!fits16) return Fail(pos, start, NumberError::OutOfRange);
        out = Variant(static_cast<std::int16_t>(v));
    } else if (suffix == '&' || fits32) {
        if (!fits32) return Fail(pos, start, NumberError::OutOfRange);
        out = Variant(static_cast<std::int32_t>(v));
    } else {
        out = Variant(static_cast<double>(v));
    }
    return NumberError::None;
}

}  // namespace core
