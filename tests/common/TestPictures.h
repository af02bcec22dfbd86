// Pictures the control tests and benchmarks draw for themselves.
#pragma once

#include "gdi/Gdi.h"
#include "ole/Picture.h"

namespace testsupport {

// A size x size bitmap picture in `mask`, with a square of `square` over its middle half
// ([8, 24) at 32 x 32).
inline ole::PicturePtr SquarePicture(win::COLORREF square, int size = 32,
                                     win::COLORREF mask = 0xC0C0C0) {
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, size, size);
    win::ReleaseDC(0, screen);
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    auto fill = [dc](win::RECT r, win::COLORREF c) {
        const win::HBRUSH b = win::CreateSolidBrush(c);
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
    };
    fill({0, 0, size, size}, mask);
    fill({size / 4, size / 4, size * 3 / 4, size * 3 / 4}, square);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return ole::Picture::FromBitmap(bitmap, true);
}

}  // namespace testsupport
