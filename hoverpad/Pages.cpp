/*
 * Implements the two property pages. Each page builds its class definition once, loads its form
 * from compiled-in text and marks itself changed on any edit. On a selection change it reads
 * properties from the first selected control by name and fills its boxes. On apply it writes them
 * back in the same fixed order. The first failing read or write ends the handler there and its
 * error is returned, so the properties after it stay as they were.
 */
#include "Pages.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "FlatBttn.h"
#include "ole/ClassBuilder.h"

// Compiled in from pagGeneral.lqf and pagURLs.lqf.
extern const std::span<const std::uint8_t> kFlatBttnGeneralPage;
// The Sounds page, pagURLs, is loaded from this span.
extern const std::span<const std::uint8_t> kFlatBttnSoundsPage;

namespace hoverpad {

namespace {

// The pages' class and interface ids, fed into Class() below; hosts know the pages by these.
constexpr ole::Guid kGeneralClsid = core::MakeGuid("{8A4F2C10-5B3E-4D71-9C62-2E7F1B0D4A05}");
constexpr ole::Guid kGeneralIid = core::MakeGuid("{8A4F2C10-5B3E-4D71-9C62-2E7F1B0D4A06}");
constexpr ole::Guid kURLsClsid = core::MakeGuid("{8A4F2C10-5B3E-4D71-9C62-2E7F1B0D4A07}");
constexpr ole::Guid kURLsIid = core::MakeGuid("{8A4F2C10-5B3E-4D71-9C62-2E7F1B0D4A08}");

// The view borrows the span's bytes without copying, so it lives only as long as they do; the
// extern spans are static and last for the program.
std::string_view Text(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The first selected control; the framework's error 9 when nothing is selected, as indexing an
// empty collection gives.
core::Result<ole::Dispatch*> First(const std::vector<ole::DispatchPtr>& selected) {
    // A null first entry fails the same way as an empty selection, so callers can dereference the
    // result without a check.
    if (selected.empty() || !selected[0]) return core::HostError(core::kErrSubscriptOutOfRange);
    return selected[0].Get();
}

// Either the property read or its conversion to text can fail; in both cases the box keeps its old
// text.
core::Error ShowText(ole::Dispatch& control, const char* name, forms::TextBox& box) {
    auto v = control.Get(name);
    if (!v) return v.GetError();
    auto s = v->ToString();
    if (!s) return s.GetError();
    box.SetText(*s);
    return {};
}

// A Boolean (0 or -1) And 1: a ticked box for true.
core::Error ShowBool(ole::Dispatch& control, const char* name, forms::CheckBox& box) {
    auto v = control.Get(name);
    if (!v) return v.GetError();
    auto i = v->ToInt32();
    if (!i) return i.GetError();
    // True is -1, and -1 And 1 gives 1 (ticked); false is 0 and gives 0 (unticked).
    box.SetValue(*i & 1);
    return {};
}

}  // namespace

// ---- pagGeneral ----------------------------------------------------------------------------------

const ole::ClassDef& pagGeneral::Class() {
    // A function-local static, so the definition is built on the first call only and every page
    // shares it.
    static const ole::ClassDef def = ole::ClassBuilder<pagGeneral>("pagGeneral")
                                         .Clsid(kGeneralClsid)
                                         .ProgId("HalcyrixFlatBttn.pagGeneral")
                                         .TypeLib(TypeLibrary())
                                         .Interface("_pagGeneral", kGeneralIid,
                                                    ole::kInterfaceDual | ole::kInterfaceHidden)
                                         .Build();
    return def;
}

// Class() runs inside the base initializer, so the definition exists before the form text is
// loaded against it.
pagGeneral::pagGeneral() : PropertyPage(Class(), Text(kFlatBttnGeneralPage)) {
    // An edit in any of the five boxes marks the page changed; the about button does not.
    for (forms::TextBox* box :
         {txtCaption, txtToolTip, txtURLPicture, txtURLPictureOver, txtURLPictureDown})
        box->Change = [this] { SetChanged(true); };
    cmdAbout->Click = [this] { cmdAbout_Click(); };
}

// The boxes are filled in order, so a failure on a later property leaves earlier boxes updated and
// later ones stale.
core::Error pagGeneral::PropertyPage_SelectionChanged() {
    auto first = First(SelectedControls());
    if (!first) return first.GetError();
    ole::Dispatch& control = **first;
    if (core::Error e = ShowText(control, "Caption", *txtCaption)) return e;
    if (core::Error e = ShowText(control, "ToolTipText", *txtToolTip)) return e;
    if (core::Error e = ShowText(control, "URLPicture", *txtURLPicture)) return e;
    if (core::Error e = ShowText(control, "URLPictureOver", *txtURLPictureOver)) return e;
    return ShowText(control, "URLPictureDown", *txtURLPictureDown);
}

// All five on every apply: the control ignores a URL it already has, so an unedited URL neither
// downloads again nor clears a picture set directly.
core::Error pagGeneral::PropertyPage_ApplyChanges() {
    auto first = First(SelectedControls());
    if (!first) return first.GetError();
    ole::Dispatch& control = **first;
    // A failed write returns at once, and the properties written before it stay written.
    if (core::Error e = control.Let("Caption", core::Variant(txtCaption->Text()))) return e;
    if (core::Error e = control.Let("ToolTipText", core::Variant(txtToolTip->Text()))) return e;
    if (core::Error e = control.Let("URLPicture", core::Variant(txtURLPicture->Text()))) return e;
    if (core::Error e = control.Let("URLPictureOver", core::Variant(txtURLPictureOver->Text())))
        return e;
    return control.Let("URLPictureDown", core::Variant(txtURLPictureDown->Text()));
}

void pagGeneral::cmdAbout_Click() {
    auto first = First(SelectedControls());
    // LetOut returns nothing, so returning its call just ends the handler.
    if (!first) return LetOut(first.GetError());
    // The about box comes from the control itself, called by name on the first selected control.
    auto r = (*first)->Call("AboutBox");
    if (!r) LetOut(r.GetError());
}

// ---- pagURLs -------------------------------------------------------------------------------------

const ole::ClassDef& pagURLs::Class() {
    static const ole::ClassDef def = ole::ClassBuilder<pagURLs>("pagURLs")
                                         .Clsid(kURLsClsid)
                                         .ProgId("HalcyrixFlatBttn.pagURLs")
                                         .TypeLib(TypeLibrary())
                                         .Interface("_pagURLs", kURLsIid,
                                                    ole::kInterfaceDual | ole::kInterfaceHidden)
                                         .Build();
    return def;
}

// Check boxes mark the page changed on Click, text boxes on Change.
pagURLs::pagURLs() : PropertyPage(Class(), Text(kFlatBttnSoundsPage)) {
    chkPlaySound->Click = [this] { SetChanged(true); };
    chkUseSystemSounds->Click = [this] { SetChanged(true); };
    for (forms::TextBox* box : {txtSoundClick, txtSoundEnter, txtSoundLeave})
        box->Change = [this] { SetChanged(true); };
}

core::Error pagURLs::PropertyPage_SelectionChanged() {
    auto first = First(SelectedControls());
    if (!first) return first.GetError();
    ole::Dispatch& control = **first;
    // The two switches are read before the three URLs; a failure on either leaves every box after
    // it stale.
    if (core::Error e = ShowBool(control, "PlaySounds", *chkPlaySound)) return e;
    if (core::Error e = ShowBool(control, "UseSystemSounds", *chkUseSystemSounds)) return e;
    if (core::Error e = ShowText(control, "SoundEnterURL", *txtSoundEnter)) return e;
    if (core::Error e = ShowText(control, "SoundLeaveURL", *txtSoundLeave)) return e;
    return ShowText(control, "SoundClickURL", *txtSoundClick);
}

// A grey box writes false.
core::Error pagURLs::PropertyPage_ApplyChanges() {
    auto first = First(SelectedControls());
    if (!first) return first.GetError();
    ole::Dispatch& control = **first;
    // Any state but vbChecked, whether unticked or grey, writes false.
    if (core::Error e =
            control.Let("PlaySounds", core::Variant(chkPlaySound->Value() == forms::vbChecked)))
        return e;
    if (core::Error e = control.Let("UseSystemSounds",
                                    core::Variant(chkUseSystemSounds->Value() == forms::vbChecked)))
        return e;
    if (core::Error e = control.Let("SoundEnterURL", core::Variant(txtSoundEnter->Text()))) return e;
    if (core::Error e = control.Let("SoundLeaveURL", core::Variant(txtSoundLeave->Text()))) return e;
    // The last write's own result is the handler's result.
    return control.Let("SoundClickURL", core::Variant(txtSoundClick->Text()));
}

}  // namespace hoverpad
