#include <gtest/gtest.h>

#include <string>

#include "FontCache.h"
#include "FontMatcher.h"

namespace {

using gdi::detail::FontCache;
using gdi::detail::FontFile;

const FontFile& Match(const char* name, bool bold = false, bool italic = false) {
    return FontCache::Instance().Matcher().Match(name, bold, italic);
}

std::string FileName(const FontFile& f) {
    return f.path.substr(f.path.rfind('/') + 1);
}

TEST(FontMatcher, WindowsFacesFindMetricCompatibleFiles) {
    struct Case {
        const char* face;
        const char* file;
    };
    const Case cases[] = {
        {"Arial", "LiberationSans-Regular.ttf"},
        {"arial", "LiberationSans-Regular.ttf"},
        {" Arial ", "LiberationSans-Regular.ttf"},
        {"Times New Roman", "LiberationSerif-Regular.ttf"},
        {"Courier New", "LiberationMono-Regular.ttf"},
        {"MS Sans Serif", "LiberationSans-Regular.ttf"},
        {"Microsoft Sans Serif", "LiberationSans-Regular.ttf"},
        {"Tahoma", "LiberationSans-Regular.ttf"},
        {"Verdana", "LiberationSans-Regular.ttf"},
        {"Segoe UI", "LiberationSans-Regular.ttf"},
    };
    for (const Case& c : cases) {
        const FontFile& f = Match(c.face);
        EXPECT_EQ(FileName(f), c.file) << c.face;
    }
}

TEST(FontMatcher, BoldAndItalicPickTheFamilysOwnFaces) {
    struct Case {
        const char* face;
        bool bold;
        bool italic;
        const char* file;
    };
    const Case cases[] = {
        {"Arial", true, false, "LiberationSans-Bold.ttf"},
        {"Arial", false, true, "LiberationSans-Italic.ttf"},
        {"Arial", true, true, "LiberationSans-BoldItalic.ttf"},
        {"Times New Roman", true, false, "LiberationSerif-Bold.ttf"},
        {"Courier New", false, true, "LiberationMono-Italic.ttf"},
    };
    for (const Case& c : cases) {
        const FontFile& f = Match(c.face, c.bold, c.italic);
        EXPECT_EQ(FileName(f), c.file) << c.face << c.bold << c.italic;
    }
}

TEST(FontMatcher, UnknownAndEmptyNamesFallBackToSans) {
    for (const char* face : {"No Such Face 12345", "", "Wingdings"}) {
        const FontFile& f = Match(face);
        EXPECT_EQ(FileName(f), "LiberationSans-Regular.ttf") << face;
        EXPECT_EQ(f.fontClass, gdi::detail::FontClass::kSans);
    }
}

TEST(FontMatcher, AnInstalledFamilyIsUsedByItsOwnName) {
    const FontFile& f = Match("DejaVu Serif");
    EXPECT_EQ(FileName(f), "DejaVuSerif.ttf");
    EXPECT_EQ(f.faceName, "DejaVu Serif");
}

TEST(FontMatcher, ProgramsSeeTheNameTheyAskedFor) {
    EXPECT_EQ(Match("arial").faceName, "Arial");
    EXPECT_EQ(Match("MS SANS SERIF").faceName, "MS Sans Serif");
    // An unknown face reports the family that stands in for it.
    EXPECT_EQ(Match("No Such Face 12345").faceName, "Liberation Sans");
}

TEST(FontMatcher, RepeatedMatchesAreServedFromTheCache) {
    const FontFile& a = Match("Tahoma", true, false);
    const FontFile& b = Match("TAHOMA", true, false);
    EXPECT_EQ(&a, &b);
}

}  // namespace
