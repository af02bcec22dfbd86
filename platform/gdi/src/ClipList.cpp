/*
 * Combines banded rectangle lists with one sweep down both lists in slices of rows where neither
 * list changes, and, inside each slice, one sweep across both lists' left and right edges that
 * keeps the columns the operation selects. Combine does the whole merge and joins each slice to
 * the band above it when their columns match, so its result is banded again. CombineInto merges
 * only the bands of `a` inside `b`'s rows and splices them back in. FromRects, Intersect, Exclude
 * and Union build on these two, and Contains, Bounds and Kind only read a list.
 */
#include "ClipList.h"

#include <cstdint>
#include <limits>

namespace gdi::detail {
namespace {

using Coord = std::int64_t;
// An edge or top beyond any coordinate: an exhausted list reports kPast, so std::min always picks
// the other list. Coord is 64-bit, so no LONG value can equal it.
constexpr Coord kPast = std::numeric_limits<Coord>::max();

// Whether a point inside A (inA) and inside B (inB) stays in the result. For example, Diff keeps a
// point that is in A and not in B.
bool Keeps(ClipOp op, bool inA, bool inB) {
    switch (op) {
        case ClipOp::And:
            return inA && inB;
        case ClipOp::Or:
            return inA || inB;
        case ClipOp::Xor:
            return inA != inB;
        case ClipOp::Diff:
            return inA && !inB;
    }
    return false;
}

// The band of a banded list that starts at `begin`: the rectangles with its top.
struct Band {
    const win::RECT* begin = nullptr;
    const win::RECT* end = nullptr;
    // Top and Bottom read `begin`, so callers check Done first.
    const win::RECT* stop = nullptr;  // the end of the list

