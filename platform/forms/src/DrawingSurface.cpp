/*
 * Gives a control a surface for drawing from code, in one of two modes. With auto-redraw, drawing
 * goes to a memory bitmap that Paint copies to the window. Without it, drawing goes straight to
 * the window, through the paint DC during Paint or a cached window DC at other times. hDC picks
 * among these targets, and every later call draws there. The image, the cached DC and the current
 * drawing position are state shared by all methods. The destructor gives back both the DC and the
 * bitmap.
 */
#include "forms/DrawingSurface.h"

#include <algorithm>
#include <cmath>

#include "Draw.h"
#include "user/User.h"

namespace forms {

DrawingSurface::~DrawingSurface() {
    ReleaseWindowDc();
    FreeImage();
}

void DrawingSurface::Resize(int width, int height) {
    // Negative sizes clamp to 0. An image that already exists is rebuilt at the new size, and an
    // absent one is made only when first needed.
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (imageDc_) EnsureImage();
}

void DrawingSurface::SetAutoRedraw(bool on) {
    if (on == autoRedraw_) return;
    autoRedraw_ = on;
    if (on) EnsureImage();
    // The cached window DC is dropped on both switches so that hDC chooses its target afresh.
    ReleaseWindowDc();
    if (const win::HWND h = owner_.window()) win::InvalidateRect(h, nullptr, win::FALSE);
}

void DrawingSurface::Erase(win::HDC hdc, const win::RECT& r) {
    // The owner's erase hook, when it has one, replaces the plain fill in the back colour.
    if (owner_.erase) owner_.erase(hdc, r);
    else draw::Fill(hdc, r, ToColorRef(owner_.backColor()));
}

void DrawingSurface::EnsureImage() {
    // At least 1 x 1, since a zero-sized bitmap cannot be created. If creation fails the old image
    // stays, along with its old size.
    const int w = std::max(1, width_), h = std::max(1, height_);
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, w, h);
    win::ReleaseDC(0, screen);
    if (!bitmap) return;
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    // The new bitmap is erased first so that any area beyond the old image shows the background,
    // and then the old contents are copied over its top-left part.
    Erase(dc, {0, 0, w, h});
    if (imageDc_) {
        // What was drawn stays where it was.
        win::BitBlt(dc, 0, 0, w, h, imageDc_, 0, 0, win::SRCCOPY);
        FreeImage();
    }
    imageDc_ = dc;
    imageBitmap_ = bitmap;
    imageOldBitmap_ = old;
}

void DrawingSurface::FreeImage() {
    if (!imageDc_) return;
    win::SelectObject(imageDc_, imageOldBitmap_);
    win::DeleteDC(imageDc_);
    win::DeleteObject(imageBitmap_);
    imageDc_ = 0;
    imageBitmap_ = 0;
    imageOldBitmap_ = 0;
}

void DrawingSurface::ReleaseWindowDc() {
    if (!windowDc_) return;
    win::ReleaseDC(windowDcOwner_, windowDc_);
    windowDc_ = 0;
    windowDcOwner_ = 0;
}

win::HDC DrawingSurface::hDC() {
    const win::HWND window = owner_.window();
    if (autoRedraw_ || !window) {
        if (!imageDc_) EnsureImage();
        return imageDc_;
    }
    if (paintDc_) return paintDc_;
    // The owner's window can be recreated, so a DC held for an older handle is given back before a
    // new one is fetched.
    if (windowDc_ && windowDcOwner_ != window) ReleaseWindowDc();
    if (!windowDc_) {
        windowDc_ = win::GetDC(window);
        windowDcOwner_ = window;
    }
    return windowDc_;
}

void DrawingSurface::Paint(win::HDC hdc, const std::function<void()>& raisePaint) {
    if (autoRedraw_) {
        if (!imageDc_) EnsureImage();
        win::BitBlt(hdc, 0, 0, width_, height_, imageDc_, 0, 0, win::SRCCOPY);
        return;
    }
    Erase(hdc, {0, 0, width_, height_});
    if (!raisePaint) return;
    // The outer paint DC is saved and restored, so a Paint nested inside the paint handler does
    // not leave paintDc_ pointing at a finished paint.
    const win::HDC outer = paintDc_;
    paintDc_ = hdc;
    raisePaint();
    paintDc_ = outer;
}

void DrawingSurface::Cls() {
    currentX_ = 0;
    currentY_ = 0;
    // An image that already exists is cleared even in direct mode, so turning auto-redraw back on
    // later does not bring back old drawing.
    if (autoRedraw_ || imageDc_) {
        if (!imageDc_) EnsureImage();
        Erase(imageDc_, {0, 0, width_, height_});
    }
    const win::HWND window = owner_.window();
    if (!window) return;
    if (autoRedraw_) win::InvalidateRect(window, nullptr, win::FALSE);
    else Erase(hDC(), {0, 0, width_, height_});
}

namespace {

// The pixel a coordinate falls in (truncated, as the host does), or nothing when it lies outside
// [0, size): any float converts, so no coordinate a caller passes can overflow an int.
std::optional<int> PixelIn(float v, int size) {
    // NaN fails both comparisons and gives no pixel. Because -0.5 truncates to -0, which compares
    // >= 0, it maps to pixel 0.
    const float t = std::trunc(v);
    if (!(t >= 0.0f && t < static_cast<float>(size))) return std::nullopt;
    return static_cast<int>(t);
}

}  // namespace

std::int32_t DrawingSurface::Point(float x, float y) {
    const core::Result<std::int32_t> colour = ReadPoint(x, y);
    return colour ? *colour : -1;
}

core::Result<std::int32_t> DrawingSurface::ReadPoint(float x, float y) {
    const std::optional<int> px = PixelIn(x, width_), py = PixelIn(y, height_);
    // A point outside the surface gives -1 as a value, not as an error.
    if (!px || !py) return std::int32_t{-1};
    // Without the persistent image, a hidden window has nothing to read.
    const win::HWND window = owner_.window();
    if (!autoRedraw_ && window && !win::IsWindowVisible(window))
        return core::Error(core::kErrInvalidProcedureCall);
    const win::COLORREF c = win::GetPixel(hDC(), *px, *py);
    if (c == win::CLR_INVALID) return core::Error(core::kErrInvalidProcedureCall);
    return static_cast<std::int32_t>(c);
}

void DrawingSurface::PSet(float x, float y, std::optional<std::int32_t> color, bool step) {
    // With step, x and y are offsets from the last point. The position is stored even when the
    // point falls outside, so the next relative call starts from it.
    if (step) {
        x += currentX_;
        y += currentY_;
    }
    currentX_ = x;
    currentY_ = y;
    const std::optional<int> px = PixelIn(x, width_), py = PixelIn(y, height_);
    if (!px || !py) return;
    // The colour is an OLE colour: a system colour draws as what it names.
    const win::COLORREF c = ToColorRef(color ? OleColor(static_cast<std::uint32_t>(*color))
                                             : owner_.foreColor());
    win::SetPixel(hDC(), *px, *py, c);
    const win::HWND window = owner_.window();
    // In auto-redraw mode only the one changed pixel is invalidated, so the window copies it from
    // the image on its next paint.
    if (autoRedraw_ && window) {
        const win::RECT r{*px, *py, *px + 1, *py + 1};
        win::InvalidateRect(window, &r, win::FALSE);
    }
}

void DrawingSurface::BackgroundChanged() {
    if (imageDc_) Erase(imageDc_, {0, 0, width_, height_});
    if (const win::HWND h = owner_.window()) win::InvalidateRect(h, nullptr, win::FALSE);
}

}  // namespace forms
