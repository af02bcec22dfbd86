// Mouse and keyboard input: raw events from the driver turned into messages, implicit and
// explicit capture, double clicks, activation, focus and key state.
#include <cstdlib>

#include "Internal.h"
#include "core/Ansi.h"

namespace user::detail {

namespace {

// Maps a button to the virtual key that records it in the key tables. A value outside the three
// cases falls back to the left button.
win::UINT ButtonVk(MouseButton b) {
    switch (b) {
        case MouseButton::Left:
            return win::VK_LBUTTON;
        case MouseButton::Right:
            return win::VK_RBUTTON;
        case MouseButton::Middle:
            return win::VK_MBUTTON;
    }
    return win::VK_LBUTTON;
}

// Message numbers: down, up, double click; client and non-client.
struct ButtonMessages {
    win::UINT down, up, dbl, ncDown, ncUp, ncDbl;
};

// Left shares the return below the switch, which also catches any value outside the enum.
ButtonMessages MessagesFor(MouseButton b) {
    switch (b) {
        case MouseButton::Right:
            return {win::WM_RBUTTONDOWN,   win::WM_RBUTTONUP,   win::WM_RBUTTONDBLCLK,
                    win::WM_NCRBUTTONDOWN, win::WM_NCRBUTTONUP, win::WM_NCRBUTTONDBLCLK};
        case MouseButton::Middle:
            return {win::WM_MBUTTONDOWN,   win::WM_MBUTTONUP,   win::WM_MBUTTONDBLCLK,
                    win::WM_NCMBUTTONDOWN, win::WM_NCMBUTTONUP, win::WM_NCMBUTTONDBLCLK};
        case MouseButton::Left:
            break;
    }
    return {win::WM_LBUTTONDOWN,   win::WM_LBUTTONUP,   win::WM_LBUTTONDBLCLK,
            win::WM_NCLBUTTONDOWN, win::WM_NCLBUTTONUP, win::WM_NCLBUTTONDBLCLK};
}

// Key-state bytes keep the pressed state in bit 0x80 and the toggle in bit 0x01. The vk is masked
// to its low byte, so the index stays within 0..255.
bool Down(const std::uint8_t* keys, win::UINT vk) {
    return (keys[vk & 0xFF] & 0x80) != 0;
}

// Example: a key at 0x00 that is pressed becomes 0x81. An auto-repeat press leaves it at 0x81,
// because the toggle flips only on a change from up. The release gives 0x01, and the next press
// gives 0x80.
void SetKey(std::uint8_t* keys, win::UINT vk, bool down) {
    std::uint8_t& k = keys[vk & 0xFF];
    if (down && !(k & 0x80)) k ^= 0x01;  // the toggle flips on each press
    k = down ? (k | 0x80) : (k & ~0x80);
}

// Built from the synchronous table, so it reflects the input cooked so far rather than what the
// driver reports now.
win::WPARAM MouseKeys() {
    const std::uint8_t* k = St().syncKeys;
    win::WPARAM mk = 0;
    if (Down(k, win::VK_LBUTTON)) mk |= win::MK_LBUTTON;
    if (Down(k, win::VK_RBUTTON)) mk |= win::MK_RBUTTON;
    if (Down(k, win::VK_MBUTTON)) mk |= win::MK_MBUTTON;
    if (Down(k, win::VK_SHIFT)) mk |= win::MK_SHIFT;
    if (Down(k, win::VK_CONTROL)) mk |= win::MK_CONTROL;
    return mk;
}

bool AnyButtonDown() {
    const std::uint8_t* k = St().syncKeys;
    return Down(k, win::VK_LBUTTON) || Down(k, win::VK_RBUTTON) || Down(k, win::VK_MBUTTON);
}

// Packs the point after converting it into hwnd's client coordinates, which is the form that
// client mouse messages carry.
win::LPARAM ClientLParam(win::HWND hwnd, win::POINT screen) {
    win::POINT p = screen;
    win::ScreenToClient(hwnd, &p);
    return win::MAKELPARAM(p.x, p.y);
}

// Where a mouse event goes: the capture window (always as client input) or the window under it.
win::HWND MouseTarget(const RawInput& e, win::LRESULT* hit) {
    State& s = St();
    if (s.capture && Win(s.capture)) {
        *hit = win::HTCLIENT;
        return s.capture;
    }
    s.capture = 0;
    win::HWND target = 0;
    if (e.native && Win(e.native)) target = HitTestWindow(e.pt, e.native, hit);
    if (!target) target = HitTestWindow(e.pt, 0, hit);
    return target;
}

// Called on every move with the window now under the pointer. Leaving a window posts WM_MOUSELEAVE
// only if that window asked for it through TrackMouseEvent, and that request is used up.
void UpdateHover(win::HWND under) {
    State& s = St();
    if (under == s.hover) return;
    if (s.trackLeave && s.trackLeave == s.hover) {
        win::PostMessageA(s.trackLeave, win::WM_MOUSELEAVE, 0, 0);
        s.trackLeave = 0;
    }
    s.hover = under;
}

win::HWND GeometricWindowAt(win::POINT pt) {
    // The window under the point for hover purposes while another window holds the capture.
    State& s = St();
    // Returns the capture window only while the point lies in its client rectangle. Dragging out
    // of it therefore ends the hover and fires a pending mouse-leave, even though the capture
    // continues. With no capture the result is 0.
    if (s.capture) {
        Window* c = Win(s.capture);
        return c && Contains(ClientRectScreen(*c), pt) ? s.capture : 0;
    }
    return 0;
}

bool CookMove(const RawInput& e, win::MSG* out) {
    State& s = St();
    win::LRESULT hit = win::HTNOWHERE;
    const bool captured = s.capture && Win(s.capture);
    win::HWND target = MouseTarget(e, &hit);
    // While captured, the hover follows geometry rather than MouseTarget, which would always
    // report the capture window.
    UpdateHover(captured ? GeometricWindowAt(e.pt) : target);
    if (!target) return false;
    Window* w = Win(target);
    if (!w || !EnabledChain(*w)) return false;
    // WM_SETCURSOR goes only to uncaptured targets. The target is looked up again afterwards
    // because the handler may destroy it.
    if (!captured) {
        Send(target, win::WM_SETCURSOR, target,
             win::MAKELPARAM(static_cast<int>(hit), win::WM_MOUSEMOVE));
        if (!Win(target)) return false;
    }
    out->hwnd = target;
    // Client moves carry key flags and client coordinates; non-client moves carry the hit code and
    // screen coordinates.
    if (hit == win::HTCLIENT) {
        out->message = win::WM_MOUSEMOVE;
        out->wParam = MouseKeys();
        out->lParam = ClientLParam(target, e.pt);
    } else {
        out->message = win::WM_NCMOUSEMOVE;
        out->wParam = static_cast<win::WPARAM>(hit);
        out->lParam = win::MAKELPARAM(e.pt.x, e.pt.y);
    }
    return true;
}

bool CookButton(const RawInput& e, win::MSG* out) {
    State& s = St();
    // Read before the key table changes, so it tells whether this press is the first button down.
    // That decides the press window and the implicit capture below.
    const bool buttonsBefore = AnyButtonDown();
    // Updated before the message is built, so the key flags of a button-down include that button
    // and those of a button-up exclude it.
    SetKey(s.syncKeys, ButtonVk(e.button), e.down);
    // Any click ends an Alt press that stood alone.
    s.altAlone = false;
    win::LRESULT hit = win::HTNOWHERE;
    // Computed before a release clears the capture, so the button-up still goes to the capturing
    // window as client input.
    const win::HWND target = MouseTarget(e, &hit);
    const ButtonMessages bm = MessagesFor(e.button);

    if (!e.down) {
        // The implicit capture ends with the last button, before the button-up is delivered,
        // so the handler of that message can take the capture again.
        const bool last = !AnyButtonDown();
        if (last) {
            // The capture is released only if the window that got the first press holds it; a
            // capture set on another window survives. An implicit capture ends silently, while an
            // explicit one receives WM_CAPTURECHANGED.
            if (s.capture && s.capture == s.pressWindow) {
                const win::HWND old = s.capture;
                const bool explicitCapture = !s.captureImplicit;
                s.capture = 0;
                s.captureImplicit = false;
                s.driver->CaptureMouse(0);
                if (explicitCapture) Send(old, win::WM_CAPTURECHANGED, 0, 0);
            }
            s.pressWindow = 0;
        }
        if (!target || !Win(target)) return false;
        Window* w = Win(target);
        if (!EnabledChain(*w)) return false;
        out->hwnd = target;
        if (hit == win::HTCLIENT) {
            out->message = bm.up;
            out->wParam = MouseKeys();
            out->lParam = ClientLParam(target, e.pt);
        } else {
            out->message = bm.ncUp;
            out->wParam = static_cast<win::WPARAM>(hit);
            out->lParam = win::MAKELPARAM(e.pt.x, e.pt.y);
        }
        return true;
    }

    if (!target) return false;
    Window* w = Win(target);
    if (!w) return false;
    if (!EnabledChain(*w)) {
        // A click on a window disabled by a modal popup brings the popup forward.
        if (Window* d = Win(s.desktop)) {
            const win::HWND root = RootOf(target);
            // Activates the first window in the desktop's child order that the clicked root owns
            // and that is visible, enabled and of the default role. The click itself is dropped
            // either way.
            for (win::HWND h : d->children) {
                Window* o = Win(h);
                if (o && o->owner == root && o->Visible() && o->Enabled() &&
                    o->role == WindowRole::Default) {
                    win::SetActiveWindow(h);
                    break;
                }
            }
        }
        return false;
    }
    const win::HWND root = RootOf(target);
    const bool captured = s.capture != 0;
    const win::UINT downMsg = hit == win::HTCLIENT ? bm.down : bm.ncDown;

    // Activation is considered only for a click into an inactive root while nothing holds the
    // capture. It is never considered for no-activate windows or for other roles.
    if (root && root != s.active && !captured) {
        Window* rw = Win(root);
        if (rw && !(rw->exStyle & win::WS_EX_NOACTIVATE) && rw->role == WindowRole::Default) {
            const win::LRESULT ma = Send(target, win::WM_MOUSEACTIVATE, root,
                                         win::MAKELPARAM(static_cast<int>(hit), downMsg));
            // MA_ACTIVATEANDEAT raises and activates the root and then drops the click, and
            // MA_NOACTIVATEANDEAT drops it without activating. Any other reply except MA_ACTIVATE
            // lets the click through without activation.
            if (ma == win::MA_ACTIVATE || ma == win::MA_ACTIVATEANDEAT) {
                if (Window* r = Win(root)) {
                    RaiseTopLevel(*r);
                    if (r->native) s.driver->RaiseNativeWindow(root, true);
                    ActivateTopLevel(root, win::WA_CLICKACTIVE);
                }
            }
            if (ma == win::MA_ACTIVATEANDEAT || ma == win::MA_NOACTIVATEANDEAT) return false;
            // The target is looked up again because activation handlers may have destroyed it.
            if (!Win(target)) return false;
        }
    }
    if (!captured) {
        Send(target, win::WM_SETCURSOR, target, win::MAKELPARAM(static_cast<int>(hit), downMsg));
        if (!(w = Win(target))) return false;
    }

    win::UINT msg = downMsg;
    // Non-client clicks always qualify for double clicks; client clicks qualify only for classes
    // with CS_DBLCLKS.
    const bool dblClass = hit != win::HTCLIENT || (w->cls->style & win::CS_DBLCLKS);
    const std::uint64_t dt = e.time - s.lastClickTime;
    // Example: with a 500 ms limit and an SM_CXDOUBLECLK of 4, a second left press on the same
    // window 300 ms later and 2 pixels away becomes a double click. A metric of 0 or 1 gives a
    // tolerance of 0, so the press must land on the same pixel. A right press never pairs with a
    // left one, because their down messages differ.
    if (dblClass && s.lastClickWindow == target && s.lastClickMessage == downMsg &&
        dt <= s.doubleClickTime &&
        std::abs(e.pt.x - s.lastClickPt.x) <=
            std::max(1, win::GetSystemMetrics(win::SM_CXDOUBLECLK)) / 2 &&
        std::abs(e.pt.y - s.lastClickPt.y) <=
            std::max(1, win::GetSystemMetrics(win::SM_CYDOUBLECLK)) / 2) {
        msg = hit == win::HTCLIENT ? bm.dbl : bm.ncDbl;
        s.lastClickWindow = 0;  // a third click starts over
    } else {
        // Any press that is not a double click becomes the first click of a possible pair.
        s.lastClickWindow = target;
        s.lastClickMessage = downMsg;
        s.lastClickTime = e.time;
        s.lastClickPt = e.pt;
    }

    // Only the first button of a chord records the press window, which the release path compares
    // against the capture.
    if (!buttonsBefore) s.pressWindow = target;
    // Implicit capture starts only for a client-area first press while no capture is held, and the
    // driver is given the root window.
    if (hit == win::HTCLIENT && !s.capture && !buttonsBefore) {
        s.capture = target;
        s.captureImplicit = true;
        s.driver->CaptureMouse(root);
    }
    out->hwnd = target;
    out->message = msg;
    if (hit == win::HTCLIENT) {
        out->wParam = MouseKeys();
        out->lParam = ClientLParam(target, e.pt);
    } else {
        out->wParam = static_cast<win::WPARAM>(hit);
        out->lParam = win::MAKELPARAM(e.pt.x, e.pt.y);
    }
    return true;
}

bool CookWheel(const RawInput& e, win::MSG* out) {
    State& s = St();
    // Wheel input goes to the focus window when there is one, otherwise to the window under the
    // pointer.
    win::HWND target = s.focus && Win(s.focus) ? s.focus : 0;
    if (!target) {
        win::LRESULT hit;
        target = MouseTarget(e, &hit);
    }
    Window* w = Win(target);
    if (!w || !EnabledChain(*w)) return false;
    out->hwnd = target;
    out->message = win::WM_MOUSEWHEEL;
    // The high word of wParam holds the wheel delta and the low word the key flags. lParam stays
    // in screen coordinates even for client hits.
    out->wParam = win::MAKEWPARAM(static_cast<int>(MouseKeys()), e.delta);
    out->lParam = win::MAKELPARAM(e.pt.x, e.pt.y);
    return true;
}

// The window keyboard input goes to, and whether it arrives as system keys (no focus).
win::HWND KeyTarget(bool* sys) {
    State& s = St();
    *sys = false;
    Window* f = Win(s.focus);
    // A focus window inside a disabled chain makes the key drop, with no fallback to the active
    // window.
    if (f) return EnabledChain(*f) ? s.focus : 0;
    Window* a = Win(s.active);
    if (a && EnabledChain(*a)) {
        *sys = true;
        return s.active;
    }
    return 0;
}

bool CookKey(const RawInput& e, win::MSG* out) {
    State& s = St();
    const bool wasDown = Down(s.syncKeys, e.vk);
    SetKey(s.syncKeys, e.vk, e.down);
    // altAlone stays true only while Alt has been pressed with no other key down since. An Alt
    // repeat keeps the earlier value, and any other key press clears it.
    if (e.down) s.altAlone = e.vk == win::VK_MENU ? (!wasDown || s.altAlone) : false;
    bool noFocus = false;
    const win::HWND target = KeyTarget(&noFocus);
    if (!target) return false;
    const bool alt = Down(s.syncKeys, win::VK_MENU);
    const bool ctrl = Down(s.syncKeys, win::VK_CONTROL);
    // Example: Alt+F gives WM_SYSKEYDOWN and Ctrl+Alt+F gives WM_KEYDOWN. F10 is always a system
    // key, and with no focus window every key is.
    const bool sys =
        noFocus || (alt && !ctrl) || e.vk == win::VK_F10 || (e.vk == win::VK_MENU && !ctrl);
    // Bit 0 holds a repeat count of one. The previous-state bit marks auto-repeats and every
    // release.
    win::LPARAM lp = 1;
    if (alt) lp |= win::KF_ALTDOWN_BIT;
    if (e.down && wasDown) lp |= win::KF_REPEAT_BIT;
    if (!e.down) lp |= win::KF_REPEAT_BIT | win::KF_UP_BIT;
    if (e.textSeparate) lp |= win::KF_TEXT_SEPARATE_BIT;
    out->hwnd = target;
    out->message = e.down ? (sys ? win::WM_SYSKEYDOWN : win::WM_KEYDOWN)
                          : (sys ? win::WM_SYSKEYUP : win::WM_KEYUP);
    out->wParam = e.vk;
    out->lParam = lp;
    return true;
}

bool CookChar(const RawInput& e, win::MSG* out) {
    bool noFocus = false;
    const win::HWND target = KeyTarget(&noFocus);
    // Characters are dropped when there is no focus window, rather than going to the active
    // window.
    if (!target || noFocus) return false;
    out->hwnd = target;
    out->message = win::WM_CHAR;
    out->wParam = e.ch;
    out->lParam = 1;
    return true;
}

void PushInput(RawInput e) {
    EnsureInit();
    // The time is stamped when the event is queued, so double-click intervals measure arrival
    // rather than cooking.
    e.time = St().driver->NowMs();
    St().input.push_back(e);
}

}  // namespace

// Pops one raw event per call. False means the event produced no message, though it is still
// consumed. Key and character events take the last pointer position, since they carry none.
bool CookInput(win::MSG* out) {
    State& s = St();
    if (s.input.empty()) return false;
    const RawInput e = s.input.front();
    s.input.pop_front();
    *out = {};
    out->time = static_cast<win::DWORD>(e.time);
    out->pt = e.pt;
    switch (e.kind) {
        case RawInput::Kind::Move:
            return CookMove(e, out);
        case RawInput::Kind::Button:
            return CookButton(e, out);
        case RawInput::Kind::Wheel:
            return CookWheel(e, out);
        case RawInput::Kind::Key:
            out->pt = s.cursorPos;
            return CookKey(e, out);
        case RawInput::Kind::Char:
            out->pt = s.cursorPos;
            return CookChar(e, out);
    }
    return false;
}

// A null hwnd deactivates, and an hwnd that no longer resolves is ignored. The old window is
// deactivated first, with the new window in lParam. The new window is activated only if no handler
// has meanwhile made another window active.
void ActivateTopLevel(win::HWND hwnd, win::WORD how, bool fromNative) {
    State& s = St();
    if (hwnd && !Win(hwnd)) return;
    if (s.active == hwnd) return;
    const win::HWND old = Win(s.active) ? s.active : 0;
    s.active = hwnd;
    // A press in one window does not hold the mouse once another window is activated.
    if (s.captureImplicit && hwnd && RootOf(s.capture) != hwnd) {
        s.capture = 0;
        s.captureImplicit = false;
        s.driver->CaptureMouse(0);
    }
    if (old) {
        Send(old, win::WM_NCACTIVATE, win::FALSE, 0);
        Send(old, win::WM_ACTIVATE, win::MAKEWPARAM(win::WA_INACTIVE, 0),
             static_cast<win::LPARAM>(hwnd));
    }
    if (hwnd && s.active == hwnd && Win(hwnd)) {
        // The display's keyboard focus follows, so that keys typed next reach this window
        // even where no window manager moves it (after a dialog closes, on a bare X server).
        if (Window* w = Win(hwnd); !fromNative && w->native && w->Visible())
            s.driver->FocusNativeWindow(hwnd);
        Send(hwnd, win::WM_NCACTIVATE, win::TRUE, 0);
        Send(hwnd, win::WM_ACTIVATE, win::MAKEWPARAM(how, 0), static_cast<win::LPARAM>(old));
    }
    // Deactivating to no window also drops the focus if it lay inside the old window.
    if (!hwnd && old && IsSelfOrDescendant(old, s.focus)) win::SetFocus(0);
}

// Prefers the owner of the leaving window, then the first eligible desktop child in child order.
// If none qualifies, activation is cleared.
void ActivateAnotherThan(win::HWND leaving) {
    State& s = St();
    auto eligible = [&](win::HWND h) {
        Window* w = Win(h);
        return w && h != leaving && !w->destroying && w->Visible() && w->Enabled() &&
               w->role == WindowRole::Default && !(w->exStyle & win::WS_EX_NOACTIVATE) &&
               IsTopLevel(*w);
    };
    win::HWND next = 0;
    if (Window* lw = Win(leaving); lw && eligible(lw->owner)) next = lw->owner;
    if (!next) {
        if (Window* d = Win(s.desktop)) {
            for (win::HWND h : d->children) {
                if (eligible(h)) {
                    next = h;
                    break;
                }
            }
        }
    }
    ActivateTopLevel(next, win::WA_ACTIVE);
}

void ForgetSubtree(win::HWND root) {
    State& s = St();
    // Handles that no longer resolve count as inside, so stale references are cleared as well.
    auto in = [&](win::HWND h) { return h && (IsSelfOrDescendant(root, h) || !Win(h)); };
    if (in(s.capture)) {
        s.capture = 0;
        s.captureImplicit = false;
        s.driver->CaptureMouse(0);
    }
    if (in(s.pressWindow)) s.pressWindow = 0;
    if (in(s.hover)) s.hover = 0;
    if (in(s.trackLeave)) s.trackLeave = 0;
    if (in(s.lastClickWindow)) s.lastClickWindow = 0;
    if (in(s.focus)) {
        const win::HWND old = s.focus;
        s.focus = 0;
        Window* ow = Win(old);
        // A window that is being destroyed is not sent WM_KILLFOCUS.
        if (ow && !ow->destroying) Send(old, win::WM_KILLFOCUS, 0, 0);
    }
    // A child that is active is simply cleared. An active top-level window hands activation on
    // instead; if the replacement is still in the dying subtree, or the handle no longer resolves,
    // active is cleared.
    if (in(s.active)) {
        Window* aw = Win(s.active);
        if (aw && !IsTopLevel(*aw)) {
            s.active = 0;
        } else if (aw) {
            ActivateAnotherThan(s.active);
            if (in(s.active)) s.active = 0;
        } else {
            s.active = 0;
        }
    }
}

}  // namespace user::detail

