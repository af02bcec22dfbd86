// The host's standard property pages: StandardColor edits the selection's colour properties,
// StandardPicture its picture properties, each found by its declared type in the first
// selected control's type information. Both write every property the user edited to each
// selected control that has it.
#include "StandardPages.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

#include "core/Files.h"
#include "forms/ComboBox.h"
#include "forms/Image.h"
#include "forms/CommandButton.h"
#include "forms/CommonDialog.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/PictureBox.h"
#include "gdi/Gdi.h"
#include "hosting/PropertyPage.h"
#include "ole/ClassBuilder.h"
#include "ole/Picture.h"
#include "ole/ValueTraits.h"
#include "shell/Paths.h"

namespace forms {

namespace {

// The properties of the first selected control whose declared type is `type`.
std::vector<std::string> PropertiesOfType(const std::vector<ole::DispatchPtr>& selection,
                                          ole::ValueType type) {
    // Empty when there is no selection, the first element is null, or it has no type information.
    // Only non-hidden properties that are readable and writable by Let or Set are kept.
    std::vector<std::string> names;
    if (selection.empty() || !selection[0]) return names;
    const ole::ClassInfo* info = selection[0]->GetTypeInfo();
    if (!info) return names;
    for (const ole::MemberInfo& m : info->interface.members)
        if (!m.isMethod && m.type == type && m.canGet && (m.canLet || m.canSet) && !m.IsHidden())
            names.push_back(m.name);
    return names;
}

// The item of a list with this text, else the first.
template <class List>
int IndexOf(List& list, const std::string& text) {
    // The comparison is exact and case-sensitive, so a name that is empty or no longer listed
    // selects item 0.
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.List(i) == text) return i;
    return 0;
}

// ---- StandardColor -------------------------------------------------------------------------------

// The colour dialog's 48 basic colours, as RGB text, eight to a row; the dialog has 0x400040
// twice, and so do we.
constexpr std::uint32_t kBasicColors[48] = {
    0xFF8080, 0xFFFF80, 0x80FF80, 0x00FF80, 0x80FFFF, 0x0080FF, 0xFF80C0, 0xFF80FF,
    0xFF0000, 0xFFFF00, 0x80FF00, 0x00FF40, 0x00FFFF, 0x0080C0, 0x8080C0, 0xFF00FF,
    0x804040, 0xFF8040, 0x00FF00, 0x008080, 0x004080, 0x8080FF, 0x800040, 0xFF0080,
    0x800000, 0xFF8000, 0x008000, 0x008040, 0x0000FF, 0x0000A0, 0x800080, 0x8000FF,
    0x400000, 0x804000, 0x004000, 0x004040, 0x000080, 0x000040, 0x400040, 0x400080,
    0x000000, 0x808000, 0x808040, 0x808080, 0x408080, 0xC0C0C0, 0x400040, 0xFFFFFF,
};
// The palette grid is 8 by 6 cells of 24 pixels each, 192x144 pixels, which matches picPalette's
// 2880x2160 twips at 15 twips per pixel.
constexpr int kPaletteColumns = 8, kPaletteRows = 6, kCell = 24;

// The red and blue bytes swap places: for example, 0x112233 becomes 0x332211.
OleColor FromRgbText(std::uint32_t rgb) {
    // An OLE colour keeps red in its low byte.
    return OleColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

constexpr const char* kSystemColorNames[] = {
    "Scroll Bars",         "Desktop",
    "Active Title Bar",    "Inactive Title Bar",
    "Menu Bar",            "Window Background",
    "Window Frame",        "Menu Text",
    "Window Text",         "Active Title Bar Text",
    "Active Border",       "Inactive Border",
    "Application Workspace", "Highlight",
    "Highlight Text",      "Button Face",
    "Button Shadow",       "Disabled Text",
    "Button Text",         "Inactive Title Bar Text",
    "Button Highlight",    "Button Dark Shadow",
    "Button Light Shadow", "ToolTip Text",
    "ToolTip",
};
// Counts the names, so the list and the range check in ShowCurrent stay in step.
constexpr int kSystemColorCount = sizeof(kSystemColorNames) / sizeof(kSystemColorNames[0]);

std::string ColorText(OleColor c) {
    char text[16];
    // For example, 0x80000005 gives "&H80000005&" and 0xFF gives "&H000000FF&", twelve characters
    // with the terminator.
    std::snprintf(text, sizeof text, "&H%08X&", static_cast<unsigned>(c.value));
    return text;
}

// lstSystem occupies the same spot as picPalette and starts hidden; ShowSet shows one or the
// other.
constexpr const char* kColorText = R"(PropertyPage StandardColor {
    Caption = "Color"
    Width = 6000
    Height = 3300
    Label lblProperty { Caption = "&Properties:"  Left = 120  Top = 120  Width = 2400  Height = 240  TabIndex = 0 }
    ComboBox cboProperty { Style = 2  Left = 120  Top = 360  Width = 2400  Height = 315  TabIndex = 1 }
    Label lblColorSet { Caption = "Color &Set:"  Left = 120  Top = 840  Width = 2400  Height = 240  TabIndex = 2 }
    ComboBox cboColorSet { Style = 2  Left = 120  Top = 1080  Width = 2400  Height = 315  TabIndex = 3 }
    Label lblCurrent { Caption = "Value:"  Left = 120  Top = 1560  Width = 2400  Height = 240  TabIndex = 4 }
    PictureBox picCurrent { Left = 120  Top = 1800  Width = 600  Height = 420  TabStop = false }
    Label lblValue { Caption = ""  UseMnemonic = false  Left = 840  Top = 1890  Width = 1680  Height = 240  TabIndex = 5 }
    PictureBox picPalette { BorderStyle = 0  Left = 2760  Top = 120  Width = 2880  Height = 2160  TabIndex = 6 }
    ListBox lstSystem { Left = 2760  Top = 120  Width = 3000  Height = 3000  Visible = false  TabIndex = 7 }
})";

