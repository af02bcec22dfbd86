// Units of forms: positions and sizes in twips, 15 to the pixel (96 dpi); font sizes in points.
#pragma once

#include <climits>

namespace forms {

constexpr int kTwipsPerPixel = 15;

// Positions and sizes are ints. Arithmetic on them that could leave the int range (a form
// file may hold any 32-bit value) saturates at its ends instead: an extreme value gives an
// extreme window, never an overflow.
constexpr int SaturateToInt(long long v) {
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Rounds half away from zero, so that -360 twips is -24 pixels as 360 is 24.
constexpr int TwipsToPixels(int twips) {
    const long long t = twips;
    return static_cast<int>(t >= 0 ? (t + kTwipsPerPixel / 2) / kTwipsPerPixel
                                   : -((-t + kTwipsPerPixel / 2) / kTwipsPerPixel));
}
constexpr int PixelsToTwips(int pixels) {
    return SaturateToInt(static_cast<long long>(pixels) * kTwipsPerPixel);
}

// The character height of a font of `points` as a negative LOGFONT height (8.25 pt is -11,
// 9 pt is -12).
constexpr int PointsToFontHeight(double points) {
    const double px = points * 96.0 / 72.0;
    return -static_cast<int>(px + 0.5);
}

}  // namespace forms
