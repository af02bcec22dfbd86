/*
 * Converts text between UTF-8 and Windows-1252 bytes, and counts UTF-8 characters. Bytes below
 * 0x80 and from 0xA0 to 0xFF stand for the code point of the same value; 0x80..0x9F go through
 * kHigh. Utf8ToAnsi decodes with NextCodePoint and maps with CodePointToByte. AnsiToUtf8 runs the
 * reverse pair, ByteToCodePoint and AppendUtf8.
 */
#include "core/Ansi.h"

#include <array>

namespace core {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; 0 marks the five unassigned bytes, which
// round-trip as the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Searches kHigh linearly and returns -1 when no byte stands for the code point. A zero slot
// matches the C1 control of its own value, so ByteToCodePoint's output for that byte maps back to
// the same byte.
int CodePointToByte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp) return 0x80 + i;
        if (kHigh[i] == 0 && cp == static_cast<char32_t>(0x80 + i)) return 0x80 + i;
    }
    return -1;
}

}  // namespace

char32_t ByteToCodePoint(unsigned char b) {
    if (b >= 0x80 && b < 0xA0) {
        const char16_t cp = kHigh[b - 0x80];
        return cp ? cp : b;
    }
    return b;
}

// Needs i < s.size(). An unusable lead byte consumes one byte. A bad or missing continuation stops
// before that byte, so it is read again as the next lead. Either way the result is U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return 0xFFFD;
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    // Rejects overlong forms: C0 80 decodes to 0, below kMin[1] = 0x80, so it gives U+FFFD.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

// No range check: a code point above 0x10FFFF still takes the four-byte branch.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Utf8ToAnsi(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const int b = CodePointToByte(NextCodePoint(utf8, i));
        // U+FFFD has no Windows-1252 byte, so malformed UTF-8 also becomes '?'.
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    // Sized exactly: the text may be megabytes, and it is often kept (a window's text).
    std::size_t size = 0;
    for (char c : ansi) {
        const char32_t cp = ByteToCodePoint(static_cast<unsigned char>(c));
        // Every kHigh value is below 0x10000, so no byte ever needs four UTF-8 bytes.
        size += cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
    }
    std::string out;
    out.reserve(size);
    for (char c : ansi) AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

std::size_t CharLength(std::string_view utf8) {
    std::size_t n = 0;
    // Counts code points as NextCodePoint splits them, so each malformed piece counts as one
    // character.
    for (std::size_t i = 0; i < utf8.size(); ++n) NextCodePoint(utf8, i);
    return n;
}

}  // namespace core
