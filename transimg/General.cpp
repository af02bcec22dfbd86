#include "General.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "TransImg.h"
#include "ole/ClassBuilder.h"

// Compiled in from General.lqf.
extern const std::span<const std::uint8_t> kTransImgGeneralPage;

namespace clearpane {

namespace {

constexpr ole::Guid kGeneralClsid = core::MakeGuid("{6C1D2A40-8E37-4B59-A2F1-3D5C7E9B1A05}");
constexpr ole::Guid kGeneralIid = core::MakeGuid("{6C1D2A40-8E37-4B59-A2F1-3D5C7E9B1A06}");

std::string_view PageText() {
    return {reinterpret_cast<const char*>(kTransImgGeneralPage.data()),
            kTransImgGeneralPage.size()};
}

// A Boolean property as a check box shows it: ticked for true.
void ShowBool(ole::Dispatch& control, const char* name, forms::CheckBox& box) {
    auto v = control.Get(name);
    if (!v) return;
    if (auto b = v->ToBool()) box.SetValue(*b ? forms::vbChecked : forms::vbUnchecked);
}

void ShowText(ole::Dispatch& control, const char* name, forms::TextBox& box) {
    auto v = control.Get(name);
    if (!v) return;
    if (auto s = v->ToString()) box.SetText(*s);
}

}  // namespace

const ole::ClassDef& General::Class() {
    static const ole::ClassDef def =
        ole::ClassBuilder<General>("General")
            .Clsid(kGeneralClsid)
            .ProgId("HalcyrixTransImg.General")
            .TypeLib(TypeLibrary())
            .Interface("_General", kGeneralIid, ole::kInterfaceDual | ole::kInterfaceHidden)
            .Build();
    return def;
}

General::General() : PropertyPage(Class(), PageText()) {
    chkAutoSize->Click = [this] { chkAutoSize_Click(); };
    chkStretch->Click = [this] { chkStretch_Click(); };
    chkEnabled->Click = [this] { SetChanged(true); };
    chkDrawChecks->Click = [this] { SetChanged(true); };
    txtToolTip->Change = [this] { SetChanged(true); };
    txtURLPicture->Change = [this] { SetChanged(true); };
    cmdAbout->Click = [this] { cmdAbout_Click(); };
}

// The page shows and changes the first selected control only. Every step stands alone: a
// property the control lacks leaves its box as it was.
core::Error General::PropertyPage_SelectionChanged() {
    if (SelectedControls().empty() || !SelectedControls()[0]) return {};
    ole::Dispatch& control = *SelectedControls()[0];
    ShowBool(control, "AutoSize", *chkAutoSize);
    ShowBool(control, "DrawCheckPattern", *chkDrawChecks);
    ShowBool(control, "Enabled", *chkEnabled);
    ShowBool(control, "Stretch", *chkStretch);
    ShowText(control, "ToolTipText", *txtToolTip);
    ShowText(control, "URLPicture", *txtURLPicture);
    return {};
}

// Through the properties' own procedures, so that applying may warn about the check pattern
// or start a download; a grey box writes false. Failures are passed over.
core::Error General::PropertyPage_ApplyChanges() {
    if (SelectedControls().empty() || !SelectedControls()[0]) return {};
    ole::Dispatch& control = *SelectedControls()[0];
    (void)control.Let("AutoSize", core::Variant(chkAutoSize->Value() == forms::vbChecked));
    (void)control.Let("DrawCheckPattern", core::Variant(chkDrawChecks->Value() == forms::vbChecked));
    (void)control.Let("Enabled", core::Variant(chkEnabled->Value() == forms::vbChecked));
    (void)control.Let("Stretch", core::Variant(chkStretch->Value() == forms::vbChecked));
    (void)control.Let("ToolTipText", core::Variant(txtToolTip->Text()));
    (void)control.Let("URLPicture", core::Variant(txtURLPicture->Text()));
    return {};
}

// Auto size and stretch exclude each other; both may be off.
void General::chkAutoSize_Click() {
    SetChanged(true);
    if (chkAutoSize->Value() == forms::vbChecked) chkStretch->SetValue(forms::vbUnchecked);
}

void General::chkStretch_Click() {
    SetChanged(true);
    if (chkStretch->Value() == forms::vbChecked) chkAutoSize->SetValue(forms::vbUnchecked);
}

void General::cmdAbout_Click() {
    if (SelectedControls().empty() || !SelectedControls()[0]) return;
    (void)SelectedControls()[0]->Call("AboutBox");
}

}  // namespace clearpane
