#include "FontCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cstring>

namespace gdi::detail {
namespace {

// Programs that make a new font per paint would otherwise grow the caches without end.
constexpr std::size_t kMaxFonts = 256;

}  // namespace

FontCache& FontCache::Instance() {
    static FontCache cache;
    return cache;
}

FontCache::FontCache() : matcher_(std::make_unique<FontMatcher>()) {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontCache::~FontCache() {
    Clear();
    if (library_) FT_Done_FreeType(library_);
    // Fontconfig keeps process-wide caches until told to let them go.
    matcher_.reset();
    FcFini();
}

void FontCache::Clear() {
    lastKey_.reset();
    last_ = nullptr;
    fonts_.clear();
    faces_.clear();
}

FontCache::FontKey FontCache::KeyOf(const win::LOGFONTA& lf) {
    std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return {std::move(name), lf.lfHeight,    lf.lfWidth,     lf.lfWeight,
            lf.lfItalic,     lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet};
}

Font* FontCache::Realize(const win::LOGFONTA& logFont) {
    // Huge fonts render glyphs of a megabyte each; many of them are let go between calls.
    if (FontFace::TotalGlyphBytes() > FontFace::kMaxGlyphBytes) Clear();
    FontKey key = KeyOf(logFont);
    if (last_ && lastKey_ == key) return last_;
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        if (fonts_.size() >= kMaxFonts) Clear();
        it = fonts_.emplace(key, nullptr).first;
        it->second.reset(Create(logFont));
    }
    lastKey_ = std::move(key);
    last_ = it->second.get();
    return last_;
}

Font* FontCache::Create(const win::LOGFONTA& lf) {
    const std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    const FontFile& file = matcher_->Match(name, lf.lfWeight >= 600, lf.lfItalic != 0);
    const FontDesign& design = Design(file);
    const FontSize size = ComputeFontSize(design, lf.lfHeight, lf.lfWidth);
    // A family without a bold or slanted face gets one made from its regular outlines.
    const bool embolden = lf.lfWeight >= 600 && design.weight < 600;
    const bool oblique = lf.lfItalic && !design.italic;
    FontFace* face = nullptr;
    if (!file.path.empty()) {
        face = Face({file.path, file.index, size.emX, size.emY, embolden, oblique});
    }
    return new Font(face, file, design, lf);
}

const FontDesign& FontCache::Design(const FontFile& file) {
    auto key = std::make_pair(file.path, file.index);
    auto it = designs_.find(key);
    if (it == designs_.end()) {
        std::optional<FontDesign> d;
        if (!file.path.empty()) d = FontFace::ReadDesign(library_, file.path, file.index);
        it = designs_.emplace(std::move(key), d.value_or(FallbackDesign())).first;
    }
    return it->second;
}

FontFace* FontCache::Face(const FontFaceKey& key) {
    auto it = faces_.find(key);
    if (it == faces_.end()) it = faces_.emplace(key, FontFace::Open(library_, key)).first;
    return it->second.get();
}

}  // namespace gdi::detail