// ---- Calls from drivers ----------------------------------------------------------------------

namespace user {

using namespace detail;

// Records the cursor position at once, so GetCursorPos reflects it before the event is cooked.
void InputMouseMove(win::POINT screen, win::HWND nativeWindow) {
    RawInput e;
    e.kind = RawInput::Kind::Move;
    e.pt = screen;
    e.native = nativeWindow;
    St().cursorPos = screen;
    PushInput(e);
}

void InputMouseButton(MouseButton button, bool down, win::POINT screen, win::HWND nativeWindow) {
    RawInput e;
    e.kind = RawInput::Kind::Button;
    e.pt = screen;
    e.native = nativeWindow;
    e.button = button;
    e.down = down;
    St().cursorPos = screen;
    // The asynchronous table changes when the event arrives, while the synchronous one changes
    // when it is cooked. GetAsyncKeyState reads the first and GetKeyState the second.
    SetKey(St().asyncKeys, ButtonVk(button), down);
    PushInput(e);
}

void InputMouseWheel(int delta, win::POINT screen, win::HWND nativeWindow) {
    RawInput e;
    e.kind = RawInput::Kind::Wheel;
    e.pt = screen;
    e.native = nativeWindow;
    e.delta = delta;
    PushInput(e);
}

void InputKey(win::UINT vk, bool down, bool textSeparate) {
    // Codes of 0 and those above 0xFE are ignored.
    if (vk == 0 || vk > 0xFE) return;
    State& s = St();
    // The generic Shift, Ctrl and Alt codes follow their left and right keys.
    win::UINT generic = vk;
    // Only the generic code is recorded and sent, so the left and right codes are not stored in
    // the key tables here or placed in wParam.
    if (vk == win::VK_LSHIFT || vk == win::VK_RSHIFT) generic = win::VK_SHIFT;
    if (vk == win::VK_LCONTROL || vk == win::VK_RCONTROL) generic = win::VK_CONTROL;
    if (vk == win::VK_LMENU || vk == win::VK_RMENU) generic = win::VK_MENU;
    SetKey(s.asyncKeys, generic, down);
    RawInput e;
    e.kind = RawInput::Kind::Key;
    e.vk = generic;
    e.down = down;
    e.textSeparate = textSeparate;
    PushInput(e);
}

void InputText(std::string_view utf8) {
    // Each byte of the ANSI conversion becomes its own character event. The unsigned cast keeps
    // bytes above 0x7F from turning negative in wParam.
    for (char c : core::Utf8ToAnsi(utf8)) {
        RawInput e;
        e.kind = RawInput::Kind::Char;
        e.ch = static_cast<unsigned char>(c);
        PushInput(e);
    }
}

// True while raw events wait to be cooked or the cooked queue is not empty.
bool HasPendingInput() {
    return !St().input.empty() || !St().cooked.empty();
}

}  // namespace user

