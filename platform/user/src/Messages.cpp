// Sending, posting and retrieving messages; timers; the pumping helpers.
#include <climits>

#include "Internal.h"
#include "Keyboard.h"

namespace user::detail {

namespace {
// A runaway chain of nested sends fails instead of overflowing the stack.
constexpr int kMaxSendDepth = 2000;

// Raises the shared send depth for the lifetime of one Send and lowers it on scope exit, also when
// the window procedure throws, so sendDepth always counts the sends now on the stack.
struct DepthGuard {
    DepthGuard() { ++St().sendDepth; }
    ~DepthGuard() { --St().sendDepth; }
};
}  // namespace

// Returns 0 off the UI thread, for an unknown handle, for a window without a procedure, or once
// 2000 sends are nested; otherwise it calls the procedure directly, with no queue involved.
win::LRESULT Send(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (!OnUiThread()) return 0;
    Window* w = Win(hwnd);
    if (!w || !w->proc || St().sendDepth >= kMaxSendDepth) return 0;
    // The procedure is copied out first so that the call does not read through `w`, which the
    // handler may free.
    const win::WNDPROC proc = w->proc;
    DepthGuard guard;
    // The window may be destroyed by its own handler; nothing here touches it afterwards.
    return proc(hwnd, msg, wParam, lParam);
}

namespace {

// A filter of 0,0 matches every message; otherwise the bounds are inclusive, so a range with min
// above max matches nothing.
bool InRange(win::UINT m, win::UINT min, win::UINT max) {
    return (min == 0 && max == 0) || (m >= min && m <= max);
}

// Tells whether cooking raw input could yield a matching message: the range must overlap client
// mouse, non-client mouse or key messages. A filter of WM_TIMER alone leaves raw input queued and
// uncooked.
bool RangeHasInput(win::UINT min, win::UINT max) {
    if (min == 0 && max == 0) return true;
    if (max < min) return false;
    const bool mouse = !(max < win::WM_MOUSEFIRST || min > win::WM_MOUSELAST) ||
                       !(max < win::WM_NCMOUSEMOVE || min > win::WM_NCMBUTTONDBLCLK);
    const bool keys = !(max < win::WM_KEYFIRST || min > win::WM_KEYLAST);
    return mouse || keys;
}

// A filter of 0 matches every message, -1 matches only messages with no window, and any other
// handle matches that window or one of its descendants.
bool WindowMatches(win::HWND filter, win::HWND h) {
    if (filter == 0) return true;
    if (filter == static_cast<win::HWND>(-1)) return h == 0;
    return h == filter || win::IsChild(filter, h);
}

void Stamp(win::MSG* m) {
    State& s = St();
    m->time = static_cast<win::DWORD>(s.driver->NowMs());
    m->pt = s.cursorPos;
}

// Sources are tried in a fixed order: posted messages, cooked input, WM_QUIT, WM_PAINT, then
// WM_TIMER, so paint and timer messages are made up only when nothing queued matches. `remove`
// decides whether the message found is consumed.
bool PeekInternal(win::MSG* out, win::HWND filter, win::UINT min, win::UINT max, bool remove) {
    EnsureInit();
    State& s = St();
    s.driver->PumpEvents();

    // Posted messages.
    win::MSG m;
    const auto judge = [&](const win::MSG& pm) {
        // A posted message for a window destroyed since posting is discarded rather than skipped,
        // so it cannot stay in the queue; a message with no window is kept.
        if (pm.hwnd != 0 && !Win(pm.hwnd)) return PostQueue::Verdict::Discard;
        if (!WindowMatches(filter, pm.hwnd) || !InRange(pm.message, min, max)) {
            return PostQueue::Verdict::Skip;
        }
        return PostQueue::Verdict::Take;
    };
    if (s.posted.Take(&m, judge, remove)) {
        // A message with a time of 0 gets the current time and cursor position when it is
        // retrieved.
        if (m.time == 0) Stamp(&m);
        *out = m;
        return true;
    }

    // Input, turned into messages as it is reached.
    if (RangeHasInput(min, max)) {
        // CookInput can use up an event without producing a message, so cooking goes on until one
        // message exists or the raw input is used up.
        while (s.cooked.empty() && !s.input.empty()) {
            if (CookInput(&m)) s.cooked.push_back(m);
        }
        while (!s.cooked.empty() && s.cooked.front().hwnd && !Win(s.cooked.front().hwnd)) {
            s.cooked.pop_front();
        }
        if (!s.cooked.empty()) {
            const win::MSG& front = s.cooked.front();
            // Only the front is considered, so a cooked message outside the filter holds back all
            // later input and input stays in order.
            if (WindowMatches(filter, front.hwnd) && InRange(front.message, min, max)) {
                *out = front;
                if (remove) s.cooked.pop_front();
                return true;
            }
        }
    }

    int code = 0;
    // The quit request ignores the window and range filters; it is reported only after matching
    // posted messages and input are exhausted.
    if (s.posted.TakeQuit(&code, remove)) {
        *out = {};
        out->message = win::WM_QUIT;
        out->wParam = static_cast<win::WPARAM>(code);
        Stamp(out);
        return true;
    }

    if (InRange(win::WM_PAINT, min, max)) {
        // For a -1 filter the search runs as if unfiltered, though it never yields WM_PAINT; along
        // the way FindWindowToPaint still sends WM_NCPAINT to windows whose frames are dirty.
        const win::HWND h = FindWindowToPaint(filter == static_cast<win::HWND>(-1) ? 0 : filter);
        if (h && filter != static_cast<win::HWND>(-1)) {
            *out = {};
            out->hwnd = h;
            out->message = win::WM_PAINT;
            Stamp(out);
            return true;
        }
    }

    if (InRange(win::WM_TIMER, min, max) && filter != static_cast<win::HWND>(-1)) {
        const std::uint64_t now = s.driver->NowMs();
        if (Timer* t = s.timers.FirstDue(now, filter)) {
            *out = {};
            out->hwnd = t->hwnd;
            out->message = win::WM_TIMER;
            out->wParam = t->id;
            // The timer's callback travels in lParam; DispatchMessageA checks it against the live
            // timer before calling it.
            out->lParam = reinterpret_cast<win::LPARAM>(t->proc);
            Stamp(out);
            // Only a removing peek reschedules, and from the retrieval time, so missed ticks do
            // not pile up: interval 100, due 1000, retrieved at 1250 makes the next due time 1350.
            if (remove) t->due = now + t->interval;
            return true;
        }
    }
    return false;
}

void Remember(const win::MSG& m) {
    St().messageTime = m.time;
    St().messagePt = m.pt;
}

// Presents pending drawing before sleeping, then waits until the next timer is due, or without
// limit when MsUntilNext is negative; the wait is clamped to INT_MAX milliseconds.
void WaitForMore() {
    State& s = St();
    user::FlushDisplay();
    const long long next = s.timers.MsUntilNext(s.driver->NowMs());
    s.driver->WaitEvents(next < 0 ? -1 : static_cast<int>(std::min<long long>(next, INT_MAX)));
}

}  // namespace
}  // namespace user::detail

