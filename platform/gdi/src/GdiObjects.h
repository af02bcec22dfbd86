// The objects behind GDI handles. Plain data; the API files hold the rules. Objects are
// recycled through pools, so each has a Reset that brings it back to a fresh state.
#pragma once

#include <cstdint>
#include <vector>

#include "Bitmap.h"
#include "Pixels.h"
#include "gdi/Gdi.h"

namespace gdi::detail {

// Brush styles as LOGBRUSH reports them.
constexpr win::UINT kBrushSolid = 0;
constexpr win::UINT kBrushNull = 1;
constexpr win::UINT kBrushHatched = 2;
constexpr win::UINT kBrushPattern = 3;

struct Brush {
    win::UINT style = kBrushSolid;
    win::COLORREF color = 0;
    bool stock = false;
    int sysColor = -1;  // GetSysColorBrush brushes follow the scheme
    int hatch = 0;      // HS_* of a hatched brush
    int selectCount = 0;
    // Pattern brushes keep a copy of their bitmap: colours 0x00RRGGBB, or 0/1 when monochrome
    // (drawn in the DC's text and background colours, as the original does).
    bool patternMono = false;
    int patternWidth = 0;
    int patternHeight = 0;
    std::vector<std::uint32_t> pattern;
    // A pattern from a 16-bit bitmap also keeps its raw pixels and channel masks: onto a surface
    // of the same masks the raw value goes into the raster operation whole, spare bit included.
    std::vector<std::uint32_t> pattern16;
    std::uint32_t patternMasks16[3] = {0, 0, 0};

    void Reset() {
        style = kBrushSolid;
        color = 0;
        stock = false;
        sysColor = -1;
        hatch = 0;
        selectCount = 0;
        patternMono = false;
        patternWidth = patternHeight = 0;
        pattern.clear();
        pattern16.clear();
        patternMasks16[0] = patternMasks16[1] = patternMasks16[2] = 0;
    }
};

struct Pen {
    int style = win::PS_SOLID;
    int width = 1;
    win::COLORREF color = 0;
    bool stock = false;
    int selectCount = 0;
    void Reset() { *this = Pen{}; }
};

// What a font handle holds; Font (Font.h) is the same font realised for drawing.
struct LogicalFont {
    win::LOGFONTA logFont;
    bool stock = false;
    int selectCount = 0;
    void Reset() { *this = LogicalFont{}; }
};

struct Palette {
    int count = 0;
    win::PALETTEENTRY entries[256];
    bool stock = false;
    int selectCount = 0;
    void Reset() {
        count = 0;
        stock = false;
        selectCount = 0;
    }
};

// A region: disjoint rectangles in device coordinates.
struct Region {
    std::vector<win::RECT> rects;
    bool stock = false;
    void Reset() {
        rects.clear();
        stock = false;
    }
};

// An icon or cursor: an AND mask and either a 32-bit colour image (alpha when any alpha byte is
// set) or, for monochrome icons, an XOR mask. Masks are monochrome bytes (0x00 / 0xFF).
struct Icon {
    int width = 0;
    int height = 0;
    bool isIcon = true;
    win::DWORD hotX = 0;
    win::DWORD hotY = 0;
    bool hasColor = false;
    bool hasAlpha = false;
    std::vector<std::uint8_t> mask;
    std::vector<std::uint8_t> xorMask;
    std::vector<std::uint32_t> color;

    void Reset() {
        width = height = 0;
        isIcon = true;
        hotX = hotY = 0;
        hasColor = hasAlpha = false;
        mask.clear();
        xorMask.clear();
        color.clear();
    }
};

}  // namespace gdi::detail
