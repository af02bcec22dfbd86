// The button's caption routines, apart from the control so that they can be tried alone.
#pragma once

#include <cstdint>
#include <string>

#include "core/WinTypes.h"

namespace hoverpad {

// The width of `text` (UTF-8, measured in the code page) on `hDC` in pixels; its height too.
int MeasureText(win::HDC hDC, const std::string& text, int* height = nullptr);

// Shortens `Text` with an ellipsis until it fits `MaxWidth` pixels on `hDC`, as passes that
// take one more character off each time would; returns the text and its measured width in
// them. Linear in the text's length.
void ShortenCaption(win::HDC hDC, std::string& Text, std::int16_t& MaxWidth);

}  // namespace hoverpad
