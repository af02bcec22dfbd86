// A set of pixels as disjoint rectangles: enough for visible regions and clip lists.
#pragma once

#include <vector>

#include "core/WinTypes.h"

namespace user::detail {

bool RectEmpty(const win::RECT& r);
win::RECT Intersect(const win::RECT& a, const win::RECT& b);
win::RECT Union(const win::RECT& a, const win::RECT& b);  // bounding box; empties ignored
win::RECT Offset(win::RECT r, int dx, int dy);
bool Contains(const win::RECT& r, win::POINT p);

class Region {
  public:
    Region() = default;
    explicit Region(const win::RECT& r);

    void Intersect(const win::RECT& r);
    void Subtract(const win::RECT& r);
    void Translate(int dx, int dy);
    bool Empty() const { return rects_.empty(); }
    win::RECT Bounds() const;
    const std::vector<win::RECT>& Rects() const { return rects_; }

  private:
    std::vector<win::RECT> rects_;
};

}  // namespace user::detail
