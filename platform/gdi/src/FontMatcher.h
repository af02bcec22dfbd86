// Finds the font file that stands in for a logical font's face name, through fontconfig.
// Windows face names map to metric-compatible families where we know one; any other name is
// tried as an installed family and then falls back to a sans face, so a match never fails
// while any scalable font is installed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

typedef struct _FcConfig FcConfig;

namespace gdi::detail {

enum class FontClass { kSans, kSerif, kMono };

struct FontFile {
    std::string path;      // empty when no font is installed at all
    int index = 0;         // face within a collection file
    std::string family;    // the installed family that was found
    std::string faceName;  // the name programs see (GetTextFaceA)
    FontClass fontClass = FontClass::kSans;
};

class FontMatcher {
  public:
    FontMatcher();
    ~FontMatcher();
    FontMatcher(const FontMatcher&) = delete;
    FontMatcher& operator=(const FontMatcher&) = delete;

    // Cached by (face name without regard to case, bold, italic).
    const FontFile& Match(std::string_view faceName, bool bold, bool italic);

  private:
    FontFile Resolve(std::string_view faceName, bool bold, bool italic);
    std::optional<FontFile> FindFamily(const char* family, bool bold, bool italic, bool anyFamily);
    std::optional<FontFile> FindAnyFont();

    FcConfig* config_ = nullptr;
    std::map<std::tuple<std::string, bool, bool>, FontFile> cache_;
};

}  // namespace gdi::detail
