#include "Linkquill.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

#include "ControlLibraries.h"
#include "forms/App.h"
#include "forms/MsgBox.h"
#include "frmAbout.h"
#include "frmLinkquill.h"
#include "frmOptions.h"
#include "ole/Picture.h"
#include "registry/Registry.h"
#include "shell/Paths.h"

extern const std::span<const std::uint8_t> kLinkquillIcon;

namespace linkquill {

namespace {

// Registers the toolbar's libraries on first start. A library that cannot be loaded leaves the
// program without its toolbar, which the user is told about.
bool PrepareToolbar() {
    const std::string problems = PrepareControlLibraries();
    if (problems.empty()) return true;
    std::fprintf(stderr, "linkquill: starting without the toolbar: %s\n", problems.c_str());
    return false;
}

}  // namespace

Linkquill::Linkquill()
    : toolbar_(PrepareToolbar()),
      main_(std::make_unique<frmLinkquill>(*this, toolbar_)),
      options_(std::make_unique<frmOptions>(*this)),
      about_(std::make_unique<frmAbout>()) {
    if (auto icon = ole::Picture::Load(kLinkquillIcon)) icon_ = *icon;
}

Linkquill::~Linkquill() {
    about_->Unload();
    options_->Unload();
    main_->Unload();
}

void Linkquill::Start() {
    main_->Show();
    ReportRegistryDamage();
}

void Linkquill::ReportRegistryDamage() {
    // A damaged registry store leaves the toolbar without its buttons. Standard error is not
    // where a user of a desktop program looks, so the store's path is shown once, here.
    static std::string shown;
    if (const std::string damaged = registry::DamagedStore(); !damaged.empty() && damaged != shown) {
        shown = damaged;
        forms::MsgBox("The registry store " + damaged +
                          " is damaged, so the toolbar buttons cannot be made. Move the file aside "
                          "to start a new store.",
                      forms::vbExclamation, "Oops!");
    }
}

void Linkquill::OpenShortcut(const std::string& hostPath) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec);
    main_->shortcutpath = shell::ToWindowsPath(ec ? hostPath : absolute.string());
    main_->fileload();
}

int Linkquill::Run(const std::string& shortcut) {
    Start();
    if (!shortcut.empty()) OpenShortcut(shortcut);
    return forms::Run();
}

}  // namespace linkquill
