/*
 * A framed group box with an optional caption. Caption and BorderStyle are registered as
 * properties, and each setter stores its value and calls Invalidate. Draw fills the client area
 * and draws an etched border that starts half a text line down. It then blanks a strip behind the
 * caption and writes the caption over the border line. The caption's mnemonic is the access key,
 * and pressing it asks the site to move tab focus on from this frame.
 */
#include "forms/Frame.h"

#include "Draw.h"
#include "forms/Form.h"
#include "forms/Mnemonic.h"
#include "user/User.h"

namespace forms {

Frame::Frame(std::string name) : Control(std::move(name)) {
    Prop<Frame>("Caption", &Frame::Caption, &Frame::SetCaption);
    Prop<Frame>("BorderStyle", &Frame::BorderStyle, &Frame::SetBorderStyle);
    ResetState();
}

void Frame::ResetState() {
    Control::ResetState();
    SetTabStop(false);
    caption_.clear();
    borderStyle_ = 1;
}

void Frame::SetCaption(const std::string& caption) {
    caption_ = caption;
    Invalidate();
}

void Frame::SetBorderStyle(int style) {
    // Any nonzero style is stored as 1, so Draw only tests for zero.
    borderStyle_ = style ? 1 : 0;
    Invalidate();
}

char32_t Frame::AccessKey() const { return ParseMnemonic(caption_).key; }

void Frame::OnAccessKey() {
    if (Site()) Site()->NavigateTab(this, true);
}

void Frame::Draw(win::HDC hdc) {
    win::RECT client;
    win::GetClientRect(hWnd(), &client);
    draw::Fill(hdc, client, ToColorRef(BackColor()));
    gdi::Selected font(hdc, HFont());
    // An empty caption is measured as a single space, so the border still starts half a line's
    // height down.
    const win::SIZE text = draw::Measure(hdc, caption_.empty() ? " " : caption_, true);
    if (borderStyle_) {
        const int top = text.cy / 2;
        draw::EtchedFrame(hdc, {client.left, client.top + top, client.right, client.bottom});
    }
    if (!caption_.empty()) {
        // The strip starts 7 pixels in and ends 4 pixels past the text width, covering the border
        // behind text drawn from x 9; text 40 pixels wide gives a strip from 7 to 51.
        const win::RECT back{7, 0, 7 + text.cx + 4, text.cy};
        draw::Fill(hdc, back, ToColorRef(BackColor()));
        draw::Text(hdc, caption_, {9, 0, client.right, text.cy}, win::DT_LEFT | win::DT_SINGLELINE,
                   ToColorRef(ForeColor()), !Enabled());
    }
}

}  // namespace forms