// ---- The calls programs make -----------------------------------------------------------------

namespace win {

using namespace user::detail;

HWND SetCapture(HWND hwnd) {
    if (!OnUiThread()) return 0;
    State& s = St();
    if (!Win(hwnd)) return 0;
    const HWND old = Win(s.capture) ? s.capture : 0;
    // Setting the current capture again only turns an implicit capture into an explicit one.
    if (old == hwnd) {
        s.captureImplicit = false;
        return old;
    }
    s.capture = hwnd;
    s.captureImplicit = false;
    s.driver->CaptureMouse(RootOf(hwnd));
    // The previous holder learns of the change, with the new window in lParam.
    if (old) Send(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(hwnd));
    return old;
}

// Returns TRUE on the UI thread even when nothing held the capture. The driver and the window are
// told only if something did.
BOOL ReleaseCapture() {
    if (!OnUiThread()) return FALSE;
    State& s = St();
    const HWND old = Win(s.capture) ? s.capture : 0;
    s.capture = 0;
    s.captureImplicit = false;
    if (old) {
        s.driver->CaptureMouse(0);
        Send(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture() {
    State& s = St();
    return Win(s.capture) ? s.capture : 0;
}

HWND SetFocus(HWND hwnd) {
    if (!OnUiThread()) return 0;
    State& s = St();
    const HWND old = Win(s.focus) ? s.focus : 0;
    if (hwnd == 0) {
        s.focus = 0;
        if (old) Send(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = Win(hwnd);
    if (!w || w->destroying || !EnabledChain(*w)) return 0;
    if (hwnd == old) return old;
    const HWND root = RootOf(hwnd);
    // The root is activated before the focus moves. The focus is read again afterwards because
    // activation handlers may have moved it, and hwnd is rechecked after each message since
    // handlers may destroy it.
    if (root && root != s.active) {
        ActivateTopLevel(root, WA_ACTIVE);
        if (!Win(hwnd)) return 0;
    }
    const HWND current = Win(s.focus) ? s.focus : 0;
    if (current == hwnd) return old;
    if (current) {
        Send(current, WM_KILLFOCUS, static_cast<WPARAM>(hwnd), 0);
        if (!Win(hwnd)) return 0;
    }
    s.focus = hwnd;
    Send(hwnd, WM_SETFOCUS, static_cast<WPARAM>(current), 0);
    // Returns the focus as it was on entry, not the one replaced after activation.
    return old;
}

HWND GetFocus() {
    State& s = St();
    return Win(s.focus) ? s.focus : 0;
}

HWND SetActiveWindow(HWND hwnd) {
    if (!OnUiThread()) return 0;
    State& s = St();
    const HWND root = RootOf(hwnd);
    if (!root) return 0;
    const HWND old = Win(s.active) ? s.active : 0;
    // Raises the root in the window stack, and on the display as well for a visible native root,
    // before activating it.
    if (Window* r = Win(root)) {
        RaiseTopLevel(*r);
        if (r->native && r->Visible()) s.driver->RaiseNativeWindow(root, true);
    }
    ActivateTopLevel(root, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow() {
    State& s = St();
    return Win(s.active) ? s.active : 0;
}

BOOL SetForegroundWindow(HWND hwnd) {
    // Succeeds when a previous active window was returned, or when the root is now active. The
    // second check covers activation from a state with no active window.
    return SetActiveWindow(hwnd) || GetActiveWindow() == RootOf(hwnd);
}
HWND GetForegroundWindow() {
    return GetActiveWindow();
}

SHORT GetKeyState(int vk) {
    const std::uint8_t k = St().syncKeys[vk & 0xFF];
    // Example: a key held with its toggle set gives 0x8001, and the toggle alone gives 1.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
    const std::uint8_t k = St().asyncKeys[vk & 0xFF];
    // Reports only the pressed bit, from the table updated as the driver delivers input.
    return static_cast<SHORT>((k & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    EnsureInit();
    *pt = St().cursorPos;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    if (!OnUiThread()) return FALSE;
    EnsureInit();
    // Only the driver is asked to move the pointer; cursorPos is not changed here.
    St().driver->WarpMouse({x, y});
    return TRUE;
}

UINT GetDoubleClickTime() {
    return St().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT ms) {
    // A value of 0 restores 500 ms.
    St().doubleClickTime = ms ? ms : 500;
    return TRUE;
}

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) {
    if (!track || !OnUiThread()) return FALSE;
    State& s = St();
    // A query reports the single tracked window, if any.
    if (track->dwFlags & TME_QUERY) {
        track->dwFlags = s.trackLeave ? TME_LEAVE : 0;
        track->hwndTrack = s.trackLeave;
        return TRUE;
    }
    if (!Win(track->hwndTrack)) return FALSE;
    if (track->dwFlags & TME_CANCEL) {
        // A cancel clears tracking only if it names the tracked window.
        if ((track->dwFlags & TME_LEAVE) && s.trackLeave == track->hwndTrack) s.trackLeave = 0;
        return TRUE;
    }
    if (track->dwFlags & TME_LEAVE) {
        Window* w = Win(track->hwndTrack);
        // If the pointer is already outside the client area, WM_MOUSELEAVE is posted at once.
        // Otherwise the window becomes the tracked one, and also the hover if none is recorded, so
        // that UpdateHover can notice the pointer leaving.
        if (!Contains(ClientRectScreen(*w), s.cursorPos)) {
            PostMessageA(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        } else {
            s.trackLeave = track->hwndTrack;
            if (!s.hover) s.hover = track->hwndTrack;
        }
    }
    return TRUE;
}

}  // namespace win
