/*
 * Drives one tooltip window that holds at most one tool, registered for the control and window
 * under the pointer. Relay removes the old tool and adds a new one whenever the control or window
 * changes, then passes each message on with TTM_RELAYEVENT. tool_ records whether a tool is
 * registered; Drop and Relay check it before sending. Forget clears the remembered control so that
 * the next Relay registers afresh.
 */
#include "ToolTipRelay.h"

#include "core/Ansi.h"
#include "forms/Control.h"
#include "user/CommCtrl.h"

namespace forms {

namespace {
// Each registration uses this single id, so Drop can name the current tool by window_ and id
// alone.
constexpr win::UINT_PTR kToolId = 1;
}  // namespace

ToolTipRelay::~ToolTipRelay() {
    if (tip_) win::DestroyWindow(tip_);
}

void ToolTipRelay::Drop() {
    if (!tool_) return;
    win::TOOLINFOA ti;
    ti.hwnd = window_;
    ti.uId = kToolId;
    win::SendMessageA(tip_, win::TTM_DELTOOLA, 0, reinterpret_cast<win::LPARAM>(&ti));
    tool_ = false;
}

void ToolTipRelay::Forget(const Control* control) {
    if (control != target_) return;
    Drop();
    target_ = nullptr;
    window_ = 0;
}

void ToolTipRelay::Relay(const Control* target, win::HWND window, win::UINT msg,
                         win::WPARAM wParam, win::LPARAM lParam) {
    // Both values are compared because the same control can be reported through its own window or
    // through a container's client area, and the tool's rectangle differs between the two.
    if (target != target_ || window != window_) {
        Drop();
        target_ = target;
        window_ = window;
        const std::string text = target ? target->ToolTipText() : std::string();
        if (!text.empty()) {
            // The tooltip window is created on first need and again if it has been destroyed;
            // owner_ is its owner.
            if (!tip_ || !win::IsWindow(tip_)) {
                tip_ = win::CreateWindowExA(win::WS_EX_TOPMOST, win::TOOLTIPS_CLASSA, nullptr,
                                            win::WS_POPUP | win::TTS_ALWAYSTIP, 0, 0, 0, 0, owner_,
                                            0, 0, nullptr);
            }
            std::string ansi = core::Utf8ToAnsi(text);
            win::TOOLINFOA ti;
            ti.hwnd = window;
            ti.uId = kToolId;
            // On its own window the tool covers the whole client area; otherwise it covers the
            // control's pixel rectangle within the host window.
            if (target->hWnd() == window) win::GetClientRect(window, &ti.rect);
            else ti.rect = target->PixelRect();
            ti.lpszText = ansi.data();
            tool_ = tip_ && win::SendMessageA(tip_, win::TTM_ADDTOOLA, 0,
                                              reinterpret_cast<win::LPARAM>(&ti)) != 0;
        }
    }
    // With no text, or when adding the tool failed, no message is relayed.
    if (!tool_) return;
    win::MSG m;
    m.hwnd = window;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    win::SendMessageA(tip_, win::TTM_RELAYEVENT, 0, reinterpret_cast<win::LPARAM>(&m));
}

}  // namespace forms
