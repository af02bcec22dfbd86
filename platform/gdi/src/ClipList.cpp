#include "ClipList.h"

#include <algorithm>

namespace gdi::detail {

void ClipList::Intersect(std::vector<win::RECT>& rects, const win::RECT& r) {
    std::size_t out = 0;
    for (const win::RECT& c : rects) {
        const win::RECT i = IntersectRects(c, r);
        if (!RectEmpty(i)) rects[out++] = i;
    }
    rects.resize(out);
}

void ClipList::Exclude(std::vector<win::RECT>& rects, const win::RECT& e) {
    if (RectEmpty(e)) return;
    std::vector<win::RECT> result;
    result.reserve(rects.size() + 4);
    for (const win::RECT& c : rects) {
        const win::RECT i = IntersectRects(c, e);
        if (RectEmpty(i)) {
            result.push_back(c);
            continue;
        }
        if (c.top < i.top) result.push_back({c.left, c.top, c.right, i.top});
        if (i.bottom < c.bottom) result.push_back({c.left, i.bottom, c.right, c.bottom});
        if (c.left < i.left) result.push_back({c.left, i.top, i.left, i.bottom});
        if (i.right < c.right) result.push_back({i.right, i.top, c.right, i.bottom});
    }
    rects.swap(result);
}

void ClipList::Union(std::vector<win::RECT>& rects, const win::RECT& r) {
    if (RectEmpty(r)) return;
    std::vector<win::RECT> pieces{r};
    for (const win::RECT& c : rects) Exclude(pieces, c);
    rects.insert(rects.end(), pieces.begin(), pieces.end());
}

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

int ClipList::Kind(const std::vector<win::RECT>& rects) {
    if (rects.empty()) return kRegionNull;
    return rects.size() == 1 ? kRegionSimple : kRegionComplex;
}

}  // namespace gdi::detail
