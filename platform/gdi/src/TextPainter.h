// Draws laid-out lines of text on a DC through the engine: the opaque cell, the glyphs in the
// text colour, and the underline, strikeout and '&' prefix lines.
#pragma once

#include <cstdint>
#include <optional>

#include "Font.h"
#include "TextLayout.h"
#include "gdi/Gdi.h"

namespace gdi::detail {

class TextPainter {
  public:
    // With a clip, nothing is drawn outside it (on top of the DC's own clipping).
    TextPainter(win::HDC hdc, const Font& font, const win::RECT* clip);

    // The line's cell has its top-left corner at (x, y); the baseline is at y + ascent. In 64
    // bits: a line may start or end past the range of an int, and only those parts are left out.
    bool DrawLine(std::int64_t x, std::int64_t y, const LaidOutText& text, const TextLine& line);

  private:
    bool Fill(win::RECT rect, win::COLORREF color);
    void DrawGlyph(std::int64_t x, std::int64_t y, const Glyph& glyph);

    win::HDC hdc_;
    const Font& font_;
    std::optional<win::RECT> clip_;
    win::COLORREF textColor_;
    bool opaque_;
    win::COLORREF bkColor_;
};

}  // namespace gdi::detail