    explicit Band(const std::vector<win::RECT>& list)
        : begin(list.data()), stop(list.data() + list.size()) {
        Settle();
    }
    bool Done() const { return begin == stop; }
    Coord Top() const { return begin->top; }
    Coord Bottom() const { return begin->bottom; }
    void Next() {
        begin = end;
        Settle();
    }
    // A band's rectangles are contiguous in a banded list, so `end` moves past exactly those that
    // share `begin`'s top.
    void Settle() {
        end = begin;
        while (end != stop && end->top == begin->top) ++end;
    }
};

// The columns of one slice of rows [top, bottom): spans a <op> spans b, appended to `out`.
void MergeSpans(const win::RECT* a, const win::RECT* aEnd, const win::RECT* b,
                const win::RECT* bEnd, ClipOp op, win::LONG top, win::LONG bottom,
                std::vector<win::RECT>* out) {
    // Only rectangles from `first` on belong to this slice, so the extension below never reaches a
    // band written earlier.
    const std::size_t first = out->size();
    bool inA = false, inB = false, was = false;
    Coord start = 0;
    // Each span gives two edges, and in{A,B} flips at its left edge and again at its right edge.
    // The pointer moves on after the right edge. When both lists have an edge at the same x, both
    // flip in one pass. For example, with Diff, a=[0,10) and b=[5,15): at x=0 A turns on, so
    // start=0; at x=5 B turns on and [0,5) is pushed; the edges at 10 and 15 keep nothing.
    while (a != aEnd || b != bEnd) {
        const Coord xa = a != aEnd ? (inA ? a->right : a->left) : kPast;
        const Coord xb = b != bEnd ? (inB ? b->right : b->left) : kPast;
        const Coord x = std::min(xa, xb);
        if (xa == x) {
            inA = !inA;
            if (!inA) ++a;
        }
        if (xb == x) {
            inB = !inB;
            if (!inB) ++b;
        }
        const bool now = Keeps(op, inA, inB);
        if (now == was) continue;
        was = now;
        if (now) {
            start = x;
        } else if (out->size() > first && out->back().right == start) {
            out->back().right = static_cast<win::LONG>(x);
        } else {
            out->push_back({static_cast<win::LONG>(start), top, static_cast<win::LONG>(x), bottom});
        }
    }
}

}  // namespace

bool ClipList::Combine(const std::vector<win::RECT>& a, const std::vector<win::RECT>& b, ClipOp op,
                       std::vector<win::RECT>* result) {
    std::vector<win::RECT> out;
    Band ba(a), bb(b);
    // The offset and size of the band written last, so the next slice can be tested against it for
    // joining.
    std::size_t last = 0, lastCount = 0;  // the band written last
    // Rows above y are finished. Tops are clamped to y, so a band that is partly consumed restarts
    // at y.
    Coord y = std::numeric_limits<Coord>::min();
    while (!ba.Done() || !bb.Done()) {
        // Past the end of either list an intersection keeps nothing, and past the end of `a` a
        // difference keeps nothing.
        if (op == ClipOp::And && (ba.Done() || bb.Done())) break;
        if (op == ClipOp::Diff && ba.Done()) break;
        // The next slice of rows in which neither list changes.
        const Coord aTop = ba.Done() ? kPast : std::max(ba.Top(), y);
        const Coord bTop = bb.Done() ? kPast : std::max(bb.Top(), y);
        const Coord top = std::min(aTop, bTop);
        const bool inA = aTop == top, inB = bTop == top;
        Coord bottom = kPast;
        if (!ba.Done()) bottom = std::min(bottom, inA ? ba.Bottom() : aTop);
        if (!bb.Done()) bottom = std::min(bottom, inB ? bb.Bottom() : bTop);
        const std::size_t start = out.size();
        if (inA && inB) {
            MergeSpans(ba.begin, ba.end, bb.begin, bb.end, op, static_cast<win::LONG>(top),
                       static_cast<win::LONG>(bottom), &out);
        } else if (Keeps(op, inA, inB)) {
            // Rows of one list only, kept as they are: copied whole.
            const Band& from = inA ? ba : bb;
            out.insert(out.end(), from.begin, from.end);
            // The copied band may cover more rows than this slice, so each copy takes the slice's
            // own rows.
            for (std::size_t k = start; k < out.size(); ++k) {
                out[k].top = static_cast<win::LONG>(top);
                out[k].bottom = static_cast<win::LONG>(bottom);
            }
        }
        const std::size_t count = out.size() - start;
        if (count > 0) {
            // A slice with the columns of the band just above it, touching, joins that band.
            bool same = lastCount == count && out[last].bottom == top;
            for (std::size_t k = 0; same && k < count; ++k) {
                same = out[last + k].left == out[start + k].left &&
                       out[last + k].right == out[start + k].right;
            }
            if (same) {
                for (std::size_t k = 0; k < count; ++k) {
                    out[last + k].bottom = static_cast<win::LONG>(bottom);
                }
                // The slice has been folded into the band above it, so its own copy is dropped.
                out.resize(start);
            } else {
                last = start;
                lastCount = count;
            }
        }
        // Checked after every slice, so an oversized result fails early and leaves `*result`
        // untouched.
        if (out.size() > kMaxClipRects) return false;
        y = bottom;
        // Both bands can end at the same y, and both then advance.
        if (!ba.Done() && ba.Bottom() <= y) ba.Next();
        if (!bb.Done() && bb.Bottom() <= y) bb.Next();
    }
    *result = std::move(out);
    return true;
}

bool ClipList::CombineInto(std::vector<win::RECT>& a, const std::vector<win::RECT>& b, ClipOp op) {
    // An intersection drops everything outside `b`'s rows, so it takes the full merge. An empty
    // list makes the full merge cheap.
    if (op == ClipOp::And || a.empty() || b.empty()) {
        // An intersection changes every band; the others are quick when either is empty.
        std::vector<win::RECT> out;
        if (!Combine(a, b, op, &out)) return false;
        a.swap(out);
        return true;
    }
    // Only the bands in b's rows change: the merge takes those and is spliced in.
    const win::LONG top = b.front().top, bottom = b.back().bottom;
    // The first rectangle ending below `top`. Bottoms ascend across bands, so the predicate is
    // partitioned.
    const auto lo = static_cast<std::size_t>(
        std::partition_point(a.begin(), a.end(),
                             [top](const win::RECT& r) { return r.bottom <= top; }) -
        a.begin());
    // The first rectangle at or below `bottom`: [lo, hi) are the bands that meet `b`'s rows. Or,
    // Xor and Diff leave every other band of `a` as it is.
    const auto hi = static_cast<std::size_t>(
        std::partition_point(a.begin() + static_cast<std::ptrdiff_t>(lo), a.end(),
                             [bottom](const win::RECT& r) { return r.top < bottom; }) -
        a.begin());
    const std::vector<win::RECT> slice(a.begin() + static_cast<std::ptrdiff_t>(lo),
                                       a.begin() + static_cast<std::ptrdiff_t>(hi));
    std::vector<win::RECT> middle;
    if (!Combine(slice, b, op, &middle)) return false;
    // The limit is tested before `a` is touched, so a failed call leaves `a` unchanged.
    if (a.size() - slice.size() + middle.size() > kMaxClipRects) return false;
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(lo),
            a.begin() + static_cast<std::ptrdiff_t>(hi));
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(lo), middle.begin(), middle.end());
    // Where the new bands meet the old ones, two touching bands with the same columns join;
    // the lower seam first, so that the upper one's index still holds.
    auto join = [&a](std::size_t seam) {
        // A seam at either end of the list has no band on one side.
        if (seam == 0 || seam >= a.size()) return;
        // `upper` is the first rectangle of the band that ends just above the seam.
        const win::LONG upperTop = a[seam - 1].top;
        const auto upper = static_cast<std::size_t>(
            std::partition_point(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(seam),
                                 [upperTop](const win::RECT& r) { return r.top < upperTop; }) -
            a.begin());
        const win::LONG lowerTop = a[seam].top;
        const auto lowerEnd = static_cast<std::size_t>(
            std::partition_point(a.begin() + static_cast<std::ptrdiff_t>(seam), a.end(),
                                 [lowerTop](const win::RECT& r) { return r.top == lowerTop; }) -
            a.begin());
        const std::size_t count = seam - upper;
        // The bands join only if they touch and hold the same number of rectangles with the same
        // columns.
        if (a[upper].bottom != lowerTop || lowerEnd - seam != count) return;
        for (std::size_t k = 0; k < count; ++k) {
            if (a[upper + k].left != a[seam + k].left || a[upper + k].right != a[seam + k].right) {
                return;
            }
        }
        const win::LONG lowerBottom = a[seam].bottom;
        // The upper band takes the lower band's bottom, and then the lower band is removed.
        for (std::size_t k = upper; k < seam; ++k) a[k].bottom = lowerBottom;
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(seam),
                a.begin() + static_cast<std::ptrdiff_t>(lowerEnd));
    };
    // Erasing at the lower seam shifts only rectangles after it, so `lo` still marks the upper
    // seam.
    join(lo + middle.size());
    join(lo);
    return true;
}

