/*
 * A line control whose end points X1, Y1, X2 and Y2 are twips in the same space as Left and Top.
 * Each change to an end point or to the width calls Bounds. Bounds moves the control to the line's
 * bounding box, padded by the pen width on every side, so the window covers the stroke. Draw maps
 * the ends into the control's pixel space and strokes them with a pen chosen from a style table.
 * Style 0 draws nothing.
 */
#include "forms/Line.h"

#include <algorithm>
#include <cstdlib>

#include "Draw.h"
#include "forms/Units.h"
#include "gdi/Gdi.h"

namespace forms {

Line::Line(std::string name) : Control(std::move(name)) {
    Prop<Line>("X1", &Line::X1, &Line::SetX1);
    Prop<Line>("Y1", &Line::Y1, &Line::SetY1);
    Prop<Line>("X2", &Line::X2, &Line::SetX2);
    Prop<Line>("Y2", &Line::Y2, &Line::SetY2);
    Prop<Line>("BorderColor", &Line::BorderColor, &Line::SetBorderColor);
    Prop<Line>("BorderWidth", &Line::BorderWidth, &Line::SetBorderWidth);
    Prop<Line>("BorderStyle", &Line::BorderStyle, &Line::SetBorderStyle);
    ResetState();
}

void Line::ResetState() {
    Control::ResetState();
    SetTabStop(false);
    x1_ = y1_ = x2_ = y2_ = 0;
    borderColor_ = vbWindowText;
    borderWidth_ = 1;
    borderStyle_ = 1;
    // Recomputes the box for the reset ends, which all sit at 0.
    Bounds();
}

// The control's box is the line's bounding box, grown by the pen's width. The ends may be any
// ints, so the box is worked out in 64 bits and saturated.
void Line::Bounds() {
    // For ends (100,200) and (400,50) with a pad of 15 twips, the box is placed at 85, 35 and is
    // 345 by 195, counting 15 extra twips each way.
    const long long pad = PixelsToTwips(borderWidth_);
    const long long x1 = x1_, y1 = y1_, x2 = x2_, y2 = y2_;
    Move(SaturateToInt(std::min(x1, x2) - pad), SaturateToInt(std::min(y1, y2) - pad),
         SaturateToInt(std::llabs(x2 - x1) + 2 * pad + 15),
         SaturateToInt(std::llabs(y2 - y1) + 2 * pad + 15));
}

void Line::SetX1(int v) { x1_ = v; Bounds(); }
void Line::SetY1(int v) { y1_ = v; Bounds(); }
void Line::SetX2(int v) { x2_ = v; Bounds(); }
void Line::SetY2(int v) { y2_ = v; Bounds(); }

void Line::SetBorderColor(OleColor color) {
    borderColor_ = color;
    Invalidate();
}

void Line::SetBorderWidth(int width) {
    // Width is kept between 1 and 8192 pixels and resizes the box, since the padding depends on
    // it.
    borderWidth_ = std::clamp(width, 1, 8192);
    Bounds();
}

void Line::SetBorderStyle(int style) {
    // Clamped to 0..6 so the style always indexes kStyles.
    borderStyle_ = std::clamp(style, 0, 6);
    Invalidate();
}

void Line::Draw(win::HDC hdc) {
    if (borderStyle_ == 0) return;
    // origin is PixelRect's corner minus the control's Left and Top in pixels; it is the offset
    // that maps the end points' twips into this DC.
    const win::POINT origin = [this] {
        const win::RECT r = PixelRect();
        // PixelRect is the padded box; the line's own origin lies inside it.
        return win::POINT{SaturateToInt(static_cast<long long>(r.left) - TwipsToPixels(Left())),
                          SaturateToInt(static_cast<long long>(r.top) - TwipsToPixels(Top()))};
    }();
    // Converts a twip coordinate to pixels and adds the offset, saturating so that far-off ends
    // stay within int.
    const auto at = [](int twips, int offset) {
        return SaturateToInt(static_cast<long long>(TwipsToPixels(twips)) + offset);
    };
    const int ax = at(x1_, origin.x), ay = at(y1_, origin.y);
    const int bx = at(x2_, origin.x), by = at(y2_, origin.y);
    static const int kStyles[] = {win::PS_NULL, win::PS_SOLID, win::PS_DASH, win::PS_DOT,
                                  win::PS_DASHDOT, win::PS_DASHDOTDOT, win::PS_INSIDEFRAME};
    const win::COLORREF color = ToColorRef(borderColor_);
    // borderWidth_ is used directly as the pen width in pixels.
    const win::HPEN pen = win::CreatePen(kStyles[borderStyle_], borderWidth_, color);
    gdi::Selected sel(hdc, pen, true);
    win::MoveToEx(hdc, ax, ay, nullptr);
    win::LineTo(hdc, bx, by);
    // LineTo leaves the end point out; the line control draws it.
    if (borderWidth_ == 1) win::SetPixelV(hdc, bx, by, color);
}

}  // namespace forms
