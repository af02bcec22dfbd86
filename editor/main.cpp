// Linkquill: creates and edits Internet shortcut (.url) files.
//
//   linkquill [FILE.url]
//
// With a file, that shortcut is loaded for editing at start, as Edit would load it.
#include <cstdio>
#include <cstring>
#include <string>

#include "Linkquill.h"
#include "display/Display.h"
#include "forms/App.h"
#include "hosting/FirstFrameProbe.h"
#include "frmLinkquill.h"
#include "shell/Paths.h"

namespace {

constexpr const char* kUsage =
    "usage: linkquill [FILE.url]\n"
    "Creates and edits Internet shortcut (.url) files. With a file, opens it for editing.\n"
    "  --help     show this and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    std::string shortcut;
    bool options = true;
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
        } else if ((options && arg[0] == '-' && arg[1] != '\0') || !shortcut.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            shortcut = arg;
        }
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
