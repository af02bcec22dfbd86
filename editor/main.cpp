// Linkquill: creates and edits Internet shortcut (.url) files.
#include "Linkquill.h"
#include "display/Display.h"
#include "forms/App.h"
#include "hosting/FirstFrameProbe.h"
#include "frmLinkquill.h"
#include "shell/Paths.h"

int main() {
    display::InstallDefaultDriver();
    shell::EnsureDriveC();
    forms::SetAppTitle("Linkquill");
    linkquill::Linkquill app;
    if (forms::FirstFrameProbeRequested()) {
        app.Start();
        return forms::ProbeFirstFrame(app.Main());
    }
    return app.Run();
}
