// Units of forms: positions and sizes in twips, 15 to the pixel (96 dpi); font sizes in points.
#pragma once

namespace forms {

constexpr int kTwipsPerPixel = 15;

// Rounds half away from zero, so that -360 twips is -24 pixels as 360 is 24.
constexpr int TwipsToPixels(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
constexpr int PixelsToTwips(int pixels) { return pixels * kTwipsPerPixel; }

// The character height of a font of `points` as a negative LOGFONT height (8.25 pt is -11,
// 9 pt is -12).
constexpr int PointsToFontHeight(double points) {
    const double px = points * 96.0 / 72.0;
    return -static_cast<int>(px + 0.5);
}

}  // namespace forms
