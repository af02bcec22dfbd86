// The ANSI code page (Windows-1252) at the boundary of the ...A calls and of text files.
// Inside, text is UTF-8; a character the code page cannot hold becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace core {

std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

// The code point of one byte of the code page (the five unassigned bytes map to themselves).
char32_t ByteToCodePoint(unsigned char b);

// Decodes one UTF-8 code point at s[i], advancing i; malformed bytes yield U+FFFD.
char32_t NextCodePoint(std::string_view s, std::size_t& i);
void AppendUtf8(std::string& out, char32_t cp);

// Length in characters (code points), as the host's string functions count.
std::size_t CharLength(std::string_view utf8);

}  // namespace core
