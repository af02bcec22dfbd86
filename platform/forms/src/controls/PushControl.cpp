#include "forms/PushControl.h"

#include "forms/Mnemonic.h"

namespace forms {

PushControl::PushControl(std::string name) : Control(std::move(name)) {
    Prop<PushControl>("Caption", &PushControl::Caption, &PushControl::SetCaption);
}

void PushControl::ResetState() {
    Control::ResetState();
    caption_.clear();
    push_.Reset();
}

void PushControl::SetCaption(const std::string& caption) {
    caption_ = caption;
    Invalidate();
}

char32_t PushControl::AccessKey() const { return ParseMnemonic(caption_).key; }

void PushControl::OnAccessKey() {
    SetFocus();
    Press();
}

void PushControl::OnFocus(bool gained) {
    if (!gained) push_.LoseFocus();
    Invalidate();
}

void PushControl::OnMouse(win::UINT msg, int x, int y, int keys) {
    const win::RECT r = PixelRect();
    const bool inside = x >= 0 && y >= 0 && x < r.right - r.left && y < r.bottom - r.top;
    bool click = false;
    if (push_.Mouse(msg, inside, &click)) Invalidate();
    Control::OnMouse(msg == win::WM_LBUTTONDBLCLK ? win::WM_LBUTTONDOWN : msg, x, y, keys);
    // A handler of the mouse events may have unloaded the form.
    if (click && hWnd()) Press();
}

void PushControl::OnKeyDown(win::UINT vk, int shift) {
    (void)shift;
    if (vk != win::VK_SPACE) return;
    push_.PressSpace();
    Invalidate();
}

win::LRESULT PushControl::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == win::WM_KEYUP && wParam == win::VK_SPACE && push_.ReleaseSpace()) {
        Invalidate();
        const win::LRESULT r = Control::WndProc(msg, wParam, lParam);
        if (hWnd()) Press();
        return r;
    }
    return Control::WndProc(msg, wParam, lParam);
}

}  // namespace forms
