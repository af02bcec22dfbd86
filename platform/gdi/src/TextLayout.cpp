#include "TextLayout.h"

#include <algorithm>
#include <cstdint>

#include "core/Ansi.h"

namespace gdi::detail {
namespace {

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

}  // namespace

// With prefixes, "&x" marks x for underlining and "&&" is a literal '&'; a lone trailing '&'
// shows nothing. The characters are then one byte each, as the text's are.
LaidOutText::LaidOutText(std::string_view ansi, win::UINT format, const DrawTextLayout& layout,
                         const AdvanceFn& advance)
    : text_(ansi), format_(format), layout_(layout), advance_(advance) {
    if (!(format & win::DT_NOPREFIX) && ansi.find('&') != std::string_view::npos) {
        decoded_ = true;
        owned_.reserve(ansi.size());
        for (std::size_t i = 0; i < ansi.size(); ++i) {
            if (ansi[i] == '&') {
                if (++i == ansi.size()) break;
                if (ansi[i] != '&') underlined_.push_back(owned_.size());
            }
            owned_ += ansi[i];
        }
    }
}

LaidOutText LaidOutText::Run(std::string_view ansi, const AdvanceFn& advance) {
    return LaidOutText(ansi, win::DT_SINGLELINE | win::DT_NOPREFIX, DrawTextLayout{}, advance);
}

char32_t LaidOutText::At(std::size_t i) const {
    return core::ByteToCodePoint(static_cast<unsigned char>(Chars()[i]));
}

int LaidOutText::AdvanceAt(char32_t cp, int x) const {
    if ((format_ & win::DT_EXPANDTABS) && cp == '\t') {
        const int stop = std::max(1, layout_.tabWidth);
        return stop - x % stop;
    }
    return advance_(cp);
}

// The pen position after the characters [begin, end) placed from x.
int LaidOutText::Measure(std::size_t begin, std::size_t end, int x) const {
    for (std::size_t i = begin; i < end; ++i) x = AddSaturated(x, AdvanceAt(At(i), x));
    return x;
}

// An end ellipsis keeps the longest start of the line that leaves room for three dots.
bool LaidOutText::Emit(TextLine line, const std::function<bool(const TextLine&)>& sink) const {
    if ((format_ & win::DT_END_ELLIPSIS) && line.width > layout_.maxWidth) {
        const int dot = advance_('.');
        std::size_t keep = line.begin;
        int kept = 0;
        int x = 0;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            x = AddSaturated(x, AdvanceAt(At(i), x));
            if (std::int64_t{x} + 3 * std::int64_t{dot} <= layout_.maxWidth) {
                keep = i + 1;
                kept = x;
            }
        }
        line.end = keep;
        line.width = kept;
        line.dots = 3;
        for (int k = 0; k < 3; ++k) line.width = AddSaturated(line.width, dot);
    }
    return sink(line);
}

// Greedy word wrap: a word moves to the next line when it would cross the right edge, and the
// spaces before it go. A word wider than the whole line stays whole.
void LaidOutText::Wrap(std::size_t begin, std::size_t end,
                       const std::function<bool(const TextLine&)>& emit, bool* more) const {
    TextLine line{begin, begin, 0, 0};
    bool hasWord = false;
    std::size_t i = begin;
    while (i < end) {
        std::size_t wordBegin = i;
        while (wordBegin < end && IsSpace(At(wordBegin))) ++wordBegin;
        std::size_t wordEnd = wordBegin;
        while (wordEnd < end && !IsSpace(At(wordEnd))) ++wordEnd;
        if (wordBegin == wordEnd) {
            line.width = Measure(i, end, line.width);
            line.end = end;
            break;
        }
        const int after = Measure(i, wordEnd, line.width);
        if (hasWord && after > layout_.maxWidth) {
            if (!Emit(line, emit)) {
                *more = false;
                return;
            }
            line = {wordBegin, wordEnd, 0, Measure(wordBegin, wordEnd, 0)};
        } else {
            line.end = wordEnd;
            line.width = after;
        }
        hasWord = true;
        i = wordEnd;
    }
    *more = Emit(line, emit);
}

void LaidOutText::ForEachLine(const std::function<bool(const TextLine&)>& sink) const {
    const std::size_t n = Chars().size();
    if (format_ & win::DT_SINGLELINE) {
        if (n > 0) Emit({0, n, 0, Measure(0, n, 0)}, sink);
        return;
    }
    // "\r\n" is one break; a break at the very end opens no empty line.
    std::size_t begin = 0;
    while (begin < n) {
        std::size_t end = begin;
        while (end < n && !IsBreak(At(end))) ++end;
        bool more = true;
        if (format_ & win::DT_WORDBREAK) {
            Wrap(begin, end, sink, &more);
        } else {
            more = Emit({begin, end, 0, Measure(begin, end, 0)}, sink);
        }
        if (!more) return;
        if (end < n && At(end) == '\r' && end + 1 < n && At(end + 1) == '\n') ++end;
        begin = end + 1;
    }
}

void LaidOutText::ForEachChar(const TextLine& line,
                              const std::function<bool(const PlacedChar&)>& fn) const {
    auto mark = std::lower_bound(underlined_.begin(), underlined_.end(), line.begin);
    int x = 0;
    for (std::size_t i = line.begin; i < line.end; ++i) {
        const char32_t cp = At(i);
        const bool underline = mark != underlined_.end() && *mark == i;
        if (underline) ++mark;
        const int adv = AdvanceAt(cp, x);
        const bool tab = (format_ & win::DT_EXPANDTABS) && cp == '\t';
        if (!fn({cp, x, adv, !tab, underline})) return;
        x = AddSaturated(x, adv);
    }
    for (int k = 0; k < line.dots; ++k) {
        const int adv = advance_('.');
        if (!fn({'.', x, adv, true, false})) return;
        x = AddSaturated(x, adv);
    }
}

int RunWidth(std::string_view ansi, const AdvanceFn& advance) {
    int width = 0;
    for (char c : ansi)
        width = AddSaturated(width, advance(core::ByteToCodePoint(static_cast<unsigned char>(c))));
    return width;
}

std::vector<CollectedLine> Collect(const LaidOutText& text) {
    std::vector<CollectedLine> lines;
    text.ForEachLine([&](const TextLine& line) {
        CollectedLine& out = lines.emplace_back();
        out.width = line.width;
        text.ForEachChar(line, [&](const PlacedChar& c) {
            out.chars.push_back(c);
            return true;
        });
        return true;
    });
    return lines;
}

}  // namespace gdi::detail
