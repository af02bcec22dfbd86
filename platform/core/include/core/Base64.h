// Standard base64 (RFC 4648 alphabet, '=' padding), for pictures and bytes in the text forms of
// property bags and form files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Strict but for white space, which may stand anywhere (long texts are wrapped): only the
// alphabet, a length that is a multiple of four, padding only at the end and unused bits zero.
// nullopt for anything else.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);
// The value of one character of the alphabet (0 to 63), or -1 for any other character; for
// formats that take base64 digits on their own terms (UTF-7).
int Base64Sextet(char c);

}  // namespace core
