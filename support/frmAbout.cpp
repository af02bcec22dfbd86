#include "frmAbout.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/Ansi.h"
#include "forms/MsgBox.h"
#include "ole/Picture.h"
#include "shell/Shell.h"
#include "user/User.h"

// Compiled in from frmAbout.lqf and resources/. The form text is not registered by name: the
// program that loads the library may have a form of the same name.
extern const std::span<const std::uint8_t> kSupportAboutForm;
extern const std::span<const std::uint8_t> kSupportAboutIcon;
extern const std::span<const std::uint8_t> kSupportWebCursor;

namespace support {

namespace {

std::string_view FormText() {
    return {reinterpret_cast<const char*>(kSupportAboutForm.data()), kSupportAboutForm.size()};
}

}  // namespace

frmAbout::frmAbout() : Form(FromText{FormText()}) {
    cmdOK->Click = [this] { cmdOK_Click(); };
    lblWeb->Click = [this] { lblWeb_Click(); };
    lblWeb->MouseMove = [this](int b, int s, float x, float y) { lblWeb_MouseMove(b, s, x, y); };
}

void frmAbout::Form_Load() {
    // The pictures come back with every load, as the properties from the form text do.
    if (auto icon = ole::Picture::Load(kSupportAboutIcon)) imgIcon->SetPicture(*icon);
    if (auto cursor = ole::Picture::Load(kSupportWebCursor)) lblWeb->SetMouseIcon(*cursor);

    const std::string product = version_.productName ? version_.productName : "";
    SetCaption("About " + product);
    lblTitle->SetCaption(product + " Version " + VersionText(version_));
}

void frmAbout::cmdOK_Click() {
    Unload();
}

void frmAbout::lblWeb_Click() {
    auto restorePointers = [this] {
        lblWeb->SetMousePointer(forms::vbCustom);
        SetMousePointer(forms::vbDefault);
    };
    try {
        SetMousePointer(forms::vbArrowHourglass);
        lblWeb->SetMousePointer(forms::vbArrowHourglass);
        const std::string address = core::Utf8ToAnsi(lblWeb->Caption());
        // A failure code (no browser, say) is not reported: the user sees that nothing opened.
        win::ShellExecuteA(win::GetDesktopWindow(), "open", address.c_str(), nullptr, nullptr,
                           win::SW_SHOW);
        restorePointers();
    } catch (...) {
        forms::MsgBox("Unable to launch Web Browser", forms::vbCritical);
        restorePointers();
    }
}

void frmAbout::lblWeb_MouseMove(int, int, float, float) {
    lblWeb->SetForeColor(kWebHoverColour);
}

void frmAbout::Form_MouseMove(int, int, float, float) {
    lblWeb->SetForeColor(kWebColour);
}

}  // namespace support
