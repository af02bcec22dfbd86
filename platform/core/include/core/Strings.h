// The host's string functions on UTF-8 text, counting characters rather than bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Error.h"

namespace core {

// Len: the number of characters.
std::int64_t Len(std::string_view s);
// Left and Right: the first or last n characters (all of them when n is larger); error 5
// (invalid procedure call) for a negative n.
Result<std::string> Left(std::string_view s, std::int64_t n);
Result<std::string> Right(std::string_view s, std::int64_t n);
// Mid: n characters from the 1-based position start (to the end when n is negative); error 5
// for a start below 1.
Result<std::string> Mid(std::string_view s, std::int64_t start, std::int64_t n = -1);

// Whether two names are equal without regard to ASCII case, as keys, names and schemes compare.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Whether a sorts before b without regard to ASCII case (then by length), as sorted lists and
// folder listings order names.
bool LessNoCase(std::string_view a, std::string_view b);

}  // namespace core
