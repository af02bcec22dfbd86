/*
 * Chooses the clip a DC draws with: its own clip first, then the base clip of a surface DC, else
 * none. ClipRects and ActiveClip feed drawing, and ClipForEdit feeds clip edits. Visible tests a
 * device pixel and ResolvePaletteIndex maps palette colors.
 */
#include "DeviceContext.h"

#include "ClipList.h"
#include "GdiState.h"

namespace gdi::detail {

const win::RECT* DeviceContext::ActiveClip(int* count) const {
    // An empty clip still gives a pointer: nothing may be drawn, unlike no clip at all.
    static const win::RECT kNothing{};
    if (st.hasClip) {
        *count = static_cast<int>(st.clip.size());
        return st.clip.empty() ? &kNothing : st.clip.data();
    }
    if (hasBaseClip) {
        *count = static_cast<int>(baseClip.size());
        return baseClip.empty() ? &kNothing : baseClip.data();
    }
    *count = 0;
    return nullptr;
}

std::vector<win::RECT> DeviceContext::ClipForEdit() const {
    // The DC's own clip replaces the base clip.
    if (st.hasClip) return st.clip;
    if (hasBaseClip) return baseClip;
    return {kUnbounded};
}

bool DeviceContext::Visible(int x, int y) const {
    if (!target || x < 0 || y < 0 || x >= target->Width() || y >= target->Height()) {
        return false;
    }
    int count = 0;
    const win::RECT* rects = ClipRects(&count);
    if (!rects) return true;
    return ClipList::Contains(rects, static_cast<std::size_t>(count), x, y);
}

std::uint32_t DeviceContext::ResolvePaletteIndex(win::COLORREF c) const {
    const Palette* pal = LookupPalette(st.palette);
    if (pal && pal->count > 0) {
        // The low 16 bits are the index. An index past the palette uses entry 0, so index 5 with 3
        // entries reads entry 0. With no palette, or an empty one, the result is 0.
        const unsigned index = c & 0xFFFFu;
        const win::PALETTEENTRY& e =
            pal->entries[index < static_cast<unsigned>(pal->count) ? index : 0];
        return (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    }
    return 0;
}

}  // namespace gdi::detail
