#include "frmOptions.h"

#include "Linkquill.h"
#include "forms/MsgBox.h"
#include "frmLinkquill.h"

namespace linkquill {

frmOptions::frmOptions(Linkquill& app) : Form("frmOptions"), app_(app) {
    optfavourite->Click = [this] { optfavourite_Click(); };
    optdesk->Click = [this] { optdesk_Click(); };
    optuser->Click = [this] { optuser_Click(); };
    cmdaboutok->Click = [this] { cmdaboutok_Click(); };
}

// An unload puts the window back as its form file describes it, and the icon is not in the
// file: it is set again at every load, or the window shown after its close box has none.
void frmOptions::Form_Load() { SetIcon(app_.Icon()); }

void frmOptions::ChooseFixedFolder(forms::OptionButton* chosen, const char* folder) {
    optfavourite->SetValue(chosen == optfavourite);
    optdesk->SetValue(chosen == optdesk);
    optuser->SetValue(false);
    txtUserpath->SetEnabled(false);
    frmLinkquill& main = app_.Main();
    main.cdlsave->SetInitDir(folder);
    main.cdlload->SetInitDir(folder);
    txtUserpath->SetEnabled(false);
    txtUserpath->SetText("");
}

void frmOptions::optfavourite_Click() { ChooseFixedFolder(optfavourite, kFavouritesFolder); }

void frmOptions::optdesk_Click() { ChooseFixedFolder(optdesk, kDesktopFolder); }

void frmOptions::optuser_Click() {
    optuser->SetValue(true);
    optfavourite->SetValue(false);
    optdesk->SetValue(false);
    txtUserpath->SetEnabled(true);
}

void frmOptions::cmdaboutok_Click() {
    constexpr const char* kNoPath = "This path does not exist !";
    if (optuser->Value()) {
        if (txtUserpath->Text().empty()) {
            forms::MsgBox(kNoPath, forms::vbExclamation, "Oops!");
            return;
        }
        frmLinkquill& main = app_.Main();
        main.cdlsave->SetInitDir(txtUserpath->Text());
        main.cdlload->SetInitDir(txtUserpath->Text());
    }
    Hide();
    if (app_.Main().configsave()) forms::MsgBox(kNoPath, forms::vbExclamation, "Oops!");
}

}  // namespace linkquill
