#include "Stroke.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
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
// InStroke in doubles: 1 inside, 0 outside, -1 when the point lies too near the outline or the
// segment's ends for the doubles' rounding to tell. The inputs are integers below 2^34, exact in
// doubles, so each sum of products is off by less than 2^-52 of its terms' magnitudes; a slack
// of 1e-9 of them leaves the exact answer to the ties and near-ties alone.
int QuickInStroke(long long px, long long py, const win::POINT& a, const win::POINT& b, int w) {
    constexpr double kSlack = 1e-9;
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double vx = static_cast<double>(px) - a.x, vy = static_cast<double>(py) - a.y;
    const double w2 = static_cast<double>(w) * w;
    const double len2 = dx * dx + dy * dy;
    const double dot = vx * dx + vy * dy;
    const double dotSlack = kSlack * (std::fabs(vx * dx) + std::fabs(vy * dy) + len2);
    auto fromEnd = [&](double ox, double oy) {
        const double d4 = 4 * (ox * ox + oy * oy);
        if (d4 < w2 * (1 - kSlack)) return 1;
        if (d4 > w2 * (1 + kSlack)) return 0;
        return -1;
    };
    if ((dx == 0 && dy == 0) || dot < -dotSlack) return fromEnd(vx, vy);
    if (dot > len2 + dotSlack) {
        return fromEnd(static_cast<double>(px) - b.x, static_cast<double>(py) - b.y);
    }
    if (dot <= dotSlack || dot >= len2 - dotSlack) return -1;
    const double cross = std::fabs(dx * vy - dy * vx);
    const double crossSlack = kSlack * (std::fabs(dx * vy) + std::fabs(dy * vx));
    const double rhs = w2 * len2;
    const double high = cross + crossSlack, low = std::max(0.0, cross - crossSlack);
    if (4 * high * high < rhs * (1 - kSlack)) return 1;
    if (4 * low * low > rhs * (1 + kSlack)) return 0;
    return -1;
}

