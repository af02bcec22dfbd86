/*
 * Converts bytes to standard Base64 text with '=' padding and back. The encoder packs each three
 * bytes into 24 bits and writes four alphabet characters. The decoder drops whitespace, maps
 * characters through Base64Sextet and refuses any text that is not a whole, canonically padded
 * encoding.
 */
#include "core/Base64.h"

namespace core {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Inverse of kAlphabet: the 6-bit value of an alphabet character, or -1 for anything else, '='
// included.
int Base64Sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Exact output size: each started group of three bytes becomes four characters, so 5 bytes
    // reserve (5+2)/3*4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte fills two characters and two fill three; '=' completes the group of four.
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const std::uint32_t v = bytes[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view wrapped) {
    std::string text;
    text.reserve(wrapped.size());
    for (char c : wrapped)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') text += c;
    if (text.size() % 4 != 0) return std::nullopt;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int s[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' counts as padding only at positions 2 or 3 of the last group. "AB=C" fails at
            // the 'C', and a '=' anywhere else fails as an unknown character.
            if (c == '=' && last && k >= 2) {
                s[k] = 0;
                ++pad;
                continue;
            }
            if (pad) return std::nullopt;  // data after padding
            s[k] = Base64Sextet(c);
            if (s[k] < 0) return std::nullopt;
        }
        const std::uint32_t v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (pad == 2) {
            // Refuses non-canonical text such as "QR==", where 'R' sets a bit the single decoded
            // byte does not use; "QQ==" decodes to 'A'.
            if (v & 0xFFFF) return std::nullopt;  // unused bits must be zero
            break;
        }
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        if (pad == 1) {
            if (v & 0xFF) return std::nullopt;
            break;
        }
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

}  // namespace core
