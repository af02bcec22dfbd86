// A logical font realized for drawing: its pixel sizes and metrics, and the sized face that
// renders it. Also the sizing rules that turn a logical height into pixels.
#pragma once

#include <string>

#include "FontFace.h"
#include "FontMatcher.h"
#include "gdi/Gdi.h"

namespace gdi::detail {

// The cell height of a logical font that asks for none.
constexpr int kDefaultCellHeight = 13;
// Larger requests are drawn at this em size; it bounds the memory of the glyph caches.
constexpr int kMaxPixelSize = 1024;

struct FontSize {
    int emX = 0;  // pixels per em
    int emY = 0;
    int ascent = 0;
    int descent = 0;
};

// lfHeight < 0 asks for an em of -lfHeight pixels, > 0 for a cell (ascent + descent) of that
// many, 0 for the default cell; lfWidth, when not 0, for that average character width.
FontSize ComputeFontSize(const FontDesign& design, long lfHeight, long lfWidth);

class Font {
  public:
    // `face` may be null when no font is installed; text then measures but draws nothing.
    Font(FontFace* face, const FontFile& file, const FontDesign& design,
         const win::LOGFONTA& logFont);

    const win::TEXTMETRICA& Metrics() const { return metrics_; }
    const std::string& FaceName() const { return faceName_; }
    int Ascent() const { return metrics_.tmAscent; }
    int Height() const { return metrics_.tmHeight; }

    // The whole-pixel advance of a character; the sum over a string is its extent.
    int Advance(char32_t cp) const;
    // nullptr when nothing can be drawn.
    const Glyph* GetGlyph(char32_t cp) const;

    bool Underlined() const { return metrics_.tmUnderlined != 0; }
    bool StruckOut() const { return metrics_.tmStruckOut != 0; }
    // Lines as offsets of their top row from the baseline (positive: below) and thicknesses.
    int UnderlineOffset() const { return underlineOffset_; }
    int UnderlineThickness() const { return underlineThickness_; }
    int StrikeoutOffset() const { return strikeoutOffset_; }
    int StrikeoutThickness() const { return strikeoutThickness_; }

  private:
    FontFace* face_;
    win::TEXTMETRICA metrics_;
    std::string faceName_;
    int fallbackAdvance_ = 0;
    int underlineOffset_ = 1;
    int underlineThickness_ = 1;
    int strikeoutOffset_ = 0;
    int strikeoutThickness_ = 1;
};

}  // namespace gdi::detail
