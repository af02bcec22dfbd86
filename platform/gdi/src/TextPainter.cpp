/*
 * Draws one laid-out line on a DC: the opaque background cell first, then each visible glyph's
 * coverage placed from the baseline, then the underline and strikeout bars in the text colour.
 * Text colour, background colour and background mode are read from the DC once, when the painter
 * is built. Positions are worked out in 64 bits and clamped to int. Each rectangle is cut to the
 * optional clip before the engine sees it.
 */
#include "TextPainter.h"

#include <algorithm>
#include <cstdint>

#include "TextBackend.h"

namespace gdi::detail {
namespace {

// Logical positions of text, worked out in 64 bits: the line may start anywhere an int can.
int At(std::int64_t v) {
    // Clamps out-of-range values to the int limits, so 3000000000 becomes INT32_MAX and a far-off
    // edge collapses instead of wrapping.
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool Intersect(win::RECT& r, const win::RECT& clip) {
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
    // Narrows r in place; false means nothing is left to draw.
    return r.left < r.right && r.top < r.bottom;
}

}  // namespace

TextPainter::TextPainter(win::HDC hdc, const Font& font, const win::RECT* clip)
    : hdc_(hdc),
      font_(font),
      textColor_(win::GetTextColor(hdc)),
      opaque_(win::GetBkMode(hdc) == win::OPAQUE),
      bkColor_(win::GetBkColor(hdc)) {
    if (clip) clip_ = *clip;
}

bool TextPainter::Fill(win::RECT rect, win::COLORREF color) {
    // A rectangle clipped away entirely counts as success, not failure.
    if (clip_ && !Intersect(rect, *clip_)) return true;
    if (rect.left >= rect.right || rect.top >= rect.bottom) return true;
    return FillSolid(hdc_, rect, color);
}

void TextPainter::DrawGlyph(std::int64_t x, std::int64_t y, const Glyph& g) {
    if (g.width <= 0 || g.height <= 0) return;
    // The part inside the range of logical coordinates, then inside the clip.
    win::RECT box{At(x), At(y), At(x + g.width), At(y + g.height)};
    if (box.left >= box.right || box.top >= box.bottom) return;
    if (clip_ && !Intersect(box, *clip_)) return;
    // Skips the glyph rows cut off at the top and the columns cut off at the left. Example: a
    // glyph 10 wide at x = -3 with clip left 0 skips 3 columns. The row stride stays g.width.
    const std::uint8_t* start = g.coverage.data() +
                                static_cast<std::size_t>(box.top - y) * g.width +
                                static_cast<std::size_t>(box.left - x);
    DrawCoverage(hdc_, box.left, box.top, start, box.right - box.left, box.bottom - box.top,
                 g.width, textColor_);
}

bool TextPainter::DrawLine(std::int64_t left, std::int64_t y, const LaidOutText& text,
                           const TextLine& line) {
    const int x = At(left);
    const int height = font_.Height();
    const std::int64_t baseline = y + font_.Ascent();
    const int right = At(left + line.width);
    // Only a failed background fill ends the line early; glyph and bar fills are not checked.
    if (opaque_ && !Fill({x, At(y), right, At(y + height)}, bkColor_)) return false;

    bool anyUnderline = false;
    // This first pass also notes whether any character carries a '&' mark, so the per-character
    // underline pass runs only when one does.
    text.ForEachChar(line, [&](const PlacedChar& c) {
        anyUnderline = anyUnderline || c.underline;
        if (!c.visible) return true;
        if (const Glyph* g = font_.GetGlyph(c.cp)) DrawGlyph(left + c.x + g->left, baseline - g->top, *g);
        return true;
    });

    const int under = At(baseline + font_.UnderlineOffset());
    const int underBottom = At(std::int64_t{under} + font_.UnderlineThickness());
    // A font underline already spans the whole line, so per-character marks are not drawn on top
    // of it.
    if (font_.Underlined()) {
        Fill({x, under, right, underBottom}, textColor_);
    } else if (anyUnderline) {
        text.ForEachChar(line, [&](const PlacedChar& c) {
            if (c.underline)
                Fill({At(left + c.x), under, At(left + c.x + c.advance), underBottom}, textColor_);
            return true;
        });
    }
    if (font_.StruckOut()) {
        const std::int64_t top = baseline + font_.StrikeoutOffset();
        Fill({x, At(top), right, At(top + font_.StrikeoutThickness())}, textColor_);
    }
    return true;
}

}  // namespace gdi::detail
