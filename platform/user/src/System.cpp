// Installing drivers, clipboard, accounting and the reset between tests.
#include "Internal.h"
#include "gdi/GdiPlatform.h"

namespace user {

using namespace detail;

void SetDisplayDriver(std::unique_ptr<DisplayDriver> driver) {
    // A null driver, or a call made off the UI thread, is ignored.
    if (!driver || !OnUiThread()) return;
    EnsureInit();
    State& s = St();
    Window* d = Win(s.desktop);
    // Native windows are torn down while the driver that made them is still alive.
    for (win::HWND h : d->children) {
        if (Window* w = Win(h)) DestroyNative(*w);
    }
    // The posted queue's waker is switched to the new driver before the old one is released below.
    s.posted.SetWaker(driver.get());
    std::unique_ptr<DisplayDriver> old = std::move(s.driver);
    s.driver = std::move(driver);
    old.reset();
    const win::SIZE screen = s.driver->ScreenSize();
    gdi::SetScreenSize(screen.cx, screen.cy);
    d->rect = {0, 0, screen.cx, screen.cy};
    // Visible top-level windows get new native windows from bottom to top, and each is repainted
    // in full.
    for (win::HWND h : VisibleTopLevelsBottomToTop()) {
        Window* w = Win(h);
        if (!w) continue;
        CreateNative(*w);
        s.driver->SetNativeVisible(h, true, false);
        // The dirty area is in window coordinates: a window at {100,50,400,250} marks
        // {0,0,300,200}.
        AddDirty(*w, {0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top});
    }
    ApplyCursor(s.cursor);
}

DisplayDriver& Driver() {
    EnsureInit();
    return *St().driver;
}

std::uint64_t NowMs() {
    return Driver().NowMs();
}

long long MsUntilNextTimer() {
    return St().timers.MsUntilNext(Driver().NowMs());
}

bool GetClipboardText(std::string* utf8) {
    if (!utf8 || !OnUiThread()) return false;
    return Driver().GetClipboardText(utf8);
}

bool SetClipboardText(std::string_view utf8) {
    if (!OnUiThread()) return false;
    return Driver().SetClipboardText(std::string(utf8));
}

LiveCounts Live() {
    State& s = St();
    LiveCounts c;
    // The desktop is not counted as a live window.
    c.windows = s.windows.LiveCount() - (s.desktop ? 1 : 0);
    c.timers = s.timers.Count();
    c.windowDCs = LiveWindowDCs();
    return c;
}

void ResetForTests() {
    if (!OnUiThread()) return;
    EnsureInit();
    State& s = St();
    // The guard stops the loop after 1000 passes if destroying windows does not empty the child
    // list.
    for (int guard = 0; guard < 1000; ++guard) {
        Window* d = Win(s.desktop);
        if (!d || d->children.empty()) break;
        const win::HWND h = d->children.front();
        if (!win::DestroyWindow(h)) {
            // A window stuck half-destroyed is unlinked so the loop moves on.
            if (Window* w = Win(h)) Unlink(*w);
        }
    }
    win::DestroyCaret();
    ReleaseAllDCs();
    s.timers.Clear();
    s.posted.Clear();
    s.input.clear();
    s.cooked.clear();
    // Every handle that refers to input is cleared, since the windows it named are gone.
    s.capture = s.pressWindow = s.hover = s.trackLeave = s.lastClickWindow = 0;
    s.captureImplicit = false;
    s.focus = s.active = 0;
    std::fill(std::begin(s.asyncKeys), std::end(s.asyncKeys), 0);
    std::fill(std::begin(s.syncKeys), std::end(s.syncKeys), 0);
    s.altAlone = false;
    s.doubleClickTime = 500;
    s.lastClickTime = 0;
    s.cursor = 0;
    s.cursorShowCount = 0;
    s.messageTime = 0;
    s.messagePt = {};
    const win::SIZE screen = s.driver->ScreenSize();
    // The cursor goes back to the screen centre, as in EnsureInit.
    s.cursorPos = {screen.cx / 2, screen.cy / 2};
    s.classes.RemoveProgramClasses();
}

}  // namespace user
