#include "Selection.h"

#include "core/HandleTable.h"

namespace gdi::detail {
namespace {

core::HandleKind KindOf(win::HGDIOBJ h) {
    return static_cast<core::HandleKind>(core::HandleBits::Kind(h));
}

constexpr auto SelectBrush = SelectCounted<Brush, &DcState::brush, LookupBrush>;
constexpr auto SelectPen = SelectCounted<Pen, &DcState::pen, LookupPen>;
constexpr auto SelectFont = SelectCounted<LogicalFont, &DcState::font, LookupFont>;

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
