// The options window: the default folder of the open and save dialogs.
#pragma once

#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "forms/Frame.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"

namespace linkquill {

class Linkquill;

class frmOptions : public forms::Form {
public:
    explicit frmOptions(Linkquill& app);

    forms::Frame* Frame1 = Get<forms::Frame>("Frame1");
    forms::OptionButton* optfavourite = Get<forms::OptionButton>("optfavourite");
    forms::OptionButton* optdesk = Get<forms::OptionButton>("optdesk");
    forms::OptionButton* optuser = Get<forms::OptionButton>("optuser");
    forms::TextBox* txtUserpath = Get<forms::TextBox>("txtUserpath");
    forms::CommandButton* cmdaboutok = Get<forms::CommandButton>("cmdaboutok");

    void optfavourite_Click();
    void optdesk_Click();
    void optuser_Click();
    void cmdaboutok_Click();

    void Form_Load() override;

private:
    // Favourites and Desktop: select one, lock the path box and start both dialogs there.
    void ChooseFixedFolder(forms::OptionButton* chosen, const char* folder);

    Linkquill& app_;
};

}  // namespace linkquill
