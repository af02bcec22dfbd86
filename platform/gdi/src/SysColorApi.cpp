// The system colour scheme, system metrics and OLE colour translation.
#include "GdiState.h"
#include "gdi/Gdi.h"

namespace win {

using gdi::detail::State;

DWORD GetSysColor(int index) {
    // An out-of-range index returns 0, the same value as black, rather than an error.
    if (index < 0 || index >= COLOR_COUNT) return 0;
    return State().sysColors[index];
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= COLOR_COUNT) return 0;
    return State().sysBrushes[index];
}

BOOL SetSysColors(int count, const int* indexes, const COLORREF* colors) {
    // Fails only on a negative count, or on null arrays when count is positive; out-of-range
    // entries are skipped below and the call still returns TRUE.
    if (count < 0 || (count > 0 && (!indexes || !colors))) return FALSE;
    auto& s = State();
    for (int i = 0; i < count; ++i) {
        const int index = indexes[i];
        if (index < 0 || index >= COLOR_COUNT) continue;
        // The top byte is masked off, so only the 24 RGB bits are stored.
        s.sysColors[index] = colors[i] & 0xFFFFFFu;
        // The index's system brush, if it is still live, is recoloured in place, so handles
        // already taken from GetSysColorBrush follow the new scheme.
        if (gdi::detail::Brush* b = s.brushes.Get(s.sysBrushes[index]))
            b->color = s.sysColors[index];
    }
    return TRUE;
}

void ResetSysColors() {
    auto& s = State();
    for (int i = 0; i < COLOR_COUNT; ++i) {
        // Every index goes back to kClassicSysColors, and its brush is recoloured the same way as
        // in SetSysColors.
        s.sysColors[i] = gdi::detail::kClassicSysColors[i];
        if (gdi::detail::Brush* b = s.brushes.Get(s.sysBrushes[i])) b->color = s.sysColors[i];
    }
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            // The screen size comes from the screen bitmap on each call, and is 0 when there is
            // none. The other metrics are fixed, and unknown indexes give 0.
            const gdi::detail::Bitmap* screen = gdi::detail::LookupBitmap(State().screenBitmap);
            if (!screen) return 0;
            return index == SM_CXSCREEN ? screen->Width() : screen->Height();
        }
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 16;
        case SM_CYCAPTION:
            return 18;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
            return 18;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        default:
            return 0;
    }
}

HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE pal, COLORREF* out) {
    COLORREF result;
    // The top byte picks the meaning. 0x80 takes a system colour index in the low 24 bits, so
    // 0x80000005 gives GetSysColor(5). 0x01 takes a palette index in the low 16 bits, and bits 16
    // to 23 must be zero. 0x00 and 0x02 are plain RGB.
    switch (color >> 24) {
        case 0x80: {
            const DWORD index = color & 0xFFFFFFu;
            // Checked here so that a bad index gives E_INVALIDARG, not the 0 GetSysColor would
            // return.
            if (index >= static_cast<DWORD>(COLOR_COUNT)) return E_INVALIDARG;
            result = GetSysColor(static_cast<int>(index));
            break;
        }
        case 0x01: {
            const gdi::detail::Palette* p = gdi::detail::LookupPalette(pal);
            const DWORD index = color & 0xFFFFu;
            if (!p || (color & 0xFF0000u) || index >= static_cast<DWORD>(p->count))
                return E_INVALIDARG;
            const PALETTEENTRY& e = p->entries[index];
            result = RGB(e.peRed, e.peGreen, e.peBlue);
            break;
        }
        case 0x00:
        case 0x02:
            result = color & 0xFFFFFFu;
            break;
        default:
            return E_INVALIDARG;
    }
    // A null out still validates the colour and returns S_OK.
    if (out) *out = result;
    return S_OK;
}

}  // namespace win
