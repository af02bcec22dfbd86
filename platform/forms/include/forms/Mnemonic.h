// Captions with access keys: "&Ok" shows "Ok" with the O underlined and answers Alt+O; "&&"
// shows one ampersand.
#pragma once

#include <string>
#include <string_view>

namespace forms {

struct Mnemonic {
    std::string text;     // the caption without its markers
    int underline = -1;   // character index (not byte) of the underlined letter, or -1
    char32_t key = 0;     // the access key in upper case, or 0
};

Mnemonic ParseMnemonic(std::string_view caption);

// Whether `caption` has the access key `ch` (compared without regard to case).
bool HasAccessKey(std::string_view caption, char32_t ch);

// Upper case of a character for access-key comparison (ASCII and Latin-1 letters).
char32_t AccessKeyUpper(char32_t ch);

}  // namespace forms
