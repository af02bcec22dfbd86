// The one reader and writer of quoted text behind form files and property-bag text.
#include <gtest/gtest.h>

#include <string>

#include "core/QuotedText.h"

namespace {

using namespace std::string_literals;
using core::QuotedTextError;

// \x escapes are characters, stored as UTF-8 when read, so "\xE9" yields two bytes. Raw control
// characters such as a tab may appear inside the quotes.
constexpr core::QuotedTextRules kCharacters{.hexEscapeIsCharacter = true, .rawControlsAllowed = true};
// \x escapes are single bytes, and a raw control character such as a tab or 0x01 is refused with
// ControlCharacter.
constexpr core::QuotedTextRules kBytes{.hexEscapeIsCharacter = false, .rawControlsAllowed = false};

struct Read {
    QuotedTextError error;
    std::string text;
    std::size_t pos;
};

// On success pos ends just past the closing quote. On failure it ends at the offset reported for
// the fault.
Read ReadAt(std::string_view source, const core::QuotedTextRules& rules) {
    Read r;
    r.pos = 0;
    r.error = core::ReadQuotedText(source, r.pos, r.text, rules);
    return r;
}

TEST(QuotedText, WhatIsWrittenReadsBackUnderBothRules) {
    const std::string samples[] = {
        ""s,
        "plain"s,
        "\"quoted\" back\\slash"s,
        "tab\tline\r\nbreak"s,
        "bell\x07 del\x7F"s,
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"s,
    };
    // The " tail" appended after the written text checks that the reader stops at the closing
    // quote: pos must equal the written length, under both rule sets.
    for (const auto* rules : {&kCharacters, &kBytes}) {
        for (const std::string& s : samples) {
            std::string quoted;
            core::AppendQuotedText(quoted, s, *rules);
            const Read r = ReadAt(quoted + " tail", *rules);
            EXPECT_EQ(r.error, QuotedTextError::None) << quoted;
            EXPECT_EQ(r.text, s) << quoted;
            EXPECT_EQ(r.pos, quoted.size()) << quoted;
        }
    }
    // Where \x means a byte, bytes that are not UTF-8 survive as escapes, and NUL too.
    std::string quoted;
    // The std::string literal suffix keeps the trailing NUL in the input. Under byte rules,
    // invalid UTF-8 bytes and NUL are written as \x escapes.
    core::AppendQuotedText(quoted, "stray \xC3 and \xFF\0"s, kBytes);
    EXPECT_EQ(quoted, "\"stray \\xC3 and \\xFF\\x00\"");
    EXPECT_EQ(ReadAt(quoted, kBytes).text, "stray \xC3 and \xFF\0"s);
}

TEST(QuotedText, EscapesMeanWhatTheFormatSays) {
    EXPECT_EQ(ReadAt(R"("\xE9")", kCharacters).text, "\xC3\xA9");  // U+00E9
    EXPECT_EQ(ReadAt(R"("\xE9")", kBytes).text, "\xE9");            // the byte
    EXPECT_EQ(ReadAt("\"a\tb\"", kCharacters).text, "a\tb");        // a raw tab is allowed ...
    EXPECT_EQ(ReadAt("\"a\tb\"", kBytes).error, QuotedTextError::ControlCharacter);  // ... or not
}

// NotUtf8 rows are reported just past the closing quote, whichever rule set applies. For the
// truncated row that is offset 3. Raw bytes must form valid UTF-8 even where \x means a byte.
TEST(QuotedText, FaultsSayWhatAndWhere) {
    const struct {
        std::string source;
        const core::QuotedTextRules* rules;
        QuotedTextError error;
        std::size_t pos;
    } cases[] = {
        {"\"open", &kCharacters, QuotedTextError::Unclosed, 5},
        {"\"open\\", &kCharacters, QuotedTextError::Unclosed, 5},
        {"\"two\nlines\"", &kCharacters, QuotedTextError::LineBreak, 4},
        {"\"nul\0\""s, &kCharacters, QuotedTextError::Nul, 4},
        {"\"bad \\q\"", &kCharacters, QuotedTextError::UnknownEscape, 5},
        {"\"\\x4\"", &kCharacters, QuotedTextError::BadHexEscape, 1},
        {"\"\\x00\"", &kCharacters, QuotedTextError::NulEscape, 1},
        {"\"\xC3\" x", &kCharacters, QuotedTextError::NotUtf8, 3},          // truncated
        {"\"\xC0\xAF\"", &kCharacters, QuotedTextError::NotUtf8, 4},        // overlong
        {"\"\xED\xA0\x80\"", &kCharacters, QuotedTextError::NotUtf8, 5},    // surrogate
        {"\"\xF4\x90\x80\x80\"", &kBytes, QuotedTextError::NotUtf8, 6},     // past U+10FFFF
        {"\"\x01\"", &kBytes, QuotedTextError::ControlCharacter, 1},
    };
    for (const auto& c : cases) {
        const Read r = ReadAt(c.source, *c.rules);
        EXPECT_EQ(r.error, c.error) << c.source;
        EXPECT_EQ(r.pos, c.pos) << c.source;
    }
    // A lead byte with no continuation at the end of the text is rejected.
    EXPECT_TRUE(core::IsValidUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(core::IsValidUtf8("caf\xC3"));
}

}  // namespace
