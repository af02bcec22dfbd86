// A picture box: a window with a sunken border (by default) that shows a picture at its top
// left, holds controls, and can be drawn on. Inside it everything is in pixels: ScaleWidth,
// ScaleHeight, Point, PSet and the current position.
#pragma once

#include <cstdint>
#include <optional>

#include "forms/Control.h"
#include "forms/DrawingSurface.h"

namespace forms {

class PictureBox : public Control {
public:
    explicit PictureBox(std::string name);
    ~PictureBox() override;
    const char* Kind() const override { return "PictureBox"; }

    const ole::PicturePtr& Picture() const { return picture_; }
    void SetPicture(ole::PicturePtr picture);
    // Sizes the box to its picture, whether or not it is shown.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single (sunken)
    void SetBorderStyle(int style);

    // ---- Drawing ----
    bool AutoRedraw() const { return drawing_.AutoRedraw(); }
    void SetAutoRedraw(bool on) { drawing_.SetAutoRedraw(on); }
    int ScaleWidth() const { return drawing_.Width(); }
    int ScaleHeight() const { return drawing_.Height(); }
    win::HDC hDC() { return drawing_.hDC(); }
    float CurrentX() const { return drawing_.CurrentX(); }
    float CurrentY() const { return drawing_.CurrentY(); }
    void SetCurrentX(float x) { drawing_.SetCurrentX(x); }
    void SetCurrentY(float y) { drawing_.SetCurrentY(y); }
    void Cls() { drawing_.Cls(); }
    std::int32_t Point(float x, float y) { return drawing_.Point(x, y); }
    core::Result<std::int32_t> ReadPoint(float x, float y) { return drawing_.ReadPoint(x, y); }
    void PSet(float x, float y, std::optional<std::int32_t> color = {}, bool step = false) {
        drawing_.PSet(x, y, color, step);
    }

    // Raised when the box needs painting and AutoRedraw is off; hDC() is the paint DC then.
    Event<void()> Paint;

    bool IsContainer() const override { return true; }

protected:
    const char* WindowClass() const override { return "LqPictureBox"; }
    win::DWORD WindowExStyle() const override { return borderStyle_ ? win::WS_EX_CLIENTEDGE : 0; }
    win::LRESULT WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) override;
    void ResetState() override;
    void Draw(win::HDC hdc) override;
    void OnMoved() override;
    void OnColorsChanged() override;

private:
    void Fit();
    void UpdateScaleSize();
    void Erase(win::HDC hdc, const win::RECT& r);

    ole::PicturePtr picture_;
    bool autoSize_ = false;
    int borderStyle_ = 1;
    DrawingSurface drawing_;
};

}  // namespace forms
