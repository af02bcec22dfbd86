// Clipping as a list of disjoint rectangles in device coordinates. A DC without a clip of its
// own starts from one rectangle that covers every possible surface.
//
// Every list is kept banded: sorted by top; the rectangles of a band share their top and
// bottom and lie left to right with gaps between them; bands do not overlap, and two touching
// bands never have the same columns (they would be one). A set of pixels has one such list, so
// a combine is one merge of the two lists, and a point or a band of rows is found by binary
// search instead of a walk over every rectangle.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/WinTypes.h"

namespace gdi::detail {

constexpr win::LONG kClipInfinity = 1 << 29;
constexpr win::RECT kUnbounded{-kClipInfinity, -kClipInfinity, kClipInfinity, kClipInfinity};

// The most rectangles a region or clip may have (16 MiB of them): a combine that would make
// more fails and changes nothing, so no sequence of calls can grow one without limit.
constexpr std::size_t kMaxClipRects = std::size_t{1} << 20;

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

enum class ClipOp { And, Or, Xor, Diff };

class ClipList {
  public:
    // a <op> b of two banded lists into `out`; false, `out` untouched, past kMaxClipRects.
    static bool Combine(const std::vector<win::RECT>& a, const std::vector<win::RECT>& b, ClipOp op,
                        std::vector<win::RECT>* out);
    // a = a <op> b, rewriting only a's bands in b's rows (b must not be a): a region grown or cut
    // a small piece at a time costs the bands the piece meets, not the whole region.
    static bool CombineInto(std::vector<win::RECT>& a, const std::vector<win::RECT>& b, ClipOp op);
    // Any rectangles, overlapping or not, as a banded list of the pixels they cover.
    static bool FromRects(const win::RECT* rects, std::size_t count, std::vector<win::RECT>* out);
    // With one rectangle; false, the list unchanged, past kMaxClipRects.
    static void Intersect(std::vector<win::RECT>& rects, const win::RECT& r);
    static bool Exclude(std::vector<win::RECT>& rects, const win::RECT& r);
    static bool Union(std::vector<win::RECT>& rects, const win::RECT& r);
    static bool Contains(const win::RECT* rects, std::size_t count, int x, int y);
    static win::RECT Bounds(const std::vector<win::RECT>& rects);
    static int Kind(const std::vector<win::RECT>& rects);

    // Calls f(rect) for each rectangle of a banded list that may meet `area`, in list order: a
    // band's rectangles left of the area are skipped by binary search, so a small area costs
    // the rectangles near it, not the whole list.
    template <class F>
    static void ForEachNear(const win::RECT* rects, std::size_t count, const win::RECT& area,
                            F&& f) {
        const win::RECT* end = rects + count;
        const win::RECT* band = std::partition_point(
            rects, end, [&](const win::RECT& r) { return r.bottom <= area.top; });
        while (band != end && band->top < area.bottom) {
            const win::LONG top = band->top;
            const win::RECT* next =
                std::partition_point(band, end, [top](const win::RECT& r) { return r.top == top; });
            const win::RECT* c = std::partition_point(
                band, next, [&](const win::RECT& r) { return r.right <= area.left; });
            for (; c != next && c->left < area.right; ++c) f(*c);
            band = next;
        }
    }
};

}  // namespace gdi::detail
