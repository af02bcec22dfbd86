// lqhost: runs a form file that holds controls by ProgID, in a real window.
//
//   lqhost path/to/form.lqf [--save]
//
// The controls are created through the registry by their ProgIDs. With --save the form file is
// written back, with each control's current properties, when the form closes.
// LQ_FIRST_FRAME_PROBE and LQ_FIRST_FRAME_PNG work as in the editor (hosting/FirstFrameProbe.h).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "display/Display.h"
#include "forms/App.h"
#include "hosting/AsyncRead.h"
#include "hosting/ControlHost.h"
#include "hosting/FirstFrameProbe.h"
#include "forms/Form.h"

namespace {

class HostedForm : public forms::Form {
public:
    HostedForm(const std::string& text, std::string path, bool save)
        : Form(FromText{text}), text_(text), path_(std::move(path)), save_(save) {}

protected:
    void Form_Unload(int& cancel) override {
        (void)cancel;
        if (!save_) return;
        if (core::Error e = forms::SaveFormFile(*this, text_, path_))
            std::fprintf(stderr, "lqhost: cannot save %s: %s\n", path_.c_str(),
                         e.Description().c_str());
    }

private:
    std::string text_;
    std::string path_;
    bool save_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    bool save = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0) save = true;
        else if (path.empty()) path = argv[i];
        else path.clear(), i = argc;
    }
    if (path.empty()) {
        std::fprintf(stderr, "usage: lqhost path/to/form.lqf [--save]\n");
        return 2;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "lqhost: cannot read %s\n", path.c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    display::InstallDefaultDriver();
    int rc = 0;
    {
        HostedForm form(text.str(), path, save);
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
    return rc;
}
