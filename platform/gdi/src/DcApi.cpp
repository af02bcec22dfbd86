// Device contexts: creation, selection, attributes, saved states and clipping.
#include <algorithm>
#include <utility>

#include "ClipList.h"
#include "GdiState.h"
#include "Selection.h"
#include "gdi/Gdi.h"

namespace win {

using gdi::detail::DcKind;
using gdi::detail::DeviceContext;
using gdi::detail::LookupDC;
using gdi::detail::State;

// Window DCs come from the hook in State, and the result is 0 when no hook is set. A null hwnd
// gives a new screen DC on the screen bitmap.
HDC GetDC(HWND hwnd) {
    if (hwnd) {
        const auto get = State().windowDC;
        return get ? get(hwnd) : 0;
    }
    return gdi::detail::NewDC(DcKind::Screen, State().screenBitmap);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    if (hwnd) {
        const auto release = State().releaseWindowDC;
        return release ? release(hwnd, hdc) : 0;
    }
    DeviceContext* dc = LookupDC(hdc);
    // With a null hwnd, only screen DCs are deleted here. Any other DC is left alone and the call
    // returns 0.
    if (!dc || dc->kind != DcKind::Screen) return 0;
    return DeleteDC(hdc);
}

HDC CreateCompatibleDC(HDC hdc) {
    // A null hdc is accepted, and an unknown nonzero handle fails. The new DC starts on the
    // default bitmap whatever `hdc` draws on.
    if (hdc && !LookupDC(hdc)) return 0;
    return gdi::detail::NewDC(DcKind::Memory, State().defaultBitmap);
}

BOOL DeleteDC(HDC hdc) {
    auto& s = State();
    DeviceContext* dc = s.dcs.Get(hdc);
    if (!dc) return FALSE;
    // Selections are released while the DC is still registered. After that the DC object goes back
    // to the pool for reuse.
    gdi::detail::ReleaseSelections(*dc, hdc);
    s.dcPool.Give(s.dcs.RemoveLive(hdc));
    return TRUE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return 0;
    // Bitmaps are recognised by the kind bits of the handle and take their own selection path.
    if (core::HandleBits::Kind(obj) == static_cast<std::uint32_t>(core::HandleKind::Bitmap))
        return gdi::detail::SelectBitmapInto(hdc, *dc, obj);
    return gdi::detail::SelectInto(hdc, *dc, obj);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    const DeviceContext* dc = LookupDC(hdc);
    if (!dc) return 0;
    switch (type) {
        case OBJ_PEN:
            return dc->st.pen;
        case OBJ_BRUSH:
            return dc->st.brush;
        case OBJ_PAL:
            return dc->st.palette;
        case OBJ_FONT:
            return dc->st.font;
        case OBJ_BITMAP:
            return dc->st.bitmap;
        default:
            return 0;
    }
}

int SaveDC(HDC hdc) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return 0;
    // Each saved state keeps a copy of the clip: a DC keeps no more rectangles in all than one
    // clip may have, so saving a clip of many rectangles over and over cannot take gigabytes.
    if (dc->savedClipRects + dc->st.clip.size() > gdi::detail::kMaxClipRects) return 0;
    dc->saved.push_back(dc->st);
    dc->savedClipRects += dc->st.clip.size();
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || saved == 0) return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // A positive value is a 1-based depth, and a negative one counts back from the top. With 3
    // states saved, -1 gives index 2 and 2 gives index 1.
    const int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count) return FALSE;
    // Every state from `index` up is dropped, so all of their clip rectangles leave the total.
    for (std::size_t k = static_cast<std::size_t>(index); k < dc->saved.size(); ++k) {
        dc->savedClipRects -= dc->saved[k].clip.size();
    }
    gdi::detail::DcState target = std::move(dc->saved[static_cast<std::size_t>(index)]);
    dc->saved.resize(static_cast<std::size_t>(index));
    // Objects deleted since the save stay as they are now.
    for (const HGDIOBJ obj : {target.brush, target.pen, target.font}) {
        if (obj) gdi::detail::SelectInto(hdc, *dc, obj);
    }
    if (target.palette) gdi::detail::SelectPaletteInto(*dc, target.palette);
    // Only memory DCs change their bitmap here.
    if (dc->kind == DcKind::Memory && target.bitmap != dc->st.bitmap) {
        gdi::detail::SelectInto(hdc, *dc, target.bitmap);
    }
    // The handles in `st` are the objects that ended up selected. They replace the saved handles,
    // and every other saved field, including the clip, is restored.
    target.brush = dc->st.brush;
    target.pen = dc->st.pen;
    target.font = dc->st.font;
    target.palette = dc->st.palette;
    target.bitmap = dc->st.bitmap;
    dc->st = std::move(target);
    return TRUE;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->st.bkColor, color);
}

