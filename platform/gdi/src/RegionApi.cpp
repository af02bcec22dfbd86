// Regions, clipping to them and filling them.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "ClipList.h"
#include "DrawSupport.h"
#include "Rop.h"
#include "gdi/Gdi.h"

namespace win {

using gdi::detail::ClipList;
using gdi::detail::DeviceContext;
using gdi::detail::Region;
using gdi::detail::State;

namespace {

// Takes a Region from the state's pool, replaces its rectangles with the given ones and registers
// it, returning the new handle.
HRGN NewRegion(std::vector<RECT> rects) {
    auto& s = State();
    std::unique_ptr<Region> r = s.regionPool.Take();
    r->rects = std::move(rects);
    return s.regions.Add(std::move(r));
}

// a <mode> b as a banded list; false for an unknown mode or a result past kMaxClipRects.
bool Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode,
             std::vector<RECT>* out) {
    switch (mode) {
        // b plays no part in a copy.
        case RGN_COPY:
            *out = a;
            return true;
        case RGN_AND:
            return ClipList::Combine(a, b, gdi::detail::ClipOp::And, out);
        case RGN_OR:
            return ClipList::Combine(a, b, gdi::detail::ClipOp::Or, out);
        case RGN_DIFF:
            return ClipList::Combine(a, b, gdi::detail::ClipOp::Diff, out);
        case RGN_XOR:
            return ClipList::Combine(a, b, gdi::detail::ClipOp::Xor, out);
        default:
            return false;
    }
}

// Each coordinate is moved in 64 bits and saturated, so a shift past the int range clamps rather
// than wraps; only when something clamped is the list banded again.
std::vector<RECT> Shifted(const std::vector<RECT>& rects, int dx, int dy) {
    std::vector<RECT> out = rects;
    bool saturated = false;
    auto move = [&saturated](LONG v, int d) {
        const std::int64_t to = std::int64_t{v} + d;
        const LONG moved = gdi::detail::SaturateCoord(to);
        saturated = saturated || moved != to;
        return moved;
    };
    for (RECT& r : out)
        r = {move(r.left, dx), move(r.top, dy), move(r.right, dx), move(r.bottom, dy)};
    // Pushed against the end of the int range, rectangles flatten to nothing or come to share
    // columns: banded again. The list cannot grow, so this cannot fail.
    if (!saturated) return out;
    std::vector<RECT> banded;
    gdi::detail::ClipList::FromRects(out.data(), out.size(), &banded);
    return banded;
}

}  // namespace

// Corners are put in order first, so (10, 20, 0, 5) gives {0, 5, 10, 20}; an empty rectangle gives
// a region with no rectangles.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
    std::vector<RECT> rects;
    if (!gdi::detail::RectEmpty(r)) rects.push_back(r);
    return NewRegion(std::move(rects));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    // A null rectangle gives handle 0.
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    Region* d = gdi::detail::LookupRegion(dest);
    const Region* ra = gdi::detail::LookupRegion(a);
    // A copy never reads b, so an invalid b does not fail it.
    const Region* rb = mode == RGN_COPY ? ra : gdi::detail::LookupRegion(b);
    if (!d || !ra || !rb) return RGN_ERROR;
    // The in-place path runs only when the destination is a and not also b; every other case
    // builds the result in a temporary, so inputs are never changed while being read.
    if (d == ra && d != rb && mode != RGN_COPY) {
        // Grown or cut in place: a region built a piece at a time costs the bands each piece
        // meets.
        static constexpr gdi::detail::ClipOp kOps[] = {
            gdi::detail::ClipOp::And, gdi::detail::ClipOp::Or, gdi::detail::ClipOp::Xor,
            gdi::detail::ClipOp::Diff};
        // kOps is indexed by mode - RGN_AND, so this relies on RGN_AND, RGN_OR, RGN_XOR and
        // RGN_DIFF being consecutive values in that order.
        if (mode < RGN_AND || mode > RGN_DIFF) return RGN_ERROR;
        if (!ClipList::CombineInto(d->rects, rb->rects, kOps[mode - RGN_AND])) return RGN_ERROR;
        return ClipList::Kind(d->rects);
    }
    std::vector<RECT> result;
    // On failure the destination keeps its old rectangles.
    if (!Combine(ra->rects, rb->rects, mode, &result)) return RGN_ERROR;
    d->rects = std::move(result);
    return ClipList::Kind(d->rects);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    Region* r = gdi::detail::LookupRegion(rgn);
    if (!r) return RGN_ERROR;
    // Shifted saturates at the int range, so an offset far past it squeezes the region against the
    // edge instead of wrapping.
    r->rects = Shifted(r->rects, dx, dy);
    return ClipList::Kind(r->rects);
}

