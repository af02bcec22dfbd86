// A control's or form's font as the properties describe it; the GDI font is made from it when
// drawing needs one.
#pragma once

#include <string>

#include "core/WinTypes.h"

namespace forms {

struct Font {
    std::string name = "MS Sans Serif";
    double size = 8.25;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    int weight() const { return bold ? 700 : 400; }
    bool operator==(const Font&) const = default;
};

// A GDI font for `font` at 96 dpi; the caller deletes it.
win::HFONT CreateGdiFont(const Font& font);

}  // namespace forms
