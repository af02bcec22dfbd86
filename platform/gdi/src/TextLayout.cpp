#include "TextLayout.h"

#include <algorithm>
#include <cstdint>

#include "core/Ansi.h"

namespace gdi::detail {
namespace {

struct Item {
    char32_t cp = 0;
    bool underline = false;
};

// Bytes to characters; with prefixes, "&x" marks x for underlining and "&&" is a literal '&'.
std::vector<Item> Decode(std::string_view ansi, bool prefixes) {
    std::vector<Item> items;
    items.reserve(ansi.size());
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        if (prefixes && b == '&') {
            if (++i == ansi.size()) break;  // a lone trailing '&' shows nothing
            const auto next = static_cast<unsigned char>(ansi[i]);
            items.push_back({core::ByteToCodePoint(next), next != '&'});
            continue;
        }
        items.push_back({core::ByteToCodePoint(b), false});
    }
    return items;
}

// Pen positions stop at the largest int: a line that long lies past every surface anyway, and
// a few megabytes of wide characters or tabs would otherwise overflow.
int AddSaturated(int a, int b) {
    const std::int64_t sum = std::int64_t{a} + b;
    return static_cast<int>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}

bool IsBreak(char32_t cp) {
    return cp == '\r' || cp == '\n';
}
bool IsSpace(char32_t cp) {
    return cp == ' ' || cp == '\t';
}

class LineBuilder {
  public:
    LineBuilder(const DrawTextLayout& layout, bool expandTabs, const AdvanceFn& advance)
        : layout_(layout), expandTabs_(expandTabs), advance_(advance) {}

    bool IsExpandedTab(char32_t cp) const { return expandTabs_ && cp == '\t'; }

    int AdvanceAt(char32_t cp, int x) const {
        if (IsExpandedTab(cp)) {
            const int stop = std::max(1, layout_.tabWidth);
            return stop - x % stop;
        }
        return advance_(cp);
    }

    // The pen position after appending items[begin, end) at x.
    int Measure(const std::vector<Item>& items, std::size_t begin, std::size_t end, int x) const {
        for (std::size_t i = begin; i < end; ++i) x = AddSaturated(x, AdvanceAt(items[i].cp, x));
        return x;
    }

    void Append(TextLine& line, const Item& item) const {
        const int adv = AdvanceAt(item.cp, line.width);
        line.chars.push_back({item.cp, line.width, adv, !IsExpandedTab(item.cp), item.underline});
        line.width = AddSaturated(line.width, adv);
    }

    void Append(TextLine& line, const std::vector<Item>& items, std::size_t begin,
                std::size_t end) const {
        for (std::size_t i = begin; i < end; ++i) Append(line, items[i]);
    }

    // Greedy word wrap: a word moves to the next line when it would cross the right edge,
    // and the spaces before it go. A word wider than the whole line stays whole.
    void Wrap(const std::vector<Item>& items, std::size_t begin, std::size_t end,
              std::vector<TextLine>& lines) const {
        lines.emplace_back();
        bool hasWord = false;
        std::size_t i = begin;
        while (i < end) {
            std::size_t wordBegin = i;
            while (wordBegin < end && IsSpace(items[wordBegin].cp)) ++wordBegin;
            std::size_t wordEnd = wordBegin;
            while (wordEnd < end && !IsSpace(items[wordEnd].cp)) ++wordEnd;
            TextLine& line = lines.back();
            if (wordBegin == wordEnd) {
                Append(line, items, i, end);
                break;
            }
            if (hasWord && Measure(items, i, wordEnd, line.width) > layout_.maxWidth) {
                lines.emplace_back();
                Append(lines.back(), items, wordBegin, wordEnd);
            } else {
                Append(line, items, i, wordEnd);
            }
            hasWord = true;
            i = wordEnd;
        }
    }

    void Ellipsize(TextLine& line) const {
        if (line.width <= layout_.maxWidth) return;
        const int dot = advance_('.');
        line.width = 0;
        while (!line.chars.empty()) {
            const PlacedChar& last = line.chars.back();
            const int end = AddSaturated(last.x, last.advance);
            if (std::int64_t{end} + 3 * std::int64_t{dot} <= layout_.maxWidth) {
                line.width = end;
                break;
            }
            line.chars.pop_back();
        }
        for (int k = 0; k < 3; ++k) Append(line, Item{'.', false});
    }

  private:
    const DrawTextLayout& layout_;
    bool expandTabs_;
    const AdvanceFn& advance_;
};

}  // namespace

TextLine LayoutRun(std::string_view ansi, const AdvanceFn& advance) {
    TextLine line;
    line.chars.reserve(ansi.size());
    for (char c : ansi) {
        const char32_t cp = core::ByteToCodePoint(static_cast<unsigned char>(c));
        const int adv = advance(cp);
        line.chars.push_back({cp, line.width, adv, true, false});
        line.width = AddSaturated(line.width, adv);
    }
    return line;
}

int RunWidth(std::string_view ansi, const AdvanceFn& advance) {
    int width = 0;
    for (char c : ansi)
        width = AddSaturated(width, advance(core::ByteToCodePoint(static_cast<unsigned char>(c))));
    return width;
}

std::vector<TextLine> LayoutDrawText(std::string_view ansi, win::UINT format,
                                     const DrawTextLayout& layout, const AdvanceFn& advance) {
    const std::vector<Item> items = Decode(ansi, !(format & win::DT_NOPREFIX));
    const LineBuilder builder(layout, (format & win::DT_EXPANDTABS) != 0, advance);
    std::vector<TextLine> lines;
    if (format & win::DT_SINGLELINE) {
        if (!items.empty()) {
            lines.emplace_back();
            builder.Append(lines.back(), items, 0, items.size());
        }
    } else {
        // "\r\n" is one break; a break at the very end opens no empty line.
        std::size_t begin = 0;
        while (begin < items.size()) {
            std::size_t end = begin;
            while (end < items.size() && !IsBreak(items[end].cp)) ++end;
            if (format & win::DT_WORDBREAK) {
                builder.Wrap(items, begin, end, lines);
            } else {
                lines.emplace_back();
                builder.Append(lines.back(), items, begin, end);
            }
            if (end < items.size() && items[end].cp == '\r' && end + 1 < items.size() &&
                items[end + 1].cp == '\n') {
                ++end;
            }
            begin = end + 1;
        }
    }
    if (format & win::DT_END_ELLIPSIS) {
        for (TextLine& line : lines) builder.Ellipsize(line);
    }
    return lines;
}

}  // namespace gdi::detail
