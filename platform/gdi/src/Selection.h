// Creating DCs and moving objects in and out of them, with the bookkeeping that keeps a
// selected object from being deleted.
#pragma once

#include "GdiState.h"

namespace gdi::detail {

// SelectObject for bitmaps, brushes, pens and fonts; the previous object or 0.
win::HGDIOBJ SelectInto(win::HDC h, DeviceContext& dc, win::HGDIOBJ obj);

// Inline below: every paint makes DCs, selects its work bitmaps and a palette into them and
// lets them go.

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

// Brushes, pens, fonts and palettes all select alike: the DC's slot takes the object, and the
// selection counts move from the old one to the new. Reselecting the current object costs
// nothing.
// `stockDefault`, the slot's default, is stock and so holds no count: it needs no look-up.
template <class T, win::HGDIOBJ DcState::*kSlot, T* (*kLookup)(win::HGDIOBJ)>
win::HGDIOBJ SelectCounted(DeviceContext& dc, win::HGDIOBJ obj, win::HGDIOBJ stockDefault) {
    const win::HGDIOBJ old = dc.st.*kSlot;
    if (obj == old) return kLookup(obj) ? old : 0;
    T* object = kLookup(obj);
    if (!object) return 0;
    if (old != stockDefault) Drop(kLookup(old));
    Hold(object);
    dc.st.*kSlot = obj;
    return old;
}

// The same for dropping a slot when its DC goes: the stock default needs no look-up.
template <class T, win::HGDIOBJ DcState::*kSlot, T* (*kLookup)(win::HGDIOBJ)>
void DropSlot(DeviceContext& dc, win::HGDIOBJ stockDefault) {
    const win::HGDIOBJ h = dc.st.*kSlot;
    if (h != stockDefault) Drop(kLookup(h));
    dc.st.*kSlot = 0;
}

// A new DC with the default selections: a memory DC holds the 1 x 1 monochrome bitmap.
[[gnu::always_inline]] inline win::HDC NewDC(DcKind kind, win::HBITMAP target) {
    GdiState& s = State();
    // The stock bitmaps a DC starts on are never deleted: their objects are kept at hand.
    Bitmap* bitmap = target == s.defaultBitmap  ? s.defaultBitmapObject
                     : target == s.screenBitmap ? s.screenBitmapObject
                                                : LookupBitmap(target);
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

// Drops everything the DC holds (before it goes away).
inline void ReleaseSelections(DeviceContext& dc, win::HDC h) {
    // Most DCs go with their stock defaults selected back; those need no lookup.
    const GdiState& s = State();
    DropSlot<Brush, &DcState::brush, LookupBrush>(dc, s.stockObjects[win::WHITE_BRUSH]);
    DropSlot<Pen, &DcState::pen, LookupPen>(dc, s.stockObjects[win::BLACK_PEN]);
    DropSlot<LogicalFont, &DcState::font, LookupFont>(dc, s.stockObjects[win::SYSTEM_FONT]);
    DropSlot<Palette, &DcState::palette, LookupPalette>(dc, s.stockObjects[win::DEFAULT_PALETTE]);
    if (Bitmap* b = dc.target) {  // the object of dc.st.bitmap
        if (dc.kind == DcKind::Surface) {
            if (b->surfaceUsers > 0) --b->surfaceUsers;
        } else if (b->selectedInto == h) {
            b->selectedInto = 0;
        }
    }
    dc.st.bitmap = 0;
    dc.target = nullptr;
}

// SelectObject of a bitmap: memory DCs only, one DC at a time for all but stock bitmaps.
inline win::HGDIOBJ SelectBitmapInto(win::HDC h, DeviceContext& dc, win::HBITMAP obj) {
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

inline win::HPALETTE SelectPaletteInto(DeviceContext& dc, win::HPALETTE pal) {
    return SelectCounted<Palette, &DcState::palette, LookupPalette>(
        dc, pal, State().stockObjects[win::DEFAULT_PALETTE]);
}

}  // namespace gdi::detail
