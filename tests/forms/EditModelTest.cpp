#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/EditModel.h"

namespace {
using forms::EditModel;

class StringClipboard : public forms::Clipboard {
public:
    bool GetText(std::string* utf8) override {
        if (!has) return false;
        *utf8 = text;
        return true;
    }
    bool SetText(std::string_view utf8) override {
        text = utf8;
        has = true;
        return true;
    }
    std::string text;
    bool has = false;
};

// Caret positions of a fixed-width font, 7 pixels a character.
std::vector<int> Xs(const EditModel& m) {
    std::vector<int> xs;
    for (std::size_t i = 0; i <= m.Length(); ++i) xs.push_back(static_cast<int>(i) * 7);
    return xs;
}

TEST(EditModel, TypingReplacesTheSelectionAndMovesTheCaret) {
    EditModel m;
    EXPECT_TRUE(m.Type("hello world"));
    EXPECT_EQ(m.Caret(), 11u);
    m.Home(false);
    m.WordRight(true);  // "hello " selected
    EXPECT_EQ(m.SelText(), "hello ");
    EXPECT_TRUE(m.Type("big "));
    EXPECT_EQ(m.Text(), "big world");
    EXPECT_EQ(m.Caret(), 4u);
    EXPECT_FALSE(m.HasSelection());
    // Control characters are keys, not text; typing only them changes nothing.
    EXPECT_FALSE(m.Type("\b\t"));
    EXPECT_EQ(m.Text(), "big world");
}

TEST(EditModel, KeyboardMovesAndShiftSelection) {
    struct Step {
        const char* keys;  // H home, E end, L left, R right, W word left, V word right; lower = shift
        std::size_t caret;
        std::size_t anchor;
    };
    const Step steps[] = {
        {"H", 0, 0},     {"R", 1, 1},     {"rr", 3, 1},   {"L", 1, 1},  // Left collapses to start
        {"e", 14, 1},    {"R", 14, 14},   {"h", 0, 14},   {"R", 14, 14}, // Right collapses to end
        {"W", 10, 10},   {"W", 6, 6},     {"w", 0, 6},    {"V", 6, 6},
        {"v", 10, 6},    {"E", 14, 14},   {"L", 13, 13},  {"HL", 0, 0},
    };
    EditModel m;
    m.Type("abcde fgh ijkl");
    for (const Step& s : steps) {
        for (const char* k = s.keys; *k; ++k) {
            const bool shift = *k >= 'a';
            switch (*k & ~0x20) {
                case 'H': m.Home(shift); break;
                case 'E': m.End(shift); break;
                case 'L': m.Left(shift); break;
                case 'R': m.Right(shift); break;
                case 'W': m.WordLeft(shift); break;
                case 'V': m.WordRight(shift); break;
            }
        }
        EXPECT_EQ(m.Caret(), s.caret) << s.keys;
        EXPECT_EQ(m.Anchor(), s.anchor) << s.keys;
    }
}

TEST(EditModel, BackspaceDeleteAndWordDelete) {
    EditModel m;
    m.Type("one two three");
    EXPECT_TRUE(m.Backspace());
    EXPECT_EQ(m.Text(), "one two thre");
    EXPECT_TRUE(m.DeleteWordLeft());
    EXPECT_EQ(m.Text(), "one two ");
    m.Home(false);
    EXPECT_FALSE(m.Backspace());  // nothing before the caret
    EXPECT_TRUE(m.Delete());
    EXPECT_EQ(m.Text(), "ne two ");
    m.End(false);
    EXPECT_FALSE(m.Delete());
    m.SelectAll();
    EXPECT_TRUE(m.Delete());
    EXPECT_EQ(m.Text(), "");
}

TEST(EditModel, ClipboardCutCopyPasteAndUndo) {
    StringClipboard clip;
    EditModel m;
    m.Type("copy me");
    EXPECT_FALSE(m.Copy(clip));  // nothing selected
    m.SelectWordAt(1);
    EXPECT_EQ(m.SelText(), "copy ");
    EXPECT_TRUE(m.Cut(clip));
    EXPECT_EQ(clip.text, "copy ");
    EXPECT_EQ(m.Text(), "me");
    m.End(false);
    clip.text = "\tfirst line\r\nsecond";  // a single-line box takes the first line, tabs as spaces
    EXPECT_TRUE(m.Paste(clip));
    EXPECT_EQ(m.Text(), "me first line");
    EXPECT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "me");
    EXPECT_TRUE(m.Undo());  // undo of the undo
    EXPECT_EQ(m.Text(), "me first line");