bool InStroke(long long px, long long py, const win::POINT& a, const win::POINT& b, int w) {
    if (const int quick = QuickInStroke(px, py, a, b, w); quick >= 0) return quick == 1;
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

// The pixels of one row a wide figure covers, as sorted runs [left, right] apart from each other.
class RowRuns {
  public:
    void Clear() { runs_.clear(); }
    const std::vector<std::pair<long long, long long>>& Runs() const { return runs_; }
    // The run holding x, or nullptr.
    const std::pair<long long, long long>* Holding(long long x) const {
        auto it = std::partition_point(runs_.begin(), runs_.end(),
                                       [x](const auto& r) { return r.second < x; });
        return it != runs_.end() && it->first <= x ? &*it : nullptr;
    }
    // Adds [left, right], joining the runs it meets or touches.
    void Add(long long left, long long right) {
        auto first = std::partition_point(runs_.begin(), runs_.end(),
                                          [left](const auto& r) { return r.second + 1 < left; });
        auto last = first;
        while (last != runs_.end() && last->first <= right + 1) {
            left = std::min(left, last->first);
            right = std::max(right, last->second);
            ++last;
        }
        if (first == last) {
            runs_.insert(first, {left, right});
        } else {
            *first = {left, right};
            runs_.erase(first + 1, last);
        }
    }

  private:
    std::vector<std::pair<long long, long long>> runs_;
};

// The pixels of row y in [lo, hi) that one segment's stroke covers: the stroke is convex, so
// they are one run, and it holds the row's point nearest the segment whenever it is not
// empty. That point (or its neighbour) is tested first; from it the run's ends are found by
// galloping out and halving back, a few exact tests instead of one per pixel. Runs the row
// already has are stepped over: a segment inside them costs two tests.
void AddSegmentRun(const win::POINT& a, const win::POINT& b, double slope, int w, long long y,
                   long long lo, long long hi, RowRuns* row) {
    auto in = [&](long long x) { return InStroke(x, y, a, b, w); };
    // The row's point nearest the segment: where the segment crosses the row, else below or
    // above its nearer end; a level segment is nearest all along. The run holds it, or a
    // pixel beyond it, or is empty; `first` to `last` are the pixels it may be rounded to.
    long long first, last;
    if (a.y == b.y) {
        first = last = std::clamp<long long>(lo, std::min(a.x, b.x), std::max(a.x, b.x));
    } else if (y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y)) {
        // Within 2^-20 of the exact crossing for any int coordinates: a quarter is plenty.
        const double cross = a.x + static_cast<double>(y - a.y) * slope - 0.25;
        first = static_cast<long long>(cross);  // |cross| < 2^34
        if (cross < static_cast<double>(first)) --first;
        last = first + 2;
    } else {
        first = last = std::llabs(y - a.y) < std::llabs(y - b.y) ? a.x : b.x;
    }
    first = std::clamp(first, lo, hi - 1);
    last = std::clamp(last, lo, hi - 1);
    // When all of them lie in a run the row has, only that run's ends can grow, and no seed
    // needs a test.
    const auto* held = row->Holding(first);
    if (held && last > held->second) held = nullptr;
    long long seed = first;
    if (!held) {
        while (!in(seed)) {
            if (++seed > last) return;
        }
        held = row->Holding(seed);
    }
    // The end of the run from `inside` (covered) towards `limit` (past the range), one way.
    auto reach = [&](long long inside, long long limit, int dir) {
        long long outside = limit, step = 1;
        while (true) {
            const long long probe = dir < 0 ? std::max(inside - step, outside + 1)
                                            : std::min(inside + step, outside - 1);
            if (probe == inside) break;
            if (!in(probe)) {
                outside = probe;
                break;
            }
            inside = probe;
            step *= 2;
        }
        while ((dir < 0 ? inside - outside : outside - inside) > 1) {
            const long long mid = inside + (outside - inside) / 2;
            (in(mid) ? inside : outside) = mid;
        }
        return inside;
    };
    if (held) {
        const long long runLeft = held->first, runRight = held->second;
        if (runLeft > lo && in(runLeft - 1)) row->Add(reach(runLeft - 1, lo - 1, -1), runLeft - 1);
        if (runRight + 1 < hi && in(runRight + 1)) {
            row->Add(runRight + 1, reach(runRight + 1, hi, 1));
        }
        return;
    }
    row->Add(reach(seed, lo - 1, -1), reach(seed, hi, 1));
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
    const double half = w / 2.0 + 2.0;
    // The rows of the surface a segment may cover: every covered point lies within `half` of a
    // point of the segment that is itself within `half` of the row, so a segment leaves the
    // rows past its own by `half` alone, and the exact test decides the rest.
    auto rowsOf = [&](int k, long long* firstRow, long long* lastRow) {
        const double ay = pts[k].y, by = pts[k + 1].y;
        *firstRow =
            std::max<long long>(y0, static_cast<long long>(std::ceil(std::min(ay, by) - half)));
        *lastRow = std::min<long long>(y1 - 1,
                                       static_cast<long long>(std::floor(std::max(ay, by) + half)));
        return *firstRow <= *lastRow;
    };
    // The segments by their first row (a counting sort), so that each row looks only at the
    // segments whose rows it lies in.
    std::vector<int> starts(static_cast<std::size_t>(y1 - y0) + 1, 0), order;
    long long firstRow, lastRow;
    for (int k = 0; k + 1 < count; ++k) {
        if (rowsOf(k, &firstRow, &lastRow)) ++starts[static_cast<std::size_t>(firstRow - y0) + 1];
    }
    for (std::size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
    order.resize(static_cast<std::size_t>(starts.back()));
    {
        std::vector<int> fill(starts.begin(), starts.end() - 1);
        for (int k = 0; k + 1 < count; ++k) {
            if (rowsOf(k, &firstRow, &lastRow)) order[fill[firstRow - y0]++] = k;
        }
    }
    struct Active {
        int k;
        int lastRow;
        double slope;  // columns a row along the segment
    };
    std::vector<Active> active;
    RowRuns row;
    for (long long y = y0; y < y1; ++y) {
        for (int i = starts[y - y0]; i < starts[y - y0 + 1]; ++i) {
            const int k = order[i];
            rowsOf(k, &firstRow, &lastRow);
            const win::POINT a = pts[k], b = pts[k + 1];
            const double slope =
                a.y != b.y ? (static_cast<double>(b.x) - a.x) / (static_cast<double>(b.y) - a.y)
                           : 0.0;
            active.push_back({k, static_cast<int>(lastRow), slope});
        }
        row.Clear();
        for (std::size_t i = 0; i < active.size();) {
            if (active[i].lastRow < y) {
                active[i] = active.back();
                active.pop_back();
                continue;
            }
            // A row covered whole cannot change: the rest are not looked at, so a long figure
            // with a huge pen costs its rows, not its rows times its segments.
            const auto& runs = row.Runs();
            if (runs.size() == 1 && runs[0].first == x0 && runs[0].second == x1 - 1) break;
            const Active& seg = active[i++];
            AddSegmentRun(pts[seg.k], pts[seg.k + 1], seg.slope, w, y, x0, x1, &row);
        }
        for (const auto& run : row.Runs()) {
            FillDeviceRect(dc,
                           {static_cast<win::LONG>(run.first), static_cast<win::LONG>(y),
                            static_cast<win::LONG>(run.second + 1), static_cast<win::LONG>(y + 1)},
                           rop, ink);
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
