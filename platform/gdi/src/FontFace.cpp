/*
 * Reads a font file's sizing metrics in design units, opens the file at one pixel size, and
 * renders glyphs into 8-bit coverage images cached per code point. ReadDesign opens and closes its
 * own face, while Open keeps one face for the object's life. GetGlyph renders on a cache miss,
 * applying synthetic bold and slant to the outline, and then Account charges the coverage bytes to
 * both the face and a counter shared by all faces. A face that would pass its own limit drops all
 * its cached glyphs first.
 */
#include "FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>

namespace gdi::detail {
namespace {

// Embedded bitmaps are skipped, so glyphs load as outlines that emboldening and slanting can
// change.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL;

// The slant of a synthetic italic, about 12 degrees.
constexpr FT_Matrix kOblique = {0x10000, 0x0366A, 0, 0x10000};

int RoundPixels(FT_Pos v) {
    // 26.6 fixed point to whole pixels, rounded to nearest: 100 is 1.5625 pixels and becomes 2.
    return static_cast<int>((v + 32) >> 6);
}

// The average width of Latin text: the lower-case letters and the space weighted by how often
// they occur in English, per thousand. Fonts disagree on what their own average field means;
// this is the measure that the classic metrics were based on, so layouts keep their widths.
int WeightedAverageWidth(FT_Face face) {
    // The 26 letter weights plus the space weight sum to 1000, so dividing by 1000 gives a
    // weighted mean.
    static constexpr int kWeights[26] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3,  6, 35, 20,
                                         56, 56, 17, 4,  49,  56, 71, 31, 10, 18, 3, 18, 2};
    constexpr int kSpaceWeight = 166;
    auto advance = [face](char32_t cp) -> long {
        const FT_UInt index = FT_Get_Char_Index(face, cp);
        FT_Fixed adv = 0;
        // FT_LOAD_NO_SCALE returns the advance in design units; a missing character or failed
        // query gives -1.
        if (index == 0 || FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &adv) != 0) return -1;
        return adv;
    };
    long sum = advance(' ');
    // 0 means no average could be measured, and ReadDesign then keeps what the OS/2 table said.
    if (sum < 0) return 0;
    sum *= kSpaceWeight;
    for (int i = 0; i < 26; ++i) {
        const long adv = advance(U'a' + i);
        if (adv < 0) return 0;
        sum += adv * kWeights[i];
    }
    return static_cast<int>((sum + 500) / 1000);
}

}  // namespace

std::optional<FontDesign> FontFace::ReadDesign(FT_Library library, const std::string& path,
                                               int index) {
    FT_Face face = nullptr;
    // nullopt lets the caller fall back to a built-in design.
    if (!library || FT_New_Face(library, path.c_str(), index, &face) != 0) return std::nullopt;
    FontDesign d;
    if (face->units_per_EM > 0) d.unitsPerEm = face->units_per_EM;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The OS/2 table is used only when its win ascent and descent give a positive cell; otherwise
    // the face's ascender and descender are used.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        d.winAscent = os2->usWinAscent;
        d.winDescent = os2->usWinDescent;
        d.avgCharWidth = std::max<int>(0, os2->xAvgCharWidth);
        if (os2->usWeightClass >= 100 && os2->usWeightClass <= 1000) d.weight = os2->usWeightClass;
        d.strikeoutPosition = os2->yStrikeoutPosition;
        d.strikeoutSize = os2->yStrikeoutSize;
    } else {
        d.winAscent = face->ascender;
        d.winDescent = -face->descender;
    }
    if (d.winAscent + d.winDescent <= 0) {
        // With upem 2048 this splits the cell into 1638 above and 409 below.
        d.winAscent = d.unitsPerEm * 4 / 5;
        d.winDescent = d.unitsPerEm / 5;
    }
    d.lineGap = std::max(0, face->height - (d.winAscent + d.winDescent));
    d.maxAdvance = face->max_advance_width > 0 ? face->max_advance_width : d.unitsPerEm;
    // FreeType gives the underline position as negative below the baseline; it is stored as a
    // positive depth.
    d.underlinePosition = -face->underline_position;
    d.underlineThickness = face->underline_thickness;
    if (d.underlineThickness <= 0) d.underlineThickness = d.unitsPerEm / 14;
    if (d.underlinePosition <= 0) d.underlinePosition = d.unitsPerEm / 10;
    if (d.strikeoutSize <= 0) d.strikeoutSize = d.underlineThickness;
    if (d.strikeoutPosition <= 0) d.strikeoutPosition = d.unitsPerEm * 26 / 100;
    d.fixedPitch = FT_IS_FIXED_WIDTH(face);
    // A measured average replaces the OS/2 figure whenever all 27 characters are present.
    if (const int avg = WeightedAverageWidth(face); avg > 0) d.avgCharWidth = avg;
    if (!os2 && (face->style_flags & FT_STYLE_FLAG_BOLD)) d.weight = 700;
    d.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    FT_Done_Face(face);
    return d;
}

