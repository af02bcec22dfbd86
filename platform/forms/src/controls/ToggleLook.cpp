/*
 * Paints the shared look of a toggle: the background, a glyph centred vertically at one side, the
 * caption beside it with a 5-pixel gap, and a focus rectangle around the caption.
 */
#include "ToggleLook.h"

#include "Draw.h"

namespace forms {

void PaintToggle(win::HDC hdc, const win::RECT& client, int glyphSize, bool right,
                 std::string_view caption, win::COLORREF back, win::COLORREF text, bool enabled,
                 bool focused, const std::function<void(int x, int y)>& glyph) {
    draw::Fill(hdc, client, back);
    const int h = client.bottom - client.top;
    // A client 20 pixels high and a 13-pixel glyph put the glyph 3 pixels below the top.
    const int gy = client.top + (h - glyphSize) / 2;
    const int gx = right ? client.right - glyphSize : client.left;
    glyph(gx, gy);
    const win::SIZE size = draw::Measure(hdc, caption, true);
    win::RECT tr;
    if (right) {
        tr = {client.left, client.top, client.right - glyphSize - 5, client.bottom};
    } else {
        tr = {client.left + glyphSize + 5, client.top, client.right, client.bottom};
    }
    draw::Text(hdc, caption, tr,
               (right ? win::DT_RIGHT : win::DT_LEFT) | win::DT_VCENTER | win::DT_SINGLELINE, text,
               !enabled);
    if (focused && !caption.empty()) {
        const int top = client.top + (h - size.cy) / 2;
        const int left = right ? tr.right - size.cx : tr.left;
        // The focus box reaches one pixel around the measured caption and is clipped to the
        // client's right and bottom edges.
        draw::FocusRect(hdc, {left - 1, top - 1, std::min<int>(left + size.cx + 1, client.right),
                              std::min<int>(top + size.cy + 1, client.bottom)});
    }
}

}  // namespace forms