COLORREF GetBkColor(HDC hdc) {
    const DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->st.bkColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    return std::exchange(dc->st.textColor, color);
}

COLORREF GetTextColor(HDC hdc) {
    const DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->st.textColor : CLR_INVALID;
}

namespace {

// One body serves every integer attribute through a member pointer. It returns the previous value,
// or 0 with no change when the value lies outside [low, high].
template <int gdi::detail::DcState::*member>
int SetField(HDC hdc, int value, int low, int high) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc || value < low || value > high) return 0;
    return std::exchange(dc->st.*member, value);
}

template <int gdi::detail::DcState::*member>
int GetField(HDC hdc) {
    const DeviceContext* dc = LookupDC(hdc);
    return dc ? dc->st.*member : 0;
}

}  // namespace

int SetBkMode(HDC hdc, int mode) {
    return SetField<&gdi::detail::DcState::bkMode>(hdc, mode, TRANSPARENT, OPAQUE);
}
int GetBkMode(HDC hdc) {
    return GetField<&gdi::detail::DcState::bkMode>(hdc);
}
int SetMapMode(HDC hdc, int mode) {
    return SetField<&gdi::detail::DcState::mapMode>(hdc, mode, MM_TEXT, MM_ANISOTROPIC);
}
int GetMapMode(HDC hdc) {
    return GetField<&gdi::detail::DcState::mapMode>(hdc);
}
int SetROP2(HDC hdc, int rop2) {
    return SetField<&gdi::detail::DcState::rop2>(hdc, rop2, R2_BLACK, R2_WHITE);
}
int GetROP2(HDC hdc) {
    return GetField<&gdi::detail::DcState::rop2>(hdc);
}
int SetStretchBltMode(HDC hdc, int mode) {
    return SetField<&gdi::detail::DcState::stretchMode>(hdc, mode, BLACKONWHITE, HALFTONE);
}
int GetStretchBltMode(HDC hdc) {
    return GetField<&gdi::detail::DcState::stretchMode>(hdc);
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    // `old` is optional.
    if (old) *old = dc->st.viewport;
    dc->st.viewport = {x, y};
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* org) {
    const DeviceContext* dc = LookupDC(hdc);
    if (!dc || !org) return FALSE;
    *org = dc->st.viewport;
    return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.brushOrg;
    dc->st.brushOrg = {x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, POINT* org) {
    const DeviceContext* dc = LookupDC(hdc);
    if (!dc || !org) return FALSE;
    *org = dc->st.brushOrg;
    return TRUE;
}

namespace {

// The corners are ordered before conversion, so swapped corners give the same device rectangle.
RECT ToDevice(const DeviceContext& dc, int left, int top, int right, int bottom) {
    return {dc.DeviceX(std::min(left, right)), dc.DeviceY(std::min(top, bottom)),
            dc.DeviceX(std::max(left, right)), dc.DeviceY(std::max(top, bottom))};
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return gdi::detail::kRegionError;
    // ClipForEdit starts unbounded when there is no clip, so the first intersection yields just
    // this rectangle. An empty result is still stored and clips everything.
    std::vector<RECT> clip = dc->ClipForEdit();
    gdi::detail::ClipList::Intersect(clip, ToDevice(*dc, left, top, right, bottom));
    dc->st.clip = std::move(clip);
    dc->st.hasClip = true;
    return gdi::detail::ClipList::Kind(dc->st.clip);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = LookupDC(hdc);
    if (!dc) return gdi::detail::kRegionError;
    std::vector<RECT> clip = dc->ClipForEdit();
    // On failure only the copy changed, so the DC's clip is left as it was.
    if (!gdi::detail::ClipList::Exclude(clip, ToDevice(*dc, left, top, right, bottom))) {
        return gdi::detail::kRegionError;
    }
    dc->st.clip = std::move(clip);
    dc->st.hasClip = true;
    return gdi::detail::ClipList::Kind(dc->st.clip);
}

int GetClipBox(HDC hdc, RECT* rect) {
    const DeviceContext* dc = LookupDC(hdc);
    if (!dc || !rect) return gdi::detail::kRegionError;
    const RECT bounds{0, 0, dc->target ? dc->target->Width() : 0,
                      dc->target ? dc->target->Height() : 0};
    // The box and the kind describe the clip limited to the surface. Without a target the bounds
    // are empty, so the clip is empty too.
    std::vector<RECT> clip = dc->ClipForEdit();
    gdi::detail::ClipList::Intersect(clip, bounds);
    const RECT box = gdi::detail::ClipList::Bounds(clip);
    *rect = {dc->LogicalX(box.left), dc->LogicalY(box.top), dc->LogicalX(box.right),
             dc->LogicalY(box.bottom)};
    // No visible pixels gives a zero rectangle and kRegionNull.
    if (clip.empty()) *rect = {};
    return gdi::detail::ClipList::Kind(clip);
}

}  // namespace win
