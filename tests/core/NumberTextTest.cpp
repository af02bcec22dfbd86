// The one number reader behind form files and property-bag text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "core/NumberText.h"

namespace {

using core::NumberError;
using core::Variant;

// Form-file rules, as the cases show. Without exponents, "1e3" stops before the e and reads as
// Integer 1. The % and & suffixes are read after decimal and hex literals. Wide integers let an
// unsuffixed 32768 become a Long and 2147483648 a Double.
constexpr core::NumberRules kFormRules{
    .exponents = false, .integerSuffix = true, .hexSuffixes = true, .wideIntegers = true};
// Property-bag rules. "1e3" reads as the Double 1000, and a % is left unread. Hex ignores both
// suffixes and stays an OleColor. An unsuffixed integer outside Integer range is refused as
// OutOfRange instead of being widened.
constexpr core::NumberRules kBagRules{
    .exponents = true, .integerSuffix = false, .hexSuffixes = false, .wideIntegers = false};

// One read's outcome: the error, the value, and where ReadNumber left pos. That is just past the
// number on success and the fault's offset on failure.
struct Read {
    NumberError error;
    Variant value;
    std::size_t pos;
};

// Always starts at offset 0 with an empty Variant, so pos and value reflect only this read.
Read ReadAt(std::string_view text, const core::NumberRules& rules) {
    Read r{NumberError::None, Variant(), 0};
    r.error = core::ReadNumber(text, r.pos, r.value, rules);
    return r;
}

// The Variant type is compared apart from the value, so each row fixes the type that the literal
// or suffix picks: "5" is Integer, "5&" is Long, and "32768" is Long under form rules.
TEST(NumberText, TypesNumbersByTheirLiteralOrSuffix) {
    const struct {
        const char* text;
        Variant form;  // Empty: refused under those rules
        Variant bag;
    } cases[] = {
        {"5", std::int16_t{5}, std::int16_t{5}},
        {"-32768", std::int16_t{-32768}, std::int16_t{-32768}},
        {"32768", std::int32_t{32768}, Variant()},
        {"-2147483648", std::int32_t{INT32_MIN}, Variant()},
        {"2147483648", 2147483648.0, Variant()},
        {"5&", std::int32_t{5}, std::int32_t{5}},
        {"5%", std::int16_t{5}, std::int16_t{5}},  // the bag leaves the % unread
        {"5!", 5.0f, 5.0f},
        {"0.1!", 0.1f, 0.1f},
        {"16777217!", 16777216.0f, 16777216.0f},  // the nearest Single
        {"2.5", 2.5, 2.5},
        {"-0.0", -0.0, -0.0},
        {"1e3", std::int16_t{1}, 1000.0},  // forms stop before the e
        {"-.5", Variant(), -0.5},
        {"0xFF", core::OleColor(0xFFu), core::OleColor(0xFFu)},
        {"0x8000000F", core::OleColor(0x8000000Fu), core::OleColor(0x8000000Fu)},
        {"0xFFFF%", std::int16_t{-1}, core::OleColor(0xFFFFu)},
        {"0x8000000F&", std::int32_t{-2147483633}, core::OleColor(0x8000000Fu)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Read form = ReadAt(c.text, kFormRules);
        // An empty expectation only requires some error; which error and where are checked in
        // RefusesMalformedNumbersWhereTheFaultIs.
        if (c.form.IsEmpty()) {
            EXPECT_NE(form.error, NumberError::None);
        } else {
            // ASSERT returns from the whole test, so a row read with an error never reaches the
            // value comparisons.
            ASSERT_EQ(form.error, NumberError::None);
            EXPECT_EQ(form.value.Type(), c.form.Type());
            EXPECT_EQ(form.value, c.form);
        }
        const Read bag = ReadAt(c.text, kBagRules);
        if (c.bag.IsEmpty()) {
            EXPECT_NE(bag.error, NumberError::None);
        } else {
            ASSERT_EQ(bag.error, NumberError::None);
            EXPECT_EQ(bag.value.Type(), c.bag.Type());
            EXPECT_EQ(bag.value, c.bag);
        }
    }
    // Negative zero keeps its sign, as a Single too.
    EXPECT_TRUE(std::signbit(*ReadAt("-0.0", kFormRules).value.ToDouble()));
    EXPECT_TRUE(std::signbit(*ReadAt("-0!", kBagRules).value.ToDouble()));
}

// Each end is the offset just past the number and any suffix taken. For "5%;" form rules take the
// % (2) and bag rules leave it (1). For "1.5e3!" forms stop before the e (3) while the bag reads
// all six. For "0x10&" the bag stops at 4.
TEST(NumberText, StopsAfterTheNumberAndItsSuffix) {
    const struct {
        const char* text;
        std::size_t formEnd;
        std::size_t bagEnd;
    } cases[] = {
        {"12 }", 2, 2},  {"12abc", 2, 2},   {"5&x", 2, 2},   {"5%;", 2, 1},
        {"1.5e3!", 3, 6}, {"0xFFg", 4, 4}, {"0x10&", 5, 4}, {"-7!", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Read form = ReadAt(c.text, kFormRules);
        EXPECT_EQ(form.error, NumberError::None);
        EXPECT_EQ(form.pos, c.formEnd);
        const Read bag = ReadAt(c.text, kBagRules);
        EXPECT_EQ(bag.error, NumberError::None);
        EXPECT_EQ(bag.pos, c.bagEnd);
    }
}

// The position is where the fault is reported. A missing digit is reported where it was wanted
// ("1." gives 2, "1e+" gives 3). Range, suffix and sign faults point at the number's start (0).
// HexTooLong points just past the ninth hex digit (11).
TEST(NumberText, RefusesMalformedNumbersWhereTheFaultIs) {
    const struct {
        const char* text;
        const core::NumberRules* rules;
        NumberError error;
        std::size_t pos;
    } cases[] = {
        {"-", &kFormRules, NumberError::Malformed, 0},
        {"-", &kBagRules, NumberError::Malformed, 0},
        {"-x", &kFormRules, NumberError::Malformed, 0},
        {"1.", &kFormRules, NumberError::Malformed, 2},  // just past the point
        {"1.x", &kFormRules, NumberError::Malformed, 2},
        {"1e", &kBagRules, NumberError::Malformed, 2},
        {"1e+", &kBagRules, NumberError::Malformed, 3},
        {"99999999999999999999", &kFormRules, NumberError::OutOfRange, 0},
        {"32768", &kBagRules, NumberError::OutOfRange, 0},
        {"-32769", &kBagRules, NumberError::OutOfRange, 0},
        {"32768%", &kFormRules, NumberError::OutOfRange, 0},
        {"2147483648&", &kFormRules, NumberError::OutOfRange, 0},
        {"2147483648&", &kBagRules, NumberError::OutOfRange, 0},
        {"1e999", &kBagRules, NumberError::OutOfRange, 0},
        {"1e999!", &kBagRules, NumberError::OutOfRange, 0},
        {"1e39!", &kBagRules, NumberError::OutOfRange, 0},
        {"2.5&", &kFormRules, NumberError::FractionSuffix, 0},
        {"2.5%", &kFormRules, NumberError::FractionSuffix, 0},
        {"1.5&", &kBagRules, NumberError::FractionSuffix, 0},
        {"1e2&", &kBagRules, NumberError::FractionSuffix, 0},
        {"0x", &kFormRules, NumberError::NoHexDigits, 0},
        {"0xG", &kBagRules, NumberError::NoHexDigits, 0},
        {"-0x1", &kFormRules, NumberError::SignedHex, 0},
        {"-0x1", &kBagRules, NumberError::SignedHex, 0},
        {"0x123456789", &kFormRules, NumberError::HexTooLong, 11},  // past the ninth digit
        {"0x123456789", &kBagRules, NumberError::HexTooLong, 11},
        {"0x10000%", &kFormRules, NumberError::OutOfRange, 0},
        {"0xFF!", &kFormRules, NumberError::Malformed, 0},
    };
    for (const auto& c : cases) {
        // The trace names the rule set by comparing the pointer with the two constants.
        SCOPED_TRACE(std::string(c.text) + (c.rules == &kFormRules ? " (form)" : " (bag)"));
        const Read r = ReadAt(c.text, *c.rules);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.pos, c.pos);
    }
}

// Offset 7 is the '-' of "-120": the read ends at 11 on the following space. Offset 18 is
// "0x0000FF&", which form rules read as Long 255, ending exactly at the text's end.
TEST(NumberText, ReadsInsideLongerText) {
    const std::string text = "Left = -120 Top = 0x0000FF&";
    std::size_t pos = 7;
    Variant v;
    ASSERT_EQ(core::ReadNumber(text, pos, v, kFormRules), NumberError::None);
    EXPECT_EQ(v, Variant(std::int16_t{-120}));
    EXPECT_EQ(pos, 11u);
    pos = 18;
    ASSERT_EQ(core::ReadNumber(text, pos, v, kFormRules), NumberError::None);
    EXPECT_EQ(v, Variant(std::int32_t{255}));
    EXPECT_EQ(pos, text.size());
    // A number at the very end, with nothing after its sign or its point.
    pos = 0;
    // A lone sign at the end of the input is reported as Malformed, not read past.
    EXPECT_EQ(core::ReadNumber("-", pos, v, kFormRules), NumberError::Malformed);
}

}  // namespace
