#include "Selection.h"

#include "core/HandleTable.h"

namespace gdi::detail {
namespace {

// Selection counts keep selected objects from being deleted; stock objects are never deleted,
// so they are not counted.
template <class T>
void Hold(T* object) {
    if (object && !object->stock) ++object->selectCount;
}
template <class T>
void Drop(T* object) {
    if (object && object->selectCount > 0) --object->selectCount;
}

core::HandleKind KindOf(win::HGDIOBJ h) {
    return static_cast<core::HandleKind>(core::HandleBits::Kind(h));
}

}  // namespace

win::HDC NewDC(DcKind kind, win::HBITMAP target) {
    GdiState& s = State();
    Bitmap* bitmap = LookupBitmap(target);
    if (!bitmap) return 0;
    std::unique_ptr<DeviceContext> dc = s.dcPool.Take();
    DeviceContext& d = *dc;
    d.kind = kind;
    d.target = bitmap;
    d.st.bitmap = target;
    d.st.brush = s.stockObjects[win::WHITE_BRUSH];
    d.st.pen = s.stockObjects[win::BLACK_PEN];
    d.st.font = s.stockObjects[win::SYSTEM_FONT];
    d.st.palette = s.stockObjects[win::DEFAULT_PALETTE];  // the defaults are stock: not held
    const win::HDC h = s.dcs.Add(std::move(dc));
    if (!h) return 0;
    if (kind == DcKind::Surface) ++bitmap->surfaceUsers;
    return h;
}

void ReleaseSelections(DeviceContext& dc, win::HDC h) {
    // Most DCs go with their stock defaults selected back; those need no lookup.
    const GdiState& s = State();
    if (dc.st.brush != s.stockObjects[win::WHITE_BRUSH]) Drop(LookupBrush(dc.st.brush));
    if (dc.st.pen != s.stockObjects[win::BLACK_PEN]) Drop(LookupPen(dc.st.pen));
    if (dc.st.font != s.stockObjects[win::SYSTEM_FONT]) Drop(LookupFont(dc.st.font));
    if (dc.st.palette != s.stockObjects[win::DEFAULT_PALETTE]) Drop(LookupPalette(dc.st.palette));
    if (Bitmap* b = dc.target) {  // the object of dc.st.bitmap
        if (dc.kind == DcKind::Surface) {
            if (b->surfaceUsers > 0) --b->surfaceUsers;
        } else if (b->selectedInto == h) {
            b->selectedInto = 0;
        }
    }
    dc.st.brush = dc.st.pen = dc.st.font = dc.st.palette = dc.st.bitmap = 0;
    dc.target = nullptr;
}

win::HGDIOBJ SelectInto(win::HDC h, DeviceContext& dc, win::HGDIOBJ obj) {
    switch (KindOf(obj)) {
        case core::HandleKind::Bitmap: {
            Bitmap* b = LookupBitmap(obj);
            if (!b || dc.kind != DcKind::Memory || obj == State().screenBitmap) return 0;
            const win::HBITMAP old = dc.st.bitmap;
            if (obj == old) return old;
            if (!b->stock && b->selectedInto) return 0;  // a bitmap lives in one DC at a time
            // The DC's target is the old bitmap's object: no look-up needed.
            if (Bitmap* ob = dc.target; ob && ob->selectedInto == h) ob->selectedInto = 0;
            if (!b->stock) b->selectedInto = h;
            dc.st.bitmap = obj;
            dc.target = b;
            return old;
        }
        case core::HandleKind::Brush: {
            Brush* b = LookupBrush(obj);
            if (!b) return 0;
            const win::HBRUSH old = dc.st.brush;
            Drop(LookupBrush(old));
            Hold(b);
            dc.st.brush = obj;
            return old;
        }
        case core::HandleKind::Pen: {
            Pen* p = LookupPen(obj);
            if (!p) return 0;
            const win::HPEN old = dc.st.pen;
            Drop(LookupPen(old));
            Hold(p);
            dc.st.pen = obj;
            return old;
        }
        case core::HandleKind::Font: {
            Font* f = LookupFont(obj);
            if (!f) return 0;
            const win::HFONT old = dc.st.font;
            Drop(LookupFont(old));
            Hold(f);
            dc.st.font = obj;
            return old;
        }
        default:
            return 0;  // palettes go through SelectPalette
    }
}

win::HPALETTE SelectPaletteInto(DeviceContext& dc, win::HPALETTE pal) {
    Palette* p = LookupPalette(pal);
    if (!p) return 0;
    const win::HPALETTE old = dc.st.palette;
    Drop(LookupPalette(old));
    Hold(p);
    dc.st.palette = pal;
    return old;
}

}  // namespace gdi::detail
