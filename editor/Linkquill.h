// The program's forms and how they find each other: the main window, the options window and
// the about window live as long as the program and refer to one another by name, as the
// original program's global forms do.
#pragma once

#include <memory>

#include "WebLink.h"

namespace linkquill {

class frmAbout;
class frmLinkquill;
class frmOptions;

class Linkquill {
public:
    Linkquill();
    ~Linkquill();
    Linkquill(const Linkquill&) = delete;
    Linkquill& operator=(const Linkquill&) = delete;

    frmLinkquill& Main() { return *main_; }
    frmOptions& Options() { return *options_; }
    frmAbout& About() { return *about_; }

    // Shows the main window, loading it first, which loads the others.
    void Start();
    // Starts and runs until the program ends. Returns the exit code.
    int Run();

private:
    // First, so that the about window can create its link control whenever it loads.
    WebLinkRegistration webLink_;
    std::unique_ptr<frmLinkquill> main_;
    std::unique_ptr<frmOptions> options_;
    std::unique_ptr<frmAbout> about_;
};

// The configuration file and the two fixed folders.
inline constexpr const char* kConfigPath = "c:\\windows\\lkquill.ini";
inline constexpr const char* kFavouritesFolder = "c:\\windows\\favorites";
inline constexpr const char* kDesktopFolder = "c:\\windows\\desktop";

}  // namespace linkquill
