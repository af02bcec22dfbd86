// Deleting and describing GDI objects, and the stock objects.
#include <algorithm>
#include <cstring>

#include "GdiState.h"
#include "core/HandleTable.h"
#include "gdi/Gdi.h"

namespace win {

using core::HandleKind;
using gdi::detail::State;

namespace {

// The object kind is read from the handle's bits before any table lookup, so a handle is checked
// only against the table of its own kind.
HandleKind KindOf(HGDIOBJ h) {
    return static_cast<HandleKind>(core::HandleBits::Kind(h));
}

// Stock objects report success but stay. Objects still selected into a DC refuse deletion.
// Anything else is removed and returned to its pool.
template <class T, class Pool>
BOOL DeleteSelectable(core::HandleTable<T>& table, Pool& pool, HGDIOBJ obj) {
    T* object = table.Get(obj);
    if (!object) return FALSE;
    if (object->stock) return TRUE;
    if (object->selectCount > 0) return FALSE;
    pool.Give(table.Remove(obj));
    return TRUE;
}

// A null out returns the size needed. A buffer smaller than T returns 0 and copies nothing.
// Otherwise the whole value is copied.
template <class T>
int CopyOut(const T& value, int size, void* out) {
    if (!out) return static_cast<int>(sizeof(T));
    if (size < static_cast<int>(sizeof(T))) return 0;
    std::memcpy(out, &value, sizeof(T));
    return static_cast<int>(sizeof(T));
}

}  // namespace

// Bitmaps in use refuse deletion. Regions have no stock or selection check and are always freed
// when found.
BOOL DeleteObject(HGDIOBJ obj) {
    auto& s = State();
    switch (KindOf(obj)) {
        case HandleKind::Bitmap: {
            gdi::detail::Bitmap* b = s.bitmaps.Get(obj);
            if (!b) return FALSE;
            if (b->stock) return TRUE;
            if (b->InUse()) return FALSE;
            gdi::detail::DeleteBitmap(obj);
            return TRUE;
        }
        case HandleKind::Brush:
            return DeleteSelectable(s.brushes, s.brushPool, obj);
        case HandleKind::Pen:
            return DeleteSelectable(s.pens, s.penPool, obj);
        case HandleKind::Font:
            return DeleteSelectable(s.fonts, s.fontPool, obj);
        case HandleKind::Palette:
            return DeleteSelectable(s.palettes, s.palettePool, obj);
        case HandleKind::Region:
            if (!s.regions.Get(obj)) return FALSE;
            s.regionPool.Give(s.regions.Remove(obj));
            return TRUE;
        default:
            return FALSE;
    }
}

// Returns bytes copied, or the size needed when out is null.
int GetObjectA(HGDIOBJ obj, int size, void* out) {
    auto& s = State();
    switch (KindOf(obj)) {
        case HandleKind::Bitmap: {
            gdi::detail::Bitmap* b = s.bitmaps.Get(obj);
            if (!b) return 0;
            BITMAP bm;
            bm.bmWidth = b->Width();
            bm.bmHeight = b->Height();
            bm.bmWidthBytes = b->widthBytes;
            bm.bmPlanes = 1;
            bm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
            // The bmBits field comes from DibBits, so it reports whatever that returns for bitmaps
            // without DIB storage.
            bm.bmBits = b->DibBits();
            return CopyOut(bm, size, out);
        }
        case HandleKind::Pen: {
            const gdi::detail::Pen* p = s.pens.Get(obj);
            if (!p) return 0;
            LOGPEN lp;
            lp.lopnStyle = static_cast<UINT>(p->style);
            lp.lopnWidth = {p->width, 0};
            lp.lopnColor = p->color;
            return CopyOut(lp, size, out);
        }
        case HandleKind::Brush: {
            const gdi::detail::Brush* b = s.brushes.Get(obj);
            if (!b) return 0;
            LOGBRUSH lb;
            lb.lbStyle = b->style;
            // Brushes tied to a system colour report that colour's current value.
            lb.lbColor = b->sysColor >= 0 ? s.sysColors[b->sysColor] : b->color;
            lb.lbHatch = b->style == gdi::detail::kBrushHatched ? b->hatch : 0;
            return CopyOut(lb, size, out);
        }
        case HandleKind::Font: {
            const gdi::detail::LogicalFont* f = s.fonts.Get(obj);
            if (!f) return 0;
            // Fonts allow a partial copy: a size of 28, for example, copies the first 28 bytes of
            // the LOGFONTA and returns 28.
            if (!out) return static_cast<int>(sizeof(LOGFONTA));
            const int n = std::min(size, static_cast<int>(sizeof(LOGFONTA)));
            if (n <= 0) return 0;
            std::memcpy(out, &f->logFont, static_cast<std::size_t>(n));
            return n;
        }
        case HandleKind::Palette: {
            const gdi::detail::Palette* p = s.palettes.Get(obj);
            if (!p) return 0;
            const WORD count = static_cast<WORD>(p->count);
            // A palette reports its entry count as a 2-byte WORD.
            return CopyOut(count, size, out);
        }
        default:
            return 0;
    }
}

// A handle of a valid kind that is not in its table reports 0.
DWORD GetObjectType(HGDIOBJ obj) {
    auto& s = State();
    switch (KindOf(obj)) {
        case HandleKind::DC: {
            const gdi::detail::DeviceContext* dc = s.dcs.Get(obj);
            if (!dc) return 0;
            return dc->kind == gdi::detail::DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
        }
        case HandleKind::Bitmap:
            return s.bitmaps.Owns(obj) ? OBJ_BITMAP : 0;
        case HandleKind::Brush:
            return s.brushes.Owns(obj) ? OBJ_BRUSH : 0;
        case HandleKind::Pen:
            return s.pens.Owns(obj) ? OBJ_PEN : 0;
        case HandleKind::Font:
            return s.fonts.Owns(obj) ? OBJ_FONT : 0;
        case HandleKind::Palette:
            return s.palettes.Owns(obj) ? OBJ_PAL : 0;
        case HandleKind::Region:
            return s.regions.Owns(obj) ? OBJ_REGION : 0;
        default:
            return 0;
    }
}

HGDIOBJ GetStockObject(int index) {
    // Indexes outside the stock table return a null handle.
    if (index < 0 || index >= gdi::detail::kStockCount) return 0;
    return State().stockObjects[index];
}

}  // namespace win
