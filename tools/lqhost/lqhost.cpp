// lqhost: runs a form file that holds controls by ProgID, in a real window.
//
//   lqhost path/to/form.lqf [--save] | --help | --version
//
// The controls are created through the registry by their ProgIDs. With --save the form file is
// written back, with each control's current properties, when the form closes; the exit status
// is 1 when that fails.
// LQ_FIRST_FRAME_PROBE and LQ_FIRST_FRAME_PNG work as in the editor (hosting/FirstFrameProbe.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Files.h"
#include "display/Display.h"
#include "forms/App.h"
#include "hosting/AsyncRead.h"
#include "hosting/ControlHost.h"
#include "hosting/FirstFrameProbe.h"
#include "forms/Form.h"
#include "forms/FormFile.h"

namespace {

class HostedForm : public forms::Form {
public:
    // With `saveFailed`, the form is saved when it unloads, and a save that fails sets it. The
    // text is kept to be written back; it is moved in, not copied, since a form file may be
    // tens of megabytes.
    HostedForm(std::string text, std::string path, bool* saveFailed)
        : Form(FromText{text}), text_(std::move(text)), path_(std::move(path)),
          saveFailed_(saveFailed) {}

protected:
    void Form_Unload(int& cancel) override {
        (void)cancel;
        if (!saveFailed_) return;
        if (core::Error e = forms::SaveFormFile(*this, text_, path_)) {
            std::fprintf(stderr, "lqhost: cannot save %s: %s\n", path_.c_str(),
                         e.Description().c_str());
            *saveFailed_ = true;
        }
    }

private:
    std::string text_;
    std::string path_;
    bool* saveFailed_;
};

}  // namespace

namespace {

constexpr const char* kUsage =
    "usage: lqhost path/to/form.lqf [--save]\n"
    "Runs a form file that holds controls by ProgID, in a window.\n"
    "  --save     write the controls' properties back to the file when the form closes\n"
    "             (exit status 1 when it cannot be written)\n"
    "  --help     show this and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    bool save = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("lqhost 2.0");
            return 0;
        }
        if (std::strcmp(argv[i], "--save") == 0) {
            save = true;
        } else if (argv[i][0] == '-' || !path.empty()) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            path = argv[i];
        }
    }
    if (path.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // The size is checked before anything is read: a form file larger than the parser takes
    // is refused unread.
    auto text = core::ReadRegularFile(path, forms::FormFileLimits{}.maxBytes);
    if (!text) {
        std::fprintf(stderr, "lqhost: cannot read %s: %s\n", path.c_str(),
                     text.GetError().Description().c_str());
        return 1;
    }

    display::InstallDefaultDriver();
    int rc = 0;
    bool saveFailed = false;
    {
        HostedForm form(std::move(*text), path, save ? &saveFailed : nullptr);
        if (form.LoadError())
            std::fprintf(stderr, "lqhost: %s\n", form.LoadError().Description().c_str());
        form.Show();
        for (const auto& c : form.Controls())
            if (auto* host = dynamic_cast<forms::OleControlHost*>(c.get()))
                if (!host->Object())
                    std::fprintf(stderr, "lqhost: %s (%s): %s\n", host->Name().c_str(),
                                 host->ProgId().c_str(), host->CreateError().Description().c_str());
        if (!form.Loaded()) rc = 1;
        else if (forms::FirstFrameProbeRequested()) rc = forms::ProbeFirstFrame(form);
        else forms::Run();
    }
    forms::detail::ShutdownDownloads();
    // Scripts rely on the status: a form that was not saved as asked is a failure.
    return saveFailed ? 1 : rc;
}
