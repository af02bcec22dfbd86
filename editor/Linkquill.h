// The program's forms and how they find each other: the main window, the options window and
// the about window live as long as the program and refer to one another by name, as the
// original program's global forms do.
#pragma once

#include <memory>
#include <string>

#include "WebLink.h"
#include "ole/Picture.h"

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
    // The program's icon, which both windows take each time they load.
    const ole::PicturePtr& Icon() const { return icon_; }
    // Whether the main window has its toolbar: both control libraries load.
    bool HasToolbar() const { return toolbar_; }

    // Shows the main window, loading it first, which loads the others.
    void Start();
    // Shows, once per store, that the registry store was found damaged (Start does this).
    void ReportRegistryDamage();
    // Loads a shortcut given as a host path, as Edit does with the file chosen in its dialog;
    // a file that cannot be loaded shows the same message.
    void OpenShortcut(const std::string& hostPath);
    // Starts, opens the shortcut if one is named, and runs until the program ends. Returns the
    // exit code.
    int Run(const std::string& shortcut = {});

private:
    // First, so that the about window can create its link control whenever it loads.
    WebLinkRegistration webLink_;
    // Before the main window, which makes its buttons only when their libraries load.
    bool toolbar_;
    std::unique_ptr<frmLinkquill> main_;
    std::unique_ptr<frmOptions> options_;
    std::unique_ptr<frmAbout> about_;
    ole::PicturePtr icon_;
};

// The configuration file and the two fixed folders.
inline constexpr const char* kConfigPath = "c:\\windows\\lkquill.ini";
inline constexpr const char* kFavouritesFolder = "c:\\windows\\favorites";
inline constexpr const char* kDesktopFolder = "c:\\windows\\desktop";

}  // namespace linkquill
