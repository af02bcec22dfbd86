// The main window: a name, an address and its type, saved as an Internet shortcut file.
#pragma once

#include <cstdint>
#include <string>

#include "core/Error.h"
#include "forms/CommonDialog.h"
#include "forms/Form.h"
#include "forms/Label.h"
#include "forms/Menu.h"
#include "forms/TextBox.h"

namespace linkquill {

class Linkquill;

class frmLinkquill : public forms::Form {
public:
    explicit frmLinkquill(Linkquill& app);

    forms::TextBox* txtAddress = Get<forms::TextBox>("txtAddress");
    forms::TextBox* txtName = Get<forms::TextBox>("txtName");
    forms::Label* Label1 = Get<forms::Label>("Label1");
    forms::Label* Label2 = Get<forms::Label>("Label2");
    forms::Label* Label3 = Get<forms::Label>("Label3");
    forms::CommonDialog* cdlload = Get<forms::CommonDialog>("cdlload");
    forms::CommonDialog* cdlsave = Get<forms::CommonDialog>("cdlsave");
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

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    // The steps of fileload that can fail; any failure takes the failure path.
    core::Error LoadShortcut();

    Linkquill& app_;
};

}  // namespace linkquill
