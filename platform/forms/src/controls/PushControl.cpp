/*
 * Gives push-style controls a caption with an access key and press logic shared by the mouse, the
 * Space key and the mnemonic. push_ tracks whether the control is shown pressed, and each path
 * ends in Press.
 */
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

bool PushControl::OnMouse(const MouseEvent& e) {
    bool click = false;
    // push_ reports whether the pressed look changed, and sets click when a press is released
    // inside the control.
    if (push_.Mouse(e, MouseInside(e.x, e.y), &click)) Invalidate();
    // A quick second press is another press, not a double click.
    Control::OnMouse(e.AsPress());
    // A handler of the mouse events may have unloaded the form.
    if (click && hWnd()) Press();
    return true;
}

void PushControl::OnKeyDown(win::UINT vk, int shift) {
    (void)shift;
    if (vk != win::VK_SPACE) return;
    push_.PressSpace();
    Invalidate();
}

win::LRESULT PushControl::WndProc(win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    // Press runs only when push_ says a Space press was pending. The base handler runs first so
    // that KeyUp handlers see the event, and Press is skipped if they destroyed the window.
    if (msg == win::WM_KEYUP && wParam == win::VK_SPACE && push_.ReleaseSpace()) {
        Invalidate();
        const win::LRESULT r = Control::WndProc(msg, wParam, lParam);
        if (hWnd()) Press();
        return r;
    }
    return Control::WndProc(msg, wParam, lParam);
}

}  // namespace forms
