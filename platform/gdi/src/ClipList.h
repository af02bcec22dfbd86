// Clipping as a list of disjoint rectangles in device coordinates. A DC without a clip of its
// own starts from one rectangle that covers every possible surface.
#pragma once

#include <vector>

#include "core/WinTypes.h"

namespace gdi::detail {

constexpr win::LONG kClipInfinity = 1 << 29;
constexpr win::RECT kUnbounded{-kClipInfinity, -kClipInfinity, kClipInfinity, kClipInfinity};

inline bool RectEmpty(const win::RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}
inline win::RECT IntersectRects(const win::RECT& a, const win::RECT& b) {
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

// Region kinds as the clipping calls report them.
constexpr int kRegionError = 0;
constexpr int kRegionNull = 1;
constexpr int kRegionSimple = 2;
constexpr int kRegionComplex = 3;

class ClipList {
  public:
    static void Intersect(std::vector<win::RECT>& rects, const win::RECT& r);
    static void Exclude(std::vector<win::RECT>& rects, const win::RECT& r);
    // Adds `r` without overlapping what is there, so that no pixel is drawn twice.
    static void Union(std::vector<win::RECT>& rects, const win::RECT& r);
    static win::RECT Bounds(const std::vector<win::RECT>& rects);
    static int Kind(const std::vector<win::RECT>& rects);
};

}  // namespace gdi::detail
