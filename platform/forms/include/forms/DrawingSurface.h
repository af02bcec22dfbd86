// The drawing side of a picture box or user control, in pixels: the persistent image kept
// with AutoRedraw, the DC that drawing goes to, the current position, and Cls, Point and PSet.
//
// Without AutoRedraw, drawing goes to the window (to the paint DC while Paint runs) and lives
// only on the screen; with it, drawing goes to an image as big as the surface that the window
// copies when it paints. Without a window, drawing always goes to the image.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/Error.h"
#include "forms/Colors.h"
#include "forms/Forward.h"

namespace forms {

class DrawingSurface {
public:
    // What the surface asks of the control that owns it.
    struct Owner {
        std::function<win::HWND()> window;
        std::function<OleColor()> backColor;
        std::function<OleColor()> foreColor;
        // Draws what a cleared surface shows; without it, the background colour.
        std::function<void(win::HDC, const win::RECT&)> erase;
    };

    explicit DrawingSurface(Owner owner) : owner_(std::move(owner)) {}
    ~DrawingSurface();
    DrawingSurface(const DrawingSurface&) = delete;
    DrawingSurface& operator=(const DrawingSurface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size keeps what the image holds; new area shows the background.
    void Resize(int width, int height);

    bool AutoRedraw() const { return autoRedraw_; }
    void SetAutoRedraw(bool on);

    win::HDC hDC();
    // Paints the window: copies the image with AutoRedraw; otherwise erases and runs
    // `raisePaint` with hDC() giving `hdc`.
    void Paint(win::HDC hdc, const std::function<void()>& raisePaint);

    float CurrentX() const { return currentX_; }
    float CurrentY() const { return currentY_; }
    void SetCurrentX(float x) { currentX_ = x; }
    void SetCurrentY(float y) { currentY_ = y; }

    // Clears to the background colour (the image too) and puts the current position at (0, 0).
    void Cls();
    // The colour at a pixel, -1 outside the surface (or where the window is covered).
    std::int32_t Point(float x, float y);
    // The same, failing where the surface cannot be read (its window hidden or covered).
    core::Result<std::int32_t> ReadPoint(float x, float y);
    // Sets a pixel (in the fore colour without one), at (x, y) or, with `step`, that far from
    // the current position; the current position moves there.
    void PSet(float x, float y, std::optional<std::int32_t> color = {}, bool step = false);

    // The background changed (colour or picture): the image takes it, as a cleared surface
    // would.
    void BackgroundChanged();
    // The window is going: its DC is given back.
    void WindowDestroyed() { ReleaseWindowDc(); }

private:
    void Erase(win::HDC hdc, const win::RECT& r);
    void EnsureImage();
    void FreeImage();
    void ReleaseWindowDc();

    Owner owner_;
    int width_ = 0;
    int height_ = 0;
    bool autoRedraw_ = false;
    float currentX_ = 0;
    float currentY_ = 0;
    win::HDC imageDc_ = 0;
    win::HBITMAP imageBitmap_ = 0;
    win::HGDIOBJ imageOldBitmap_ = 0;
    win::HDC windowDc_ = 0;
    win::HWND windowDcOwner_ = 0;
    win::HDC paintDc_ = 0;
};

}  // namespace forms
