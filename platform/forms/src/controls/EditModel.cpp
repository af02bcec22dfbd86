/*
 * A single-line text editing model with no window. Text is held as one code point per byte of the
 * ANSI code page, so every index counts code-page characters. caret_ and anchor_ mark the ends of
 * the selection. Every text change increments revision_. Most edits save one undo snapshot first,
 * and Undo swaps that snapshot with the current state. Layout methods take a caller-measured x
 * position for each caret position and derive the horizontal scroll and hit tests from it.
 */
#include "forms/EditModel.h"

#include <algorithm>

#include "core/Ansi.h"

namespace forms {

std::u32string ToCodePageChars(std::string_view utf8) {
    const std::string ansi = core::Utf8ToAnsi(utf8);
    std::u32string out;
    out.reserve(ansi.size());
    // Each code-page byte becomes one character, so the length matches the byte count after
    // conversion.
    for (char c : ansi) out += core::ByteToCodePoint(static_cast<unsigned char>(c));
    return out;
}

namespace {

std::string ToUtf8(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) core::AppendUtf8(out, c);
    return out;
}

// A single-line box keeps what comes before the first line end.
std::u32string FirstLine(std::u32string s) {
    // For example, "ab\r\ncd" keeps "ab".
    const std::size_t end = s.find_first_of(U"\r\n");
    if (end != std::u32string::npos) s.resize(end);
    return s;
}

// Space, tab and the no-break space (0xA0) separate words.
bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0xA0; }

}  // namespace

void EditModel::SetText(std::string_view utf8) {
    text_ = FirstLine(ToCodePageChars(utf8));
    ++revision_;
    caret_ = anchor_ = 0;
    scrollX_ = 0;
    // Setting the text clears undo, so the new text cannot be undone back to the old.
    canUndo_ = false;
    lastWasTyping_ = false;
}

std::string EditModel::Text() const { return ToUtf8(text_); }

std::string EditModel::SelText() const {
    return ToUtf8(std::u32string_view(text_).substr(SelStart(), SelLength()));
}

void EditModel::SetSelStart(std::size_t start) {
    caret_ = anchor_ = std::min(start, text_.size());
    lastWasTyping_ = false;
}

void EditModel::SetSelLength(std::size_t length) {
    const std::size_t start = SelStart();
    anchor_ = start;
    // The length is clamped to the end of the text. For example, five characters, start 3 and
    // length 10 gives a caret at 5.
    caret_ = start + std::min(length, text_.size() - start);
    lastWasTyping_ = false;
}

bool EditModel::SetSelText(std::string_view utf8) {
    const std::u32string with = FirstLine(ToCodePageChars(utf8));
    // Unlike ReplaceSelection, this checks neither locked_ nor maxLength_. It returns false only
    // when there is nothing to remove and nothing to insert.
    if (!HasSelection() && with.empty()) return false;
    Remember(false);
    const std::size_t start = SelStart();
    text_.replace(start, SelLength(), with);
    ++revision_;
    caret_ = anchor_ = start + with.size();
    return true;
}

void EditModel::Remember(bool typing) {
    if (typing && lastWasTyping_ && canUndo_) return;  // a run of typing undoes as one step
    undoText_ = text_;
    undoCaret_ = caret_;
    undoAnchor_ = anchor_;
    canUndo_ = true;
    lastWasTyping_ = typing;
}

bool EditModel::ReplaceSelection(std::u32string_view with, bool typing) {
    if (locked_) return false;
    std::u32string insert(with);
    if (maxLength_ > 0) {
        // Room is the limit minus the text that remains outside the selection. For example, limit
        // 10, text 8 and selection 3 leave room for 5.
        const std::size_t room = maxLength_ - std::min(maxLength_, text_.size() - SelLength());
        if (insert.size() > room) insert.resize(room);
    }
    // When the limit leaves no room and nothing is selected, no edit and no undo snapshot happen.
    if (insert.empty() && !HasSelection()) return false;
    Remember(typing);
    const std::size_t start = SelStart();
    text_.replace(start, SelLength(), insert);
    ++revision_;
    caret_ = anchor_ = start + insert.size();
    return true;
}

bool EditModel::Type(std::string_view utf8) {
    std::u32string chars = FirstLine(ToCodePageChars(utf8));
    // Control characters are keys, not text.
    chars.erase(std::remove_if(chars.begin(), chars.end(), [](char32_t c) { return c < 0x20; }),
                chars.end());
    if (chars.empty()) return false;
    return ReplaceSelection(chars, true);
}

bool EditModel::Backspace() {
    if (locked_) return false;
    if (!HasSelection()) {
        if (caret_ == 0) return false;
        // An empty selection is widened by one character to the left and then deleted as a
        // selection.
        anchor_ = caret_ - 1;
    }
    return ReplaceSelection(U"", false);
}

bool EditModel::Delete() {
    if (locked_) return false;
    if (!HasSelection()) {
        if (caret_ >= text_.size()) return false;
        anchor_ = caret_ + 1;
    }
    return ReplaceSelection(U"", false);
}

bool EditModel::DeleteWordLeft() {
    if (locked_) return false;
    if (!HasSelection()) {
        if (caret_ == 0) return false;
        anchor_ = WordStartBefore(caret_);
    }
    return ReplaceSelection(U"", false);
}

