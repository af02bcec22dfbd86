// The caption's ellipsis: pass by pass, each form tried once, stopping at the first that fits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "core/Strings.h"

#include "forms/Font.h"
#include "gdi/Gdi.h"
#include "modFlatBttn.h"

namespace {

// The shortening as a loop of passes, each form measured whole: what ShortenCaption must give.
std::pair<std::string, int> ShortenPassByPass(win::HDC dc, const std::string& text, int maxWidth) {
    std::string s = text;
    int measured = 0;
    while (!s.empty()) {
        measured = hoverpad::MeasureText(dc, s);
        if (measured <= maxWidth) break;
        const std::int64_t n = core::Len(s);
        const std::string first = *core::Left(s, n >= 5 ? n - 4 : 1);
        if (n >= 5) s = first + "...";
        else if (n == 4) s = first + "..";
        else if (n == 3) s = first + ".";
        else if (n == 2) s = first;
        else s.clear();
        if (s.empty()) measured = 0;
    }
    return {s, static_cast<std::int16_t>(measured)};
}

class ShortenCaptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        dc_ = win::CreateCompatibleDC(0);
        font_ = forms::CreateGdiFont(forms::Font{});
        old_ = win::SelectObject(dc_, font_);
    }
    void TearDown() override {
        win::SelectObject(dc_, old_);
        win::DeleteObject(font_);
        win::DeleteDC(dc_);
    }
    int Width(const std::string& s) { return hoverpad::MeasureText(dc_, s); }
    std::pair<std::string, int> Shorten(const std::string& text, int maxWidth) {
        std::string s = text;
        auto w = static_cast<std::int16_t>(maxWidth);
        hoverpad::ShortenCaption(dc_, s, w);
        return {s, w};
    }

    win::HDC dc_ = 0;
    win::HFONT font_ = 0;
    win::HGDIOBJ old_ = 0;
};

TEST_F(ShortenCaptionTest, EachPassTakesOneMoreCharacterAndTheEllipsisShrinksBelowFive) {
    // Every form a ten-character caption goes through, in order.
    const std::vector<std::string> passes = {"ABCDEFGHIJ", "ABCDEF...", "ABCDE...", "ABCD...",
                                             "ABC...",     "AB...",     "A...",     "A..",
                                             "A.",         "A",         ""};
    for (std::size_t i = 1; i < passes.size(); ++i)
        ASSERT_LT(Width(passes[i]), Width(passes[i - 1])) << "the font does not tell them apart";
    for (std::size_t i = 0; i < passes.size(); ++i) {
        // Just wide enough for pass i, and one pixel less.
        const int fits = Width(passes[i]);
        EXPECT_EQ(Shorten("ABCDEFGHIJ", fits), std::make_pair(passes[i], fits)) << "pass " << i;
        if (i + 1 < passes.size()) {
            EXPECT_EQ(Shorten("ABCDEFGHIJ", fits - 1).first, passes[i + 1]) << "pass " << i;
        }
    }
}

TEST_F(ShortenCaptionTest, ShortTextsAndWidthsThatNothingFits) {
    struct Case {
        std::string text;
        std::string fitting;  // the form that is made to fit exactly
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Save", "Save", "Save"},  // fits whole
        {"Save", "S..", "S.."},    // four characters: first, then two dots
        {"Abc", "A.", "A."},       // three: first and one dot
        {"Ok", "O", "O"},          // two: the first alone
        {"W", "", ""},             // one character that does not fit: nothing
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const int width = Width(c.fitting);
        EXPECT_EQ(Shorten(c.text, width), std::make_pair(c.expected, width)) << c.text;
    }
    // No room at all, even less than none: the empty text, measured 0.
    EXPECT_EQ(Shorten("Options", 0), std::make_pair(std::string(), 0));
    EXPECT_EQ(Shorten("Options", -4), std::make_pair(std::string(), 0));
    // Characters, not bytes: the ellipsis does not cut a letter in two.
    const std::string umlauts = "\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C";  // ÄÖÜÄÖÜ
    EXPECT_EQ(Shorten(umlauts, Width("\xC3\x84\xC3\x96...")).first, "\xC3\x84\xC3\x96...");
}

TEST_F(ShortenCaptionTest, GivesWhatMeasuringEveryPassGivesForEveryWidth) {
    const std::vector<std::string> captions = {
        "A", "Ok", "Abc", "Save", "Print", "Options", "ABCDEFGHIJ", "iiiiWWWWiiii",
        "Open the folder...", "a.b.c.d.e.f", " spaced  out ", "W\tTab",
        "\xC3\x84rger \xC3\xBC\xC3\xA9" "ber", "\xE2\x82\xAC 12,50",   // in the code page
        "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9C\xE3\x82\xBF\xE3\x83\xB3",  // not: '?' each
        "\xF0\x9F\x98\x80\xF0\x9F\x98\x80 smile \xF0\x9F\x98\x80",                  // four bytes a character
        "\xC3\x84\xC3\x96", "x\xC3\x9F\xC3\x9F\xC3\x9Fy",
    };
    for (const std::string& caption : captions) {
        const int whole = Width(caption);
        for (int width = -3; width <= whole + 2; ++width) {
            const auto expected = ShortenPassByPass(dc_, caption, width);
            ASSERT_EQ(Shorten(caption, width), expected) << caption << " in " << width;
        }
    }
}

TEST_F(ShortenCaptionTest, LongCaptionsAreCutWhereThePassesWouldStop) {
    std::string caption;
    for (int i = 0; i < 400; ++i) caption += (i % 7 == 0) ? "\xC3\xA9" : (i % 3 ? "w" : "i");
    for (int width : {0, 3, 20, 57, 300, 1000, Width(caption) - 1}) {
        const auto expected = ShortenPassByPass(dc_, caption, width);
        EXPECT_EQ(Shorten(caption, width), expected) << width;
    }
}

// Each pass measured the whole text again, so ten megabytes never finished; the cut is found
// from the prefixes' widths. The alarm ends the test if it hangs.
TEST_F(ShortenCaptionTest, TenMegabyteCaptionIsShortenedPromptly) {
    const std::string caption(10u << 20, 'M');
    alarm(120);
    const auto start = std::chrono::steady_clock::now();
    const auto [shortened, width] = Shorten(caption, 150);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    alarm(0);
    ASSERT_GE(shortened.size(), 4u);
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
    EXPECT_EQ(shortened.find_first_not_of('M'), shortened.size() - 3);
    EXPECT_LE(width, 150);
    EXPECT_GT(Width(shortened.substr(0, shortened.size() - 3) + "M..."), 150);
    EXPECT_LT(seconds, 30.0);
}

}  // namespace