namespace win {

using namespace user::detail;

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Send(hwnd, msg, wParam, lParam);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    State& s = St();
    // Only the UI thread can look at windows; a message posted from elsewhere to a window that
    // is gone is dropped when it is reached.
    const bool ui = s.uiThread.load() == std::this_thread::get_id();
    // The window check runs only on the UI thread; posts from other threads are queued unchecked.
    if (ui && hwnd && !Win(hwnd)) return FALSE;
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    s.posted.Post(m);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    St().posted.PostQuit(exitCode);
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg || !OnUiThread()) return FALSE;
    if (!PeekInternal(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0)) {
        // Flushing when nothing is found lets a polling loop's drawing become visible.
        user::FlushDisplay();
        return FALSE;
    }
    if (removeFlags & PM_REMOVE) Remember(*msg);
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    // Returns -1 for a null MSG, a call off the UI thread or a dead filter window, FALSE for
    // WM_QUIT and TRUE otherwise.
    if (!msg || !OnUiThread()) return -1;
    EnsureInit();
    if (hwnd && hwnd != static_cast<HWND>(-1) && !Win(hwnd)) return -1;
    while (!PeekInternal(msg, hwnd, filterMin, filterMax, true)) {
        // A filter window destroyed during the wait, for example by a close handled inside it,
        // ends the loop with -1 instead of waiting forever.
        if (hwnd && hwnd != static_cast<HWND>(-1) && !Win(hwnd)) return -1;
        WaitForMore();
    }
    Remember(*msg);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
    if (!OnUiThread()) return FALSE;
    MSG m;
    while (!PeekInternal(&m, 0, 0, 0, false)) WaitForMore();
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    // Key-up messages report TRUE and other non-key messages FALSE; neither produces a character.
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
        return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    }
    const State& s = St();
    const UINT vk = static_cast<UINT>(msg->wParam);
    // Shift and Ctrl count when held (high bit); Caps Lock counts when toggled on (low bit).
    const bool shift = s.syncKeys[VK_SHIFT] & 0x80;
    const bool ctrl = s.syncKeys[VK_CONTROL] & 0x80;
    const bool caps = s.syncKeys[VK_CAPITAL] & 0x01;
    const int ch = VkToChar(vk, shift, ctrl, caps);
    if (ch == 0) return TRUE;
    // When the display sends typed text on its own, only control characters come from here;
    // Alt combinations never come as text, so their WM_SYSCHAR always does.
    if ((msg->lParam & KF_TEXT_SEPARATE_BIT) && msg->message == WM_KEYDOWN && ch >= 0x20 &&
        ch != 0x7F && !ctrl) {
        return TRUE;
    }
    const UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character is posted, not sent, so it arrives after the current key message has been
    // dispatched; the text bit is cleared from its lParam.
    PostMessageA(msg->hwnd, charMsg, static_cast<WPARAM>(ch), msg->lParam & ~KF_TEXT_SEPARATE_BIT);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !OnUiThread()) return 0;
    State& s = St();
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a proc that belongs to a live timer is called, never an arbitrary lParam.
        const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        // A message left over from a killed or changed timer no longer matches and is ignored.
        if (s.timers.ProcOf(msg->hwnd, msg->wParam) != proc) return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, static_cast<DWORD>(s.driver->NowMs()));
        return 0;
    }
    // Thread messages and timer messages without a callback are not dispatched anywhere and return
    // 0.
    if (!Win(msg->hwnd)) return 0;
    const LRESULT r = Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        // A handler that painted nothing must not be asked again for the same area forever.
        if (Window* w = Win(msg->hwnd); w && NeedsPaint(*w)) {
            w->update = {};
            w->erase = false;
            w->internalPaint = false;
        }
    }
    return r;
}

