// The caret: drawn by inverting its block on the window's DC, blinking on a thread timer.
#include "Internal.h"

namespace user::detail {
namespace {

// Every caret call shares this one record, and hwnd 0 means no caret exists. hideCount counts
// hides not yet matched by ShowCaret; it starts at 1, so a new caret stays hidden until the first
// ShowCaret. on says whether the inverted block is on screen now, so each Toggle flips it.
struct Caret {
    win::HWND hwnd = 0;
    int width = 0;
    int height = 0;
    bool grey = false;
    win::POINT pos;
    int hideCount = 1;  // shown when 0
    bool on = false;    // currently drawn
    win::UINT_PTR timer = 0;
    win::UINT blinkMs = 530;
};

// A function-local static, built on first use.
Caret& TheCaret() {
    static Caret caret;
    return caret;
}

// Inverting the same block twice restores its pixels, so one call both draws and erases. The on
// flag flips only after a DC was obtained, so a failed GetDC leaves the state unchanged.
void Toggle() {
    Caret& c = TheCaret();
    const win::HDC hdc = win::GetDC(c.hwnd);
    if (!hdc) return;
    if (c.grey) {
        // The grey caret XORs the grey stock brush into the block; the previous brush is selected
        // back so the window's DC is left as it was.
        const win::HGDIOBJ old = win::SelectObject(hdc, win::GetStockObject(win::GRAY_BRUSH));
        win::PatBlt(hdc, c.pos.x, c.pos.y, c.width, c.height, win::PATINVERT);
        win::SelectObject(hdc, old);
    } else {
        win::PatBlt(hdc, c.pos.x, c.pos.y, c.width, c.height, win::DSTINVERT);
    }
    win::ReleaseDC(c.hwnd, hdc);
    c.on = !c.on;
}

// Timer ticks are ignored once the caret's window is gone or the caret is hidden.
void Blink(win::HWND, win::UINT, win::UINT_PTR, win::DWORD) {
    Caret& c = TheCaret();
    if (!Win(c.hwnd) || c.hideCount > 0) return;
    Toggle();
}

// Kills any running timer and starts a new one only while the caret is shown, so each blink phase
// starts from now and a hidden caret has no timer.
void RestartBlink() {
    Caret& c = TheCaret();
    if (c.timer) win::KillTimer(0, c.timer);
    c.timer = c.hideCount == 0 ? win::SetTimer(0, 0, c.blinkMs, Blink) : 0;
}

}  // namespace

// Painting draws over the caret's block; it is taken off first and put back after.
void HideCaretForPaint(win::HWND hwnd) {
    Caret& c = TheCaret();
    // Only the caret's own window, and only when the caret is drawn; hideCount is untouched, so
    // ShowCaretAfterPaint can put it back.
    if (c.hwnd == hwnd && c.on) Toggle();
}

void ShowCaretAfterPaint(win::HWND hwnd) {
    Caret& c = TheCaret();
    // The !on test prevents a second inversion, which would erase the caret instead of drawing it.
    if (c.hwnd == hwnd && c.hideCount == 0 && !c.on) Toggle();
}

// Resets every field except the blink time and kills the timer, but does not erase the block:
// DestroyCaret does that first.
void ForgetCaretOf(win::HWND hwnd) {
    Caret& c = TheCaret();
    if (c.hwnd != hwnd) return;
    if (c.timer) win::KillTimer(0, c.timer);
    const win::UINT blink = c.blinkMs;
    c = Caret();
    c.blinkMs = blink;
}

}  // namespace user::detail

namespace win {

using namespace user::detail;

// Any existing caret is erased and replaced. A width or height of 0 or less falls back to the
// border metric. A bitmap value of 1 selects grey; any other value gives solid.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
    if (!OnUiThread() || !Win(hwnd)) return FALSE;
    DestroyCaret();
    Caret& c = TheCaret();
    c.hwnd = hwnd;
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.grey = bitmap == 1;
    c.pos = {0, 0};
    c.hideCount = 1;
    c.on = false;
    return TRUE;
}

BOOL DestroyCaret() {
    Caret& c = TheCaret();
    if (!c.hwnd) return FALSE;
    if (c.on && Win(c.hwnd)) Toggle();
    ForgetCaretOf(c.hwnd);
    return TRUE;
}

// hwnd 0 matches the caret's own window. The call fails once the count is 0, so it never goes
// negative. For example, after CreateCaret (1) and one HideCaret (2), it takes two ShowCaret
// calls; the second one draws the caret and starts blinking.
BOOL ShowCaret(HWND hwnd) {
    Caret& c = TheCaret();
    if (!c.hwnd || (hwnd && hwnd != c.hwnd) || c.hideCount == 0) return FALSE;
    if (--c.hideCount == 0) {
        if (!c.on) Toggle();
        RestartBlink();
    }
    return TRUE;
}

BOOL HideCaret(HWND hwnd) {
    Caret& c = TheCaret();
    if (!c.hwnd || (hwnd && hwnd != c.hwnd)) return FALSE;
    // Only the change from shown to hidden erases the caret and stops the timer; deeper hides just
    // count.
    if (c.hideCount == 0) {
        if (c.on) Toggle();
        ++c.hideCount;
        RestartBlink();
    } else {
        ++c.hideCount;
    }
    return TRUE;
}

BOOL SetCaretPos(int x, int y) {
    Caret& c = TheCaret();
    if (!c.hwnd) return FALSE;
    // An unchanged position returns early and does not reset the blink.
    if (c.pos.x == x && c.pos.y == y) return TRUE;
    const bool wasOn = c.on;
    // The caret is erased at the old position first; inverting at the new position would leave the
    // old block on screen.
    if (wasOn) Toggle();
    c.pos = {x, y};
    if (c.hideCount == 0) {
        // A moved caret shows at once and blinks from there.
        Toggle();
        RestartBlink();
    }
    return TRUE;
}

BOOL GetCaretPos(POINT* pt) {
    if (!pt || !TheCaret().hwnd) return FALSE;
    *pt = TheCaret().pos;
    return TRUE;
}

UINT GetCaretBlinkTime() {
    return TheCaret().blinkMs;
}

BOOL SetCaretBlinkTime(UINT ms) {
    // A zero interval is refused. A running timer restarts with the new period, and a hidden caret
    // picks it up at its next ShowCaret.
    if (ms == 0) return FALSE;
    TheCaret().blinkMs = ms;
    if (TheCaret().timer) RestartBlink();
    return TRUE;
}

}  // namespace win