// values_ holds the colour for each listed property, and edited_ names the properties the next
// apply writes.
class StandardColor final : public PropertyPage {
public:
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def = ole::ClassBuilder<StandardColor>("StandardColor").Build();
        return def;
    }
    // The two colour sets are items 0 and 1, matching the ListIndex tests in the handlers and in
    // ShowCurrent.
    StandardColor() : PropertyPage(Class(), kColorText) {
        cboColorSet->AddItem("Standard Colors");
        cboColorSet->AddItem("Windows System Colors");
        for (const char* name : kSystemColorNames) lstSystem->AddItem(name);
        cboProperty->Click = [this] { ShowCurrent(); };
        cboColorSet->Click = [this] { ShowSet(cboColorSet->ListIndex() == 1); };
        picPalette->Paint = [this] { PaintPalette(); };
        picPalette->MouseDown = [this](int button, int, float x, float y) {
            if (button != 1) return;
            // The box raises its mouse events in twips.
            const int col = TwipsToPixels(static_cast<int>(x)) / kCell;
            const int row = TwipsToPixels(static_cast<int>(y)) / kCell;
            if (col < 0 || row < 0 || col >= kPaletteColumns || row >= kPaletteRows) return;
            Choose(FromRgbText(kBasicColors[row * kPaletteColumns + col]));
        };
        lstSystem->Click = [this] {
            // showing_ stops the list selection that ShowCurrent makes from counting as a user's
            // choice.
            if (showing_ || lstSystem->ListIndex() < 0) return;
            // The high bit marks a system colour and the list index goes in the low bits, so row 5
            // gives 0x80000005.
            Choose(OleColor(0x80000000u | static_cast<std::uint32_t>(lstSystem->ListIndex())));
        };
        picCurrent->Paint = [this] {
            const win::HDC hdc = picCurrent->hDC();
            win::RECT r{0, 0, picCurrent->ScaleWidth(), picCurrent->ScaleHeight()};
            const win::HBRUSH brush = win::CreateSolidBrush(ToColorRef(Current()));
            win::FillRect(hdc, &r, brush);
            win::DeleteObject(brush);
        };
    }

    // The colour the page holds for the property chosen in the list.
    OleColor Current() const {
        // A property that is missing or failed to read yields 0.
        auto it = values_.find(cboProperty->Text());
        return it == values_.end() ? OleColor(0) : it->second;
    }
    // Picks a colour for the chosen property, as a click on the palette or the list does.
    void Choose(OleColor color) {
        // With no property chosen the click is ignored; otherwise the property is marked edited
        // and the page dirty.
        const std::string name = cboProperty->Text();
        if (name.empty()) return;
        values_[name] = color;
        edited_.insert(name);
        SetChanged(true);
        ShowCurrent();
    }

