// A line: windowless, from (X1, Y1) to (X2, Y2) in the container's twips, both ends drawn.
#pragma once

#include "forms/Control.h"

namespace forms {

class Line : public Control {
public:
    explicit Line(std::string name);
    const char* Kind() const override { return "Line"; }

    int X1() const { return x1_; }
    int Y1() const { return y1_; }
    int X2() const { return x2_; }
    int Y2() const { return y2_; }
    void SetX1(int v);
    void SetY1(int v);
    void SetX2(int v);
    void SetY2(int v);
    OleColor BorderColor() const { return borderColor_; }
    void SetBorderColor(OleColor color);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    int BorderStyle() const { return borderStyle_; }  // 0 transparent, 1 solid, 2 dash, ...
    void SetBorderStyle(int style);

    bool IsWindowless() const override { return true; }

protected:
    void ResetState() override;
    void Draw(win::HDC hdc) override;

private:
    void Bounds();

    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    OleColor borderColor_ = vbWindowText;
    int borderWidth_ = 1;
    int borderStyle_ = 1;
};

}  // namespace forms
