// Numbers in our readable formats (form files, the text form of property bags): an optional
// minus, decimal digits with an optional fraction, or 0x and up to eight hex digits, then an
// optional type suffix (% Integer, & Long, ! Single). One reader serves both formats, so they
// cannot drift; which forms each accepts and how an unsuffixed integer is typed are the rules'.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/Variant.h"

namespace core {

struct NumberRules {
    // Exponents (1.5e3), and a point with digits on one side only (5., -.5).
    bool exponents = false;
    // % makes an integer an Integer (otherwise the % is left unread).
    bool integerSuffix = true;
    // 0xFFFF% and 0x8000000F& give the digits' bits as an Integer or a Long; without them a hex
    // number is a colour and a suffix after it is left unread.
    bool hexSuffixes = true;
    // An integer without a suffix too big for an Integer is a Long, or else a Double; without
    // this it is out of range.
    bool wideIntegers = true;
};

enum class NumberError {
    None,
    Malformed,          // no digits where digits must be, or a suffix that does not fit
    FractionSuffix,     // % or & after a number with a fraction or an exponent
    SignedHex,          // -0x...
    NoHexDigits,        // 0x alone
    HexTooLong,         // more than eight hex digits
    OutOfRange,         // too big for its type, or not finite
};

// Reads the number at text[pos] (a minus or a digit; with exponents also a point) into `out`:
// an integer is an Integer (or, by wideIntegers, a Long or Double by its size), a number with
// a fraction or an exponent a Double, a hex number a colour, unless a suffix says otherwise.
// On success `pos` is just past the number and its suffix; what follows is the format's to
// judge. On failure `pos` is where the fault is: the start of the number, or the digit or
// point after which digits are missing or too many.
NumberError ReadNumber(std::string_view text, std::size_t& pos, Variant& out,
                       const NumberRules& rules);

}  // namespace core
