/*
 * Finds the access key in a caption: the character after the first single '&' is underlined and,
 * folded to upper case, becomes the key, while '&&' shows a literal '&'.
 */
#include "forms/Mnemonic.h"

#include "core/Ansi.h"

namespace forms {

// Folds ASCII a–z, and U+00E0–U+00FE except U+00F7, down by 0x20; every other character is
// returned unchanged.
char32_t AccessKeyUpper(char32_t ch) {
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return ch - 0x20;
    return ch;
}

// underline is a code-point index into the shown text: "Save &As" gives text "Save As", underline
// 5, key 'A'. After the first marker, '&x' still drops its '&' but changes neither underline nor
// key.
Mnemonic ParseMnemonic(std::string_view caption) {
    Mnemonic m;
    std::size_t i = 0;
    int index = 0;
    while (i < caption.size()) {
        char32_t cp = core::NextCodePoint(caption, i);
        if (cp == '&') {
            if (i >= caption.size()) break;  // a lone trailing '&' shows nothing
            cp = core::NextCodePoint(caption, i);
            if (cp != '&' && m.underline < 0) {
                m.underline = index;
                m.key = AccessKeyUpper(cp);
            }
        }
        core::AppendUtf8(m.text, cp);
        ++index;
    }
    return m;
}

bool HasAccessKey(std::string_view caption, char32_t ch) {
    const Mnemonic m = ParseMnemonic(caption);
    // A caption without a marker has key 0 and never matches.
    return m.key != 0 && m.key == AccessKeyUpper(ch);
}

}  // namespace forms
