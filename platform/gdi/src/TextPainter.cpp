#include "TextPainter.h"

#include <algorithm>

#include "TextBackend.h"

namespace gdi::detail {
namespace {

bool Intersect(win::RECT& r, const win::RECT& clip) {
    r.left = std::max(r.left, clip.left);
    r.top = std::max(r.top, clip.top);
    r.right = std::min(r.right, clip.right);
    r.bottom = std::min(r.bottom, clip.bottom);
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
    if (clip_ && !Intersect(rect, *clip_)) return true;
    if (rect.left >= rect.right || rect.top >= rect.bottom) return true;
    return FillSolid(hdc_, rect, color);
}

void TextPainter::DrawGlyph(int x, int y, const Glyph& g) {
    if (g.width <= 0 || g.height <= 0) return;
    win::RECT box{x, y, x + g.width, y + g.height};
    if (clip_ && !Intersect(box, *clip_)) return;
    const std::uint8_t* start =
        g.coverage.data() + static_cast<std::size_t>(box.top - y) * g.width + (box.left - x);
    DrawCoverage(hdc_, box.left, box.top, start, box.right - box.left, box.bottom - box.top,
                 g.width, textColor_);
}

bool TextPainter::DrawLine(int x, int y, const TextLine& line) {
    const int height = font_.Height();
    const int baseline = y + font_.Ascent();
    if (opaque_ && !Fill({x, y, x + line.width, y + height}, bkColor_)) return false;

    for (const PlacedChar& c : line.chars) {
        if (!c.visible) continue;
        if (const Glyph* g = font_.GetGlyph(c.cp)) {
            DrawGlyph(x + c.x + g->left, baseline - g->top, *g);
        }
    }

    const int under = baseline + font_.UnderlineOffset();
    const int underBottom = under + font_.UnderlineThickness();
    if (font_.Underlined()) {
        Fill({x, under, x + line.width, underBottom}, textColor_);
    } else {
        for (const PlacedChar& c : line.chars) {
            if (c.underline) Fill({x + c.x, under, x + c.x + c.advance, underBottom}, textColor_);
        }
    }
    if (font_.StruckOut()) {
        const int top = baseline + font_.StrikeoutOffset();
        Fill({x, top, x + line.width, top + font_.StrikeoutThickness()}, textColor_);
    }
    return true;
}

}  // namespace gdi::detail
