// Places the characters of ANSI text on lines, as TextOutA and DrawTextA lay them out. Pure:
// widths come from an advance function, so the rules can be checked without fonts.
//
// A line is a range of the text's characters plus the dots of an ellipsis, not a copy of them:
// the characters are placed again, one at a time, when the line is drawn. So laying out and
// drawing a text costs a few bytes beyond the text itself, whatever its length, and lines are
// handed on one at a time rather than kept.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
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
    std::size_t begin = 0, end = 0;  // the characters [begin, end) of the laid-out text
    int dots = 0;                    // periods after them: an end ellipsis
    int width = 0;                   // the sum of the advances
};

using AdvanceFn = std::function<int(char32_t)>;

struct DrawTextLayout {
    int maxWidth = 0;  // the rectangle's width, for word breaks and ellipses
    int tabWidth = 8;  // the distance between tab stops
};

// ANSI text as DrawTextA (DT_SINGLELINE, DT_WORDBREAK, DT_EXPANDTABS, DT_NOPREFIX and
// DT_END_ELLIPSIS are the flags that matter here) or TextOutA lays it out. The text must
// outlive the object unless '&' prefixes had to be taken out of it.
class LaidOutText {
  public:
    LaidOutText(std::string_view ansi, win::UINT format, const DrawTextLayout& layout,
                const AdvanceFn& advance);
    // One run of characters, every byte drawn as it is (TextOutA).
    static LaidOutText Run(std::string_view ansi, const AdvanceFn& advance);

    // Hands each line to `sink` in order; stops when it returns false.
    void ForEachLine(const std::function<bool(const TextLine&)>& sink) const;
    // Hands each character of `line` to `fn` with its place, in order; stops when it returns
    // false.
    void ForEachChar(const TextLine& line, const std::function<bool(const PlacedChar&)>& fn) const;

  private:
    int AdvanceAt(char32_t cp, int x) const;
    int Measure(std::size_t begin, std::size_t end, int x) const;
    void Wrap(std::size_t begin, std::size_t end,
              const std::function<bool(const TextLine&)>& emit, bool* more) const;
    bool Emit(TextLine line, const std::function<bool(const TextLine&)>& sink) const;
    char32_t At(std::size_t i) const;

    std::string_view Chars() const { return decoded_ ? std::string_view(owned_) : text_; }

    std::string_view text_;  // one code page byte a character, unless decoded_
    std::string owned_;      // the characters, when prefixes were taken out
    bool decoded_ = false;
    std::vector<std::size_t> underlined_;  // sorted
    win::UINT format_ = 0;
    DrawTextLayout layout_;
    AdvanceFn advance_;
};

// The width of a run of characters, every byte as it is (GetTextExtentPoint32A).
int RunWidth(std::string_view ansi, const AdvanceFn& advance);

// The lines and their characters, collected (for tests).
struct CollectedLine {
    std::vector<PlacedChar> chars;
    int width = 0;
};
std::vector<CollectedLine> Collect(const LaidOutText& text);

}  // namespace gdi::detail
