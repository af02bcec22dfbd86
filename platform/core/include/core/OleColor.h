// An OLE colour as properties hold it: an RGB value (red in the low byte), or, with the high bit
// set, a system colour by its index in the low bits. Kept unchanged until drawing translates it.
// A distinct type so that a Variant can tell a colour from an ordinary 32-bit integer.
#pragma once

#include <cstdint>

#include "core/WinTypes.h"

namespace core {

struct OleColor {
    win::OLE_COLOR value = 0;

    constexpr OleColor() = default;
    constexpr explicit OleColor(win::OLE_COLOR v) : value(v) {}

    constexpr bool IsSystemColor() const { return (value & 0x80000000u) != 0; }
    constexpr operator win::OLE_COLOR() const {
        return value;
    }  // NOLINT(google-explicit-constructor)
    friend constexpr bool operator==(OleColor, OleColor) = default;
};

}  // namespace core
