// The look shared by option buttons and check boxes: the glyph beside the caption, the
// caption's focus rectangle.
#pragma once

#include <functional>
#include <string_view>

#include "gdi/Gdi.h"

namespace forms {

// Paints the caption of a toggle in `client` with a glyph `glyphSize` pixels square drawn by
// `glyph` at the position it is given; `right` puts the glyph on the right.
void PaintToggle(win::HDC hdc, const win::RECT& client, int glyphSize, bool right,
                 std::string_view caption, win::COLORREF back, win::COLORREF text, bool enabled,
                 bool focused, const std::function<void(int x, int y)>& glyph);

}  // namespace forms
