/*
 * Shows a picture. DrawPicture blits a bitmap or draws an icon into a rectangle. Image keeps the
 * picture with the Stretch and BorderStyle values. When Stretch is off, setting a picture resizes
 * the control to the picture's pixel size plus the border, in twips. Draw paints the sunken edge,
 * shrinks the rectangle by its 2 pixels, and draws the picture either at its own size or scaled to
 * fill.
 */
#include "forms/Image.h"

#include "Draw.h"
#include "forms/Units.h"
#include "gdi/Gdi.h"

namespace forms {

void DrawPicture(win::HDC hdc, const ole::Picture& picture, const win::RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Nothing is drawn for a null handle or for an empty or inverted rectangle.
    if (!picture.Handle() || w <= 0 || h <= 0) return;
    if (picture.Type() == ole::PICTYPE_BITMAP) {
        // The bitmap is selected into a memory DC as the blit source; the old object goes back in
        // before the DC is deleted.
        const win::HDC mem = win::CreateCompatibleDC(hdc);
        const win::HGDIOBJ old = win::SelectObject(mem, picture.Handle());
        // At the same size the bitmap is copied 1:1; otherwise the whole bitmap is scaled to w by
        // h.
        if (w == picture.PixelWidth() && h == picture.PixelHeight())
            win::BitBlt(hdc, r.left, r.top, w, h, mem, 0, 0, win::SRCCOPY);
        else
            win::StretchBlt(hdc, r.left, r.top, w, h, mem, 0, 0, picture.PixelWidth(),
                            picture.PixelHeight(), win::SRCCOPY);
        win::SelectObject(mem, old);
        win::DeleteDC(mem);
    } else if (picture.Type() == ole::PICTYPE_ICON) {
        // Icons are drawn at w by h; any type other than bitmap or icon draws nothing.
        win::DrawIconEx(hdc, r.left, r.top, static_cast<win::HICON>(picture.Handle()), w, h, 0, 0,
                        win::DI_NORMAL);
    }
}

Image::Image(std::string name) : Control(std::move(name)) {
    AddPictureProperty(
        "Picture", [this] { return picture_; }, [this](ole::PicturePtr p) { SetPicture(p); });
    Prop<Image>("Stretch", &Image::Stretch, &Image::SetStretch);
    Prop<Image>("BorderStyle", &Image::BorderStyle, &Image::SetBorderStyle);
    ResetState();
}

void Image::ResetState() {
    Control::ResetState();
    SetTabStop(false);
    picture_ = nullptr;
    stretch_ = false;
    borderStyle_ = 0;
}

void Image::SetPicture(ole::PicturePtr picture) {
    picture_ = std::move(picture);
    if (!stretch_ && picture_ && picture_->Type() != ole::PICTYPE_NONE) {
        // The 4 pixels cover the 2-pixel sunken edge on each side, so a 32 x 32 picture with a
        // border sizes the control to 36 x 36 pixels.
        const int border = borderStyle_ ? 4 : 0;
        Move(Left(), Top(), PixelsToTwips(picture_->PixelWidth() + border),
             PixelsToTwips(picture_->PixelHeight() + border));
    }
    Invalidate();
}

void Image::SetStretch(bool on) {
    stretch_ = on;
    // Turning Stretch off reapplies the picture, so the control snaps back to the picture's size.
    if (!on) SetPicture(picture_);
    Invalidate();
}

void Image::SetBorderStyle(int style) {
    borderStyle_ = style ? 1 : 0;
    Invalidate();
}

void Image::Draw(win::HDC hdc) {
    win::RECT r = PixelRect();
    if (borderStyle_) {
        draw::SunkenEdge(hdc, r);
        r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    }
    if (!picture_) return;
    // Without Stretch the picture is drawn at its own size from the top-left corner, whatever the
    // control's size.
    if (!stretch_) {
        r.right = r.left + picture_->PixelWidth();
        r.bottom = r.top + picture_->PixelHeight();
    }
    DrawPicture(hdc, *picture_, r);
}

}  // namespace forms
