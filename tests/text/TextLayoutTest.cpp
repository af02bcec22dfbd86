/*
 * Checks the layout in TextLayout.h against a fake font with fixed advances per character.
 * LaidOutText lays out either a bare run or DrawText-style text under format flags and a
 * DrawTextLayout. Collect turns that into lines of placed characters, and the local helpers reduce
 * those lines to positions, widths or plain strings. The cases cover byte decoding, ampersand
 * prefixes, line breaks, wrapping, tab stops and end ellipses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextLayout.h"

namespace {

using gdi::detail::CollectedLine;
using gdi::detail::DrawTextLayout;
using gdi::detail::LaidOutText;
using TextLine = CollectedLine;

// Letters are 10 pixels wide, with a few exceptions so that sums show mistakes.
int FakeAdvance(char32_t cp) {
    switch (cp) {
        case ' ':
            return 5;
        case '.':
            return 3;
        case 'i':
            return 4;
        // A tab has its own width so an unexpanded tab differs from a letter: in "a\tb" the b
        // lands at 17, not 20.
        case '\t':
            return 7;
        default:
            return 10;
    }
}

std::vector<CollectedLine> LayoutDrawText(std::string_view text, win::UINT format,
                                          const DrawTextLayout& layout,
                                          int (*advance)(char32_t)) {
    return gdi::detail::Collect(LaidOutText(text, format, layout, advance));
}

CollectedLine LayoutRun(std::string_view text, int (*advance)(char32_t)) {
    auto lines = gdi::detail::Collect(LaidOutText::Run(text, advance));
    return lines.empty() ? CollectedLine{} : lines[0];
}

std::string Text(const TextLine& line) {
    std::string s;
    // Non-ASCII characters print as '?', so every expected string can stay ASCII.
    for (const auto& c : line.chars) s += c.cp < 0x80 ? static_cast<char>(c.cp) : '?';
    return s;
}

// Tab stops fall every 40 pixels, and the default width of 1000 keeps all of these texts from
// wrapping.
std::vector<std::string> Lines(const char* text, win::UINT format, int maxWidth = 1000) {
    DrawTextLayout layout;
    layout.maxWidth = maxWidth;
    layout.tabWidth = 40;
    std::vector<std::string> out;
    for (const TextLine& line : LayoutDrawText(text, format, layout, FakeAdvance)) {
        out.push_back(Text(line));
    }
    return out;
}

using V = std::vector<std::string>;

TEST(TextLayout, RunPlacesEveryByteAtTheSumOfTheAdvancesBeforeIt) {
    // Positions are running sums: H at 0, i at 10, space at 14, dot at 19, then 0xE9 at 22 with
    // the default 10, so the width is 32.
    const TextLine line = LayoutRun("Hi .\xE9", FakeAdvance);
    ASSERT_EQ(line.chars.size(), 5u);
    const int xs[] = {0, 10, 14, 19, 22};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(line.chars[i].x, xs[i]);
    EXPECT_EQ(line.chars[4].cp, U'\u00E9');  // bytes are code page characters
    EXPECT_EQ(line.width, 32);
    EXPECT_EQ(LayoutRun("\x80", FakeAdvance).chars[0].cp, U'\u20AC');
    EXPECT_EQ(LayoutRun("", FakeAdvance).width, 0);
}

TEST(TextLayout, PrefixesUnderlineTheNextCharacter) {
    struct Case {
        const char* text;
        win::UINT format;
        const char* shown;
        const char* underlined;  // '^' under each underlined character
    };
    // In "&&&x" the pair gives a literal '&' and the third '&' underlines x. A trailing '&' marks
    // nothing and vanishes.
    const Case cases[] = {
        {"&File", win::DT_SINGLELINE, "File", "^   "},
        {"Save &As", win::DT_SINGLELINE, "Save As", "     ^ "},
        {"A&&B", win::DT_SINGLELINE, "A&B", "   "},
        {"&&&x", win::DT_SINGLELINE, "&x", " ^"},
        {"ab&", win::DT_SINGLELINE, "ab", "  "},
        {"&File", win::DT_SINGLELINE | win::DT_NOPREFIX, "&File", "     "},
        {"a&&b", win::DT_SINGLELINE | win::DT_NOPREFIX, "a&&b", "    "},
    };
    for (const Case& c : cases) {
        DrawTextLayout layout;
        const auto lines = LayoutDrawText(c.text, c.format, layout, FakeAdvance);
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(Text(lines[0]), c.shown) << c.text;
        std::string marks;
        for (const auto& ch : lines[0].chars) marks += ch.underline ? '^' : ' ';
        EXPECT_EQ(marks, c.underlined) << c.text;
        int width = 0;
        // Summing over the shown text means that dropped ampersands must add no width.
        for (char ch : std::string(c.shown)) width += FakeAdvance(static_cast<unsigned char>(ch));
        EXPECT_EQ(lines[0].width, width) << c.text;
    }
}

TEST(TextLayout, LineBreaks) {
    // CR LF, LF and a lone CR each end one line. A final break adds no empty line, yet "\n" alone
    // gives one.
    EXPECT_EQ(Lines("a\r\nb\nc\rd", 0), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(Lines("a\n", 0), (V{"a"}));
    EXPECT_EQ(Lines("a\n\nb", 0), (V{"a", "", "b"}));
    EXPECT_EQ(Lines("\n", 0), (V{""}));
    EXPECT_EQ(Lines("", 0), V{});
    EXPECT_EQ(Lines("", win::DT_SINGLELINE), V{});
    EXPECT_EQ(Lines("a\r\nb", win::DT_SINGLELINE), (V{"a\r\nb"}));
    // Without word breaks a long line stays whole.
    EXPECT_EQ(Lines("aaa bbb ccc", 0, 45), (V{"aaa bbb ccc"}));
}

TEST(TextLayout, WordBreakWrapsAtSpaces) {
    const win::UINT wb = win::DT_WORDBREAK;
    // "aaa" is 30 wide and "aaa bbb" is 65, so a width of 65 keeps two words on a line and 64 does
    // not.
    EXPECT_EQ(Lines("aaa bbb ccc", wb, 45), (V{"aaa", "bbb", "ccc"}));
    EXPECT_EQ(Lines("aaa bbb ccc", wb, 65), (V{"aaa bbb", "ccc"}));  // exactly fits
    EXPECT_EQ(Lines("aaa bbb ccc", wb, 64), (V{"aaa", "bbb", "ccc"}));
    EXPECT_EQ(Lines("aaa    bbb", wb, 45), (V{"aaa", "bbb"}));     // spaces at the break go
    EXPECT_EQ(Lines("aaaaaaa bb", wb, 45), (V{"aaaaaaa", "bb"}));  // a long word stays whole
    EXPECT_EQ(Lines("  aa bb", wb, 45), (V{"  aa", "bb"}));        // leading spaces stay
    EXPECT_EQ(Lines("aa bb\ncc dd", wb, 30), (V{"aa", "bb", "cc", "dd"}));
    EXPECT_EQ(Lines("aa bb ", wb, 1000), (V{"aa bb "}));
    EXPECT_EQ(Lines("aaa bbb", wb | win::DT_SINGLELINE, 45), (V{"aaa bbb"}));
}

TEST(TextLayout, ExpandedTabsStopOnTheGrid) {
    DrawTextLayout layout;
    layout.tabWidth = 40;
    // On a grid of 40, a spans 0 to 10 and the tab fills 10 to 40. Then b spans 40 to 50, the next
    // tab runs to 80, and the one after it takes a full 40 to reach 120, where c starts.
    auto lines = LayoutDrawText("a\tb\t\tc", win::DT_EXPANDTABS, layout, FakeAdvance);
    ASSERT_EQ(lines.size(), 1u);
    const auto& chars = lines[0].chars;
    ASSERT_EQ(chars.size(), 6u);
    EXPECT_EQ(chars[1].x, 10);
    EXPECT_EQ(chars[1].advance, 30);
    EXPECT_FALSE(chars[1].visible);
    EXPECT_EQ(chars[2].x, 40);  // b
    EXPECT_EQ(chars[4].x, 80);
    EXPECT_EQ(chars[5].x, 120);  // c
    EXPECT_EQ(lines[0].width, 130);

    // Without the flag a tab is an ordinary character.
    lines = LayoutDrawText("a\tb", 0, layout, FakeAdvance);
    EXPECT_EQ(lines[0].chars[2].x, 17);
    EXPECT_TRUE(lines[0].chars[1].visible);
}

// Wrapped lines are cut one by one: in "ab abcdefgh" at 50, only "abcdefgh", which is 80 wide, is
// cut, to 40 + 9.
TEST(TextLayout, EndEllipsisTruncatesLinesThatDoNotFit) {
    const win::UINT fmt = win::DT_SINGLELINE | win::DT_END_ELLIPSIS;
    struct Case {
        const char* text;
        int width;
        const char* shown;
    };
    // The dots are 9 wide: 70 + 9 fits in 79 and 40 + 9 fits in 49, but at 48 only 30 + 9 does. At
    // 5 even the dots overflow.
    const Case cases[] = {
        {"abcdefgh", 80, "abcdefgh"},    // fits: unchanged
        {"abcdefgh", 79, "abcdefg..."},  // 70 + 9 dots
        {"abcdefgh", 49, "abcd..."},    {"abcdefgh", 48, "abc..."},
        {"abcdefgh", 5, "..."},  // nothing fits but the dots
    };
    for (const Case& c : cases) {
        DrawTextLayout layout;
        layout.maxWidth = c.width;
        const auto lines = LayoutDrawText(c.text, fmt, layout, FakeAdvance);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(Text(lines[0]), c.shown) << c.width;
        if (std::string(c.shown) != c.text) {
            EXPECT_LE(lines[0].width, std::max(c.width, 9)) << c.width;
            // A cut line ends on a dot, whose advance is 3.
            EXPECT_EQ(lines[0].width, lines[0].chars.back().x + 3);
        }
    }
    // Each wrapped line is measured on its own.
    EXPECT_EQ(Lines("ab abcdefgh", win::DT_WORDBREAK | win::DT_END_ELLIPSIS, 50),
              (V{"ab", "abcd..."}));
}

}  // namespace
