// Regions, clipping to them and filling them.
#include <algorithm>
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

HRGN NewRegion(std::vector<RECT> rects) {
    auto& s = State();
    std::unique_ptr<Region> r = s.regionPool.Take();
    r->rects = std::move(rects);
    return s.regions.Add(std::move(r));
}

// a <mode> b as disjoint rectangles.
bool Combine(const std::vector<RECT>& a, const std::vector<RECT>& b, int mode,
             std::vector<RECT>* out) {
    std::vector<RECT> result;
    switch (mode) {
        case RGN_COPY:
            result = a;
            break;
        case RGN_AND:
            for (const RECT& r : b) {
                std::vector<RECT> part = a;
                ClipList::Intersect(part, r);
                result.insert(result.end(), part.begin(), part.end());
            }
            break;
        case RGN_OR:
            result = a;
            for (const RECT& r : b) ClipList::Union(result, r);
            break;
        case RGN_DIFF:
            result = a;
            for (const RECT& r : b) ClipList::Exclude(result, r);
            break;
        case RGN_XOR: {
            std::vector<RECT> onlyA, onlyB;
            Combine(a, b, RGN_DIFF, &onlyA);
            Combine(b, a, RGN_DIFF, &onlyB);
            result = std::move(onlyA);
            result.insert(result.end(), onlyB.begin(), onlyB.end());
            break;
        }
        default:
            return false;
    }
    *out = std::move(result);
    return true;
}

std::vector<RECT> Shifted(const std::vector<RECT>& rects, int dx, int dy) {
    std::vector<RECT> out = rects;
    auto x = [dx](LONG v) { return gdi::detail::SaturateCoord(std::int64_t{v} + dx); };
    auto y = [dy](LONG v) { return gdi::detail::SaturateCoord(std::int64_t{v} + dy); };
    for (RECT& r : out) r = {x(r.left), y(r.top), x(r.right), y(r.bottom)};
    return out;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
                 std::max(top, bottom)};
    std::vector<RECT> rects;
    if (!gdi::detail::RectEmpty(r)) rects.push_back(r);
    return NewRegion(std::move(rects));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    Region* d = gdi::detail::LookupRegion(dest);
    const Region* ra = gdi::detail::LookupRegion(a);
    const Region* rb = mode == RGN_COPY ? ra : gdi::detail::LookupRegion(b);
    if (!d || !ra || !rb) return RGN_ERROR;
    std::vector<RECT> result;
    if (!Combine(ra->rects, rb->rects, mode, &result)) return RGN_ERROR;
    d->rects = std::move(result);
    return ClipList::Kind(d->rects);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
    Region* r = gdi::detail::LookupRegion(rgn);
    if (!r) return RGN_ERROR;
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
    for (const RECT& c : r->rects) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) return TRUE;
    }
    return FALSE;
}

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
    DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return RGN_ERROR;
    if (!rgn) {
        // Only RGN_COPY takes no region: back to no clip of the DC's own.
        if (mode != RGN_COPY) return RGN_ERROR;
        dc->st.hasClip = false;
        dc->st.clip.clear();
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
        std::vector<RECT> current = dc->st.hasClip ? dc->st.clip : std::vector<RECT>{};
        if (!dc->st.hasClip) {
            current = {dc->target ? RECT{0, 0, dc->target->Width(), dc->target->Height()}
                                  : gdi::detail::kUnbounded};
        }
        if (!Combine(current, region, mode, &result)) return RGN_ERROR;
    }
    // A window's DC never draws outside the window's visible part.
    if (dc->hasBaseClip) {
        std::vector<RECT> inside;
        Combine(result, dc->baseClip, RGN_AND, &inside);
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
    return FillRegion(hdc, rgn, dc->st.brush, gdi::detail::Rop2ToRop3(dc->st.rop2));
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
    return FillRegion(hdc, rgn, brush, gdi::detail::RopTable(PATCOPY));
}

}  // namespace win
