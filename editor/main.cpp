// Linkquill: creates and edits Internet shortcut (.url) files.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "Linkquill.h"
#include "display/Display.h"
#include "forms/App.h"
#include "frmLinkquill.h"
#include "gdi/GdiPlatform.h"
#include "shell/Paths.h"
#include "user/User.h"

namespace {

// LQ_FIRST_FRAME_PROBE: show the window, paint it once, say so on stdout and leave at once
// (start-up measurements and smoke tests); LQ_FIRST_FRAME_PNG also saves what was painted.
int ProbeFirstFrame(linkquill::Linkquill& app) {
    app.Start();
    forms::DoEvents();
    if (const char* png = std::getenv("LQ_FIRST_FRAME_PNG")) {
        const win::HDC dc = win::GetWindowDC(app.Main().hWnd());
        const bool saved = gdi::SaveBitmapPng(gdi::DCBitmap(dc), png);
        win::ReleaseDC(app.Main().hWnd(), dc);
        if (!saved) return 1;
    }
    std::printf("first frame\n");
    std::fflush(stdout);
    _exit(0);
}

}  // namespace

int main() {
    display::InstallDefaultDriver();
    shell::EnsureDriveC();
    forms::SetAppTitle("Linkquill");
    linkquill::Linkquill app;
    if (std::getenv("LQ_FIRST_FRAME_PROBE")) return ProbeFirstFrame(app);
    return app.Run();
}
