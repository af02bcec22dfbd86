#include "hosting/FirstFrameProbe.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "forms/App.h"
#include "hosting/AsyncRead.h"
#include "forms/Form.h"
#include "gdi/GdiPlatform.h"
#include "user/User.h"

namespace forms {

bool FirstFrameProbeRequested() {
    return std::getenv("LQ_FIRST_FRAME_PROBE") != nullptr;
}

int ProbeFirstFrame(Form& form) {
    DoEvents();
    // Pictures the form's controls download belong to its first look (for ten seconds at most).
    // A finished download passes from its worker to the UI queue between two locks, so "none
    // pending" must hold twice, a little apart.
    if (detail::DownloadsStarted()) {
        for (int quiet = 0, i = 0; quiet < 2 && i < 1000; ++i) {
            quiet = detail::DownloadsPending() == 0 ? quiet + 1 : 0;
            usleep(10000);
            DoEvents();
        }
    }
    if (const char* png = std::getenv("LQ_FIRST_FRAME_PNG")) {
        const win::HDC dc = win::GetWindowDC(form.hWnd());
        const bool saved = gdi::SaveBitmapPng(gdi::DCBitmap(dc), png);
        win::ReleaseDC(form.hWnd(), dc);
        if (!saved) return 1;
    }
    std::printf("first frame\n");
    std::fflush(stdout);
    // Leaving at once keeps the measurement to start-up alone.
    _exit(0);
}

}  // namespace forms