int GetRgnBox(HRGN rgn, RECT* box) {
    const Region* r = gdi::detail::LookupRegion(rgn);
    if (!r || !box) return RGN_ERROR;
    *box = ClipList::Bounds(r->rects);
    return ClipList::Kind(r->rects);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
    const Region* r = gdi::detail::LookupRegion(rgn);
    if (!r) return FALSE;
    return ClipList::Contains(r->rects.data(), r->rects.size(), x, y) ? TRUE : FALSE;
}

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
    DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return RGN_ERROR;
    if (!rgn) {
        // Only RGN_COPY takes no region: back to no clip of the DC's own.
        if (mode != RGN_COPY) return RGN_ERROR;
        dc->st.hasClip = false;
        dc->st.clip.clear();
        // This result is worked out only for the returned kind: the DC's clip for editing, limited
        // to the surface; nothing is stored.
        std::vector<RECT> clip = dc->ClipForEdit();
        if (dc->target) {
            ClipList::Intersect(clip, {0, 0, dc->target->Width(), dc->target->Height()});
        }
        return ClipList::Kind(clip);
    }
    const Region* r = gdi::detail::LookupRegion(rgn);
    if (!r) return RGN_ERROR;
    // The region is in the DC's device coordinates; the surface's lie `origin` further on.
    const std::vector<RECT> region = Shifted(r->rects, dc->origin.x, dc->origin.y);
    std::vector<RECT> result;
    if (mode == RGN_COPY) {
        result = region;
    } else {
        // Without a clip of its own, the DC's current clip is the whole surface, or unbounded when
        // it has no target, so RGN_DIFF with no prior clip leaves the surface minus the region.
        std::vector<RECT> current = dc->st.hasClip ? dc->st.clip : std::vector<RECT>{};
        if (!dc->st.hasClip) {
            current = {dc->target ? RECT{0, 0, dc->target->Width(), dc->target->Height()}
                                  : gdi::detail::kUnbounded};
        }
        if (!Combine(current, region, mode, &result)) return RGN_ERROR;
    }
    // A window's DC never draws outside the window's visible part.
    if (dc->hasBaseClip) {
        // Applied after the mode, so even RGN_OR cannot widen the clip past the base clip; a
        // failed intersection leaves the DC's clip unchanged.
        std::vector<RECT> inside;
        if (!Combine(result, dc->baseClip, RGN_AND, &inside)) return RGN_ERROR;
        result = std::move(inside);
    }
    dc->st.clip = std::move(result);
    dc->st.hasClip = true;
    return ClipList::Kind(dc->st.clip);
}

int SelectClipRgn(HDC hdc, HRGN rgn) {
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

namespace {

// A brush that makes no pattern, such as a null brush, draws nothing yet succeeds. Each region
// rectangle's corners are mapped through DeviceX and DeviceY and filled separately with the given
// ternary table.
BOOL FillRegion(HDC hdc, HRGN rgn, HBRUSH brushHandle, std::uint8_t rop) {
    DeviceContext* dc = nullptr;
    const gdi::detail::Bitmap* target = gdi::detail::DCTarget(hdc, &dc);
    const Region* r = gdi::detail::LookupRegion(rgn);
    const gdi::detail::Brush* brush = gdi::detail::BrushForFill(brushHandle);
    if (!target || !r || !brush) return FALSE;
    gdi::detail::Pattern pattern;
    if (!gdi::detail::MakePattern(*dc, *brush, target->Shape(), &pattern)) return TRUE;
    for (const RECT& c : r->rects) {
        gdi::detail::FillDeviceRect(*dc,
                                    {dc->DeviceX(c.left), dc->DeviceY(c.top),
                                     dc->DeviceX(c.right), dc->DeviceY(c.bottom)},
                                    rop, pattern);
    }
    return TRUE;
}

}  // namespace

BOOL PaintRgn(HDC hdc, HRGN rgn) {
    const DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return FALSE;
    // Uses the DC's selected brush and its binary mix mode turned into a ternary table.
    return FillRegion(hdc, rgn, dc->st.brush, gdi::detail::Rop2ToRop3(dc->st.rop2));
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    // Always copies the pattern, whatever the DC's mix mode.
    return FillRegion(hdc, rgn, brush, gdi::detail::RopTable(PATCOPY));
}

}  // namespace win
