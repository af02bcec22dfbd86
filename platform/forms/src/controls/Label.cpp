/*
 * A text label. Its setters store normalised values and call Invalidate. Changes to Caption,
 * AutoSize and WordWrap go through Fit, which does nothing unless AutoSize is on. Fit measures the
 * caption with DrawText in an off-screen DC and moves the control to that size plus the border.
 * Draw fills the background when BackStyle is opaque, draws the sunken border, and then draws
 * word-wrapped text aligned left, right or centre. With UseMnemonic on, the caption's mnemonic is
 * the access key, and pressing it hands tab focus on through the site.
 */
#include "forms/Label.h"

#include "Draw.h"
#include "core/Ansi.h"
#include "forms/Form.h"
#include "forms/Mnemonic.h"
#include "forms/Units.h"
#include "gdi/Gdi.h"

namespace forms {

Label::Label(std::string name) : Control(std::move(name)) {
    Prop<Label>("Caption", &Label::Caption, &Label::SetCaption);
    Prop<Label>("Alignment", &Label::Alignment, &Label::SetAlignment);
    Prop<Label>("BackStyle", &Label::BackStyle, &Label::SetBackStyle);
    Prop<Label>("BorderStyle", &Label::BorderStyle, &Label::SetBorderStyle);
    Prop<Label>("AutoSize", &Label::AutoSize, &Label::SetAutoSize);
    Prop<Label>("WordWrap", &Label::WordWrap, &Label::SetWordWrap);
    Prop<Label>("UseMnemonic", &Label::UseMnemonic, &Label::SetUseMnemonic);
    ResetState();
}

void Label::ResetState() {
    Control::ResetState();
    SetTabStop(false);
    caption_.clear();
    alignment_ = 0;
    backStyle_ = 1;
    borderStyle_ = 0;
    autoSize_ = false;
    wordWrap_ = false;
    useMnemonic_ = true;
}

void Label::SetCaption(const std::string& caption) {
    // An unchanged caption returns early, skipping both the resize and the repaint.
    if (caption == caption_) return;
    caption_ = caption;
    Fit();
    Invalidate();
}

void Label::SetAlignment(int alignment) {
    // Values outside 0..2 fall back to 0, which is left; Draw maps 1 to right and 2 to centre.
    alignment_ = alignment < 0 || alignment > 2 ? 0 : alignment;
    Invalidate();
}

void Label::SetBackStyle(int style) {
    backStyle_ = style ? 1 : 0;
    Invalidate();
}

void Label::SetBorderStyle(int style) {
    borderStyle_ = style ? 1 : 0;
    Invalidate();
}

void Label::SetAutoSize(bool on) {
    autoSize_ = on;
    Fit();
}

void Label::SetWordWrap(bool on) {
    wordWrap_ = on;
    Fit();
}

void Label::SetUseMnemonic(bool on) {
    useMnemonic_ = on;
    Invalidate();
}

// Returns 0, meaning no access key, when mnemonics are off.
char32_t Label::AccessKey() const { return useMnemonic_ ? ParseMnemonic(caption_).key : 0; }

void Label::OnAccessKey() {
    if (Site()) Site()->NavigateTab(this, true);
}

// AutoSize: as wide as the text on one line, or as high as the wrapped text when WordWrap.
void Label::Fit() {
    if (!autoSize_) return;
    const win::HDC hdc = win::CreateCompatibleDC(0);
    // With WordWrap the measuring rectangle starts as wide as the control (at least 1 pixel), so
    // DT_CALCRECT only grows its height; otherwise the width starts at 0 and DrawText sets it to
    // the single line's width.
    win::RECT r{0, 0, wordWrap_ ? std::max(1, TwipsToPixels(Width())) : 0, 0};
    {
        const win::HFONT font = CreateGdiFont(GetFont());
        gdi::Selected sel(hdc, font, true);
        // An empty caption is measured as a space so the label keeps one line's height; the text
        // is converted to ANSI for DrawTextA.
        const std::string ansi = core::Utf8ToAnsi(caption_.empty() ? " " : caption_);
        win::DrawTextA(hdc, ansi.c_str(), static_cast<int>(ansi.size()), &r,
                       win::DT_CALCRECT | (wordWrap_ ? win::DT_WORDBREAK : win::DT_SINGLELINE) |
                           (useMnemonic_ ? 0 : win::DT_NOPREFIX));
    }
    win::DeleteDC(hdc);
    // The 4 pixels are the 2-pixel sunken edge on each side.
    const int border = borderStyle_ ? 4 : 0;
    Move(Left(), Top(), PixelsToTwips(r.right - r.left + border),
         PixelsToTwips(r.bottom - r.top + border));
}

void Label::Draw(win::HDC hdc) {
    win::RECT r = PixelRect();
    if (backStyle_) draw::Fill(hdc, r, ToColorRef(BackColor()));
    if (borderStyle_) {
        draw::SunkenEdge(hdc, r);
        r = {r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    }
    gdi::Selected font(hdc, HFont());
    const win::UINT align = alignment_ == 1 ? win::DT_RIGHT : alignment_ == 2 ? win::DT_CENTER : win::DT_LEFT;
    // Draw always breaks at words whatever WordWrap is; WordWrap only changes how Fit measures.
    const win::UINT format = align | win::DT_WORDBREAK | (useMnemonic_ ? 0 : win::DT_NOPREFIX);
    draw::Text(hdc, caption_, r, format, ToColorRef(ForeColor()), !Enabled());
}

}  // namespace forms
