/*
 * Registers a window class once under a given name, and maps MousePointer values to system
 * cursors. EnsureWindowClass does nothing when a class of that name is already known to the
 * process, so it can be called before every window creation.
 */
#include "WindowClasses.h"

#include "forms/Control.h"
#include "user/User.h"

namespace forms {

void EnsureWindowClass(const char* name, win::WNDPROC proc, const char* cursor, win::UINT style) {
    win::WNDCLASSA existing;
    // Instance 0 is used both for this lookup and for registration, so a second call with the same
    // name returns here.
    if (win::GetClassInfoA(0, name, &existing)) return;
    win::WNDCLASSA wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    // Each window gets one pointer-sized slot of extra storage.
    wc.cbWndExtra = sizeof(win::LONG_PTR);
    wc.hCursor = cursor ? win::LoadCursorA(0, cursor) : 0;
    wc.hbrBackground = 0;  // every window of ours paints its own background
    wc.lpszClassName = name;
    win::RegisterClassA(&wc);
}

win::HCURSOR PointerCursor(int mousePointer) {
    const char* id = nullptr;
    switch (mousePointer) {
        case vbArrow: id = win::IDC_ARROW; break;
        case vbCrosshair: id = win::IDC_CROSS; break;
        case vbIbeam: id = win::IDC_IBEAM; break;
        // vbIconPointer has no cursor of its own here and shows the arrow. vbSizePointer and
        // vbSizeAll both show the four-way size cursor.
        case vbIconPointer: id = win::IDC_ARROW; break;
        case vbSizePointer: id = win::IDC_SIZEALL; break;
        case vbSizeNESW: id = win::IDC_SIZENESW; break;
        case vbSizeNS: id = win::IDC_SIZENS; break;
        case vbSizeNWSE: id = win::IDC_SIZENWSE; break;
        case vbSizeWE: id = win::IDC_SIZEWE; break;
        case vbUpArrow: id = win::IDC_UPARROW; break;
        case vbHourglass: id = win::IDC_WAIT; break;
        case vbNoDrop: id = win::IDC_NO; break;
        case vbArrowHourglass: id = win::IDC_APPSTARTING; break;
        case vbArrowQuestion: id = win::IDC_HELP; break;
        case vbSizeAll: id = win::IDC_SIZEALL; break;
        // Values not listed here, including the default pointer, give 0, and the window then keeps
        // its normal cursor.
        default: return 0;
    }
    return win::LoadCursorA(0, id);
}

}  // namespace forms
