// Pixel formats of the raster engine and the row fetch and store that every operation goes
// through. A format's "native value" is what raster operations combine: 0 or 0xFFFFFFFF for
// a monochrome pixel, the colour index for an indexed DIB, 0x00RRGGBB for colour formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/WinTypes.h"

namespace gdi::detail {

// Mono: one byte per pixel, 0x00 black or 0xFF white (monochrome DDBs; their packed form only
// exists at the API boundary). Rgb32: one 0x00RRGGBB word per pixel; the high byte travels
// unchanged, so 32-bit DIBs keep their alpha. Index1/4/8, Bgr24 and Bits16: DIB rows as the DIB
// layout defines them, because callers hold pointers into that memory. Bits16's native value is
// the 16-bit pixel itself, its channels placed by the red, green and blue masks kept in the
// surface's `table` (entries 0, 1 and 2).
enum class PixelFormat : std::uint8_t { Mono, Rgb32, Index1, Index4, Index8, Bgr24, Bits16 };
constexpr int kPixelFormatCount = 7;

constexpr bool IsIndexed(PixelFormat f) {
    return f == PixelFormat::Index1 || f == PixelFormat::Index4 || f == PixelFormat::Index8;
}
constexpr bool HasMasks(PixelFormat f) {
    return f == PixelFormat::Bits16;
}
constexpr bool IsColor(PixelFormat f) {
    return f == PixelFormat::Rgb32 || f == PixelFormat::Bgr24;
}

// A view of pixel memory. Indexed surfaces always carry a full 256-entry table (entries past
// tableSize are black), so a native value never reads outside it.
struct Surface {
    PixelFormat format = PixelFormat::Rgb32;
    int width = 0;
    int height = 0;
    std::uint8_t* top = nullptr;  // first byte of the top row
    std::ptrdiff_t stride = 0;    // bytes to the next row down; negative for bottom-up DIBs
    const std::uint32_t* table = nullptr;
    int tableSize = 0;

    std::uint8_t* Row(int y) const { return top + static_cast<std::ptrdiff_t>(y) * stride; }
};

// COLORREF (0x00BBGGRR) and the engine's 0x00RRGGBB swap red and blue.
constexpr std::uint32_t ColorRefToRgb(win::COLORREF c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr win::COLORREF RgbToColorRef(std::uint32_t rgb) {
    return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

// The channel masks of 16-bit DIBs without their own: five bits each of red, green and blue.
constexpr std::uint32_t kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
// Whether three channel masks can describe 16-bit pixels: each one run of 1 to 8 bits inside
// the low 16, none overlapping.
bool ValidMasks16(const std::uint32_t masks[3]);

// Bits a native value of the format can hold.
std::uint32_t NativeMask(PixelFormat f);

// Squared distance in RGB space; the metric of every nearest-colour match.
int ColorDistance(std::uint32_t a, std::uint32_t b);
// True when `rgb` is nearer white than black (ties go to black).
bool NearerWhite(std::uint32_t rgb);
// The first table entry nearest to `rgb`.
int NearestIndex(const std::uint32_t* table, int count, std::uint32_t rgb);

// The table entry a pixel converted from another format takes when the table has more than
// two colours: its own colour if the table has it (the first such entry), else the entry
// nearest to the colour with each channel cut to five bits and set in the middle of its step,
// as the platform's conversion lookup does (colours near a tie go where the platform's go).
int ConvertedIndex(const std::uint32_t* table, int count, std::uint32_t rgb);

// Memoises NearestIndex, or ConvertedIndex when `converting`, for one table during one
// operation.
class NearestCache {
  public:
    void Reset(const std::uint32_t* table, int count, bool converting = false);
    std::uint32_t Get(std::uint32_t rgb) {
        const std::uint32_t key = rgb & 0xFFFFFFu;
        const std::uint32_t slot = (key * 2654435761u) >> 24;
        if (keys_[slot] != key) {
            keys_[slot] = key;
            values_[slot] =
                static_cast<std::uint8_t>(converting_ ? ConvertedIndex(table_, count_, key)
                                                      : NearestIndex(table_, count_, key));
        }
        return values_[slot];
    }

  private:
    const std::uint32_t* table_ = nullptr;
    int count_ = 0;
    bool converting_ = false;
    std::uint32_t keys_[256];
    std::uint8_t values_[256];
};

// Native values of n pixels starting at (x, y); the caller keeps the span inside the surface.
void FetchRow(const Surface& s, int x, int y, int n, std::uint32_t* out);
void StoreRow(const Surface& s, int x, int y, int n, const std::uint32_t* in);

// Native values to 0x00RRGGBB in place. Monochrome 0 becomes `monoZero`, 1 `monoOne`.
void NativeToRgb(const Surface& s, std::uint32_t* values, int n, std::uint32_t monoZero,
                 std::uint32_t monoOne);
// The native value nearest to a colour.
std::uint32_t RgbToNearestNative(const Surface& s, std::uint32_t rgb);
// The native value a pen, brush, text or SetPixel colour takes on `s` when the DC's background
// colour is `bkRgb`. As RgbToNearestNative, except on two-colour DIBs: a colour equal to a
// table entry takes it (the first if both), the background colour takes its nearest entry, and
// any other colour the other entry, so that drawing always stands out from the background.
std::uint32_t RgbToInkNative(const Surface& s, std::uint32_t rgb, std::uint32_t bkRgb);

// Colour of one pixel (monochrome as black and white); the caller checks the bounds.
std::uint32_t PixelRgb(const Surface& s, int x, int y);

}  // namespace gdi::detail
