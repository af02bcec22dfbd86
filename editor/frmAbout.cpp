#include "frmAbout.h"

#include <array>
#include <cstdint>
#include <span>

#include "WebLink.h"
#include "ole/ClassRegistry.h"
#include "ole/Picture.h"

extern const std::span<const std::uint8_t> kAboutBackground;
extern const std::span<const std::uint8_t> kAboutPicture;

namespace linkquill {

namespace {

constexpr forms::OleColor kWhite{0x00FFFFFF};
constexpr forms::OleColor kRed{0x000000FF};

}  // namespace

frmAbout::frmAbout() : Form("frmAbout") {
    Image1->Click = [this] { Image1_Click(); };
    Image1->MouseMove = [this](int b, int s, float x, float y) { Image1_MouseMove(b, s, x, y); };
    lblweb->MouseMove = [this](int b, int s, float x, float y) { lblweb_MouseMove(b, s, x, y); };
    lblemail->MouseMove = [this](int b, int s, float x, float y) {
        lblemail_MouseMove(b, s, x, y);
    };
    lblweb->Click = [this] { lblweb_Click(); };
    lblemail->Click = [this] { lblemail_Click(); };
}

void frmAbout::Form_Load() {
    // The pictures are compiled in as JPEG files rather than into the form text; set here, they
    // come back with every load, as the form's own properties do.
    if (auto back = ole::Picture::Load(kAboutBackground)) SetPicture(*back);
    if (auto picture = ole::Picture::Load(kAboutPicture)) Image1->SetPicture(*picture);
    if (auto link = ole::CreateObject(kWebLinkProgId)) WebLink1 = *link;
}

void frmAbout::Form_Unload(int&) {
    WebLink1 = nullptr;
}

void frmAbout::Image1_Click() {
    Hide();
}

void frmAbout::Image1_MouseMove(int, int, float, float) {
    lblweb->SetForeColor(kWhite);
    lblemail->SetForeColor(kWhite);
}

void frmAbout::lblweb_MouseMove(int, int, float, float) {
    lblweb->SetForeColor(kRed);
    lblemail->SetForeColor(kWhite);
}

void frmAbout::lblemail_MouseMove(int, int, float, float) {
    lblweb->SetForeColor(kWhite);
    lblemail->SetForeColor(kRed);
}

void frmAbout::lblweb_Click() {
    OpenLink(std::string("http://") + kMakerWeb);
}

void frmAbout::lblemail_Click() {
    OpenLink(std::string("mailto:") + kMakerMail);
}

void frmAbout::OpenLink(const std::string& address) {
    if (!WebLink1) return;
    std::array<core::Variant, 1> args{core::Variant(address)};
    // Late bound, by the member's dispatch id; a failure is passed over.
    (void)WebLink1->Invoke(kDispIdWebLinkOpen, ole::InvokeKind::Method, args);
}

}  // namespace linkquill
