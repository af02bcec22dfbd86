// One font file opened by FreeType at one pixel size, with its rendered glyphs cached.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace gdi::detail {

// What sizing needs from a font file, in its design units.
struct FontDesign {
    int unitsPerEm = 2048;
    int winAscent = 0;     // above the baseline
    int winDescent = 0;    // below the baseline, positive
    int lineGap = 0;       // the font's extra leading beyond winAscent + winDescent
    int avgCharWidth = 0;  // 0 when the font does not say
    int maxAdvance = 0;
    int underlinePosition = 0;  // below the baseline, positive
    int underlineThickness = 0;
    int strikeoutPosition = 0;  // top of the stroke above the baseline
    int strikeoutSize = 0;
    bool fixedPitch = false;
    int weight = 400;     // the face's own weight, 100..900
    bool italic = false;  // the face itself is slanted
};

// Proportions of a common sans face, for sizing when no font file is at hand.
inline FontDesign FallbackDesign() {
    FontDesign d;
    d.winAscent = 1854;
    d.winDescent = 434;
    d.lineGap = 67;
    d.avgCharWidth = 904;
    d.maxAdvance = 2048;
    d.underlinePosition = 217;
    d.underlineThickness = 150;
    d.strikeoutPosition = 530;
    d.strikeoutSize = 102;
    return d;
}

struct FontFaceKey {
    std::string path;
    int index = 0;
    int pixelWidth = 0;  // the em in pixels, horizontally
    int pixelHeight = 0;
    bool embolden = false;
    bool oblique = false;
    auto operator<=>(const FontFaceKey&) const = default;
};

// An 8-bit coverage image, `width` bytes per row, placed with its top-left corner `left`
// pixels right of the pen and `top` pixels above the baseline.
struct Glyph {
    int advance = 0;  // whole pixels
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

class FontFace {
  public:
    // nullptr when the file cannot be opened or sized.
    static std::unique_ptr<FontFace> Open(FT_Library library, const FontFaceKey& key);
    static std::optional<FontDesign> ReadDesign(FT_Library library, const std::string& path,
                                                int index);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontFaceKey& Key() const { return key_; }
    // Rendered on first use, anti-aliased and hinted. A character the font lacks gets the
    // font's missing-glyph shape.
    const Glyph& GetGlyph(char32_t cp);
    // The coverage bytes every face holds together. A face drops its glyphs when its own pass
    // kMaxFaceGlyphBytes (a glyph of the largest size is about a megabyte), and the font
    // cache drops every face between calls when the total passes kMaxGlyphBytes.
    static std::size_t TotalGlyphBytes() { return totalGlyphBytes_; }
    static constexpr std::size_t kMaxFaceGlyphBytes = 32u << 20;
    static constexpr std::size_t kMaxGlyphBytes = 64u << 20;
    // What synthetic emboldening adds to every advance.
    int EmboldenAdvance() const { return emboldenAdvance_; }

  private:
    FontFace(FT_Face face, FontFaceKey key);
    Glyph Render(char32_t cp);
    unsigned GlyphIndex(char32_t cp) const;
    // Makes room for a glyph of `bytes` bytes of coverage, dropping every cached glyph when
    // the face would pass its share. Only between GetGlyph calls: nothing holds a glyph longer.
    void Account(std::size_t bytes);
    void DropGlyphs();

    FT_Face face_;
    FontFaceKey key_;
    bool symbolMap_ = false;
    long emboldenStrength_ = 0;  // 26.6
    int emboldenAdvance_ = 0;
    std::vector<std::unique_ptr<Glyph>> latin_;  // code points below 256, the common case
    std::unordered_map<char32_t, Glyph> others_;
    std::size_t glyphBytes_ = 0;
    static inline std::size_t totalGlyphBytes_ = 0;
};

}  // namespace gdi::detail
