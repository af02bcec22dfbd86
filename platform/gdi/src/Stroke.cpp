#include "Stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "ClipList.h"
#include "DrawSupport.h"
#include "Rop.h"

namespace gdi::detail {
namespace {

using Wide = __int128;

// floor(a / b) for b > 0.
long long FloorDiv(Wide a, Wide b) {
    Wide q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return static_cast<long long>(q);
}

// Dash patterns in pixels, dash first: the display's style unit is three pixels.
struct DashPattern {
    const int* runs = nullptr;
    int count = 0;
};

DashPattern DashesOf(int style) {
    static constexpr int kDash[] = {18, 6};
    static constexpr int kDot[] = {3, 3};
    static constexpr int kDashDot[] = {9, 6, 3, 6};
    static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
    static constexpr int kAlternate[] = {1, 1};
    switch (style) {
        case win::PS_DASH:
            return {kDash, 2};
        case win::PS_DOT:
            return {kDot, 2};
        case win::PS_DASHDOT:
            return {kDashDot, 4};
        case win::PS_DASHDOTDOT:
            return {kDashDotDot, 6};
        case win::PS_ALTERNATE:
            return {kAlternate, 2};
        default:
            return {};
    }
}

// One pixel combined with `ink` through the mix mode.
void MixPixel(const DeviceContext& dc, const Surface& s, int x, int y, std::uint8_t rop,
              std::uint32_t ink) {
    if (!dc.Visible(x, y)) return;
    std::uint32_t d, out;
    const std::uint32_t zero = 0;
    FetchRow(s, x, y, 1, &d);
    EvalRopRow(rop, &ink, &zero, &d, &out, 1);
    StoreRow(s, x, y, 1, &out);
}

// The steps of a segment whose major coordinate lies inside [0, limit): only those can touch
// the surface, and leaving the others out changes neither pixels nor dash positions.
void VisibleSteps(int start, int step, long long n, int limit, long long* first, long long* last) {
    long long lo = 0, hi = n;  // steps [lo, hi)
    if (step > 0) {
        lo = std::max<long long>(lo, -static_cast<long long>(start));
        hi = std::min<long long>(hi, static_cast<long long>(limit) - start);
    } else {
        lo = std::max<long long>(lo, static_cast<long long>(start) - limit + 1);
        hi = std::min<long long>(hi, static_cast<long long>(start) + 1);
    }
    *first = lo;
    *last = std::max(lo, hi);
}

void CosmeticFigure(const DeviceContext& dc, const Pen& pen, const win::POINT* pts, int count) {
    const Surface& s = dc.target->Pixels();
    const std::uint8_t rop = Rop2ToRop3(dc.st.rop2);
    const std::uint32_t ink = SolidPattern(dc, s, dc.ResolveColor(pen.color)).solid;
    const DashPattern dashes = DashesOf(pen.style);
    const bool gaps = dc.st.bkMode == win::OPAQUE;
    const std::uint32_t gapInk = SolidPattern(dc, s, dc.ResolveColor(dc.st.bkColor)).solid;
    int period = 0;
    for (int k = 0; k < dashes.count; ++k) period += dashes.runs[k];
    // Whether each position of the pattern is drawn in the pen's colour.
    bool on[32] = {};
    for (int k = 0, p = 0; k < dashes.count; ++k) {
        for (int j = 0; j < dashes.runs[k]; ++j) on[p++] = (k % 2) == 0;
    }

    long long position = 0;  // along the whole figure, clipped pixels included
    for (int k = 0; k + 1 < count; ++k) {
        const win::POINT a = pts[k], b = pts[k + 1];
        const long long dx = std::llabs(static_cast<long long>(b.x) - a.x);
        const long long dy = std::llabs(static_cast<long long>(b.y) - a.y);
        const bool xMajor = dx >= dy;
        const long long n = xMajor ? dx : dy;
        long long first, last;
        if (xMajor) {
            VisibleSteps(a.x, b.x >= a.x ? 1 : -1, n, s.width, &first, &last);
        } else {
            VisibleSteps(a.y, b.y >= a.y ? 1 : -1, n, s.height, &first, &last);
        }
        for (long long i = first; i < last; ++i) {
            const win::POINT p = LinePixel(a, b, i);
            if (period == 0) {
                MixPixel(dc, s, p.x, p.y, rop, ink);
            } else if (on[(position + i) % period]) {
                MixPixel(dc, s, p.x, p.y, rop, ink);
            } else if (gaps) {
                MixPixel(dc, s, p.x, p.y, rop, gapInk);
            }
        }
        position += n;
    }
}

// Whether the pixel centre p lies inside the stroke of width w around segment a-b with round
// ends. Points exactly on the outline count when the stroke lies below or to the right of
// them, as the top and left edges of a filled shape do.
bool InStroke(long long px, long long py, const win::POINT& a, const win::POINT& b, int w) {
    const Wide dx = static_cast<Wide>(b.x) - a.x, dy = static_cast<Wide>(b.y) - a.y;
    const Wide vx = px - a.x, vy = py - a.y;
    const Wide len2 = dx * dx + dy * dy;
    const Wide dot = vx * dx + vy * dy;
    const Wide w2 = static_cast<Wide>(w) * w;
    Wide ox, oy;  // the direction from the nearest point of the segment to p
    if (len2 == 0 || dot <= 0 || dot >= len2) {
        ox = (len2 == 0 || dot <= 0) ? vx : px - b.x;
        oy = (len2 == 0 || dot <= 0) ? vy : py - b.y;
        const Wide d4 = 4 * (ox * ox + oy * oy);
        if (d4 != w2) return d4 < w2;
    } else {
        const Wide cross = dx * vy - dy * vx;
        const Wide lhs = 4 * cross * cross, rhs = w2 * len2;
        if (lhs != rhs) return lhs < rhs;
        ox = -cross * dy;
        oy = cross * dx;
    }
    return oy < 0 || (oy == 0 && ox < 0);
}

void WideFigure(const DeviceContext& dc, const Pen& pen, const win::POINT* pts, int count) {
    const Surface& s = dc.target->Shape();
    const int w = pen.width;
    const int reach = w / 2 + 1;
    long long left = pts[0].x, right = pts[0].x, top = pts[0].y, bottom = pts[0].y;
    for (int k = 1; k < count; ++k) {
        left = std::min<long long>(left, pts[k].x);
        right = std::max<long long>(right, pts[k].x);
        top = std::min<long long>(top, pts[k].y);
        bottom = std::max<long long>(bottom, pts[k].y);
    }
    const long long x0 = std::max<long long>(0, left - reach);
    const long long x1 = std::min<long long>(s.width, right + reach + 1);
    const long long y0 = std::max<long long>(0, top - reach);
    const long long y1 = std::min<long long>(s.height, bottom + reach + 1);
    if (x0 >= x1 || y0 >= y1) return;

    const std::uint8_t rop = Rop2ToRop3(dc.st.rop2);
    const Pattern ink = SolidPattern(dc, s, dc.ResolveColor(pen.color));
    static std::vector<std::uint8_t>* rowMask = new std::vector<std::uint8_t>;
    std::vector<std::uint8_t>& mask = *rowMask;
    mask.assign(static_cast<std::size_t>(x1 - x0), 0);
    const double half = w / 2.0 + 2.0;
    for (long long y = y0; y < y1; ++y) {
        std::fill(mask.begin(), mask.end(), 0);
        bool any = false;
        // A row the segments so far cover whole cannot change: the rest are not looked at, so
        // a long figure with a huge pen costs its rows, not its rows times its segments.
        long long covered = 0;
        for (int k = 0; k + 1 < count && covered < x1 - x0; ++k) {
            const win::POINT a = pts[k], b = pts[k + 1];
            // Every covered point of the row lies within `half` of a point of the segment
            // that is itself within `half` of the row: a span from the segment's part near
            // the row, widened. The exact test decides inside it.
            const double ay = a.y, by = b.y;
            if (y < std::min(ay, by) - half || y > std::max(ay, by) + half) continue;
            double ta = 0.0, tb = 1.0;
            if (a.y != b.y) {
                const double t0 = (y - half - ay) / (by - ay), t1 = (y + half - ay) / (by - ay);
                ta = std::clamp(std::min(t0, t1), 0.0, 1.0);
                tb = std::clamp(std::max(t0, t1), 0.0, 1.0);
            }
            const double ax = a.x, bx = b.x;  // in doubles: b.x - a.x may not fit an int
            const double xa = ax + ta * (bx - ax), xb = ax + tb * (bx - ax);
            const double lo = std::min(xa, xb) - half, hi = std::max(xa, xb) + half;
            const long long from = std::max<long long>(x0, static_cast<long long>(std::floor(lo)));
            const long long to = std::min<long long>(x1, static_cast<long long>(std::ceil(hi)) + 1);
            for (long long x = from; x < to; ++x) {
                if (!mask[static_cast<std::size_t>(x - x0)] && InStroke(x, y, a, b, w)) {
                    mask[static_cast<std::size_t>(x - x0)] = 1;
                    any = true;
                    ++covered;
                }
            }
        }
        if (!any) continue;
        for (long long x = x0; x < x1;) {
            if (!mask[static_cast<std::size_t>(x - x0)]) {
                ++x;
                continue;
            }
            long long end = x;
            while (end < x1 && mask[static_cast<std::size_t>(end - x0)]) ++end;
            FillDeviceRect(dc,
                           {static_cast<win::LONG>(x), static_cast<win::LONG>(y),
                            static_cast<win::LONG>(end), static_cast<win::LONG>(y + 1)},
                           rop, ink);
            x = end;
        }
    }
}

}  // namespace

win::POINT LinePixel(win::POINT a, win::POINT b, long long i) {
    const long long dx = static_cast<long long>(b.x) - a.x, dy = static_cast<long long>(b.y) - a.y;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    if (adx == 0 && ady == 0) return a;
    // Minor offset = round(i * minor / major), halves going to the smaller coordinate:
    // -floor((major - 2 * i * minor) / (2 * major)).
    if (adx >= ady) {
        const long long x = a.x + (dx > 0 ? i : -i);
        const Wide num = static_cast<Wide>(i) * dy;
        const long long off = -FloorDiv(static_cast<Wide>(adx) - 2 * num, 2 * static_cast<Wide>(adx));
        return {static_cast<win::LONG>(x), static_cast<win::LONG>(a.y + off)};
    }
    const long long y = a.y + (dy > 0 ? i : -i);
    const Wide num = static_cast<Wide>(i) * dx;
    const long long off = -FloorDiv(static_cast<Wide>(ady) - 2 * num, 2 * static_cast<Wide>(ady));
    return {static_cast<win::LONG>(a.x + off), static_cast<win::LONG>(y)};
}

void StrokeFigure(const DeviceContext& dc, const Pen& pen, const win::POINT* pts, int count) {
    if (!dc.target || !dc.target->HasPixels() || count < 2 || pen.style == win::PS_NULL) return;
    if (pen.width > 1) {
        // A figure that goes nowhere draws nothing, wide or not.
        bool moves = false;
        for (int k = 1; k < count; ++k) moves = moves || pts[k].x != pts[0].x || pts[k].y != pts[0].y;
        if (moves) WideFigure(dc, pen, pts, count);
    } else {
        CosmeticFigure(dc, pen, pts, count);
    }
}

}  // namespace gdi::detail
