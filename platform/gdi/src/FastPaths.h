// Tight loops for the blits paints do all the time, keyed by rop and formats. Each must give
// exactly what the general evaluator gives; the tests compare them on random data.
#pragma once

#include <cstdint>

#include "Pixels.h"
#include "Rop.h"

namespace gdi::detail {

// One clipped rectangle of a 1:1 blit.
struct FastRect {
    const Surface* dst = nullptr;
    const Surface* src = nullptr;  // nullptr for pattern-only operations
    int x = 0, y = 0, w = 0, h = 0;
    int sx = 0, sy = 0;               // source position of (x, y)
    bool bottomUp = false;            // rows last to first: the source overlaps below
    std::uint32_t srcBackground = 0;  // colour to monochrome: this colour becomes 1
    std::uint32_t monoZero = 0;       // monochrome to colour: 0 bits, 1 bits
    std::uint32_t monoOne = 0;
    std::uint32_t solid = 0;  // solid pattern, in the destination's native values
    // Colour to monochrome only: rows of w bytes (0x00 or 0xFF) ANDed into the result, row j
    // of the rectangle taking row j % andRowCount (a tiled brush's rows, MERGECOPY).
    const std::uint8_t* andRows = nullptr;
    int andRowCount = 0;
};
// A kernel may change the rectangle it is given (merging rows, for one).
using FastFn = void (*)(FastRect&);

// A row of the fast-path table: the rop's truth table, the formats, and whether the kernel
// may run on a source that overlaps the destination.
constexpr std::uint8_t kFastNoSource = 0xFF;
struct FastEntry {
    std::uint8_t rop;
    std::uint8_t src;  // a PixelFormat, or kFastNoSource
    PixelFormat dst;
    bool overlapSafe;
    FastFn fn;
};

// One row of a recolouring (RecolorMatching on a 32-bit surface): pixels of colour `match`
// whose mask bit is set (no mask: all set) become `paint`, the others keep their colour without
// the high byte. Mask bits go from the low bit of the first byte; a row's bytes are read in
// pairs, so it has an even number of them.
using RecolorRowFn = void (*)(std::uint32_t* row, const std::uint8_t* maskBits, int w,
                              std::uint32_t match, std::uint32_t paint);

// The kernels built for the best instruction set this processor has, indexed by rop (through
// the few rops that have kernels) and formats, so that finding one costs a few loads.
struct FastIndex {
    static constexpr int kMaxRops = 16;
    static constexpr int kSourceKeys = kPixelFormatCount + 1;  // the last: no source
    std::uint8_t ropSlot[256];
    const FastEntry* entry[kMaxRops][kSourceKeys][kPixelFormatCount] = {};
    RecolorRowFn recolorRow = nullptr;
};
extern const FastIndex kFastIndex __attribute__((visibility("hidden")));  // as gState

// The recolouring kernel of each instruction set this processor can run, baseline first; for
// the tests, which compare them.
int RecolorKernels(RecolorRowFn* out, int max);

// The fast path for these inputs, or nullptr. `solidPattern` tells whether the pattern (if the
// rop uses one) is a single value; `byBackground` whether colour converts to monochrome by the
// source background rule; `overlapping` whether source and destination share memory. Inline:
// every blit asks.
inline FastFn FindFastPath(std::uint8_t rop, const Surface* src, const Surface& dst,
                           bool solidPattern, bool byBackground, bool overlapping) {
    if (RopUsesPattern(rop) && !solidPattern) return nullptr;
    // The kernels turn colour into monochrome by the source background only.
    if (src && src->format != PixelFormat::Mono && dst.format == PixelFormat::Mono &&
        !byBackground) {
        return nullptr;
    }
    const std::uint8_t slot = kFastIndex.ropSlot[rop];
    if (slot == 0xFF) return nullptr;
    const int source = src ? static_cast<int>(src->format) : kPixelFormatCount;
    const FastEntry* e = kFastIndex.entry[slot][source][static_cast<int>(dst.format)];
    if (!e || (overlapping && !e->overlapSafe)) return nullptr;
    return e->fn;
}

}  // namespace gdi::detail
