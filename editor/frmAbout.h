// The about window: the maker's name, the version, the maker's web and mail addresses as
// links, and a copyright line over a picture. A click on the picture hides it.
#pragma once

#include <string>

#include "forms/Form.h"
#include "forms/Image.h"
#include "forms/Label.h"
#include "ole/Dispatch.h"

namespace linkquill {

class frmAbout : public forms::Form {
  public:
    frmAbout();

    forms::Image* Image1 = Get<forms::Image>("Image1");
    forms::Label* lblBrackenway = Get<forms::Label>("lblBrackenway");
    forms::Label* lblPresents = Get<forms::Label>("lblPresents");
    forms::Label* lblVersion = Get<forms::Label>("lblVersion");
    forms::Label* lblweb = Get<forms::Label>("lblweb");
    forms::Label* lblemail = Get<forms::Label>("lblemail");
    forms::Label* lblcopyright = Get<forms::Label>("lblcopyright");
    // The hyperlink control, held here while the window is loaded: the forms runtime cannot
    // place a control created by ProgID on a form, and this one is invisible anyway.
    ole::DispatchPtr WebLink1;

    void Image1_Click();
    void Image1_MouseMove(int button, int shift, float x, float y);
    void lblweb_MouseMove(int button, int shift, float x, float y);
    void lblemail_MouseMove(int button, int shift, float x, float y);
    void lblweb_Click();
    void lblemail_Click();

  protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

  private:
    // Asks WebLink1 to open an address.
    void OpenLink(const std::string& address);
};

// The maker's addresses the links show.
inline constexpr const char* kMakerWeb = "www.brackenway.example";
inline constexpr const char* kMakerMail = "linkquill@brackenway.example";

}  // namespace linkquill
