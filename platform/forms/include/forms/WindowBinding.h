// The window procedure of windows that belong to an object: the object comes with the window's
// creation parameter (or later through BindWindow), is kept in the window's extra bytes
// (kObjectSlot; GWLP_USERDATA stays free for whoever subclasses the window), and gets every
// message through one member function; after the window's last message it is let go.
#pragma once

#include "forms/WindowClass.h"
#include "user/User.h"

namespace forms {

template <class T>
T* BoundObject(win::HWND hwnd) {
    return reinterpret_cast<T*>(win::GetWindowLongPtrA(hwnd, kObjectSlot));
}

template <class T>
void BindWindow(win::HWND hwnd, T* object) {
    win::SetWindowLongPtrA(hwnd, kObjectSlot, reinterpret_cast<win::LONG_PTR>(object));
}

inline void UnbindWindow(win::HWND hwnd) {
    win::SetWindowLongPtrA(hwnd, kObjectSlot, 0);
}

template <class T, win::LRESULT (T::*Handle)(win::HWND, win::UINT, win::WPARAM, win::LPARAM)>
win::LRESULT BoundWindowProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam) {
    if (msg == win::WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const win::CREATESTRUCTA*>(lParam);
        if (cs && cs->lpCreateParams) BindWindow(hwnd, static_cast<T*>(cs->lpCreateParams));
    }
    T* object = BoundObject<T>(hwnd);
    if (!object) return win::DefWindowProcA(hwnd, msg, wParam, lParam);
    const win::LRESULT result = (object->*Handle)(hwnd, msg, wParam, lParam);
    if (msg == win::WM_NCDESTROY) UnbindWindow(hwnd);
    return result;
}

}  // namespace forms
