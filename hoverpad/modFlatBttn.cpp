#include "modFlatBttn.h"

#include <algorithm>
#include <array>
#include <climits>

#include "core/Ansi.h"
#include "core/Strings.h"
#include "gdi/Gdi.h"

namespace hoverpad {
namespace {

int MeasureAnsi(win::HDC hDC, std::string_view ansi) {
    win::SIZE size{0, 0};
    win::GetTextExtentPoint32A(hDC, ansi.data(), static_cast<int>(ansi.size()), &size);
    return size.cx;
}

// A text's width is the sum of its characters' advances, stopping at the largest int; each
// character is one byte of the code page, so 256 measurements give every prefix's width.
class PrefixWidths {
public:
    explicit PrefixWidths(win::HDC hDC) : hDC_(hDC) { advance_.fill(-1); }

    int Advance(char c) {
        int& a = advance_[static_cast<unsigned char>(c)];
        if (a < 0) a = MeasureAnsi(hDC_, std::string_view(&c, 1));
        return a;
    }
    int Add(int width, char c) {
        const long long sum = static_cast<long long>(width) + Advance(c);
        return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
    }

private:
    win::HDC hDC_;
    std::array<int, 256> advance_;
};

std::string First(const std::string& s, std::int64_t n) {
    auto r = core::Left(s, n);
    return r ? *r : std::string();
}

// The pass-by-pass shortening itself: each form measured whole, one character fewer a pass.
void ShortenOneByOne(win::HDC hDC, std::string& s, int& measured, std::int16_t maxWidth) {
    while (!s.empty()) {
        measured = MeasureText(hDC, s);
        if (measured <= maxWidth) break;
        const std::int64_t n = core::Len(s);
        if (n >= 5) s = First(s, n - 4) + "...";
        else if (n == 4) s = First(s, 1) + "..";
        else if (n == 3) s = First(s, 1) + ".";
        else if (n == 2) s = First(s, 1);
        else s.clear();
        if (s.empty()) measured = 0;
    }
}

}  // namespace

int MeasureText(win::HDC hDC, const std::string& text, int* height) {
    const std::string ansi = core::Utf8ToAnsi(text);
    win::SIZE size{0, 0};
    win::GetTextExtentPoint32A(hDC, ansi.data(), static_cast<int>(ansi.size()), &size);
    if (height) *height = size.cy;
    return size.cx;
}

// The passes try the whole text, then its first n - 4, n - 5, ... 1 characters with "...",
// then the first character with "..", "." and alone, then nothing; the first that fits wins.
// Measuring each pass anew costs n passes over the text, so the forms with "..." are judged
// together from the prefixes' widths, in one pass; the few shorter ones are measured.
void ShortenCaption(win::HDC hDC, std::string& Text, std::int16_t& MaxWidth) {
    std::string s = Text;
    int measured = 0;
    if (!s.empty()) {
        // Every character is one byte of the code page, so the first k characters of the text
        // are the first k bytes of `ansi`.
        const std::string ansi = core::Utf8ToAnsi(s);
        const std::size_t n = ansi.size();
        measured = MeasureAnsi(hDC, ansi);
        if (measured > MaxWidth) {
            PrefixWidths widths(hDC);
            int whole = 0;
            for (char c : ansi) whole = widths.Add(whole, c);
            if (whole != measured) {
                // Widths that do not add up: only measuring every form gives the same answer.
                ShortenOneByOne(hDC, s, measured, MaxWidth);
            } else {
                // The longest prefix of 1 .. n - 4 characters that fits with "...".
                std::size_t best = 0;
                int bestWidth = 0;
                int prefix = 0;
                for (std::size_t k = 1; k + 4 <= n; ++k) {
                    prefix = widths.Add(prefix, ansi[k - 1]);
                    int w = prefix;
                    for (int d = 0; d < 3; ++d) w = widths.Add(w, '.');
                    if (w <= MaxWidth) {
                        best = k;
                        bestWidth = w;
                    }
                }
                if (best > 0) {
                    s = First(s, static_cast<std::int64_t>(best)) + "...";
                    measured = bestWidth;
                } else {
                    // Nothing with "..." fits: the first character with fewer dots, alone, or
                    // nothing, each measured as the passes would.
                    const std::string first = First(s, 1);
                    const int dots = n >= 4 ? 2 : n == 3 ? 1 : 0;
                    s.clear();
                    measured = 0;
                    for (int d = dots; d >= 0 && n >= 2; --d) {
                        const std::string form = first + std::string(static_cast<std::size_t>(d), '.');
                        const int w = MeasureText(hDC, form);
                        if (w <= MaxWidth) {
                            s = form;
                            measured = w;
                            break;
                        }
                    }
                }
            }
        }
    }
    Text = s;
    MaxWidth = static_cast<std::int16_t>(measured);
}

}  // namespace hoverpad