LONG GetMessageTime() {
    return static_cast<LONG>(St().messageTime);
}

DWORD GetMessagePos() {
    const POINT p = St().messagePt;
    return static_cast<DWORD>(MAKELPARAM(p.x, p.y));
}

BOOL MessageBeep(UINT) {
    return TRUE;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (!OnUiThread()) return 0;
    EnsureInit();
    if (hwnd && !Win(hwnd)) return 0;
    State& s = St();
    const UINT_PTR r = s.timers.Set(hwnd, id, elapseMs, proc, s.driver->NowMs());
    // Waking the driver lets a wait return so that its timeout can be recomputed with the new
    // timer included.
    s.driver->Wake();
    return r;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    if (!OnUiThread()) return FALSE;
    return St().timers.Kill(hwnd, id) ? TRUE : FALSE;
}

}  // namespace win

namespace user {

using namespace detail;

// Returns false on WM_QUIT and posts it again so that an outer message loop also sees it.
bool PumpPending() {
    win::MSG m;
    // A bound on one pump, so a timer whose handler outlasts its interval cannot keep it going.
    for (int i = 0; i < 100000 && win::PeekMessageA(&m, 0, 0, 0, win::PM_REMOVE); ++i) {
        if (m.message == win::WM_QUIT) {
            win::PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        win::TranslateMessage(&m);
        win::DispatchMessageA(&m);
    }
    return true;
}

// `done` is checked before each message; a WM_QUIT is posted again for the outer loop, and both
// quit and error return false.
bool ModalLoop(const std::function<bool()>& done) {
    win::MSG m;
    while (!done()) {
        const win::BOOL r = win::GetMessageA(&m, 0, 0, 0);
        if (r == 0) {
            win::PostQuitMessage(static_cast<int>(m.wParam));
            return false;
        }
        if (r == -1) return false;
        win::TranslateMessage(&m);
        win::DispatchMessageA(&m);
    }
    return true;
}

}  // namespace user
