// A picture box: a window with a sunken border (by default) that shows a picture at its top
// left and holds controls.
#pragma once

#include "forms/Control.h"

namespace forms {

class PictureBox : public Control {
public:
    explicit PictureBox(std::string name);
    const char* Kind() const override { return "PictureBox"; }

    const ole::PicturePtr& Picture() const { return picture_; }
    void SetPicture(ole::PicturePtr picture);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single (sunken)
    void SetBorderStyle(int style);

    bool IsContainer() const override { return true; }

protected:
    const char* WindowClass() const override { return "LqPictureBox"; }
    win::DWORD WindowExStyle() const override { return borderStyle_ ? win::WS_EX_CLIENTEDGE : 0; }
    void ResetState() override;
    void Paint(win::HDC hdc) override;

private:
    void Fit();

    ole::PicturePtr picture_;
    bool autoSize_ = false;
    int borderStyle_ = 1;
};

}  // namespace forms
