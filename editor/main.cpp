// Linkquill: creates and edits Internet shortcut (.url) files.
//
//   linkquill [FILE.url]
//   linkquill --open FILE.url
//
// With a file, that shortcut is loaded for editing at start, as Edit would load it. With
// --open, its link is opened in the browser instead (the file manager's double click).
#include <cstdio>
#include <cstring>
#include <string>

#include "Linkquill.h"
#include "OpenLink.h"
#include "display/Display.h"
#include "forms/App.h"
#include "forms/MsgBox.h"
#include "hosting/FirstFrameProbe.h"
#include "frmLinkquill.h"
#include "shell/Paths.h"

namespace {

constexpr const char* kUsage =
    "usage: linkquill [FILE.url]\n"
    "       linkquill --open FILE.url\n"
    "Creates and edits Internet shortcut (.url) files. With a file, opens it for editing.\n"
    "  --open FILE  open the shortcut's link in the web browser instead; only http, https,\n"
    "               ftp and mailto links are opened, anything else is refused (status 1)\n"
    "  --help       show this and exit\n"
    "  --version    show the version and exit\n";

// A refused link is shown in a message box too where there is a screen to show it on: the
// file manager that started us shows no standard error.
void TellOnScreen(const std::string& message) {
    if (display::ChooseBackend() != display::Backend::Sdl) return;
    user::DisplayDriver* driver = display::InstallDefaultDriver();
    if (dynamic_cast<display::HeadlessDriver*>(driver)) return;
    forms::SetAppTitle("Linkquill");
    forms::MsgBox(message, forms::vbExclamation, "Oops!");
}

}  // namespace

int main(int argc, char** argv) {
    std::string shortcut;
    bool options = true;
    bool open = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (options && std::strcmp(arg, "--") == 0) {
            options = false;
        } else if (options && (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0)) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (options && std::strcmp(arg, "--version") == 0) {
            std::puts("Linkquill 2.0");
            return 0;
        } else if (options && std::strcmp(arg, "--open") == 0 && !open) {
            open = true;
        } else if ((options && arg[0] == '-' && arg[1] != '\0') || !shortcut.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            shortcut = arg;
        }
    }
    if (open) {
        if (shortcut.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        return linkquill::OpenLink(shortcut, TellOnScreen);
    }
    display::InstallDefaultDriver();
    shell::EnsureDriveC();
    forms::SetAppTitle("Linkquill");
    linkquill::Linkquill app;
    if (forms::FirstFrameProbeRequested()) {
        app.Start();
        if (!shortcut.empty()) app.OpenShortcut(shortcut);
        return forms::ProbeFirstFrame(app.Main());
    }
    return app.Run(shortcut);
}
