// Quoted text in our readable formats (form files, the text form of property bags): "..." with
// the escapes \" \\ \n \r \t and \xHH, UTF-8 inside. One reader and one writer serve both
// formats, so they cannot drift; what \xHH means and whether raw control characters may stand
// in the text are each format's choice.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// The length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i);
bool IsValidUtf8(std::string_view s);

struct QuotedTextRules {
    // \xHH is the character U+00HH (stored as UTF-8; \x00 is refused), or else the byte HH,
    // which lets any bytes survive a round trip.
    bool hexEscapeIsCharacter = true;
    // Control characters other than line breaks and NUL may stand in the text unescaped.
    bool rawControlsAllowed = true;
};

enum class QuotedTextError {
    None,
    Unclosed,          // the text ends first
    LineBreak,         // a raw CR or LF
    Nul,               // a raw NUL byte
    ControlCharacter,  // a raw control character the rules do not allow
    UnknownEscape,
    BadHexEscape,      // \x without two hex digits
    NulEscape,         // \x00 where \x means a character
    NotUtf8,
};

// Reads the quoted text whose opening quote is text[pos] into `out`. On success `pos` is just
// past the closing quote; on failure it is where the fault is (the escape's backslash, the
// offending byte, the end of the text, or just past the closing quote for text that is not
// UTF-8).
QuotedTextError ReadQuotedText(std::string_view text, std::size_t& pos, std::string& out,
                               const QuotedTextRules& rules);

// Appends `s` quoted so that ReadQuotedText with the same rules gives it back. Bytes that are
// not UTF-8 are escaped when \x means a byte, and written as they are otherwise.
void AppendQuotedText(std::string& out, std::string_view s, const QuotedTextRules& rules);

}  // namespace core
