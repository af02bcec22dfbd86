// Places the characters of ANSI text on lines, as TextOutA and DrawTextA lay them out. Pure:
// widths come from an advance function, so the rules can be checked without fonts.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "gdi/Gdi.h"

namespace gdi::detail {

struct PlacedChar {
    char32_t cp = 0;
    int x = 0;  // pen position from the start of the line
    int advance = 0;
    bool visible = true;     // false for an expanded tab
    bool underline = false;  // the '&' prefix marked it
};

struct TextLine {
    std::vector<PlacedChar> chars;
    int width = 0;  // the sum of the advances
};

using AdvanceFn = std::function<int(char32_t)>;

// One run of characters, every byte drawn as it is.
TextLine LayoutRun(std::string_view ansi, const AdvanceFn& advance);
// The width LayoutRun gives the run, without placing its characters.
int RunWidth(std::string_view ansi, const AdvanceFn& advance);

struct DrawTextLayout {
    int maxWidth = 0;  // the rectangle's width, for word breaks and ellipses
    int tabWidth = 8;  // the distance between tab stops
};

// The lines DrawTextA draws for `format` (DT_SINGLELINE, DT_WORDBREAK, DT_EXPANDTABS,
// DT_NOPREFIX, DT_END_ELLIPSIS are the flags that matter here).
std::vector<TextLine> LayoutDrawText(std::string_view ansi, win::UINT format,
                                     const DrawTextLayout& layout, const AdvanceFn& advance);

}  // namespace gdi::detail
