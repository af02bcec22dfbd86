/*
 * Checks conversion between UTF-8 and the single-byte code page, then the character-counting
 * string functions Len, Left, Right and Mid. Characters outside the code page become "?", and a
 * negative count or a start below 1 is refused with an error number.
 */
#include <gtest/gtest.h>

#include "core/Ansi.h"

namespace {

TEST(Ansi, RoundTripsEveryByteOfTheCodePage) {
    std::string all;
    // Bytes 1 through 255 give 255 one-byte characters; the round trip is equal only if every one
    // of them maps to UTF-8 and back unchanged.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(core::Utf8ToAnsi(core::AnsiToUtf8(all)), all);
}

TEST(Ansi, ConvertsAtTheBoundary) {
    struct Case {
        const char* utf8;
        const char* ansi;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},       // e acute is in the code page
        {"\xE2\x82\xAC" "5", "\x80" "5"},  // euro sign lives at 0x80
        {"\xE4\xB8\xAD", "?"},            // a CJK character is not in it
        {"\xF0\x9F\x98\x80x", "?x"},      // neither is an emoji
        {"\xC3", "?"},                    // truncated sequence
    };
    // Each unmappable character gives one "?", whether it is three bytes, four bytes, or a cut-off
    // lead byte.
    for (const Case& c : cases) EXPECT_EQ(core::Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

TEST(Ansi, CountsCharactersNotBytes) {
    // The two bytes of e acute count as one, so five bytes are four characters.
    EXPECT_EQ(core::CharLength("caf\xC3\xA9"), 4u);
    EXPECT_EQ(core::CharLength(""), 0u);
}

}  // namespace

#include "core/Strings.h"

namespace {

TEST(Strings, CountCharactersAndRefuseNegativeCounts) {
    // Positions are 1-based characters: Left 4 ends after e acute, Right 3 starts at it, and
    // Mid(s, 4, 2) is e acute plus "-".
    const std::string s = "caf\xC3\xA9-x";  // 6 characters, 7 bytes
    EXPECT_EQ(core::Len(s), 6);
    EXPECT_EQ(*core::Left(s, 4), "caf\xC3\xA9");
    EXPECT_EQ(*core::Right(s, 3), "\xC3\xA9-x");
    EXPECT_EQ(*core::Right(s, 99), s);
    EXPECT_EQ(*core::Right(s, 0), "");
    EXPECT_EQ(*core::Mid(s, 4, 2), "\xC3\xA9-");
    EXPECT_EQ(*core::Mid(s, 5), "-x");
    // A start past the end gives an empty string, while a start of 0 below is an error.
    EXPECT_EQ(*core::Mid(s, 9), "");
    EXPECT_EQ(core::Right(s, -1).GetError().Number(), core::kErrInvalidProcedureCall);
    EXPECT_EQ(core::Left(s, -6).GetError().Number(), core::kErrInvalidProcedureCall);
    EXPECT_EQ(core::Mid(s, 0).GetError().Number(), core::kErrInvalidProcedureCall);
}

}  // namespace