// Recursion depth is about log2(count). For example, 5 rectangles split into 2 and 3.
bool ClipList::FromRects(const win::RECT* rects, std::size_t count, std::vector<win::RECT>* out) {
    // Halves joined pairwise, so each rectangle takes part in log(count) merges.
    if (count <= 1) {
        out->clear();
        // A single nonempty rectangle is already a banded list, and an empty one covers no pixels.
        if (count == 1 && !RectEmpty(rects[0])) out->push_back(rects[0]);
        return true;
    }
    std::vector<win::RECT> low, high;
    if (!FromRects(rects, count / 2, &low) ||
        !FromRects(rects + count / 2, count - count / 2, &high)) {
        return false;
    }
    return Combine(low, high, ClipOp::Or, out);
}

void ClipList::Intersect(std::vector<win::RECT>& rects, const win::RECT& r) {
    std::vector<win::RECT> out;
    // With an empty `r`, `out` stays empty, so the clip becomes empty.
    if (!RectEmpty(r)) Combine(rects, {r}, ClipOp::And, &out);  // never grows
    rects.swap(out);
}

bool ClipList::Exclude(std::vector<win::RECT>& rects, const win::RECT& e) {
    // An empty rectangle changes nothing and succeeds without a merge.
    return RectEmpty(e) || CombineInto(rects, {e}, ClipOp::Diff);
}

bool ClipList::Union(std::vector<win::RECT>& rects, const win::RECT& r) {
    return RectEmpty(r) || CombineInto(rects, {r}, ClipOp::Or);
}

bool ClipList::Contains(const win::RECT* rects, std::size_t count, int x, int y) {
    // No rectangle reaches past the last int, so the pixel area below cannot overflow.
    if (x == std::numeric_limits<int>::max() || y == std::numeric_limits<int>::max()) return false;
    bool in = false;
    // ForEachNear can hand over rectangles that miss the pixel, so each one is tested.
    ForEachNear(rects, count, {x, y, x + 1, y + 1}, [&](const win::RECT& c) {
        in = in || (x >= c.left && x < c.right && y >= c.top && y < c.bottom);
    });
    return in;
}

// Empty rectangles are skipped. A list with no pixels gives {0,0,0,0}.
win::RECT ClipList::Bounds(const std::vector<win::RECT>& rects) {
    win::RECT b{0, 0, 0, 0};
    bool first = true;
    for (const win::RECT& c : rects) {
        if (RectEmpty(c)) continue;
        if (first) {
            b = c;
            first = false;
        } else {
            b = {std::min(b.left, c.left), std::min(b.top, c.top), std::max(b.right, c.right),
                 std::max(b.bottom, c.bottom)};
        }
    }
    return b;
}

// One rectangle is a simple region; two or more make a complex one.
int ClipList::Kind(const std::vector<win::RECT>& rects) {
    if (rects.empty()) return kRegionNull;
    return rects.size() == 1 ? kRegionSimple : kRegionComplex;
}

}  // namespace gdi::detail
