// lqdesign: the form designer.
//
//   lqdesign path/to/form.lqf | --help | --version
//
// Opens the form file (or a new form that Save writes there) with its controls at design time.
#include <cstdio>
#include <cstring>
#include <string>

#include "Designer.h"
#include "display/Display.h"
#include "forms/App.h"
#include "hosting/AsyncRead.h"
#include "hosting/FirstFrameProbe.h"

namespace {

constexpr const char* kUsage =
    "usage: lqdesign path/to/form.lqf\n"
    "Designs a form file: places, moves, sizes and edits controls by ProgID and the intrinsic\n"
    "controls, and saves the file. A file that does not exist yet is created on saving.\n"
    "  --help     show this and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

// The loop handles the arguments in order. `--help`, `-h` or `--version` exits 0 when reached, but
// an unknown option or a second path reached earlier exits 2 with the usage on standard error.
int main(int argc, char** argv) {
    std::string path;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("lqdesign 2.0");
            return 0;
        }
        if (argv[i][0] == '-' || !path.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        }
        path = argv[i];
    }
    if (path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Only the argument parsing above can exit without this setup.
    display::InstallDefaultDriver();
    forms::SetAppTitle("lqdesign");
    int rc = 0;
    {
        designer::Designer designer;
        // A file that cannot be opened prints the error's description and exits with 1.
        if (core::Error e = designer.Open(path)) {
            std::fprintf(stderr, "lqdesign: cannot open %s: %s\n", path.c_str(),
                         e.Description().c_str());
            rc = 1;
        } else if (forms::FirstFrameProbeRequested()) {
            rc = forms::ProbeFirstFrame(*designer.Designed());
            designer.Model().Clear();
            designer.Unload();
        } else {
            forms::Run();
        }
    }
    forms::detail::ShutdownDownloads();
    return rc;
}
