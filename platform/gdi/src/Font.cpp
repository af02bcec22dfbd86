/*
 * Turns a logical font request and a font's design metrics into pixel sizes and the text metrics
 * reported to callers, then answers advance and glyph queries through the sized face it was given.
 * ComputeFontSize does the sizing. The constructor runs it again on the same design and request
 * that chose the face, so its em sizes match the ones the face was opened at, and it derives every
 * metric from that result. With a null face, advances come from a half-em fallback and no glyphs
 * are returned.
 */
#include "Font.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gdi::detail {
namespace {

// a * b / c rounded to nearest, for non-negative values; 0 when c is not positive.
int MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) {
    if (c <= 0) return 0;
    // Adding c before dividing by 2c rounds to nearest: 1854 * 16 / 2048 gives (59328 + 2048) /
    // 4096 = 14.
    return static_cast<int>((a * b * 2 + c) / (2 * c));
}

int Clamp(long v) {
    return static_cast<int>(std::clamp<long>(v, 1, kMaxPixelSize));
}

// Pitch and family as text metrics report them: bit 0 set means variable pitch, bits 1 and 2
// an outline (TrueType) font, the high nibble the family.
win::BYTE PitchAndFamily(bool fixedPitch, FontClass c) {
    win::BYTE family = 0x20;  // swiss
    if (c == FontClass::kSerif) family = 0x10;
    if (c == FontClass::kMono) family = 0x30;
    return static_cast<win::BYTE>(family | 0x06 | (fixedPitch ? 0 : 0x01));
}

}  // namespace

FontSize ComputeFontSize(const FontDesign& d, long lfHeight, long lfWidth) {
    FontSize s;
    const int upem = std::max(1, d.unitsPerEm);
    const int cellUnits = std::max(1, d.winAscent + d.winDescent);
    if (lfHeight < 0) {
        // An em request scales the design ascent and descent by em / upem; with the fallback
        // design and lfHeight -16 this gives ascent 14, descent 3, height 17.
        s.emY = Clamp(-lfHeight);
        s.ascent = MulDivRound(d.winAscent, s.emY, upem);
        s.descent = MulDivRound(d.winDescent, s.emY, upem);
    } else {
        // A cell request fits winAscent + winDescent into the cell: the default 13 with the
        // fallback design gives emY 12, ascent 11, and descent 2 as the remainder, so the cell is
        // exact.
        const int cell = lfHeight == 0 ? kDefaultCellHeight : Clamp(lfHeight);
        s.emY = std::max(1, MulDivRound(cell, upem, cellUnits));
        s.ascent = MulDivRound(d.winAscent, cell, cellUnits);
        s.descent = cell - s.ascent;
    }
    // Keeps the height positive when rounding zeroes both parts.
    if (s.ascent + s.descent <= 0) s.ascent = 1;

    s.emX = s.emY;
    if (lfWidth != 0) {
        const int width = Clamp(std::labs(lfWidth));
        const int avgUnits = d.avgCharWidth > 0 ? d.avgCharWidth : upem / 2;
        // The natural average width at this em is avgUnits * emY / upem pixels.
        s.emX = Clamp(MulDivRound(static_cast<std::int64_t>(width) * upem, 1, avgUnits));
    }
    return s;
}

Font::Font(FontFace* face, const FontFile& file, const FontDesign& d, const win::LOGFONTA& lf)
    : face_(face) {
    const FontSize size = ComputeFontSize(d, lf.lfHeight, lf.lfWidth);
    const int upem = std::max(1, d.unitsPerEm);
    const int extra = face ? face->EmboldenAdvance() : 0;

    metrics_.tmAscent = size.ascent;
    metrics_.tmDescent = size.descent;
    metrics_.tmHeight = size.ascent + size.descent;
    metrics_.tmInternalLeading = std::max(0, metrics_.tmHeight - size.emY);
    metrics_.tmExternalLeading = MulDivRound(d.lineGap, size.emY, upem);
    // Must be set before the Advance('x') call below, which reads it when there is no face.
    fallbackAdvance_ = std::max(1, size.emX / 2);
    if (lf.lfWidth != 0) {
        // A width request is reported as asked, clamped, not as the rounded width the em produces.
        metrics_.tmAveCharWidth = std::max(1, std::min<int>(std::labs(lf.lfWidth), kMaxPixelSize));
    } else if (d.avgCharWidth > 0) {
        // Synthetic bold widens every advance, so the average and maximum include it.
        metrics_.tmAveCharWidth = std::max(1, MulDivRound(d.avgCharWidth, size.emX, upem) + extra);
    } else {
        metrics_.tmAveCharWidth = Advance('x');
    }
    metrics_.tmMaxCharWidth =
        std::max(metrics_.tmAveCharWidth, MulDivRound(d.maxAdvance, size.emX, upem) + extra);
    metrics_.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : win::FW_NORMAL;
    metrics_.tmItalic = lf.lfItalic ? 1 : 0;
    metrics_.tmUnderlined = lf.lfUnderline ? 1 : 0;
    metrics_.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    metrics_.tmPitchAndFamily = PitchAndFamily(d.fixedPitch, file.fontClass);
    metrics_.tmCharSet = lf.lfCharSet == win::DEFAULT_CHARSET ? win::ANSI_CHARSET : lf.lfCharSet;

    // Keep both lines inside the cell, so that an opaque background covers them.
    underlineThickness_ =
        std::clamp(MulDivRound(d.underlineThickness, size.emY, upem), 1, std::max(1, size.descent));
    underlineOffset_ = std::max(1, MulDivRound(d.underlinePosition, size.emY, upem));
    underlineOffset_ = std::max(0, std::min(underlineOffset_, size.descent - underlineThickness_));
    strikeoutThickness_ = std::max(1, MulDivRound(d.strikeoutSize, size.emY, upem));
    // Negated because the strikeout sits above the baseline, within 1 to ascent pixels.
    strikeoutOffset_ =
        -std::clamp(MulDivRound(d.strikeoutPosition, size.emY, upem), 1, std::max(1, size.ascent));

    faceName_ = file.faceName;
    // A matched file without a face name reports the requested one.
    if (faceName_.empty()) {
        faceName_.assign(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    }
}

int Font::Advance(char32_t cp) const {
    return face_ ? face_->GetGlyph(cp).advance : fallbackAdvance_;
}

const Glyph* Font::GetGlyph(char32_t cp) const {
    return face_ ? &face_->GetGlyph(cp) : nullptr;
}

}  // namespace gdi::detail
