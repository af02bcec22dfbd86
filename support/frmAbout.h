// The about box: the product and its version, a copyright line, and the maker's web address,
// which opens in the web browser when clicked and turns dark red under the mouse.
#pragma once

#include "AboutBox.h"
#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/Label.h"

namespace support {

class frmAbout : public forms::Form {
  public:
    frmAbout();

    // The version data Form_Load shows; set before the box loads.
    void SetVersion(const LibraryVersion& v) { version_ = v; }

    forms::Label* lblWeb = Get<forms::Label>("lblWeb");
    forms::Label* lblTitle = Get<forms::Label>("lblTitle");
    forms::Label* lblCopyright = Get<forms::Label>("lblCopyright");
    forms::CommandButton* cmdOK = Get<forms::CommandButton>("cmdOK");
    forms::Image* imgIcon = Get<forms::Image>("imgIcon");

    void cmdOK_Click();
    void lblWeb_Click();
    void lblWeb_MouseMove(int button, int shift, float x, float y);

  protected:
    void Form_Load() override;
    void Form_MouseMove(int button, int shift, float x, float y) override;

  private:
    LibraryVersion version_{"", 0, 0, 0};
};

// The colours of the web address: at rest (the system highlight colour) and under the mouse.
inline constexpr forms::OleColor kWebColour = forms::vbHighlight;
inline constexpr forms::OleColor kWebHoverColour{0x000000C0};

}  // namespace support
