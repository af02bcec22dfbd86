/*
 * Character-indexed string functions and ASCII case-insensitive comparison. Left, Right and Mid
 * count in characters. They turn counts into byte offsets with OffsetOf, which steps through
 * NextCodePoint and stops at the end.
 */
#include "core/Strings.h"

#include <algorithm>

#include "core/Ansi.h"

namespace core {
namespace {

// Byte offset of the character at index `chars` (or the end).
std::size_t OffsetOf(std::string_view s, std::int64_t chars) {
    // Counts past the end clamp to s.size(), so Left("abc", 10) gives the whole text.
    std::size_t i = 0;
    for (std::int64_t n = 0; n < chars && i < s.size(); ++n) NextCodePoint(s, i);
    return i;
}

Error InvalidCall() { return Error(kErrInvalidProcedureCall, "Invalid procedure call or argument"); }

}  // namespace

std::int64_t Len(std::string_view s) { return static_cast<std::int64_t>(CharLength(s)); }

Result<std::string> Left(std::string_view s, std::int64_t n) {
    if (n < 0) return InvalidCall();
    return std::string(s.substr(0, OffsetOf(s, n)));
}

Result<std::string> Right(std::string_view s, std::int64_t n) {
    if (n < 0) return InvalidCall();
    const std::int64_t len = Len(s);
    if (n >= len) return std::string(s);
    return std::string(s.substr(OffsetOf(s, len - n)));
}

Result<std::string> Mid(std::string_view s, std::int64_t start, std::int64_t n) {
    // start is 1-based. A start past the end gives an empty text, and a negative n means the rest.
    if (start < 1) return InvalidCall();
    const std::size_t from = OffsetOf(s, start - 1);
    if (n < 0) return std::string(s.substr(from));
    const std::string_view rest = s.substr(from);
    return std::string(rest.substr(0, OffsetOf(rest, n)));
}

// Only A to Z are folded; other bytes, including those of multibyte characters, must match
// exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool LessNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        // Folded bytes compare as unsigned values. When one text is a prefix of the other, the
        // shorter sorts first, so "ab" comes before "ABC".
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    return a.size() < b.size();
}

}  // namespace core
