/*
 * Turns the form library's font and OLE colour values into GDI ones.
 */
#include "forms/Font.h"

#include "forms/Colors.h"
#include "forms/Units.h"
#include "gdi/Gdi.h"

namespace forms {

win::HFONT CreateGdiFont(const Font& font) {
    // A size outside (0, 2048) falls back to 8.25 points.
    const double size = font.size > 0 && font.size < 2048 ? font.size : 8.25;
    return win::CreateFontA(PointsToFontHeight(size), 0, 0, 0, font.weight(), font.italic,
                            font.underline, font.strikethrough, win::ANSI_CHARSET, 0, 0, 0, 0,
                            font.name.c_str());
}

win::COLORREF ToColorRef(OleColor color) {
    win::COLORREF rgb = 0;
    // A colour the call cannot translate comes back as 0, which draws black.
    if (win::OleTranslateColor(color, 0, &rgb) != win::S_OK) return 0;
    return rgb;
}

}  // namespace forms