std::unique_ptr<FontFace> FontFace::Open(FT_Library library, const FontFaceKey& key) {
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, key.path.c_str(), key.index, &face) != 0) return nullptr;
    // Zero sizes are raised to 1 pixel, and a face that cannot be sized is closed, not leaked.
    if (FT_Set_Pixel_Sizes(face, std::max(1, key.pixelWidth), std::max(1, key.pixelHeight)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return std::unique_ptr<FontFace>(new FontFace(face, key));
}

FontFace::FontFace(FT_Face face, FontFaceKey key) : face_(face), key_(std::move(key)) {
    // Fonts without a Unicode map are symbol fonts that put their glyphs at U+F000 + byte.
    if (!face_->charmap || face_->charmap->encoding != FT_ENCODING_UNICODE) {
        // If the symbol map cannot be selected, lookups use plain code points only.
        symbolMap_ = FT_Select_Charmap(face_, FT_ENCODING_MS_SYMBOL) == 0;
    }
    if (key_.embolden) {
        // units_per_EM times y_scale is the em in 26.6 pixels, so the strength is one 24th of an
        // em: a 24-pixel em gives 64, which is 1 pixel of extra advance.
        emboldenStrength_ = FT_MulFix(face_->units_per_EM, face_->size->metrics.y_scale) / 24;
        emboldenAdvance_ = std::max(1, RoundPixels(emboldenStrength_));
    }
    // One slot per code point below 256, each filled on first use.
    latin_.resize(256);
}

FontFace::~FontFace() {
    // Takes this face's bytes out of the process-wide total.
    totalGlyphBytes_ -= glyphBytes_;
    FT_Done_Face(face_);
}

void FontFace::DropGlyphs() {
    for (auto& slot : latin_) slot.reset();
    others_.clear();
    totalGlyphBytes_ -= glyphBytes_;
    glyphBytes_ = 0;
}

void FontFace::Account(std::size_t bytes) {
    // Dropping happens before the new glyph is inserted, so the glyph being added survives, and it
    // is counted after the reset.
    if (glyphBytes_ + bytes > kMaxFaceGlyphBytes) DropGlyphs();
    glyphBytes_ += bytes;
    totalGlyphBytes_ += bytes;
}

const Glyph& FontFace::GetGlyph(char32_t cp) {
    if (cp < 256) {
        if (!latin_[cp]) {
            auto glyph = std::make_unique<Glyph>(Render(cp));
            // Accounting precedes insertion, so a drop cannot destroy this glyph.
            Account(glyph->coverage.size());
            latin_[cp] = std::move(glyph);
        }
        return *latin_[cp];
    }
    auto it = others_.find(cp);
    if (it == others_.end()) {
        Glyph glyph = Render(cp);
        Account(glyph.coverage.size());
        it = others_.emplace(cp, std::move(glyph)).first;
    }
    return it->second;
}

unsigned FontFace::GlyphIndex(char32_t cp) const {
    if (symbolMap_) {
        // Symbol fonts are tried at U+F000 + cp first, then at cp itself.
        if (unsigned index = FT_Get_Char_Index(face_, 0xF000 + cp); index != 0) return index;
    }
    return FT_Get_Char_Index(face_, cp);
}

Glyph FontFace::Render(char32_t cp) {
    Glyph g;
    const unsigned index = GlyphIndex(cp);
    // A glyph whose hinted load fails is retried unhinted; if both fail, an empty glyph with zero
    // advance is returned.
    if (FT_Load_Glyph(face_, index, kLoadFlags) != 0 &&
        FT_Load_Glyph(face_, index, kLoadFlags | FT_LOAD_NO_HINTING) != 0) {
        return g;
    }
    FT_GlyphSlot slot = face_->glyph;
    // Synthetic bold widens every advance by the same whole pixels that Font adds to its metrics.
    g.advance = RoundPixels(slot->advance.x) + emboldenAdvance_;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (key_.embolden) FT_Outline_Embolden(&slot->outline, emboldenStrength_);
        if (key_.oblique) FT_Outline_Transform(&slot->outline, &kOblique);
    }
    // A render failure keeps the advance but leaves the image empty.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;

    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
    for (int y = 0; y < g.height; ++y) {
        // The pitch is signed, so this also covers bitmaps stored bottom row first.
        const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
        std::uint8_t* dst = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            // Scales gray levels up to 0..255; with 256 grays levels is 255 and bytes pass
            // unchanged.
            const int levels = std::max(2, static_cast<int>(bm.num_grays)) - 1;
            for (int x = 0; x < g.width; ++x)
                dst[x] = static_cast<std::uint8_t>(src[x] * 255 / levels);
        } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            // Mono rows pack 8 pixels per byte with the leftmost pixel in the top bit.
            for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return g;
}

}  // namespace gdi::detail