protected:
    // Values are read from the first selected control only. A property that fails to read stays
    // listed without a value, and the first such error is returned after the page is filled.
    core::Error PropertyPage_SelectionChanged() override {
        values_.clear();
        edited_.clear();
        showing_ = true;
        const std::string chosen = cboProperty->Text();
        cboProperty->Clear();
        core::Error first;
        for (const std::string& name : PropertiesOfType(SelectedControls(), ole::ValueType::Color)) {
            cboProperty->AddItem(name);
            auto v = SelectedControls()[0]->Get(name);
            if (!v) {
                if (!first) first = v.GetError();
                continue;
            }
            if (auto c = v->ToColor()) values_[name] = *c;
        }
        showing_ = false;
        // Shown again after an apply, the page keeps the property the user was at.
        if (cboProperty->ListCount() > 0) cboProperty->SetListIndex(IndexOf(*cboProperty, chosen));
        ShowCurrent();
        return first;
    }
    core::Error PropertyPage_ApplyChanges() override {
        // Each edited property is written to each selected control with Let. On the first error it
        // returns with edited_ intact, so a retry writes them all again.
        for (const std::string& name : edited_)
            for (const ole::DispatchPtr& control : SelectedControls())
                if (core::Error e = control->Let(name, core::Variant(values_[name]))) return e;
        edited_.clear();
        return {};
    }

private:
    void ShowSet(bool system) {
        lstSystem->SetVisible(system);
        picPalette->SetVisible(!system);
    }
    void ShowCurrent() {
        const OleColor c = Current();
        const bool system = (c.value & 0x80000000u) != 0;
        showing_ = true;
        cboColorSet->SetListIndex(system ? 1 : 0);
        ShowSet(system);
        // The low 16 bits select the system list row; a value past the last name selects no row.
        const int index = static_cast<int>(c.value & 0xFFFF);
        lstSystem->SetListIndex(system && index < kSystemColorCount ? index : -1);
        showing_ = false;
        // With no properties the value text is left empty.
        lblValue->SetCaption(cboProperty->ListCount() ? ColorText(c) : "");
        picCurrent->Refresh();
        picPalette->Refresh();
    }
    // Each of the 48 cells has a one-pixel-inset frame and a fill inset three pixels; a cell is
    // framed in black when its value equals the current colour, so both copies of a repeated
    // colour are framed.
    void PaintPalette() {
        const win::HDC hdc = picPalette->hDC();
        const OleColor current = Current();
        for (int i = 0; i < 48; ++i) {
            const int x = (i % kPaletteColumns) * kCell, y = (i / kPaletteColumns) * kCell;
            const OleColor c = FromRgbText(kBasicColors[i]);
            win::RECT frame{x + 1, y + 1, x + kCell - 1, y + kCell - 1};
            // The chosen colour's cell is framed in black, the others sunken.
            const win::HBRUSH edge = win::CreateSolidBrush(
                c.value == current.value ? 0x000000 : win::GetSysColor(win::COLOR_BTNSHADOW));
            win::FillRect(hdc, &frame, edge);
            win::DeleteObject(edge);
            win::RECT inner{x + 3, y + 3, x + kCell - 3, y + kCell - 3};
            const win::HBRUSH fill = win::CreateSolidBrush(ToColorRef(c));
            win::FillRect(hdc, &inner, fill);
            win::DeleteObject(fill);
        }
    }

    // These initialisers run after the base constructor has built the controls from kColorText, so
    // Get finds them.
    ComboBox* cboProperty = Get<ComboBox>("cboProperty");
    ComboBox* cboColorSet = Get<ComboBox>("cboColorSet");
    Label* lblValue = Get<Label>("lblValue");
    PictureBox* picCurrent = Get<PictureBox>("picCurrent");
    PictureBox* picPalette = Get<PictureBox>("picPalette");
    ListBox* lstSystem = Get<ListBox>("lstSystem");
    std::map<std::string, OleColor> values_;
    std::set<std::string> edited_;
    bool showing_ = false;
};

