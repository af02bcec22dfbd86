// The main window: a name, an address and its type, saved as an Internet shortcut file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/Error.h"
#include "forms/CommonDialog.h"
#include "forms/Form.h"
#include "forms/Label.h"
#include "forms/Menu.h"
#include "forms/TextBox.h"
#include "hosting/ControlHost.h"

namespace linkquill {

class Linkquill;

class frmLinkquill : public forms::Form {
public:
    // Without `toolbar` the window is made without its buttons (their libraries do not load).
    frmLinkquill(Linkquill& app, bool toolbar);

    forms::TextBox* txtAddress = Get<forms::TextBox>("txtAddress");
    forms::TextBox* txtName = Get<forms::TextBox>("txtName");
    forms::Label* Label1 = Get<forms::Label>("Label1");
    forms::Label* Label2 = Get<forms::Label>("Label2");
    forms::Label* Label3 = Get<forms::Label>("Label3");
    forms::CommonDialog* cdlload = Get<forms::CommonDialog>("cdlload");
    forms::CommonDialog* cdlsave = Get<forms::CommonDialog>("cdlsave");
    // The toolbar's buttons, made by their ProgID; null without the toolbar.
    forms::OleControlHost* FlatBttn1 = ToolbarButton("FlatBttn1");
    forms::OleControlHost* FlatBttn2 = ToolbarButton("FlatBttn2");
    forms::OleControlHost* FlatBttn3 = ToolbarButton("FlatBttn3");
    forms::OleControlHost* FlatBttn4 = ToolbarButton("FlatBttn4");
    forms::OleControlHost* FlatBttn5 = ToolbarButton("FlatBttn5");
    forms::Menu* mnuurl = GetMenu("mnuurl");
    forms::Menu* mnuedit = GetMenu("mnuedit");
    forms::Menu* mnusave = GetMenu("mnusave");
    forms::Menu* mnuoptions = GetMenu("mnuoptions");
    forms::Menu* mnutype = GetMenu("mnutype");
    forms::Menu* mnuwww = GetMenu("mnuwww");
    forms::Menu* mnuftp = GetMenu("mnuftp");
    forms::Menu* mnuAbout = GetMenu("mnuAbout");
    forms::Menu* mnulinkquill = GetMenu("mnulinkquill");
    forms::Menu* mnuexit = GetMenu("mnuexit");

    // The commands.
    void selectedit();
    void selectsave();
    void selecttype();
    void urlwww();
    void urlftp();
    void selectoptions();
    void quit();

    // The shortcut file.
    core::Error filesave();
    void fileload();
    void removepath();

    // The configuration file and the options window.
    void configread();
    core::Error configsave();
    void configpath();
    void setoptions();

    std::string shortcutpath;
    std::string headerline;
    std::string urlline;
    std::int16_t urllength = 0;
    std::string defaultfolder;
    // The scheme a save writes before the address when the loaded URL decided it ("https://",
    // "HTTP://" as written, or "" for a URL kept whole); unset while the type menu decides.
    std::optional<std::string> urlprefix;
    // The host path of the shortcut last loaded: a save over it keeps what else the file holds.
    std::string loadedfile;

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    forms::OleControlHost* ToolbarButton(std::string_view name) {
        return dynamic_cast<forms::OleControlHost*>(FindControl(name));
    }
    // The steps of fileload that can fail; any failure takes the failure path.
    core::Error LoadShortcut();
    // Whether `hostPath` is the shortcut that was loaded.
    bool IsLoadedFile(const std::string& hostPath) const;
    // Shows the scheme a save will write.
    void showprefix();

    Linkquill& app_;
};

}  // namespace linkquill
