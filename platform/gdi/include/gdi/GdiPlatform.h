// What the window system, the display backends and the controls need from the drawing services
// beyond the ordinary calls: the screen surface, DCs on window surfaces, raw access to 32-bit
// pixels, and a one-pass recolouring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/WinTypes.h"

namespace gdi {

// The screen is a 32-bit bitmap (0x00RRGGBB per pixel, top row first) that GetDC(0) draws on.
// Its size defaults to 1024 x 768; the display backend sets the real one at start.
void SetScreenSize(int width, int height);
win::HBITMAP ScreenBitmap();

// The window system serves GetDC(hwnd) and ReleaseDC(hwnd, hdc) for every hwnd other than 0.
using WindowDCGetter = win::HDC (*)(win::HWND hwnd);
using WindowDCReleaser = int (*)(win::HWND hwnd, win::HDC hdc);
void SetWindowDCProvider(WindowDCGetter get, WindowDCReleaser release);

// A DC that draws on `surface` (a 32-bit bitmap that may also be selected elsewhere, such as a
// top-level window's backing surface), with logical (0, 0) at `origin` and output limited to
// the union of `clip` rectangles in surface coordinates. Deleted with DeleteDC.
win::HDC CreateSurfaceDC(win::HBITMAP surface, win::POINT origin, const win::RECT* clip,
                         int clipCount);

// Direct access to the pixels of a 32-bit bitmap (screen-compatible, or a 32-bit DIB section):
// 0x00RRGGBB words, `stride` words per row, top row first. Valid until the bitmap is deleted.
// The high byte is not part of the colour (32-bit DIBs keep alpha there); a bottom-up DIB has
// a negative stride, so address rows as pixels + y * stride.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
};
bool GetPixelView(win::HBITMAP bitmap, PixelView* view);

// Pixel memory for a 32-bit bitmap that is filled before the bitmap exists, on any thread (a
// picture decoded on a download's worker), and then becomes the bitmap's own without a copy.
// AllocateBitmapMemory and FreeBitmapMemory may be called on any thread; the memory is not
// cleared. CreateBitmapOnMemory (UI thread) makes a screen-compatible bitmap of `width` x
// `height` whose pixels are that memory: 0x00RRGGBB words (high byte zero), `width` per row, top
// row first. It takes the memory on success; on failure (0) the caller still owns it.
void* AllocateBitmapMemory(std::size_t bytes);
void FreeBitmapMemory(void* memory, std::size_t bytes);
win::HBITMAP CreateBitmapOnMemory(int width, int height, void* memory, std::size_t bytes);

// Any bitmap read out as 0x00RRGGBB words, top row first (monochrome as black and white, DIBs
// through their colour tables). For tests and image writers.
bool ReadBitmapRgb(win::HBITMAP bitmap, std::vector<std::uint32_t>* out, int* width, int* height);

// The bitmap selected into a DC (0 for none); with the DC's origin for window DCs.
win::HBITMAP DCBitmap(win::HDC hdc);
// The surface position of a DC's logical (0, 0) before its viewport offset ((0, 0) except for
// surface DCs).
bool GetDCOrigin(win::HDC hdc, win::POINT* origin);

// An icon or cursor as 0xAARRGGBB words, top row first: alpha 0 where the mask shows the
// background. Mask pixels that would invert the screen come out opaque black.
bool ReadIconArgb(win::HICON icon, std::vector<std::uint32_t>* out, int* width, int* height,
                  win::POINT* hotSpot);

// Recolours one colour inside a rectangle of a DC (logical units, within the DC's clip): each
// pixel whose colour is `match` and on which `mask` paints white becomes `paint`, as a brush of
// that colour paints it; the others keep their colour but not what lies outside it (a 32-bit
// pixel's high byte), as the two blits this stands for leave them: a comparison into a
// monochrome mask (MERGECOPY with `mask`, or SRCCOPY with no mask) and a select back through it
// with 0xB8074A. `mask` is any brush, aligned as the DC's own brushes are and read as it paints
// a monochrome bitmap; 0 marks every pixel. Each pixel is read and written once, where the two
// blits read a large surface twice. False when the DC has no bitmap or the brush is unknown.
bool RecolorMatching(win::HDC hdc, int x, int y, int w, int h, win::COLORREF match,
                     win::HBRUSH mask, win::COLORREF paint);

// Writes a bitmap as a PNG file (for screenshots and the demo).
bool SaveBitmapPng(win::HBITMAP bitmap, const char* path);

}  // namespace gdi
