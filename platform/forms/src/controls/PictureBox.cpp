/*
 * Implements a picture box whose background is its back color with an optional picture at the
 * top-left. Drawing goes through a helper that keeps the scale area, the AutoRedraw setting and
 * the Paint event. The property setters keep the outer size (Fit), the helper's scale area
 * (UpdateScaleSize) and the painted image in step.
 */
#include "forms/PictureBox.h"

#include "Draw.h"
#include "forms/Image.h"
#include "forms/Units.h"
#include "user/User.h"

namespace forms {

// The helper is given lambdas rather than values, so it reads the current handle, colors and erase
// routine each time it needs them.
PictureBox::PictureBox(std::string name)
    : Control(std::move(name)),
      drawing_({[this] { return hWnd(); }, [this] { return BackColor(); },
                [this] { return ForeColor(); },
                [this](win::HDC hdc, const win::RECT& r) { Erase(hdc, r); }}) {
    AddPictureProperty(
        "Picture", [this] { return picture_; }, [this](ole::PicturePtr p) { SetPicture(p); });
    Prop<PictureBox>("AutoSize", &PictureBox::AutoSize, &PictureBox::SetAutoSize);
    Prop<PictureBox>("BorderStyle", &PictureBox::BorderStyle, &PictureBox::SetBorderStyle);
    Prop<PictureBox>("AutoRedraw", &PictureBox::AutoRedraw, &PictureBox::SetAutoRedraw);
    ResetState();
}

PictureBox::~PictureBox() { drawing_.WindowDestroyed(); }

void PictureBox::ResetState() {
    Control::ResetState();
    picture_ = nullptr;
    autoSize_ = false;
    borderStyle_ = 1;
    drawing_.SetAutoRedraw(false);
    drawing_.Cls();
    UpdateScaleSize();
}

void PictureBox::UpdateScaleSize() {
    // The scale area is the client area inside the border, 2 pixels per side when bordered: a 100
    // x 60 pixel box gives 96 x 56.
    const int border = borderStyle_ ? 2 : 0;
    drawing_.Resize(TwipsToPixels(Width()) - 2 * border, TwipsToPixels(Height()) - 2 * border);
}

void PictureBox::OnMoved() { UpdateScaleSize(); }

void PictureBox::OnColorsChanged() {
    drawing_.BackgroundChanged();
    Invalidate();
}

void PictureBox::Fit() {
    if (!autoSize_ || !picture_ || picture_->Type() == ole::PICTYPE_NONE) return;
    // Allows 2 border pixels per side, so a 32 x 32 picture sizes a bordered box to 36 x 36 and
    // leaves exactly the picture inside.
    const int border = borderStyle_ ? 4 : 0;
    Move(Left(), Top(), PixelsToTwips(picture_->PixelWidth() + border),
         PixelsToTwips(picture_->PixelHeight() + border));
}

void PictureBox::SetPicture(ole::PicturePtr picture) {
    picture_ = std::move(picture);
    Fit();
    // Erase paints the picture as part of the background, so the helper must be told the
    // background changed.
    drawing_.BackgroundChanged();
    Invalidate();
}

void PictureBox::SetAutoSize(bool on) {
    autoSize_ = on;
    Fit();
}

void PictureBox::SetBorderStyle(int style) {
    borderStyle_ = style ? 1 : 0;
    ExStyleChanged();
    Fit();
    UpdateScaleSize();
    Invalidate();
}

void PictureBox::Erase(win::HDC hdc, const win::RECT& r) {
    draw::Fill(hdc, r, ToColorRef(BackColor()));
    if (picture_)
        DrawPicture(hdc, *picture_, {0, 0, picture_->PixelWidth(), picture_->PixelHeight()});
}

win::LRESULT PictureBox::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // A Paint handler redraws the whole box (it may read any pixel), so a partial exposure
    // becomes a full one.
    if (msg == win::WM_PAINT && Paint && !drawing_.AutoRedraw())
        win::InvalidateRect(hWnd(), nullptr, win::FALSE);
    // The helper also hears of this in the destructor; here it learns as soon as the window goes.
    if (msg == win::WM_DESTROY) drawing_.WindowDestroyed();
    return Control::WndProc(msg, wParam, lParam);
}

void PictureBox::Draw(win::HDC hdc) {
    drawing_.Paint(hdc, [this] { Paint(); });
}

}  // namespace forms
