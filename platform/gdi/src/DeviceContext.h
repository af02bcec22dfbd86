// A device context: the target surface, the selected objects, the drawing attributes, the
// coordinate offset and the clip, with a stack of saved states (SaveDC/RestoreDC).
#pragma once

#include <cstdint>
#include <vector>

#include "GdiObjects.h"
#include "gdi/Gdi.h"

namespace gdi::detail {

inline int SaturateCoord(std::int64_t v) {
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v);
}

enum class DcKind : std::uint8_t { Memory, Screen, Surface };

struct DcState {
    win::COLORREF bkColor = 0xFFFFFF;
    win::COLORREF textColor = 0;
    int bkMode = win::OPAQUE;
    int mapMode = win::MM_TEXT;
    int rop2 = win::R2_COPYPEN;
    int stretchMode = win::BLACKONWHITE;
    win::POINT viewport;
    win::POINT position;
    win::POINT brushOrg;
    win::HBITMAP bitmap = 0;
    win::HBRUSH brush = 0;
    win::HPEN pen = 0;
    win::HFONT font = 0;
    win::HPALETTE palette = 0;
    bool hasClip = false;
    std::vector<win::RECT> clip;  // device coordinates, disjoint

    // The state of a new DC (field by field: recycled DCs keep the clip's storage).
    void Reset() {
        bkColor = 0xFFFFFF;
        textColor = 0;
        bkMode = win::OPAQUE;
        mapMode = win::MM_TEXT;
        rop2 = win::R2_COPYPEN;
        stretchMode = win::BLACKONWHITE;
        viewport = {};
        position = {};
        brushOrg = {};
        bitmap = 0;
        brush = 0;
        pen = 0;
        font = 0;
        palette = 0;
        hasClip = false;
        clip.clear();  // keeps its storage for the next user
    }
};

class DeviceContext {
  public:
    // What every drawing call reads comes first.
    Bitmap* target = nullptr;  // the surface drawn on; selected bitmaps cannot be deleted
    win::POINT origin;         // device position of logical (0, 0) before the viewport offset
    DcKind kind = DcKind::Memory;
    bool hasBaseClip = false;
    win::HWND hwnd = 0;
    DcState st;
    std::vector<win::RECT> baseClip;  // surface DCs: where the window may draw
    std::vector<DcState> saved;
    std::size_t savedClipRects = 0;  // the rectangles of the clips in `saved`

    // Inline: every DC made takes one, and the pools make DCs all the time.
    void Reset() {
        kind = DcKind::Memory;
        hwnd = 0;
        origin = {};
        hasBaseClip = false;
        baseClip.clear();
        st.Reset();
        saved.clear();
        savedClipRects = 0;
        target = nullptr;
    }

    // Logical to device coordinates. The sum is taken in 64 bits and saturated: a point past
    // the range of an int lies far off every surface either way, so nothing overflows and
    // nothing that can be seen changes.
    int DeviceX(std::int64_t x) const { return SaturateCoord(x + origin.x + st.viewport.x); }
    int DeviceY(std::int64_t y) const { return SaturateCoord(y + origin.y + st.viewport.y); }
    // Device to logical, the same way.
    int LogicalX(int x) const { return SaturateCoord(std::int64_t{x} - origin.x - st.viewport.x); }
    int LogicalY(int y) const { return SaturateCoord(std::int64_t{y} - origin.y - st.viewport.y); }

    // The clip in device coordinates, or nullptr (count 0) when only the surface limits drawing.
    const win::RECT* ClipRects(int* count) const {
        if (!st.hasClip && !hasBaseClip) {
            *count = 0;
            return nullptr;
        }
        return ActiveClip(count);
    }
    // The clip as a list to refine, starting unbounded when there is none yet.
    std::vector<win::RECT> ClipForEdit() const;
    // A device point inside the surface and the clip.
    bool Visible(int x, int y) const;

    // A COLORREF given to a drawing call as 0x00RRGGBB: PALETTEINDEX values (high byte 1) are
    // looked up in the selected palette, anything else keeps its low 24 bits.
    std::uint32_t ResolveColor(win::COLORREF c) const {
        if ((c >> 24) == 0x01) return ResolvePaletteIndex(c);
        return ColorRefToRgb(c & 0xFFFFFFu);
    }

  private:
    const win::RECT* ActiveClip(int* count) const;
    std::uint32_t ResolvePaletteIndex(win::COLORREF c) const;
};

}  // namespace gdi::detail
