// The one blitter behind BitBlt, StretchBlt, PatBlt, fills, icons and DIB transfers: a ternary
// raster operation over fetched scanlines in the destination's native values, with fast paths
// for the common cases. Coordinates here are device coordinates of the surfaces.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Pixels.h"
#include "core/WinTypes.h"

namespace gdi::detail {

// A brush in the destination's native values: one value, or a tiled image whose (0, 0) lies
// at device (originX, originY).
struct Pattern {
    std::uint32_t solid = 0;
    const std::uint32_t* values = nullptr;
    int width = 0;  // 0: solid
    int height = 0;
    int originX = 0;
    int originY = 0;
    // Tiled patterns only: 1 where the pattern leaves the destination alone (the background
    // of a hatched brush in TRANSPARENT mode), or nullptr.
    const std::uint8_t* skip = nullptr;
};

// How colour becomes monochrome: pixels equal to the source DC's background colour become 1
// (blits between DCs), or pixels nearer white than black do (images without a DC).
enum class MonoRule : std::uint8_t { SourceBackground, Nearest };

class Bitmap;

struct BlitOp {
    const Surface* dst = nullptr;
    int dx = 0, dy = 0, dw = 0, dh = 0;  // destination rectangle; dw, dh > 0
    const Surface* src = nullptr;        // may be nullptr when the rop does not use a source
    int sx = 0, sy = 0, sw = 0, sh = 0;  // source rectangle; sw, sh > 0
    bool mirrorX = false;
    bool mirrorY = false;
    std::uint8_t rop = 0xCC;           // truth table (bits 16..23 of a rop code)
    const Pattern* pattern = nullptr;  // required when the rop uses a pattern
    MonoRule monoRule = MonoRule::SourceBackground;
    std::uint32_t srcBackground = 0xFFFFFF;  // 0x00RRGGBB
    std::uint32_t monoZero = 0x000000;       // monochrome source 0 bits on colour: text colour
    std::uint32_t monoOne = 0xFFFFFF;        // 1 bits: background colour
    const win::RECT* clip = nullptr;         // device rectangles; nullptr: the whole surface
    int clipCount = 0;
    // The bitmap whose pixels `dst` is, when they may still owe their black (set by DcBlit).
    // The blit clears them first, unless it overwrites every one without reading them.
    Bitmap* dstBitmap = nullptr;
};

// Device coordinates a blit may reach. A blit whose rectangles go further draws nothing, so
// that no edge computed from them can overflow; every surface is far smaller.
constexpr int kCoordLimit = 1 << 30;

// Draws what lies inside the destination, the clip and (for each pixel) the source; nothing
// else is touched.
void Blit(const BlitOp& op);

class DeviceContext;

// A 1:1 blit between DCs in device coordinates, done at once when nothing needs the general
// set-up: no clip on the destination, both rectangles inside their surfaces, no shared memory,
// no pattern and a fast path for the rop and formats. False leaves it to Blit, which gives the
// same pixels. `s` is null when the rop takes no source; `d` must have a bitmap.
bool QuickBlit(const DeviceContext& d, int dx, int dy, int w, int h, const DeviceContext* s,
               int sx, int sy, std::uint8_t rop);

// Switches the fast paths off and on; the tests compare both.
void SetFastPathsEnabled(bool on);
bool FastPathsEnabled();

// The bytes the blitter keeps for row buffers and stretch maps. They grow with the part of a
// blit that is visible, never with the size asked for; the tests check that.
std::size_t ScratchBytes();

// The native value of one pattern row, for callers that draw pixel by pixel.
void PatternRow(const Pattern& p, int x, int y, int n, std::uint32_t* out);

}  // namespace gdi::detail
