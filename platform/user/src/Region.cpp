/*
 * Rectangle helpers treat the right and bottom edges as exclusive, and a Region is a list of
 * non-empty rectangles that are kept disjoint. The constructor starts with at most one rectangle.
 * Intersect and Subtract each rebuild the list from the old pieces, and neither adds overlap.
 * Bounds folds every piece into one bounding box with Union.
 */
#include "Region.h"

#include <algorithm>

namespace user::detail {

// A zero-width or inverted rectangle counts as empty, so {5,0,5,10} is empty.
bool RectEmpty(const win::RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

win::RECT Intersect(const win::RECT& a, const win::RECT& b) {
    win::RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    // Rectangles that do not overlap give an inverted result, which becomes all zeros. For
    // example, {0,0,10,10} and {20,0,30,10} give left 20 and right 10, so the answer is {}.
    if (RectEmpty(r)) return {};
    return r;
}

win::RECT Union(const win::RECT& a, const win::RECT& b) {
    // Empty inputs are skipped so that a {} accumulator in Bounds does not stretch the box to the
    // origin.
    if (RectEmpty(a)) return RectEmpty(b) ? win::RECT{} : b;
    if (RectEmpty(b)) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

win::RECT Offset(win::RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

bool Contains(const win::RECT& r, win::POINT p) {
    // A point on the right or bottom edge is outside: {0,0,10,10} holds x 0 to 9.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

Region::Region(const win::RECT& r) {
    // An empty rectangle yields an empty region, so rects_ never holds an empty piece.
    if (!RectEmpty(r)) rects_.push_back(r);
}

void Region::Intersect(const win::RECT& clip) {
    std::vector<win::RECT> out;
    for (const win::RECT& r : rects_) {
        const win::RECT i = detail::Intersect(r, clip);
        if (!RectEmpty(i)) out.push_back(i);
    }
    rects_ = std::move(out);
}

void Region::Subtract(const win::RECT& cut) {
    if (RectEmpty(cut)) return;
    std::vector<win::RECT> out;
    for (const win::RECT& r : rects_) {
        const win::RECT i = detail::Intersect(r, cut);
        if (RectEmpty(i)) {
            out.push_back(r);
            continue;
        }
        // Up to four bands around the cut: above, below, then left and right of it.
        if (r.top < i.top) out.push_back({r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back({r.left, i.bottom, r.right, r.bottom});
        // The side bands cover only the cut's rows, so they do not overlap the full-width bands.
        // Cutting {3,3,6,6} from {0,0,10,10} gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and
        // {6,3,10,6}.
        if (r.left < i.left) out.push_back({r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back({i.right, i.top, r.right, i.bottom});
    }
    rects_ = std::move(out);
}

void Region::Translate(int dx, int dy) {
    for (win::RECT& r : rects_) r = Offset(r, dx, dy);
}

win::RECT Region::Bounds() const {
    // An empty region reports all-zero bounds.
    win::RECT b{};
    for (const win::RECT& r : rects_) b = Union(b, r);
    return b;
}

}  // namespace user::detail
