// The editing model of a single-line text box: text, caret and selection, the keyboard's moves,
// clipboard operations and one level of undo, and the horizontal scroll offset that keeps the
// caret in view. It knows nothing of windows; the text box measures and draws it.
//
// Positions count characters. The caret is one end of the selection, the anchor the other;
// with no selection they are equal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// Where cut, copy and paste go: the display's clipboard in a program, a string in tests.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual bool GetText(std::string* utf8) = 0;
    virtual bool SetText(std::string_view utf8) = 0;
};

class EditModel {
public:
    // Replaces the text; the caret goes to the start and the undo step is forgotten, as when
    // a program sets the Text property.
    void SetText(std::string_view utf8);
    std::string Text() const;
    const std::u32string& Chars() const { return text_; }
    std::size_t Length() const { return text_.size(); }

    std::size_t Caret() const { return caret_; }
    std::size_t Anchor() const { return anchor_; }
    std::size_t SelStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t SelLength() const { return caret_ < anchor_ ? anchor_ - caret_ : caret_ - anchor_; }
    std::string SelText() const;
    bool HasSelection() const { return caret_ != anchor_; }

    // Program access: SelStart empties the selection, SelLength extends from SelStart; both
    // clamp to the text.
    void SetSelStart(std::size_t start);
    void SetSelLength(std::size_t length);
    // Replaces the selection and leaves the caret after the new text. Ignores Locked and
    // MaxLength, as a program's assignment does. True when the text changed.
    bool SetSelText(std::string_view utf8);

    // 0 means no limit. Typing and pasting stop at the limit; the program may go beyond.
    void SetMaxLength(std::size_t n) { maxLength_ = n; }
    std::size_t MaxLength() const { return maxLength_; }
    // A locked box selects and copies but does not change.
    void SetLocked(bool locked) { locked_ = locked; }
    bool Locked() const { return locked_; }

    // ---- The user's edits. Each returns true when the text changed. ----
    bool Type(std::string_view utf8);  // typed or pasted text, replacing the selection
    bool Backspace();                  // the selection, else the character before the caret
    bool Delete();                     // the selection, else the character after the caret
    bool DeleteWordLeft();             // Ctrl+Backspace
    bool Cut(Clipboard& clipboard);
    bool Copy(Clipboard& clipboard) const;
    bool Paste(Clipboard& clipboard);
    bool Undo();  // a second Undo redoes, as the original edit control does

    // ---- Moves; `extend` keeps the anchor (Shift held). ----
    void Left(bool extend);
    void Right(bool extend);
    void WordLeft(bool extend);
    void WordRight(bool extend);
    void Home(bool extend);
    void End(bool extend);
    void SelectAll();
    void MoveTo(std::size_t pos, bool extend);
    void SelectWordAt(std::size_t pos);  // double click

    // ---- Layout. `xs` holds the x of every caret position (Length() + 1 entries, xs[0] 0),
    // as the text box measures them in its font. ----
    int ScrollX() const { return scrollX_; }
    void SetScrollX(int x) { scrollX_ = x < 0 ? 0 : x; }
    // Scrolls so that the caret is inside a view `width` pixels wide, jumping by a third of the
    // view when it leaves it, and never leaves empty room after the text's end.
    void ScrollToCaret(const std::vector<int>& xs, int width);
    // The caret position nearest to view x (scroll offset applied).
    std::size_t HitTest(const std::vector<int>& xs, int viewX) const;

    // Changes whenever the text does, so that what is laid out from it can be kept until then.
    std::uint64_t Revision() const { return revision_; }

private:
    void Remember(bool typing);
    bool ReplaceSelection(std::u32string_view with, bool typing);
    std::size_t WordStartBefore(std::size_t pos) const;
    std::size_t WordStartAfter(std::size_t pos) const;

    std::u32string text_;
    std::uint64_t revision_ = 0;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t maxLength_ = 0;
    bool locked_ = false;
    int scrollX_ = 0;

    // One undo step: the text and selection before the last edit.
    std::u32string undoText_;
    std::size_t undoCaret_ = 0;
    std::size_t undoAnchor_ = 0;
    bool canUndo_ = false;
    bool lastWasTyping_ = false;
};

// Text as the ANSI code page can hold it (each other character becomes '?'), as a text box of
// the original platform keeps it.
std::u32string ToCodePageChars(std::string_view utf8);

}  // namespace forms
