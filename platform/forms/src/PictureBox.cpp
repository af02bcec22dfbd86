/*
 * A control that shows a picture at its natural pixel size over its background colour, with
 * Picture, AutoSize and BorderStyle as properties. Picture values pass through PictureFromValue
 * and PictureToValue; with AutoSize on, setting a picture or turning AutoSize on resizes the
 * control to fit it.
 */
#include "forms/PictureBox.h"

#include "Draw.h"
#include "PictureValue.h"
#include "forms/Image.h"
#include "forms/Units.h"

namespace forms {

PictureBox::PictureBox(std::string name) : Control(std::move(name)) {
    AddProperty(
        "Picture", [this] { return PictureToValue(picture_); },
        [this](const Value& v) {
            ole::PicturePtr p;
            core::Error e = PictureFromValue(v, &p);
            // A value that is no picture leaves the current one in place and returns the error.
            if (!e) SetPicture(p);
            return e;
        });
    Prop<PictureBox>("AutoSize", &PictureBox::AutoSize, &PictureBox::SetAutoSize);
    Prop<PictureBox>("BorderStyle", &PictureBox::BorderStyle, &PictureBox::SetBorderStyle);
    ResetState();
}

void PictureBox::ResetState() {
    Control::ResetState();
    picture_ = nullptr;
    autoSize_ = false;
    borderStyle_ = 1;
}

void PictureBox::Fit() {
    // Nothing is resized without AutoSize or without a real picture; turning AutoSize off keeps
    // the current size.
    if (!autoSize_ || !picture_ || picture_->Type() == ole::PICTYPE_NONE) return;
    // A bordered box is given 4 extra pixels each way before converting to twips; Left and Top are
    // kept.
    const int border = borderStyle_ ? 4 : 0;
    Move(Left(), Top(), PixelsToTwips(picture_->PixelWidth() + border),
         PixelsToTwips(picture_->PixelHeight() + border));
}

void PictureBox::SetPicture(ole::PicturePtr picture) {
    picture_ = std::move(picture);
    Fit();
    Invalidate();
}

void PictureBox::SetAutoSize(bool on) {
    autoSize_ = on;
    Fit();
}

void PictureBox::SetBorderStyle(int style) {
    borderStyle_ = style ? 1 : 0;
    // A live window gets its extended style recomputed, and SWP_FRAMECHANGED makes Windows redraw
    // the frame without moving or resizing the window.
    if (hWnd()) {
        win::SetWindowLongPtrA(hWnd(), win::GWL_EXSTYLE, static_cast<win::LONG_PTR>(WindowExStyle()));
        win::SetWindowPos(hWnd(), 0, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER |
                              win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
    }
    Invalidate();
}

void PictureBox::Paint(win::HDC hdc) {
    win::RECT client;
    win::GetClientRect(hWnd(), &client);
    draw::Fill(hdc, client, ToColorRef(BackColor()));
    // The picture is drawn at the top-left at its own size, unscaled; the rest of the client keeps
    // the fill.
    if (picture_)
        DrawPicture(hdc, *picture_, {0, 0, picture_->PixelWidth(), picture_->PixelHeight()});
}

}  // namespace forms
