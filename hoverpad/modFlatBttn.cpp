#include "modFlatBttn.h"

#include "core/Ansi.h"
#include "core/Strings.h"
#include "gdi/Gdi.h"

namespace hoverpad {

int MeasureText(win::HDC hDC, const std::string& text, int* height) {
    const std::string ansi = core::Utf8ToAnsi(text);
    win::SIZE size{0, 0};
    win::GetTextExtentPoint32A(hDC, ansi.data(), static_cast<int>(ansi.size()), &size);
    if (height) *height = size.cy;
    return size.cx;
}

void ShortenCaption(win::HDC hDC, std::string& Text, std::int16_t& MaxWidth) {
    std::string s = Text;
    int measured = 0;
    // Each pass takes one character off, so the loop ends with the empty text at the latest,
    // which always fits, even a negative width.
    while (!s.empty()) {
        measured = MeasureText(hDC, s);
        if (measured <= MaxWidth) break;
        const std::int64_t n = core::Len(s);
        auto first = [&s](std::int64_t k) {
            auto r = core::Left(s, k);
            return r ? *r : std::string();
        };
        if (n >= 5) s = first(n - 4) + "...";
        else if (n == 4) s = first(1) + "..";
        else if (n == 3) s = first(1) + ".";
        else if (n == 2) s = first(1);
        else s.clear();
        if (s.empty()) measured = 0;
    }
    Text = s;
    MaxWidth = static_cast<std::int16_t>(measured);
}

}  // namespace hoverpad