bool EditModel::Copy(Clipboard& clipboard) const {
    if (!HasSelection()) return false;
    return clipboard.SetText(SelText());
}

bool EditModel::Cut(Clipboard& clipboard) {
    if (!HasSelection() || locked_) return false;
    if (!clipboard.SetText(SelText())) return false;
    return ReplaceSelection(U"", false);
}

bool EditModel::Paste(Clipboard& clipboard) {
    std::string text;
    if (locked_ || !clipboard.GetText(&text)) return false;
    std::u32string chars = FirstLine(ToCodePageChars(text));
    for (char32_t& c : chars)
        if (c == '\t') c = ' ';
    chars.erase(std::remove_if(chars.begin(), chars.end(), [](char32_t c) { return c < 0x20; }),
                chars.end());
    return ReplaceSelection(chars, false);
}

bool EditModel::Undo() {
    if (!canUndo_ || locked_) return false;
    // Undo swaps rather than discards, so a second Undo restores the edit.
    std::swap(text_, undoText_);
    ++revision_;
    const std::size_t c = caret_, a = anchor_;
    caret_ = std::min(undoCaret_, text_.size());
    anchor_ = std::min(undoAnchor_, text_.size());
    undoCaret_ = c;
    undoAnchor_ = a;
    lastWasTyping_ = false;
    // The result is false when the swap left the text unchanged.
    return text_ != undoText_;
}

// ---- Moves -----------------------------------------------------------------------------------

void EditModel::MoveTo(std::size_t pos, bool extend) {
    caret_ = std::min(pos, text_.size());
    if (!extend) anchor_ = caret_;
    lastWasTyping_ = false;
}

void EditModel::Left(bool extend) {
    // Without Shift a selection collapses to its start.
    if (!extend && HasSelection()) return MoveTo(SelStart(), false);
    MoveTo(caret_ > 0 ? caret_ - 1 : 0, extend);
}

void EditModel::Right(bool extend) {
    if (!extend && HasSelection()) return MoveTo(SelStart() + SelLength(), false);
    MoveTo(caret_ + 1, extend);
}

std::size_t EditModel::WordStartBefore(std::size_t pos) const {
    while (pos > 0 && IsSpace(text_[pos - 1])) --pos;
    while (pos > 0 && !IsSpace(text_[pos - 1])) --pos;
    return pos;
}

std::size_t EditModel::WordStartAfter(std::size_t pos) const {
    while (pos < text_.size() && !IsSpace(text_[pos])) ++pos;
    while (pos < text_.size() && IsSpace(text_[pos])) ++pos;
    return pos;
}

void EditModel::WordLeft(bool extend) { MoveTo(WordStartBefore(caret_), extend); }
void EditModel::WordRight(bool extend) { MoveTo(WordStartAfter(caret_), extend); }
void EditModel::Home(bool extend) { MoveTo(0, extend); }
void EditModel::End(bool extend) { MoveTo(text_.size(), extend); }

void EditModel::SelectAll() {
    anchor_ = 0;
    caret_ = text_.size();
    lastWasTyping_ = false;
}

void EditModel::SelectWordAt(std::size_t pos) {
    pos = std::min(pos, text_.size());
    std::size_t start = pos, end = pos;
    if (pos < text_.size() && IsSpace(text_[pos])) {
        while (start > 0 && IsSpace(text_[start - 1])) --start;
        while (end < text_.size() && IsSpace(text_[end])) ++end;
    } else {
        while (start > 0 && !IsSpace(text_[start - 1])) --start;
        while (end < text_.size() && !IsSpace(text_[end])) ++end;
        // The spaces after a word go with it, as a double click takes them.
        while (end < text_.size() && IsSpace(text_[end])) ++end;
    }
    anchor_ = start;
    caret_ = end;
    lastWasTyping_ = false;
}

// ---- Layout ----------------------------------------------------------------------------------

void EditModel::ScrollToCaret(const std::vector<int>& xs, int width) {
    // xs must hold one x for each caret position, which is text length + 1. Anything else resets
    // the scroll.
    if (xs.size() != text_.size() + 1 || width <= 0) {
        scrollX_ = 0;
        return;
    }
    const int caretX = xs[caret_];
    // Scrolling jumps a third of the width past the caret. For example, with width 90, caret at
    // 200 and scroll 0, the scroll becomes 200 - 90 + 30 = 140.
    const int jump = std::max(1, width / 3);
    if (caretX < scrollX_) {
        scrollX_ = std::max(0, caretX - jump);
    } else if (caretX >= scrollX_ + width) {
        scrollX_ = caretX - width + jump;
    }
    // No empty room after the end of the text, but the caret (one pixel) must fit.
    const int most = std::max(0, xs.back() + 1 - width);
    if (scrollX_ > most) scrollX_ = most;
}

std::size_t EditModel::HitTest(const std::vector<int>& xs, int viewX) const {
    if (xs.empty()) return 0;
    const int x = viewX + scrollX_;
    if (x <= xs.front()) return 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
        // The point goes to the nearer boundary. With xs {0, 10, 20}, x 14 gives 1 and x 16 gives
        // 2.
        if (x < xs[i + 1]) return (x - xs[i]) * 2 < (xs[i + 1] - xs[i]) ? i : i + 1;
    }
    // Points past the last x give the end of the text.
    return xs.size() - 1;
}

}  // namespace forms
