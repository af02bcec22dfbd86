/*
 * Routes a select request by the kind bits in the handle. Bitmaps go to SelectBitmapInto. Brushes,
 * pens and fonts go to SelectCounted, each with its lookup and the stock object a new DC starts
 * on, so that leaving that default needs no lookup or count drop. Any other kind returns 0.
 */
#include "Selection.h"

#include "core/HandleTable.h"

namespace gdi::detail {
namespace {

core::HandleKind KindOf(win::HGDIOBJ h) {
    // Only the handle's bits are read here, with no table lookup; a stale handle with valid kind
    // bits still fails in its lookup and yields 0.
    return static_cast<core::HandleKind>(core::HandleBits::Kind(h));
}

win::HGDIOBJ SelectBrush(DeviceContext& dc, win::HGDIOBJ obj) {
    return SelectCounted<Brush, &DcState::brush, LookupBrush>(
        dc, obj, State().stockObjects[win::WHITE_BRUSH]);
}
win::HGDIOBJ SelectPen(DeviceContext& dc, win::HGDIOBJ obj) {
    return SelectCounted<Pen, &DcState::pen, LookupPen>(dc, obj,
                                                        State().stockObjects[win::BLACK_PEN]);
}
win::HGDIOBJ SelectFont(DeviceContext& dc, win::HGDIOBJ obj) {
    return SelectCounted<LogicalFont, &DcState::font, LookupFont>(
        dc, obj, State().stockObjects[win::SYSTEM_FONT]);
}

}  // namespace

win::HGDIOBJ SelectInto(win::HDC h, DeviceContext& dc, win::HGDIOBJ obj) {
    switch (KindOf(obj)) {
        case core::HandleKind::Bitmap:
            return SelectBitmapInto(h, dc, obj);
        case core::HandleKind::Brush:
            return SelectBrush(dc, obj);
        case core::HandleKind::Pen:
            return SelectPen(dc, obj);
        case core::HandleKind::Font:
            return SelectFont(dc, obj);
        default:
            return 0;  // palettes go through SelectPalette
    }
}

}  // namespace gdi::detail
