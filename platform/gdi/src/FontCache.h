// The process's text machinery: one FreeType library, the font matcher, and caches of sized
// faces and realized logical fonts. UI thread only. Everything is released when the process
// exits.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "Font.h"
#include "FontFace.h"
#include "FontMatcher.h"
#include "gdi/Gdi.h"

namespace gdi::detail {

class FontCache {
  public:
    static FontCache& Instance();

    // The font that draws a logical font; never null. Valid until the next call.
    Font* Realize(const win::LOGFONTA& logFont);
    FontMatcher& Matcher() { return *matcher_; }
    // Drops every realized font and sized face (glyphs included).
    void Clear();

    std::size_t FaceCount() const { return faces_.size(); }

  private:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    Font* Create(const win::LOGFONTA& logFont);
    const FontDesign& Design(const FontFile& file);
    FontFace* Face(const FontFaceKey& key);

    using FontKey = std::tuple<std::string, long, long, long, int, int, int, int>;
    static FontKey KeyOf(const win::LOGFONTA& logFont);

    FT_Library library_ = nullptr;
    std::unique_ptr<FontMatcher> matcher_;
    std::map<std::pair<std::string, int>, FontDesign> designs_;
    std::map<FontFaceKey, std::unique_ptr<FontFace>> faces_;
    std::map<FontKey, std::unique_ptr<Font>> fonts_;
    // The last request, since a run of calls usually draws with one font.
    std::optional<FontKey> lastKey_;
    Font* last_ = nullptr;
};

}  // namespace gdi::detail
