// RegisterClassA and the class slots.
#include <algorithm>
#include <cstring>

#include "Internal.h"

namespace win {

using namespace user::detail;

// Returns the new class's atom, or 0 when Add rejects the class. cbSize is not checked.
ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !OnUiThread()) return 0;
    EnsureInit();
    WindowClass* c = St().classes.Add(*wc, false);
    return c ? c->atom : 0;
}

// Copies the record into the extended form so both registrations take one path; hIconSm stays 0.
ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) return 0;
    WNDCLASSEXA ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    return RegisterClassExA(&ex);
}

// The instance is ignored: classes are looked up by name alone.
BOOL UnregisterClassA(const char* className, HINSTANCE) {
    if (!OnUiThread()) return FALSE;
    EnsureInit();
    return St().classes.Remove(className) ? TRUE : FALSE;
}

// The instance is ignored. The returned name pointers point into the stored class and are valid
// only while it stays registered; an empty menu name is given as nullptr.
BOOL GetClassInfoA(HINSTANCE, const char* className, WNDCLASSA* out) {
    if (!out) return FALSE;
    EnsureInit();
    WindowClass* c = St().classes.Find(className);
    if (!c) return FALSE;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->clsExtra;
    out->cbWndExtra = c->wndExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

// Copies at most size - 1 characters, always adds the terminator, and returns the count copied.
// For example, a class named Button with size 4 gives But and returns 3.
int GetClassNameA(HWND hwnd, char* buffer, int size) {
    Window* w = Win(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    const int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}

// The named indexes are tested first. Any other non-negative index is a byte offset into the class
// extra bytes and reads one pointer-sized value through memcpy, which allows unaligned offsets.
// For example, with 16 extra bytes, index 8 reads bytes 8 to 15, while index 9 returns 0 because 9
// + 8 exceeds 16.
LONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
    Window* w = Win(hwnd);
    if (!w) return 0;
    WindowClass& c = *w->cls;
    switch (index) {
        case GCLP_HBRBACKGROUND:
            return c.background;
        case GCLP_HCURSOR:
            return c.cursor;
        case GCLP_HICON:
            return c.icon;
        case GCLP_HICONSM:
            return c.iconSmall;
        case GCLP_HMODULE:
            return c.instance;
        case GCL_CBWNDEXTRA:
            return c.wndExtra;
        case GCL_CBCLSEXTRA:
            return c.clsExtra;
        case GCLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(c.proc);
        case GCL_STYLE:
            return c.style;
        default:
            break;
    }
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= c.extra.size()) {
        LONG_PTR v;
        std::memcpy(&v, c.extra.data() + index, sizeof v);
        return v;
    }
    return 0;
}

// The previous value is read through GetClassLongPtrA before the change, and that is what the call
// returns. Changes are made to the class record, so every window of the class sees them. The
// module and the two extra-size indexes have no case here and fall through to the extra-byte
// check.
LONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = Win(hwnd);
    if (!w || !OnUiThread()) return 0;
    WindowClass& c = *w->cls;
    const LONG_PTR old = GetClassLongPtrA(hwnd, index);
    switch (index) {
        case GCLP_HBRBACKGROUND:
            c.background = static_cast<HBRUSH>(value);
            return old;
        case GCLP_HCURSOR:
            c.cursor = static_cast<HCURSOR>(value);
            return old;
        case GCLP_HICON:
            c.icon = static_cast<HICON>(value);
            return old;
        case GCLP_HICONSM:
            c.iconSmall = static_cast<HICON>(value);
            return old;
        case GCLP_WNDPROC:
            // A null procedure is refused: 0 is returned and the class keeps its procedure.
            if (!value) return 0;
            c.proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GCL_STYLE:
            c.style = static_cast<UINT>(value);
            return old;
        default:
            break;
    }
    // Writes only when the whole slot fits; otherwise it returns 0 and writes nothing.
    if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= c.extra.size()) {
        std::memcpy(c.extra.data() + index, &value, sizeof value);
        return old;
    }
    return 0;
}

}  // namespace win
