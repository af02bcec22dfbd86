// An image: a windowless picture (bitmap or icon), at its own size or stretched to the
// control; without Stretch the control takes the picture's size.
#pragma once

#include "forms/Control.h"

namespace forms {

class Image : public Control {
public:
    explicit Image(std::string name);
    const char* Kind() const override { return "Image"; }

    const ole::PicturePtr& Picture() const { return picture_; }
    void SetPicture(ole::PicturePtr picture);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);

    bool IsWindowless() const override { return true; }

protected:
    void ResetState() override;
    void Draw(win::HDC hdc) override;

private:
    ole::PicturePtr picture_;
    bool stretch_ = false;
    int borderStyle_ = 0;
};

// Draws a picture (bitmap or icon) into `r`, stretched to it; shared with the picture box.
void DrawPicture(win::HDC hdc, const ole::Picture& picture, const win::RECT& r);

}  // namespace forms
