// The text calls of the drawing services: fonts are resolved from the DC's selected logical
// font on each call (cheaply, through FontCache), laid out, and drawn through the engine.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "FontCache.h"
#include "TextBackend.h"
#include "TextLayout.h"
#include "TextPainter.h"
#include "gdi/Gdi.h"

namespace win {
namespace {

using gdi::detail::Font;
using gdi::detail::FontCache;

Font* DCFont(HDC hdc) {
    const LOGFONTA* lf = gdi::detail::SelectedFont(hdc);
    return lf ? FontCache::Instance().Realize(*lf) : nullptr;
}

gdi::detail::AdvanceFn AdvanceOf(const Font& font) {
    return [&font](char32_t cp) { return font.Advance(cp); };
}

// A negative length means a NUL-terminated string, as DrawTextA takes it.
bool TextView(const char* text, int length, std::string_view* out) {
    if (length < 0) {
        if (!text) return false;
        *out = std::string_view(text);
    } else {
        if (!text && length > 0) return false;
        *out = std::string_view(text ? text : "", static_cast<std::size_t>(length));
    }
    return true;
}

}  // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfUnderline = underline ? 1 : 0;
    lf.lfStrikeOut = strikeOut ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) {
        const std::size_t n = strnlen(face, sizeof lf.lfFaceName - 1);
        std::memcpy(lf.lfFaceName, face, n);
        lf.lfFaceName[n] = '\0';
    }
    return CreateFontIndirectA(&lf);
}

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int length) {
    std::string_view s;
    if (length < 0 || !TextView(text, length, &s)) return FALSE;
    Font* font = DCFont(hdc);
    if (!font) return FALSE;
    const auto run = gdi::detail::LaidOutText::Run(s, AdvanceOf(*font));
    gdi::detail::TextPainter painter(hdc, *font, nullptr);
    bool ok = true;
    run.ForEachLine([&](const gdi::detail::TextLine& line) {
        ok = painter.DrawLine(x, y, run, line);
        return true;
    });
    return ok ? TRUE : FALSE;
}

BOOL GetTextExtentPoint32A(HDC hdc, const char* text, int length, SIZE* size) {
    std::string_view s;
    if (!size || length < 0 || !TextView(text, length, &s)) return FALSE;
    Font* font = DCFont(hdc);
    if (!font) return FALSE;
    size->cx = gdi::detail::RunWidth(s, AdvanceOf(*font));
    size->cy = font->Height();
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics) {
    if (!metrics) return FALSE;
    Font* font = DCFont(hdc);
    if (!font) return FALSE;
    *metrics = font->Metrics();
    return TRUE;
}

// With a buffer, copies at most count - 1 characters and a NUL and returns how many characters
// were copied; without one, returns the size a buffer needs, NUL included.
int GetTextFaceA(HDC hdc, int count, char* face) {
    Font* font = DCFont(hdc);
    if (!font) return 0;
    const std::string& name = font->FaceName();
    if (!face) return static_cast<int>(name.size()) + 1;
    if (count <= 0) return 0;
    const std::size_t n = std::min(name.size(), static_cast<std::size_t>(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return static_cast<int>(n);
}

int DrawTextA(HDC hdc, const char* text, int length, RECT* rect, UINT format) {
    std::string_view s;
    if (!rect || !TextView(text, length, &s)) return 0;
    Font* font = DCFont(hdc);
    if (!font) return 0;

    // Sizes in 64 bits, saturated where they go back into an int: a rectangle may span the
    // whole range of an int, and a long text of tall lines passes it.
    auto sat = [](std::int64_t v) {
        return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    const std::int64_t rectWidth = std::int64_t{rect->right} - rect->left;
    gdi::detail::DrawTextLayout layout;
    layout.maxWidth = sat(rectWidth);
    layout.tabWidth = 8 * std::max<int>(1, font->Metrics().tmAveCharWidth);
    // The lines are laid out as they are needed, once to count and measure them and once more
    // to draw them, rather than kept: a long text would cost many times its size.
    const gdi::detail::LaidOutText laid(s, format, layout, AdvanceOf(*font));
    std::int64_t count = 0;
    int width = 0;
    laid.ForEachLine([&](const gdi::detail::TextLine& line) {
        ++count;
        width = std::max(width, line.width);
        return true;
    });
    const int lineHeight = font->Height();
    const std::int64_t textHeight = std::int64_t{lineHeight} * count;

    if (format & DT_CALCRECT) {
        rect->right = sat(std::int64_t{rect->left} + width);
        rect->bottom = sat(std::int64_t{rect->top} + textHeight);
        return sat(textHeight);
    }
    if (count == 0) return 0;

    // Vertical placement applies to a single line only, as it always has.
    std::int64_t y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y = rect->top + (std::int64_t{rect->bottom} - rect->top - textHeight) / 2;
        } else if (format & DT_BOTTOM) {
            y = rect->bottom - textHeight;
        }
    }
    gdi::detail::TextPainter painter(hdc, *font, (format & DT_NOCLIP) ? nullptr : rect);
    const std::int64_t end = y + textHeight;
    laid.ForEachLine([&](const gdi::detail::TextLine& line) {
        // Lines past the range of an int lie past every surface, and the rest further still.
        if (y > INT32_MAX) return false;
        std::int64_t x = rect->left;
        if (format & DT_CENTER) {
            x = rect->left + (rectWidth - line.width) / 2;
        } else if (format & DT_RIGHT) {
            x = std::int64_t{rect->right} - line.width;
        }
        painter.DrawLine(x, y, laid, line);
        y += lineHeight;
        return true;
    });
    // The height of the text, measured from the top of the rectangle when it was moved down.
    return sat(end - rect->top);
}

}  // namespace win