// ---- StandardPicture -----------------------------------------------------------------------------

constexpr const char* kPictureFilter =
    "All Picture Files|*.bmp;*.dib;*.gif;*.jpg;*.jpeg;*.png;*.ico;*.cur;*.wmf;*.emf|"
    "Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|GIF Images (*.gif)|*.gif|"
    "JPEG Images (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG Images (*.png)|*.png|"
    "Icons and Cursors (*.ico;*.cur)|*.ico;*.cur|Metafiles (*.wmf;*.emf)|*.wmf;*.emf|"
    "All Files (*.*)|*.*";

// A picture file is read whole before decoding; anything larger is no picture we load.
constexpr std::size_t kMaxPictureFile = 64u << 20;

constexpr const char* kPictureText = R"(PropertyPage StandardPicture {
    Caption = "Picture"
    Width = 6000
    Height = 3300
    Label lblProperty { Caption = "&Properties:"  Left = 120  Top = 120  Width = 2400  Height = 240  TabIndex = 0 }
    ListBox lstProperty { Left = 120  Top = 360  Width = 2400  Height = 1800  TabIndex = 1 }
    CommandButton cmdBrowse { Caption = "&Browse..."  Left = 120  Top = 2400  Width = 1140  Height = 360  TabIndex = 2 }
    CommandButton cmdClear { Caption = "&Clear"  Left = 1380  Top = 2400  Width = 1140  Height = 360  TabIndex = 3 }
    Label lblPreview { Caption = "Preview:"  Left = 2760  Top = 120  Width = 2400  Height = 240  TabIndex = 4 }
    PictureBox picPreview {
        Left = 2760  Top = 360  Width = 3000  Height = 2760  TabStop = false
        Image imgPreview { Stretch = true  Visible = false }
    }
    CommonDialog cdlPicture { }
})";

class StandardPicture final : public PropertyPage {
public:
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def =
            ole::ClassBuilder<StandardPicture>("StandardPicture").Build();
        return def;
    }
    // Browse errors go out through LetOut to the site's PageError.
    StandardPicture() : PropertyPage(Class(), kPictureText) {
        lstProperty->Click = [this] { ShowCurrent(); };
        cmdClear->Click = [this] { Choose(nullptr); };
        cmdBrowse->Click = [this] { LetOut(Browse()); };
    }

    // Picks a picture (null: none) for the chosen property.
    void Choose(ole::PicturePtr picture) {
        const int index = lstProperty->ListIndex();
        if (index < 0) return;
        const std::string name = lstProperty->List(index);
        values_[name] = std::move(picture);
        edited_.insert(name);
        SetChanged(true);
        ShowCurrent();
    }

protected:
    core::Error PropertyPage_SelectionChanged() override {
        values_.clear();
        edited_.clear();
        const int was = lstProperty->ListIndex();
        const std::string chosen = was >= 0 ? lstProperty->List(was) : std::string();
        lstProperty->Clear();
        core::Error first;
        for (const std::string& name :
             PropertiesOfType(SelectedControls(), ole::ValueType::Picture)) {
            lstProperty->AddItem(name);
            auto v = SelectedControls()[0]->Get(name);
            if (!v) {
                if (!first) first = v.GetError();
                continue;
            }
            // A value that does not convert to a picture is left out of values_, so its preview
            // stays empty.
            if (auto pic = ole::ValueTraits<ole::PicturePtr>::From(*v)) values_[name] = *pic;
        }
        if (lstProperty->ListCount() > 0) lstProperty->SetListIndex(IndexOf(*lstProperty, chosen));
        ShowCurrent();
        return first;
    }
    // Pictures are written with Set, as objects, where the colour page uses Let; a cleared
    // property writes a null picture.
    core::Error PropertyPage_ApplyChanges() override {
        for (const std::string& name : edited_)
            for (const ole::DispatchPtr& control : SelectedControls())
                if (core::Error e = control->Set(name, core::Variant(values_[name]))) return e;
        edited_.clear();
        return {};
    }

