// The button's own property pages, served by the library beside the control:
// pagGeneral ("General": caption, tooltip, the three picture URLs, the about box) and
// pagURLs ("Sounds": whether and which sounds play, the three sound URLs). Both read the first
// selected control and write to it alone, by name through dispatch; an error reading or writing
// a property ends the handler and goes to the host, which shows it.
#pragma once

#include "forms/CheckBox.h"
#include "forms/CommandButton.h"
#include "forms/TextBox.h"
#include "hosting/PropertyPage.h"

namespace hoverpad {

class pagGeneral : public forms::PropertyPage {
public:
    static const ole::ClassDef& Class();
    pagGeneral();

protected:
    core::Error PropertyPage_SelectionChanged() override;
    core::Error PropertyPage_ApplyChanges() override;

private:
    void cmdAbout_Click();

    forms::TextBox* txtCaption = Get<forms::TextBox>("txtCaption");
    forms::TextBox* txtToolTip = Get<forms::TextBox>("txtToolTip");
    forms::TextBox* txtURLPicture = Get<forms::TextBox>("txtURLPicture");
    forms::TextBox* txtURLPictureOver = Get<forms::TextBox>("txtURLPictureOver");
    forms::TextBox* txtURLPictureDown = Get<forms::TextBox>("txtURLPictureDown");
    forms::CommandButton* cmdAbout = Get<forms::CommandButton>("cmdAbout");
};

class pagURLs : public forms::PropertyPage {
public:
    static const ole::ClassDef& Class();
    pagURLs();

protected:
    core::Error PropertyPage_SelectionChanged() override;
    core::Error PropertyPage_ApplyChanges() override;

private:
    forms::CheckBox* chkPlaySound = Get<forms::CheckBox>("chkPlaySound");
    forms::CheckBox* chkUseSystemSounds = Get<forms::CheckBox>("chkUseSystemSounds");
    forms::TextBox* txtSoundEnter = Get<forms::TextBox>("txtSoundEnter");
    forms::TextBox* txtSoundLeave = Get<forms::TextBox>("txtSoundLeave");
    forms::TextBox* txtSoundClick = Get<forms::TextBox>("txtSoundClick");
};

}  // namespace hoverpad
