// The caption's ellipsis: pass by pass, each form tried once, stopping at the first that fits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/Font.h"
#include "gdi/Gdi.h"
#include "modFlatBttn.h"

namespace {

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

}  // namespace