private:
    // Does nothing when no property is chosen. CancelError makes Cancel raise kErrCancel, which is
    // turned into no error. Otherwise the path is mapped to the host, at most kMaxPictureFile
    // bytes are read, and the result is decoded and chosen.
    core::Error Browse() {
        if (lstProperty->ListIndex() < 0) return {};
        cdlPicture->SetFilter(kPictureFilter);
        cdlPicture->SetDialogTitle("Load Picture");
        cdlPicture->SetCancelError(true);
        cdlPicture->SetFlags(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
        if (core::Error e = cdlPicture->ShowOpen())
            return e.Number() == core::kErrCancel ? core::Error() : e;
        const auto host = shell::ToHostPath(cdlPicture->FileName());
        if (!host) return core::HostError(core::kErrBadFileName);
        auto bytes = core::ReadRegularFile(*host, kMaxPictureFile);
        if (!bytes) return bytes.GetError();
        auto picture = ole::Picture::Load(std::span<const std::uint8_t>(
            reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
        if (!picture) return picture.GetError();
        Choose(*picture);
        return {};
    }
    void ShowCurrent() {
        const int index = lstProperty->ListIndex();
        ole::PicturePtr picture;
        if (index >= 0) {
            auto it = values_.find(lstProperty->List(index));
            if (it != values_.end()) picture = it->second;
        }
        // Scaled to fill the box one way, its shape kept, and centred the other way.
        const bool shown = picture && picture->Handle() && picture->PixelWidth() > 0 &&
                           picture->PixelHeight() > 0;
        if (shown) {
            // Example: a 200x184 box and a 400x200 picture give scale min(0.5, 0.92) = 0.5, so the
            // image is 200x100, placed at (0,42).
            const int boxW = picPreview->ScaleWidth(), boxH = picPreview->ScaleHeight();
            const double scale = std::min(static_cast<double>(boxW) / picture->PixelWidth(),
                                          static_cast<double>(boxH) / picture->PixelHeight());
            const int w = std::max(1, static_cast<int>(std::lround(picture->PixelWidth() * scale)));
            const int h = std::max(1, static_cast<int>(std::lround(picture->PixelHeight() * scale)));
            imgPreview->Move(PixelsToTwips((boxW - w) / 2), PixelsToTwips((boxH - h) / 2),
                             PixelsToTwips(w), PixelsToTwips(h));
        }
        // A picture with no handle or a zero size is hidden and cleared rather than placed.
        imgPreview->SetPicture(shown ? picture : nullptr);
        imgPreview->SetVisible(shown);
    }

    ListBox* lstProperty = Get<ListBox>("lstProperty");
    CommandButton* cmdBrowse = Get<CommandButton>("cmdBrowse");
    CommandButton* cmdClear = Get<CommandButton>("cmdClear");
    PictureBox* picPreview = Get<PictureBox>("picPreview");
    Image* imgPreview = Get<Image>("imgPreview");
    CommonDialog* cdlPicture = Get<CommonDialog>("cdlPicture");
    std::map<std::string, ole::PicturePtr> values_;
    std::set<std::string> edited_;
};

}  // namespace

// Each maker builds a fresh page object on every call.
void RegisterHostPropertyPages(
    const std::function<void(std::string, std::function<core::RefPtr<ole::Unknown>()>)>& add) {
    add("StandardColor", [] { return core::RefPtr<ole::Unknown>(core::MakeRef<StandardColor>()); });
    add("StandardPicture",
        [] { return core::RefPtr<ole::Unknown>(core::MakeRef<StandardPicture>()); });
}

}  // namespace forms
