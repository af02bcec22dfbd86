// The image control's property page General: AutoSize, Enabled, Stretch, DrawCheckPattern,
// ToolTipText and URLPicture of the first selected control, and its about box. Served by the
// library as HalcyrixTransImg.General, the first of the pages TransImg lists.
#pragma once

#include "forms/CheckBox.h"
#include "forms/CommandButton.h"
#include "forms/TextBox.h"
#include "hosting/PropertyPage.h"

namespace clearpane {

class General : public forms::PropertyPage {
public:
    static const ole::ClassDef& Class();
    General();

protected:
    core::Error PropertyPage_SelectionChanged() override;
    core::Error PropertyPage_ApplyChanges() override;

private:
    void chkAutoSize_Click();
    void chkStretch_Click();
    void cmdAbout_Click();

    forms::CheckBox* chkAutoSize = Get<forms::CheckBox>("chkAutoSize");
    forms::CheckBox* chkEnabled = Get<forms::CheckBox>("chkEnabled");
    forms::CheckBox* chkStretch = Get<forms::CheckBox>("chkStretch");
    forms::CheckBox* chkDrawChecks = Get<forms::CheckBox>("chkDrawChecks");
    forms::TextBox* txtToolTip = Get<forms::TextBox>("txtToolTip");
    forms::TextBox* txtURLPicture = Get<forms::TextBox>("txtURLPicture");
    forms::CommandButton* cmdAbout = Get<forms::CommandButton>("cmdAbout");
};

}  // namespace clearpane
