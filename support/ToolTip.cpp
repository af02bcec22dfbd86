#include "support/ToolTip.h"

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "core/Ansi.h"
#include "core/Strings.h"
#include "user/CommCtrl.h"

namespace support {

namespace {

// One set per library (this code is linked into each with hidden symbols) and per UI thread.
struct ModuleState {
    win::HWND ToolTipHwnd = 0;
    bool ToolTipCreated = false;
    int ToolTipUsers = 0;
};

// Not thread_local: the library is unloaded and loaded again, and the leak checker misreads the
// thread-local block an unloaded library leaves behind.
ModuleState& State() {
    static std::mutex lock;
    static std::map<std::thread::id, ModuleState> states;
    const std::lock_guard hold(lock);
    return states[std::this_thread::get_id()];
}

// A text request's szText holds at most this many characters and their zero byte.
constexpr std::size_t kTipTextBytes = sizeof(win::NMTTDISPINFOA{}.szText);

}  // namespace

win::HINSTANCE LibraryInstance() {
    // There is no module table here: a library is known by the page its code was loaded at.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LibraryInstance), &info) || !info.dli_fbase) return 1;
    const auto page = reinterpret_cast<std::uintptr_t>(info.dli_fbase) >> 12;
    const auto handle = static_cast<win::HINSTANCE>(page ^ (page >> 32));
    return handle ? handle : 1;
}

ToolTipState CurrentToolTipState() {
    return {State().ToolTipHwnd, State().ToolTipUsers};
}

// The procedure installed on the controls' windows.
win::LRESULT ToolTipSubclassProc(win::HWND hWnd, win::UINT uMsg, win::WPARAM wParam,
                                 win::LPARAM lParam) {
    // The user-data slot holds the control; it is held for the call, since a handler further
    // down may release the container's last reference.
    core::RefPtr<ToolTipControl> control(
        reinterpret_cast<ToolTipControl*>(win::GetWindowLongA(hWnd, win::GWL_USERDATA)));
    if (!control) return win::DefWindowProcA(hWnd, uMsg, wParam, lParam);
    return control->ControlWindowProc(hWnd, uMsg, wParam, lParam);
}

ToolTipControl::~ToolTipControl() {
    // A control released without being terminated must not leave its window pointing here.
    const win::HWND hwnd = m_hWndSubclassed;
    UnsubclassWindow();
    if (hwnd && win::GetWindowLongA(hwnd, win::GWL_USERDATA) ==
                    reinterpret_cast<win::LONG_PTR>(this)) {
        win::SetWindowLongA(hwnd, win::GWL_USERDATA, 0);
    }
}

void ToolTipControl::SetupToolTip() {
    ModuleState& s = State();
    if (!m_CountedToolTipUser) {
        m_CountedToolTipUser = true;
        ++s.ToolTipUsers;
    }
    if (!Ambient().UserMode) return;
    if (!s.ToolTipCreated) {
        s.ToolTipCreated = true;
        win::InitCommonControls();
        s.ToolTipHwnd = win::CreateWindowExA(
            win::WS_EX_TOPMOST, win::TOOLTIPS_CLASSA, nullptr, 0, win::CW_USEDEFAULT,
            win::CW_USEDEFAULT, win::CW_USEDEFAULT, win::CW_USEDEFAULT, 0, 0, LibraryInstance(),
            nullptr);
        win::SendMessageA(s.ToolTipHwnd, win::TTM_ACTIVATE, 1, 0);
    }
    m_WantsToolTip = true;
    // A constituent's window, or one whose container shows it later, is not there yet; it
    // becomes a tool when it is made.
    if (const win::HWND hwnd = hWnd()) {
        SubclassWindow(hwnd);
        AddToolTipTool(hwnd);
    }
}

void ToolTipControl::UserControl_WindowCreated() {
    if (!m_WantsToolTip) return;
    SubclassWindow(hWnd());
    AddToolTipTool(hWnd());
}

void ToolTipControl::TerminateToolTip() {
    ModuleState& s = State();
    if (m_CountedToolTipUser) {
        m_CountedToolTipUser = false;
        --s.ToolTipUsers;
    }
    m_WantsToolTip = false;
    UnsubclassWindow();
    if (s.ToolTipCreated && s.ToolTipUsers == 0) {
        win::DestroyWindow(s.ToolTipHwnd);
        s.ToolTipCreated = false;
        s.ToolTipHwnd = 0;
    }
}

void ToolTipControl::SubclassWindow(win::HWND hWnd) {
    UnsubclassWindow();
    m_OldWndProc = win::SetWindowLongA(hWnd, win::GWL_WNDPROC,
                                       reinterpret_cast<win::LONG_PTR>(&ToolTipSubclassProc));
    if (m_OldWndProc == 0) return;
    m_hWndSubclassed = hWnd;
    win::SetWindowLongA(hWnd, win::GWL_USERDATA, reinterpret_cast<win::LONG_PTR>(this));
}

void ToolTipControl::UnsubclassWindow() {
    if (m_OldWndProc == 0) return;
    win::SetWindowLongA(m_hWndSubclassed, win::GWL_WNDPROC, m_OldWndProc);
    m_OldWndProc = 0;
}

void ToolTipControl::AddToolTipTool(win::HWND hWnd) {
    win::TOOLINFOA ti;
    ti.cbSize = sizeof ti;
    ti.uFlags = win::TTF_IDISHWND;
    ti.hwnd = hWnd;
    ti.uId = hWnd;
    ti.rect = {0, 0, 0, 0};
    ti.hinst = LibraryInstance();
    ti.lpszText = win::LPSTR_TEXTCALLBACKA;
    const win::HWND tip = State().ToolTipHwnd;
    win::SendMessageA(tip, win::TTM_ADDTOOLA, 0, reinterpret_cast<win::LPARAM>(&ti));
    win::SendMessageA(tip, win::TTM_ACTIVATE, 1, static_cast<win::LPARAM>(hWnd));
}

win::LRESULT ToolTipControl::ControlWindowProc(win::HWND hWnd, win::UINT uMsg,
                                               win::WPARAM wParam, win::LPARAM lParam) {
    // Kept before anything runs: the relay or the answer cannot change what gets the message.
    const win::LONG_PTR next = m_OldWndProc;
    switch (uMsg) {
        case win::WM_MOUSEMOVE:
        case win::WM_LBUTTONDOWN:
        case win::WM_LBUTTONUP:
        case win::WM_RBUTTONDOWN:
        case win::WM_RBUTTONUP:
        case win::WM_MBUTTONDOWN:
        case win::WM_MBUTTONUP: {
            win::MSG msg;
            msg.hwnd = hWnd;
            msg.message = uMsg;
            msg.wParam = wParam;
            msg.lParam = lParam;
            msg.time = 0;
            msg.pt = {0, 0};
            win::SendMessageA(State().ToolTipHwnd, win::TTM_RELAYEVENT, 0,
                              reinterpret_cast<win::LPARAM>(&msg));
            break;
        }
        case win::WM_NOTIFY:
            if (lParam) AnswerTextRequest(lParam);
            break;
        case win::WM_CAPTURECHANGED:
            ControlCaptureChanged(static_cast<win::HWND>(lParam));
            break;
        default:
            break;
    }
    if (next == 0) return win::DefWindowProcA(hWnd, uMsg, wParam, lParam);
    return win::CallWindowProcA(next, hWnd, uMsg, wParam, lParam);
}

void ToolTipControl::AnswerTextRequest(win::LPARAM lParam) {
    win::NMHDR hdr;
    std::memcpy(&hdr, reinterpret_cast<const void*>(lParam), sizeof hdr);
    if (hdr.code != win::TTN_NEEDTEXTA || hdr.hwndFrom != State().ToolTipHwnd ||
        !hdr.hwndFrom) {
        return;
    }
    if (HasOwnToolTip()) {
        m_ToolTipShown = OwnToolTipText();
    } else {
        auto text = Extender().Get("ToolTipText");
        if (!text) return;
        auto s = text->ToString();
        if (!s) return;
        m_ToolTipShown = *s;
    }
    win::NMTTDISPINFOA info;
    std::memcpy(&info, reinterpret_cast<const void*>(lParam), sizeof info);
    // One character is no tooltip.
    if (core::Len(m_ToolTipShown) == 1) m_ToolTipShown.clear();
    std::string ansi = core::Utf8ToAnsi(m_ToolTipShown);
    if (ansi.size() > kTipTextBytes - 1) ansi.resize(kTipTextBytes - 1);
    std::memset(info.szText, ' ', kTipTextBytes);
    std::memcpy(info.szText, ansi.data(), ansi.size());
    info.szText[ansi.size()] = '\0';
    std::memcpy(reinterpret_cast<void*>(lParam), &info, sizeof info);
}

}  // namespace support
