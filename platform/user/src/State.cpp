/*
 * A single State is made on first use and never freed, with helpers to check the UI thread and
 * look up windows. EnsureInit does its work once. It binds the UI thread to its first caller and
 * falls back to a NullDriver when none is installed. It sizes the GDI screen, then creates a
 * desktop window that covers the screen and centres the cursor. Last, it installs the DC provider
 * and the tooltip class.
 */
#include "State.h"

#include "Internal.h"
#include "NullDriver.h"
#include "gdi/GdiPlatform.h"

namespace user::detail {

State& St() {
    static State* state = new State;  // never destroyed: worker threads may still post at exit
    return *state;
}

bool OnUiThread() {
    const std::thread::id ui = St().uiThread.load();
    // Until a UI thread is recorded, every thread passes this check.
    return ui == std::thread::id() || ui == std::this_thread::get_id();
}

Window* Win(win::HWND hwnd) {
    return hwnd ? St().windows.Get(hwnd) : nullptr;
}

void EnsureInit() {
    State& s = St();
    // A non-zero desktop handle marks that setup is finished, so later calls return at once.
    if (s.desktop) return;
    if (s.uiThread.load() == std::thread::id()) s.uiThread = std::this_thread::get_id();
    if (!s.driver) {
        s.driver = std::make_unique<NullDriver>();
        s.posted.SetWaker(s.driver.get());
    }
    const win::SIZE screen = s.driver->ScreenSize();
    gdi::SetScreenSize(screen.cx, screen.cy);

    win::WNDCLASSEXA desktopClass;
    desktopClass.lpfnWndProc = win::DefWindowProcA;
    desktopClass.lpszClassName = "#32769";
    // The class brush follows the usual convention of a system colour index plus one.
    desktopClass.hbrBackground = static_cast<win::HBRUSH>(win::COLOR_BACKGROUND + 1);
    WindowClass* cls = s.classes.Add(desktopClass, true);

    auto w = std::make_unique<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->style = win::WS_VISIBLE | win::WS_CLIPCHILDREN | win::WS_CLIPSIBLINGS;
    w->rect = {0, 0, screen.cx, screen.cy};
    w->created = true;
    Window* raw = w.get();
    s.desktop = s.windows.Add(std::move(w));
    // The handle exists only after the table has taken the window, so it is stored afterwards.
    raw->hwnd = s.desktop;
    cls->windows++;
    s.cursorPos = {screen.cx / 2, screen.cy / 2};

    InstallDCProvider();
    RegisterToolTipClass();
}

}  // namespace user::detail