    // A run of typing is one undo step.
    m.SetText("");
    m.Type("a");
    m.Type("b");
    m.Type("c");
    EXPECT_TRUE(m.Undo());
    EXPECT_EQ(m.Text(), "");

    // Characters outside the code page become '?', as the original box stores text.
    m.SetText("\xE2\x82\xAC and \xE4\xB8\xAD");
    EXPECT_EQ(m.Text(), "\xE2\x82\xAC and ?");
    EXPECT_EQ(m.Length(), 7u);
}

TEST(EditModel, LockedAndMaxLength) {
    StringClipboard clip;
    EditModel m;
    m.SetMaxLength(5);
    m.Type("abcdefg");
    EXPECT_EQ(m.Text(), "abcde");
    EXPECT_FALSE(m.Type("x"));
    m.Left(true);  // replacing a selection may use its room
    EXPECT_TRUE(m.Type("xyz"));
    EXPECT_EQ(m.Text(), "abcdx");
    EXPECT_TRUE(m.SetSelText("longer than the limit"));  // the program is not limited

    m.SetText("fixed");
    m.SetLocked(true);
    m.SelectAll();
    EXPECT_FALSE(m.Type("x"));
    EXPECT_FALSE(m.Backspace());
    EXPECT_FALSE(m.Cut(clip));
    EXPECT_TRUE(m.Copy(clip));
    EXPECT_EQ(clip.text, "fixed");
    EXPECT_EQ(m.Text(), "fixed");
}

TEST(EditModel, ProgramSelectionProperties) {
    EditModel m;
    m.SetText("0123456789");
    EXPECT_EQ(m.Caret(), 0u);  // setting the text puts the caret at the start
    m.SetSelStart(3);
    m.SetSelLength(4);
    EXPECT_EQ(m.SelText(), "3456");
    m.SetSelLength(100);
    EXPECT_EQ(m.SelText(), "3456789");
    EXPECT_TRUE(m.SetSelText("-"));
    EXPECT_EQ(m.Text(), "012-");
    m.SetSelStart(99);
    EXPECT_EQ(m.SelStart(), 4u);
}

TEST(EditModel, ScrollKeepsTheCaretInViewWithoutEmptyRoom) {
    EditModel m;
    const int width = 70;  // ten characters
    for (int i = 0; i < 30; ++i) {
        m.Type("x");
        m.ScrollToCaret(Xs(m), width);
        const int caretX = static_cast<int>(m.Caret()) * 7 - m.ScrollX();
        EXPECT_GE(caretX, 0);
        EXPECT_LT(caretX, width);
    }
    EXPECT_EQ(m.ScrollX(), 30 * 7 + 1 - width);  // the text's end sits at the right edge
    m.Home(false);
    m.ScrollToCaret(Xs(m), width);
    EXPECT_EQ(m.ScrollX(), 0);
    m.End(false);
    m.ScrollToCaret(Xs(m), width);
    m.WordLeft(false);  // one word: back to the start
    m.Right(false);
    m.Right(false);
    m.ScrollToCaret(Xs(m), width);
    EXPECT_EQ(m.ScrollX(), 0);  // jumped back by a third and clamped at zero
    // Deleting text pulls the view back so no room is left after the end.
    m.End(false);
    m.ScrollToCaret(Xs(m), width);
    for (int i = 0; i < 25; ++i) m.Backspace();
    m.ScrollToCaret(Xs(m), width);
    EXPECT_EQ(m.ScrollX(), 0);
}

TEST(EditModel, HitTestRoundsToTheNearestBoundary) {
    EditModel m;
    m.SetText("abcdef");
    const std::vector<int> xs = Xs(m);
    EXPECT_EQ(m.HitTest(xs, -5), 0u);
    EXPECT_EQ(m.HitTest(xs, 3), 0u);
    EXPECT_EQ(m.HitTest(xs, 4), 1u);
    EXPECT_EQ(m.HitTest(xs, 13), 2u);
    EXPECT_EQ(m.HitTest(xs, 500), 6u);
    m.SetScrollX(14);
    EXPECT_EQ(m.HitTest(xs, 0), 2u);
}

}  // namespace
