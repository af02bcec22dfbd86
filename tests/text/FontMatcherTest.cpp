/*
 * Checks how face names requested by programs resolve to installed font files, through the
 * process-wide FontCache's matcher. Match and FileName wrap that shared matcher, so the first
 * tests depend on the fonts installed on the machine and on the cache handing back stable
 * references. IsolatedFonts gives a private matcher that sees only chosen files. It symlinks them
 * into a temporary directory, writes a fontconfig configuration naming that directory, points
 * FONTCONFIG_FILE at it, and only then builds a FontMatcher. Its destructor undoes these steps in
 * reverse.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Font.h"
#include "FontCache.h"
#include "FontMatcher.h"

namespace {

using gdi::detail::FontCache;
using gdi::detail::FontFile;

// Returns a reference owned by the cache's matcher, not a copy, which is what lets
// RepeatedMatchesAreServedFromTheCache compare addresses.
const FontFile& Match(const char* name, bool bold = false, bool italic = false) {
    return FontCache::Instance().Matcher().Match(name, bold, italic);
}

// Keeps what follows the last '/'. With no slash, rfind gives npos and npos + 1 wraps to 0, so the
// whole path comes back.
std::string FileName(const FontFile& f) {
    return f.path.substr(f.path.rfind('/') + 1);
}

TEST(FontMatcher, WindowsFacesFindMetricCompatibleFiles) {
    struct Case {
        const char* face;
        const char* file;
    };
    // Lookup must ignore case and surrounding spaces ("arial", " Arial "), and several common UI
    // faces all land on the sans file.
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
    // An unknown name, the empty name and a symbol face all land on the regular sans file and
    // report the sans class.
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

// faceName carries the requested Windows name in its usual capitals ("arial" gives "Arial"), not
// the family of the file that serves it.
TEST(FontMatcher, ProgramsSeeTheNameTheyAskedFor) {
    EXPECT_EQ(Match("arial").faceName, "Arial");
    EXPECT_EQ(Match("MS SANS SERIF").faceName, "MS Sans Serif");
    // An unknown face reports the family that stands in for it.
    EXPECT_EQ(Match("No Such Face 12345").faceName, "Liberation Sans");
}

// A name differing only in case must hit the same cache entry, so both calls return the very same
// object.
TEST(FontMatcher, RepeatedMatchesAreServedFromTheCache) {
    const FontFile& a = Match("Tahoma", true, false);
    const FontFile& b = Match("TAHOMA", true, false);
    EXPECT_EQ(&a, &b);
}

// A matcher that sees only the given font files, through a configuration of its own.
class IsolatedFonts {
  public:
    // The directory name includes this object's address, so two live instances never share a
    // directory. remove_all clears anything left behind under that name. Symlinks point at the
    // system files instead of copying them. The configuration also names a private cachedir. The
    // matcher is constructed last, after FONTCONFIG_FILE is set, so it reads only this
    // configuration.
    explicit IsolatedFonts(const std::vector<std::string>& files) {
        namespace fs = std::filesystem;
        root_ = fs::path(testing::TempDir()) /
                ("lq_fonts_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::remove_all(root_);
        fs::create_directories(root_ / "fonts");
        for (const std::string& f : files) {
            fs::create_symlink(f, root_ / "fonts" / fs::path(f).filename());
        }
        std::ofstream(root_ / "fonts.conf")
            << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << (root_ / "fonts").string()
            << "</dir>\n<cachedir>" << (root_ / "cache").string() << "</cachedir>\n</fontconfig>\n";
        if (const char* old = std::getenv("FONTCONFIG_FILE")) oldConfig_ = old;
        setenv("FONTCONFIG_FILE", (root_ / "fonts.conf").c_str(), 1);
        matcher_ = std::make_unique<gdi::detail::FontMatcher>();
    }
    // The matcher is destroyed first, before its configuration is swapped back and its font
    // directory deleted.
    ~IsolatedFonts() {
        matcher_.reset();
        if (oldConfig_) {
            setenv("FONTCONFIG_FILE", oldConfig_->c_str(), 1);
        } else {
            unsetenv("FONTCONFIG_FILE");
        }
        std::filesystem::remove_all(root_);
    }
    gdi::detail::FontMatcher& Matcher() { return *matcher_; }

  private:
    std::filesystem::path root_;
    // Empty when FONTCONFIG_FILE was unset on entry; the destructor then unsets it rather than
    // setting it to an empty value.
    std::optional<std::string> oldConfig_;
    std::unique_ptr<gdi::detail::FontMatcher> matcher_;
};

// Absolute system paths; the fallback tests need these files to exist.
constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberationMono =
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf";

// With DejaVu Sans as the only file, sans, serif and unknown names all fall on it, yet faceName
// still reports the name that was asked for.
TEST(FontMatcherFallback, DejaVuSansStandsInWhenLiberationIsAbsent) {
    IsolatedFonts fonts({kDejaVuSans});
    for (const char* face : {"Arial", "MS Sans Serif", "Tahoma", "Times New Roman", "Nope"}) {
        EXPECT_EQ(FileName(fonts.Matcher().Match(face, false, false)), "DejaVuSans.ttf") << face;
    }
    EXPECT_EQ(fonts.Matcher().Match("Arial", false, false).faceName, "Arial");
}

TEST(FontMatcherFallback, AnyInstalledFontIsBetterThanNone) {
    IsolatedFonts fonts({kLiberationMono});
    for (const char* face : {"Arial", "", "Times New Roman"}) {
        for (bool bold : {false, true}) {
            // Passing bold and !bold covers both the bold-only and the italic-only request against
            // a family that has neither.
            EXPECT_EQ(FileName(fonts.Matcher().Match(face, bold, !bold)),
                      "LiberationMono-Regular.ttf")
                << face;
        }
    }
}

// With an empty configuration the match has an empty path. A Font built from it with no face and
// FallbackDesign still gives metrics: -11 maps to ascent 10 plus descent 2, a tmHeight of 12. It
// also gives a positive advance, but no glyph bitmap.
TEST(FontMatcherFallback, WithoutAnyFontTextStillMeasures) {
    IsolatedFonts fonts({});
    const FontFile& file = fonts.Matcher().Match("Arial", false, false);
    EXPECT_TRUE(file.path.empty());

    win::LOGFONTA lf;
    lf.lfHeight = -11;
    const gdi::detail::Font font(nullptr, file, gdi::detail::FallbackDesign(), lf);
    EXPECT_EQ(font.Metrics().tmHeight, 12);
    EXPECT_GT(font.Advance('a'), 0);
    EXPECT_EQ(font.GetGlyph('a'), nullptr);
}

}  // namespace
