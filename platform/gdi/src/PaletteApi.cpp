// Palettes. The display is true colour, so a palette only names colours: realising one changes
// nothing on screen, and PALETTEINDEX colours are looked up in the DC's palette.
#include <algorithm>

#include "GdiState.h"
#include "Pixels.h"
#include "Selection.h"
#include "gdi/Gdi.h"

namespace gdi::detail {
namespace {

// Packs three channel values, each within 0..255, into a palette entry.
win::PALETTEENTRY Entry(int r, int g, int b) {
    win::PALETTEENTRY e;
    e.peRed = static_cast<win::BYTE>(r);
    e.peGreen = static_cast<win::BYTE>(g);
    e.peBlue = static_cast<win::BYTE>(b);
    return e;
}

}  // namespace

// The first and last ten static colours around a 6 x 6 x 6 colour cube and twenty greys
// between the cube's own.
void HalftoneEntries(win::PALETTEENTRY out[256]) {
    int n = 0;
    for (int i = 0; i < 10; ++i) out[n++] = kStaticColors[i];
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) out[n++] = Entry(r * 51, g * 51, b * 51);
        }
    }
    for (int i = 1; i <= 20; ++i) {
        const int v = (i * 255 + 10) / 21;
        out[n++] = Entry(v, v, v);
    }
    for (int i = 10; i < 20; ++i) out[n++] = kStaticColors[i];
}

}  // namespace gdi::detail

namespace win {

HPALETTE CreateHalftonePalette(HDC hdc) {
    // The DC is optional and otherwise unused, but a non-null handle must be a valid DC.
    if (hdc && !gdi::detail::LookupDC(hdc)) return 0;
    PALETTEENTRY entries[256];
    gdi::detail::HalftoneEntries(entries);
    return gdi::detail::NewPalette(256, entries);
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    // Accepts between 1 and 256 entries.
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return 0;
    return gdi::detail::NewPalette(palette->palNumEntries, palette->palPalEntry);
}

HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground) {
    (void)forceBackground;
    gdi::detail::DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return 0;
    return gdi::detail::SelectPaletteInto(*dc, pal);
}

UINT RealizePalette(HDC hdc) {
    const gdi::detail::DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return HGDI_ERROR;
    const gdi::detail::Palette* pal = gdi::detail::LookupPalette(dc->st.palette);
    // Reports the entry count of the DC's selected palette, or 0 when none resolves, and changes
    // nothing.
    return pal ? static_cast<UINT>(pal->count) : 0;
}

// A null buffer asks for the entry count. The copy is clamped to the entries after start: asking
// for 10 from 250 in a 256-entry palette returns 6.
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries) {
    const gdi::detail::Palette* p = gdi::detail::LookupPalette(pal);
    if (!p) return 0;
    if (!entries) return static_cast<UINT>(p->count);
    if (start >= static_cast<UINT>(p->count)) return 0;
    const UINT n = std::min(count, static_cast<UINT>(p->count) - start);
    for (UINT i = 0; i < n; ++i) entries[i] = p->entries[start + i];
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF color) {
    const gdi::detail::Palette* p = gdi::detail::LookupPalette(pal);
    if (!p || p->count == 0) return CLR_INVALID;
    std::uint32_t table[256];
    for (int i = 0; i < p->count; ++i) {
        const PALETTEENTRY& e = p->entries[i];
        // Entries are packed as 0xRRGGBB, so NearestIndex can compare them with the converted
        // COLORREF.
        table[i] = (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
    }
    return static_cast<UINT>(
        gdi::detail::NearestIndex(table, p->count, gdi::detail::ColorRefToRgb(color & 0xFFFFFFu)));
}

}  // namespace win
