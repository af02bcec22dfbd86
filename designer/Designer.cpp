/*
 * Loads a form file into a model, shows the designed form beside the designer's window with a
 * surface laid over its client area, and turns presses, drags, keys and menu choices on that
 * surface into edits of the model. Every edit goes through Changed, which pushes an undo step of
 * two closures that put the model back or forward and clears what could be redone. A property list
 * shows the rows all selected controls share, and a text box over a row's value cell sends typed
 * text through ParseValue into the model. The selection, the drag state and the edit state are
 * members shared by all handlers, and most handlers first commit or cancel a pending value edit.
 * Comparing the model's current text with the last saved text tells whether the form changed.
 */
#include "Designer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "core/Files.h"
#include "forms/App.h"
#include "forms/Colors.h"
#include "forms/CommonDialog.h"
#include "forms/Font.h"
#include "forms/Label.h"
#include "forms/MsgBox.h"
#include "forms/Units.h"
#include "gdi/DcState.h"
#include "gdi/Gdi.h"
#include "hosting/PropertySheet.h"
#include "ole/Picture.h"
#include "ole/PropertyBag.h"
#include "shell/Paths.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace designer {

namespace {

// Surface coordinates are pixels and control geometry is twips; this factor converts between them
// throughout.
constexpr int kTwips = forms::kTwipsPerPixel;

// Rounds to the nearest grid line, halves away from zero, relying on integer division truncating
// toward zero: were the grid 120, 170 gives 230/120*120 = 120, 180 gives 240, and -170 gives
// -230/120*120 = -120.
int Snap(int twips) {
    const int g = Designer::kGridTwips;
    return (twips >= 0 ? twips + g / 2 : twips - g / 2) / g * g;
}

// Half-open: a point on the right or bottom edge is outside, matching how a window's client
// rectangle is measured.
bool Contains(const win::RECT& r, win::POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// True only for a real overlap; two rectangles that merely share an edge do not meet.
bool Meets(const win::RECT& a, const win::RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Compares element by element and needs equal lengths, so the same controls in another order count
// as different geometry.
bool Designer::SameGeometry(const std::vector<Geometry>& a, const std::vector<Geometry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Geometry& x, const Geometry& y) {
        return x.item == y.item && x.container == y.container && x.left == y.left &&
               x.top == y.top && x.width == y.width && x.height == y.height;
    });
}

namespace {

// The two corners may come in any order, so a drag up and to the left gives the same rectangle as
// one down and to the right.
win::RECT Normalized(win::POINT a, win::POINT b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The text of an empty form for a path that does not exist yet, named after the file: "my
// form.lqf" gives "myform" (only letters, digits and underscores kept), while a stem that keeps
// nothing or starts with a digit gives "Form1".
std::string NewFormText(const std::string& path) {
    std::string name = std::filesystem::path(path).stem().string();
    std::string ident;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') ident += c;
    if (ident.empty() || std::isdigit(static_cast<unsigned char>(ident[0]))) ident = "Form1";
    forms::FormNode root;
    root.kind = "Form";
    root.name = ident;
    root.Set("Caption", ident);
    // The same default client size the resized handler in Build falls back on when the file names
    // none.
    root.Set("ClientWidth", 4680);
    root.Set("ClientHeight", 3195);
    return forms::WriteFormFile(root);
}

// The control's own properties a property list shows, from its type information.
bool Listed(const ole::MemberInfo& m) {
    // Methods, hidden members and anything not both readable and writable are left out, so each
    // row that comes from type information can be edited.
    return !m.isMethod && !m.IsHidden() && m.canGet && (m.canLet || m.canSet);
}

// Rows each hosted control gets from its host, entered before the type information so that they
// win a name clash.
const char* const kExtenderRows[] = {"Left", "Top", "Width", "Height", "Visible",
                                     "TabIndex", "TabStop", "Tag", "ToolTipText"};

// Where one property row comes from: the member describes its type for ParseValue (none means the
// text is kept as typed), and the enumeration gives the named choices.
struct RowSource {
    std::string name;
    const ole::MemberInfo* member = nullptr;
    const ole::EnumInfo* enumeration = nullptr;
    bool readOnly = false;
};

// The rows of one control (or of the form, item null), by name.
std::map<std::string, RowSource, std::less<>> RowsOf(DesignModel& model, DesignItem* item) {
    // Kept in a map so the rows come out sorted by name, which is the order RefreshProperties
    // shows them in.
    std::map<std::string, RowSource, std::less<>> rows;
    // For the form and intrinsic controls: a property with no description, no setter, or the name
    // "Name" is read-only here; the name is edited through the separate "(Name)" row.
    auto addObject = [&](const forms::PropertyObject& object) {
        for (const std::string& name : object.PropertyNames()) {
            const ole::MemberInfo* m = object.DescribeProperty(name);
            RowSource r;
            r.name = name;
            r.member = m;
            r.readOnly = !m || !(m->canLet || m->canSet) || forms::EqualsNoCase(name, "Name");
            rows[name] = r;
        }
    };
    if (!item) {
        if (model.Form()) addObject(*model.Form());
        return rows;
    }
    // A hosted control: extender rows first, never read-only here, then its own members from type
    // information when the object exists and has it.
    if (auto* host = item->Host()) {
        for (const char* e : kExtenderRows) rows[e] = RowSource{e, host->DescribeProperty(e), nullptr, false};
        ole::Dispatch* object = host->Object();
        const ole::ClassInfo* info = object ? object->GetTypeInfo() : nullptr;
        if (info) {
            for (const ole::MemberInfo& m : info->interface.members) {
                if (!Listed(m)) continue;
                // A property named like an extender one is the container's in the list.
                if (rows.count(m.name)) continue;
                RowSource r;
                r.name = m.name;
                r.member = &m;
                r.enumeration = m.enumName.empty() ? nullptr : info->FindEnum(m.enumName);
                rows[m.name] = r;
            }
        }
        return rows;
    }
    // An intrinsic control describes its own properties, as the form does.
    addObject(*item->control);
    return rows;
}

}  // namespace

// ---- Values in the property list -------------------------------------------------------------

std::string FormatValue(const core::Variant& value, const ole::MemberInfo* member,
                        const ole::EnumInfo* enumeration) {
    (void)member;
    // The variant's type decides first; the member parameter takes no part in the result.
    switch (value.Type()) {
        case core::VarType::Bool: return *value.ToBool() ? "True" : "False";
        case core::VarType::Color: {
            char buf[16];
            // Eight hex digits between "&H" and "&": 255 shows as "&H000000FF&", which the integer
            // reader in ParseValue takes back.
            std::snprintf(buf, sizeof buf, "&H%08X&", static_cast<unsigned>(*value.ToColor()));
            return buf;
        }
        case core::VarType::Picture: {
            auto p = value.ObjectAs<ole::Picture>();
            // No picture object, or one without a handle, shows as empty, the same text ParseValue
            // reads back as clearing the picture.
            if (!p || !p->Handle()) return "(None)";
            switch (p->Type()) {
                case ole::PICTYPE_BITMAP: return "(Bitmap)";
                case ole::PICTYPE_ICON: return "(Icon)";
                case ole::PICTYPE_METAFILE: return "(Metafile)";
                case ole::PICTYPE_ENHMETAFILE: return "(Metafile)";
                default: return "(None)";
            }
        }
        // Picture data held as raw bytes rather than as a loaded picture object.
        case core::VarType::Bytes: return value.BytesIf()->empty() ? "(None)" : "(Picture)";
        case core::VarType::Object: return value.IsNothing() ? "(Nothing)" : "(Object)";
        case core::VarType::Empty: return "";
        default: break;
    }
    // An enumerated value shows as "number - name", e.g. "1 - FixedSingle", matching the choices
    // RefreshProperties builds; a number the enumeration does not know falls through to plain
    // text.
    if (enumeration) {
        if (auto n = value.ToInt32()) {
            if (const ole::EnumValue* e = enumeration->Find(*n))
                return std::to_string(*n) + " - " + e->name;
        }
    }
    auto s = value.ToString();
    return s ? *s : std::string();
}

core::Result<core::Variant> ParseValue(const std::string& text, const ole::MemberInfo* member,
                                       const ole::EnumInfo* enumeration) {
    // With no member the type is Variant, so the default case below returns the text exactly as
    // typed, spaces included.
    const ole::ValueType type = member ? member->type : ole::ValueType::Variant;
    std::string t = text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    // Every rejection shares one error number, except integers out of range, which report overflow
    // instead.
    auto invalid = [] { return core::Error(core::kErrInvalidPropertyValue); };
    // Reads "&HFF&" or "&HFF" (255), "0xFF" and plain decimals; the whole string must be used, so
    // "12abc" stops at 2 of 5 characters and is rejected, and stoll's exceptions for bad or too
    // large input also give no value.
    auto integer = [&](const std::string& s) -> std::optional<long long> {
        if (s.empty()) return std::nullopt;
        try {
            std::size_t used = 0;
            long long v;
            if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
                std::string hex = s.substr(2);
                if (!hex.empty() && hex.back() == '&') hex.pop_back();
                v = std::stoll(hex, &used, 16);
                return used == hex.size() ? std::optional<long long>(v) : std::nullopt;
            }
            if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
                v = std::stoll(s.substr(2), &used, 16);
                return used == s.size() - 2 ? std::optional<long long>(v) : std::nullopt;
            }
            v = std::stoll(s, &used, 10);
            return used == s.size() ? std::optional<long long>(v) : std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
    };
    switch (type) {
        case ole::ValueType::Bool: {
            // Besides the words in any case, -1 and 1 are true and 0 is false; anything else is
            // rejected rather than guessed.
            if (forms::EqualsNoCase(t, "True") || t == "-1" || t == "1") return core::Variant(true);
            if (forms::EqualsNoCase(t, "False") || t == "0") return core::Variant(false);
            return invalid();
        }
        case ole::ValueType::Color: {
            auto v = integer(t);
            // A colour must fit in 32 unsigned bits; a negative number or a larger one is invalid,
            // not overflow.
            if (!v || *v < 0 || *v > 0xFFFFFFFFll) return invalid();
            return core::Variant(core::OleColor(static_cast<std::uint32_t>(*v)));
        }
        case ole::ValueType::Int16:
        case ole::ValueType::Int32: {
            std::string number = t;
            // "1 - FixedSingle" as the list shows it, or the value's name alone.
            if (const auto dash = number.find(" - "); dash != std::string::npos)
                number = number.substr(0, dash);
            // A name is looked up only when the text is not already a number, so "FixedSingle"
            // alone finds its value while "1 - FixedSingle" was cut to "1" above.
            if (enumeration && !integer(number))
                if (const ole::EnumValue* e = enumeration->Find(number)) return core::Variant(e->value);
            auto v = integer(number);
            if (!v) return invalid();
            if (type == ole::ValueType::Int16) {
                // Range checks come after parsing as a 64-bit integer, so "40000" for a 16-bit
                // property reports overflow rather than invalid input.
                if (*v < -32768 || *v > 32767) return core::Error(core::kErrOverflow);
                return core::Variant(static_cast<std::int16_t>(*v));
            }
            if (*v < INT32_MIN || *v > INT32_MAX) return core::Error(core::kErrOverflow);
            return core::Variant(static_cast<std::int32_t>(*v));
        }
        case ole::ValueType::Single:
        case ole::ValueType::Double: {
            try {
                std::size_t used = 0;
                // Partial use ("1.5x") and stod's exceptions for unparseable or out-of-range text
                // both give invalid; a Single is narrowed from the double.
                const double d = std::stod(t, &used);
                if (used != t.size()) return invalid();
                return type == ole::ValueType::Single ? core::Variant(static_cast<float>(d))
                                                      : core::Variant(d);
            } catch (...) {
                return invalid();
            }
        }
        case ole::ValueType::Picture: {
            // Empty text or the "(None)" the list shows clears the picture with a null reference.
            if (t.empty() || t == "(None)") return core::Variant(core::RefPtr<ole::Picture>());
            // A path: the host's own, or a drive path as the open dialog gives it.
            std::string host = t;
            // A second character ':' marks a drive path from the open dialog; when it cannot be
            // mapped the text is tried as it stands.
            if (t.size() > 1 && t[1] == ':')
                if (auto mapped = shell::ToHostPath(t)) host = *mapped;
            auto picture = ole::Picture::LoadFile(host);
            // A file that cannot be loaded returns the loader's own error, so the message names
            // the real cause.
            if (!picture) return picture.GetError();
            return core::Variant(*picture);
        }
        default:
            return core::Variant(text);
    }
}

// ---- Life --------------------------------------------------------------------------------------

Designer::Designer()
    : Form("frmDesigner"),
      surface_({[this](win::POINT p, int s) { Press(p, s); },
                [this](win::POINT p, int s) { DragTo(p, s); },
                [this](win::POINT p, int s) { Release(p, s); },
                [this](win::POINT p) { ContextMenu(p); },
                [this](int which) { HandlePressed(which); },
                [this](win::UINT vk, int shift) { return HandleKey(vk, shift); },
                [this](int index) { MenuChosen(index); },
                nullptr}) {
    // The list is added at run time; AddControl hands back the base pointer, so it is cast to the
    // type just made.
    list_ = static_cast<PropertyList*>(
        AddControl(std::make_unique<PropertyList>("lstProperties"), nullptr));
    list_->Move(2310, 900, 3600, 6210);
    list_->rowClicked = [this](int row) { BeginEdit(row); };
    // Scrolling moves the rows under the value box, so the edit is committed rather than left over
    // a different row.
    list_->scrolled = [this] { CommitEdit(); };
    // Double-clicking steps to the choice after the current value, wrapping to the first; a value
    // not among the choices (blank for disagreeing controls) also gives the first. With choices
    // True, False and value False the result is True.
    list_->rowDoubleClicked = [this](int row) {
        const auto& r = list_->Rows()[row];
        if (r.readOnly || r.choices.empty()) return;
        // Drops any open value box without committing, so only the stepped value reaches
        // EditProperty.
        CancelEdit();
        auto at = std::find(r.choices.begin(), r.choices.end(), r.value);
        const std::string next =
            at == r.choices.end() || at + 1 == r.choices.end() ? r.choices.front() : *(at + 1);
        if (core::Error e = EditProperty(r.name, next))
            forms::MsgBox(e.Description(), forms::vbOKOnly | forms::vbExclamation);
    };
    // Enter commits and Escape cancels; zeroing keyCode keeps the key from going further.
    txtValue->KeyDown = [this](int& keyCode, int) {
        if (keyCode == win::VK_RETURN) {
            keyCode = 0;
            CommitEdit();
        } else if (keyCode == win::VK_ESCAPE) {
            keyCode = 0;
            CancelEdit();
        }
    };
    // Leaving the box commits; committing_ stops this from nesting inside a commit or cancel that
    // hides the box.
    txtValue->LostFocus = [this] { CommitEdit(); };
    lstToolbox->Click = [this] {
        const int i = lstToolbox->ListIndex();
        // Entry 0 is "(Pointer)", so an empty tool means presses select and move rather than draw.
        tool_ = i <= 0 ? std::string() : lstToolbox->List(i);
    };
    lstToolbox->DblClick = [this] {
        // A double click places the class at its default size in the middle of the form.
        const std::string tool = tool_;
        if (tool.empty() || !Designed()) return;
        // The default size in twips, the same one a click without a drag gets in Release.
        const int w = 1215, h = 495;
        // Centred and snapped: with a client width of 4680, left is Snap((4680 - 1215) / 2) =
        // Snap(1732).
        const int left = Snap((Designed()->ClientWidth() - w) / 2);
        const int top = Snap((Designed()->ClientHeight() - h) / 2);
        // PlaceDrawn works in surface pixels, so the twips rectangle is divided down before
        // placing.
        const win::RECT r{left / kTwips, top / kTwips, (left + w) / kTwips, (top + h) / kTwips};
        PlaceDrawn(r);
    };
    mnuOpen->Click = [this] { OpenDialog(); };
    mnuSave->Click = [this] {
        if (core::Error e = Save()) forms::MsgBox(e.Description(), forms::vbOKOnly | forms::vbCritical);
    };
    mnuSaveAs->Click = [this] { SaveAsDialog(); };
    mnuExit->Click = [this] { Unload(); };
    mnuUndo->Click = [this] { Undo(); };
    mnuRedo->Click = [this] { Redo(); };
    mnuCopy->Click = [this] { Copy(); };
    mnuPaste->Click = [this] { Paste(); };
    mnuDelete->Click = [this] { DeleteSelection(); };
    // Goes through the Ctrl+A case of HandleKey, so the menu and the key select the same controls.
    mnuSelectAll->Click = [this] { HandleKey('A', 2); };
    mnuProperties->Click = [this] { ShowPropertySheet(); };
    mnuGrid->Click = [this] { SetGrid(!grid_); };
    // The grid is painted with the form's client area, below its controls; the marks for hidden
    // and empty controls are drawn over everything.
    surface_.SetClientPainter([this](win::HDC hdc, const win::RECT& area) { PaintGrid(hdc, area); });
    surface_.SetOverlayPainter([this](win::HDC hdc) { PaintMarks(hdc); });
    // fillingList_ is set while FillControlList refills the box, so setting its index there does
    // not come back here as a new selection.
    cboControls->Click = [this] {
        if (fillingList_ || !Designed()) return;
        const int i = cboControls->ListIndex();
        if (i < 0) return;
        // The first entry is the form; the others are controls by name.
        DesignItem* item = i == 0 ? nullptr : model_.FindByName(cboControls->List(i));
        // A name the model no longer finds selects nothing, which shows the form's rows.
        Select(item ? std::vector<DesignItem*>{item} : std::vector<DesignItem*>{});
    };
    UpdateMenus();
}

Designer::~Designer() {
    // Unhooks the surface from the designed form's window before the members it calls back into go
    // away.
    surface_.Detach();
}

void Designer::FillToolbox() {
    lstToolbox->Clear();
    lstToolbox->AddItem("(Pointer)");
    // The entries after the pointer are the intrinsic kinds, then the registered control classes.
    for (const std::string& k : IntrinsicKinds()) lstToolbox->AddItem(k);
    for (const std::string& p : RegisteredControlClasses()) lstToolbox->AddItem(p);
    lstToolbox->SetListIndex(0);
    WidenToolbox();
}

// Widens the toolbox until its widest entry fits, shifting the property column right and growing
// the window by the same amount.
void Designer::WidenToolbox() {
    const win::HWND lw = lstToolbox->hWnd();
    if (!lw) return;
    int widest = 0;
    const win::HDC dc = win::GetDC(lw);
    {
        gdi::Selected font(dc, forms::CreateGdiFont(lstToolbox->GetFont()), true);
        for (int i = 0; i < lstToolbox->ListCount(); ++i) {
            const std::string text = lstToolbox->List(i);
            win::SIZE size{};
            win::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
            widest = std::max(widest, static_cast<int>(size.cx));
        }
    }
    win::ReleaseDC(lw, dc);
    // The text's margins, the sunken border and room for a scroll bar: a class registered
    // later or a long ProgID is never cut off.
    const int grow = forms::PixelsToTwips(widest + 4 + 4 + 16) - lstToolbox->Width();
    // The toolbox only grows here; an entry narrower than it changes nothing.
    if (grow <= 0) return;
    lstToolbox->Move(lstToolbox->Left(), lstToolbox->Top(), lstToolbox->Width() + grow,
                     lstToolbox->Height());
    auto* toolboxHeading = Get<forms::Label>("lblToolbox");
    toolboxHeading->Move(toolboxHeading->Left(), toolboxHeading->Top(),
                         toolboxHeading->Width() + grow, toolboxHeading->Height());
    // Everything in the property column moves right by the same amount so that it stays clear of
    // the toolbox.
    for (forms::Control* c : {static_cast<forms::Control*>(Get<forms::Label>("lblProperties")),
                              static_cast<forms::Control*>(list_),
                              static_cast<forms::Control*>(cboControls),
                              static_cast<forms::Control*>(txtValue)})
        c->Move(c->Left() + grow, c->Top(), c->Width(), c->Height());
    // The property column keeps its width; the window grows instead.
    SetClientWidth(ClientWidth() + grow);
}

// Empty text picks the "(Pointer)" entry; a class that is not in the list leaves both the list and
// tool_ as they were.
void Designer::ChooseTool(const std::string& classOrKind) {
    for (int i = 0; i < lstToolbox->ListCount(); ++i) {
        if ((i == 0 && classOrKind.empty()) || lstToolbox->List(i) == classOrKind) {
            lstToolbox->SetListIndex(i);
            tool_ = i == 0 ? std::string() : classOrKind;
            return;
        }
    }
}

void Designer::Form_Load() {
    // The classes registered now; a form that unloaded has its file's empty list again.
    FillToolbox();
    // Puts the value box above the property list so that it shows over the row it edits.
    txtValue->ZOrder(0);
}

void Designer::Form_Resize() {
    // 300 and 90 twips are left above and below the toolbox; a window too short for that keeps the
    // old sizes.
    const int h = ClientHeight() - 300 - 90;
    if (h <= 0) return;
    lstToolbox->Move(lstToolbox->Left(), lstToolbox->Top(), lstToolbox->Width(), h);
    if (list_) {
        // The heading as wide as the list, so that it wraps no sooner than it must.
        const int w = std::max(1200, ClientWidth() - list_->Left() - 90);
        const int lh = ClientHeight() - list_->Top() - 90;
        if (lh > 0) list_->Move(list_->Left(), list_->Top(), w, lh);
        auto* heading = Get<forms::Label>("lblProperties");
        heading->Move(heading->Left(), heading->Top(), w, heading->Height());
        cboControls->Move(cboControls->Left(), cboControls->Top(), w, cboControls->Height());
    }
}

void Designer::Form_QueryUnload(int& cancel, int unloadMode) {
    (void)unloadMode;
    // A pending value is committed first, so that Dirty sees it and a close without saving cannot
    // quietly drop it.
    CommitEdit();
    if (!ConfirmClose()) cancel = 1;
}

void Designer::Form_Unload(int& cancel) {
    (void)cancel;
    // The surface lets go of the form's window before the model, which owns the form, is cleared;
    // the undo steps are cleared too, since they hold pointers to the model's items.
    surface_.Detach();
    selection_.clear();
    undo_.clear();
    redo_.clear();
    model_.Clear();
}

void Designer::Form_KeyDown(int& keyCode, int shift) {
    // The designer's own window: what works wherever the focus is.
    const bool editing = ActiveControl() == txtValue;
    // Undo, redo, copy and paste belong to the value box while it edits.
    const bool editKey = keyCode == 'Z' || keyCode == 'Y' || keyCode == 'C' || keyCode == 'V';
    // shift == 2 means Ctrl alone. F4 and Ctrl+S work everywhere, the other Ctrl keys only when
    // the value box does not have the focus; a key HandleKey takes is zeroed so it goes no
    // further.
    if (keyCode == win::VK_F4 || (shift == 2 && keyCode == 'S') ||
        (shift == 2 && editKey && !editing)) {
        if (HandleKey(static_cast<win::UINT>(keyCode), shift)) keyCode = 0;
    }
}

// ---- Files -----------------------------------------------------------------------------------

core::Error Designer::Open(const std::string& path) {
    std::string text;
    std::error_code ec;
    // An error while checking counts as a file that is not there, which opens a new empty form
    // named after the path.
    const bool exists = std::filesystem::exists(path, ec);
    if (exists) {
        // A file larger than a form file may be is refused with the reader's error, before any
        // parsing.
        auto read = core::ReadRegularFile(path, forms::FormFileLimits{}.maxBytes);
        if (!read) return read.GetError();
        text = std::move(*read);
    } else {
        text = NewFormText(path);
    }
    // The form open now stays, untouched, unless the new one parses.
    if (auto parsed = DesignModel::Parse(text); !parsed)
        return core::Error(forms::kErrBadFileFormat,
                           std::filesystem::path(path).filename().string() +
                               " is not a form file: " + parsed.GetError().Description());
    // Build replaces the current form; the path and the new-file flag change only once it
    // succeeds.
    if (core::Error e = Build(text)) return e;
    path_ = path;
    newFile_ = !exists;
    ShowDesigned();
    // What the file would hold now, as the controls write themselves: an unchanged form is
    // not "changed" because a control writes its properties differently from the file.
    auto now = model_.Text();
    // If the model cannot write its text, the saved text is empty and Dirty reports a change
    // anyway.
    savedText_ = now ? *now : std::string();
    UpdateTitle();
    return {};
}

core::Error Designer::Build(const std::string& text) {
    // Everything that points into the old model (the surface's window, the selection, the undo and
    // redo steps, a drag, an open edit) is dropped before the model is rebuilt.
    surface_.Detach();
    selection_.clear();
    undo_.clear();
    redo_.clear();
    drag_ = Drag::None;
    CancelEdit();
    if (core::Error e = model_.Build(text)) return e;
    DesignedForm* f = model_.Form();
    // Later, not inside the form's own unload: closing the designer destroys the form.
    f->closeRequested = [this] {
        if (hWnd()) win::PostMessageA(hWnd(), win::WM_CLOSE, 0, 0);
    };
    // Activating the designed form sends the focus to the surface, so that keys reach HandleKey.
    f->activated = [this] { surface_.Focus(); };
    // A client size is written to the form's node only when it differs from what the node holds
    // (or the default when it holds none), so showing the form at its own size does not make it
    // dirty; resizing from 3195 to 3600 does.
    f->resized = [this] {
        DesignedForm* d = Designed();
        if (!d || !d->Loaded()) return;
        surface_.FitClient();
        forms::FormNode& root = model_.RootNode();
        const core::Variant* w = root.Find("ClientWidth");
        const core::Variant* h = root.Find("ClientHeight");
        const auto fw = w ? w->ToInt32() : core::Result<std::int32_t>(4680);
        const auto fh = h ? h->ToInt32() : core::Result<std::int32_t>(3195);
        const int fileW = fw ? *fw : 4680, fileH = fh ? *fh : 3195;
        if (d->ClientWidth() != fileW) root.Set("ClientWidth", d->ClientWidth());
        if (d->ClientHeight() != fileH) root.Set("ClientHeight", d->ClientHeight());
    };
    return {};
}

void Designer::ShowDesigned() {
    // The designer's own window is shown first, since the form is placed from its position and
    // size.
    if (!Loaded()) Show();
    DesignedForm* f = Designed();
    if (!f) return;
    // Beside the designer's window, whatever position the form will open at when it runs.
    f->SetStartUpPosition(forms::vbStartUpManual);
    // 120 twips to the right of the designer's window, level with its top.
    f->Move(Left() + Width() + 120, Top());
    f->Show(forms::vbModeless, this);
    // The surface is attached only once the form is shown and its client window exists.
    surface_.Attach(f->ClientHwnd());
    surface_.Focus();
    surface_.Repaint();
    if (!model_.Problems().empty())
        std::fprintf(stderr, "lqdesign: %s\n", model_.Problems().c_str());
    RefreshProperties();
}

core::Error Designer::Save() {
    // Commits a pending value so that it is part of what gets written.
    CommitEdit();
    if (path_.empty()) return core::Error(core::kErrFileNotFound, "the form has no file yet");
    auto text = model_.Text();
    if (!text) return text.GetError();
    // The saved text and the new-file flag are updated only after the write succeeds, so a failed
    // save still leaves the form dirty.
    if (core::Error e = core::WriteFileAtomically(path_, *text)) return e;
    savedText_ = *text;
    newFile_ = false;
    UpdateTitle();
    return {};
}

core::Error Designer::SaveAs(const std::string& path) {
    const std::string old = path_;
    const bool wasNew = newFile_;
    path_ = path;
    // A name typed without an extension is a form file all the same.
    if (std::filesystem::path(path).extension().empty()) path_ += ".lqf";
    if (core::Error e = Save()) {
        // A failed save puts back the old path and flag, so the title and later saves go on naming
        // the old file.
        path_ = old;
        newFile_ = wasNew;
        return e;
    }
    return {};
}

std::string Designer::FormFolder() const {
    if (path_.empty()) return {};
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(path_, ec).parent_path();
    // The dialogs take Windows paths, so the folder is converted; an error gives empty text,
    // leaving the dialog's folder to its default.
    return ec ? std::string() : shell::ToWindowsPath(folder.string());
}

bool Designer::Dirty() {
    if (!Designed()) return false;
    auto text = model_.Text();
    // Text the model cannot write counts as a change, so closing asks rather than losing the form.
    return !text || *text != savedText_;
}

bool Designer::ConfirmClose() {
    if (!Dirty()) return true;
    const std::string name = std::filesystem::path(path_).filename().string();
    const int answer = forms::MsgBox("Save changes to " + name + "?",
                                     forms::vbYesNoCancel | forms::vbExclamation, "lqdesign");
    if (answer == forms::vbCancel) return false;
    if (answer == forms::vbNo) return true;
    // Yes saves; when the save fails the close is refused, so the changes are not lost.
    if (core::Error e = Save()) {
        forms::MsgBox("Cannot save " + path_ + ": " + e.Description(),
                      forms::vbOKOnly | forms::vbCritical, "lqdesign");
        return false;
    }
    return true;
}

void Designer::OpenDialog() {
    CommitEdit();
    // Unsaved changes are dealt with before the dialog shows, since opening another form replaces
    // this one.
    if (!ConfirmClose()) return;
    auto* dialog = Get<forms::CommonDialog>("cdlFile");
    dialog->SetFilter("Form files (*.lqf)|*.lqf|All files|*.*");
    dialog->SetCancelError(true);
    dialog->SetFileName("");
    // Beside the form open now, not wherever the program was started.
    dialog->SetInitDir(FormFolder());
    // Any non-zero result from ShowOpen ends here without opening anything.
    if (dialog->ShowOpen()) return;
    auto host = shell::ToHostPath(dialog->FileName());
    // A chosen name that cannot be mapped to a host path is dropped without a message.
    if (!host) return;
    if (core::Error e = Open(*host)) {
        // A file that does not parse leaves the open form untouched (Open checks before it
        // builds), and the message says so only when a form is open.
        const bool open = Designed() != nullptr;
        const std::string message =
            e.Number() == forms::kErrBadFileFormat
                ? e.Description() + "\n\nChoose a form file (*.lqf) made by lqdesign." +
                      (open ? " The form open now is unchanged." : "")
                : "Cannot open " + *host + ": " + e.Description();
        forms::MsgBox(message, forms::vbOKOnly | forms::vbExclamation, "lqdesign");
    }
}

void Designer::SaveAsDialog() {
    CommitEdit();
    auto* dialog = Get<forms::CommonDialog>("cdlFile");
    dialog->SetFilter("Form files (*.lqf)|*.lqf");
    dialog->SetDefaultExt("lqf");
    dialog->SetCancelError(true);
    dialog->SetInitDir(FormFolder());
    // The dialog starts on the current file name in the current form's folder.
    dialog->SetFileName(std::filesystem::path(path_).filename().string());
    if (dialog->ShowSave()) return;
    auto host = shell::ToHostPath(dialog->FileName());
    if (!host) return;
    if (core::Error e = SaveAs(*host))
        forms::MsgBox("Cannot save " + *host + ": " + e.Description(),
                      forms::vbOKOnly | forms::vbCritical, "lqdesign");
}

void Designer::UpdateTitle() {
    const std::string name = std::filesystem::path(path_).filename().string();
    // A name that did not exist opened an empty form, which Save creates.
    SetCaption("lqdesign - " + name + (newFile_ ? " (new file)" : ""));
}

void Designer::UpdateMenus() {
    mnuUndo->SetEnabled(!undo_.empty());
    // The caption names the step to be undone, e.g. "&Undo Move".
    mnuUndo->SetCaption(undo_.empty() ? "&Undo" : "&Undo " + undo_.back().what);
    mnuRedo->SetEnabled(!redo_.empty());
    mnuRedo->SetCaption(redo_.empty() ? "&Redo" : "&Redo " + redo_.back().what);
    mnuDelete->SetEnabled(!selection_.empty());
    mnuCopy->SetEnabled(!selection_.empty());
}

// ---- Selection -------------------------------------------------------------------------------

win::RECT Designer::ControlRect(const DesignItem* item) const {
    // The rectangle is taken on the screen and brought into the designed form's client pixels, so
    // it holds for controls inside containers too; no form or no item gives an empty rectangle.
    DesignedForm* f = Designed();
    if (!f || !item) return {};
    const win::RECT s = item->control->ScreenRect();
    win::POINT tl{s.left, s.top}, br{s.right, s.bottom};
    win::ScreenToClient(f->ClientHwnd(), &tl);
    win::ScreenToClient(f->ClientHwnd(), &br);
    return {tl.x, tl.y, br.x, br.y};
}

namespace {

// Whether `a` is painted above `b`. A container's controls lie above it; among the controls of
// one container, those with windows above the windowless ones (a container draws labels,
// images and lines on its own surface, below its child windows), and then later above earlier.
bool PaintedAbove(const DesignItem* a, const DesignItem* b,
                  const std::vector<std::unique_ptr<DesignItem>>& items) {
    // The chain runs from the form-level ancestor down to the item itself.
    auto chain = [](const DesignItem* item) {
        std::vector<const DesignItem*> c;
        for (; item; item = item->container) c.insert(c.begin(), item);
        return c;
    };
    const auto ca = chain(a), cb = chain(b);
    // The common prefix: with a inside frame F and b on the form, the chains [F, a] and [b] differ
    // at level 0, so F is compared with b.
    std::size_t level = 0;
    while (level < ca.size() && level < cb.size() && ca[level] == cb[level]) ++level;
    if (level == ca.size()) return false;  // a is b or holds it
    if (level == cb.size()) return true;   // b holds a
    const DesignItem* sa = ca[level];
    const DesignItem* sb = cb[level];
    // Windowed above windowless, whatever their order.
    if (sa->control->IsWindowless() != sb->control->IsWindowless())
        return !sa->control->IsWindowless();
    auto place = [&items](const DesignItem* item) {
        return std::find_if(items.begin(), items.end(),
                            [item](const auto& i) { return i.get() == item; }) - items.begin();
    };
    // Otherwise the one later in the model's items is above.
    return place(sa) > place(sb);
}

}  // namespace

DesignItem* Designer::ItemAt(win::POINT pt) const {
    const auto& items = model_.Items();
    DesignItem* top = nullptr;
    for (const auto& owned : items) {
        DesignItem* item = owned.get();
        if (item->deleted || !item->control->Visible()) continue;
        // Only the direct container is checked for visibility.
        if (item->container && !item->container->control->Visible()) continue;
        if (!Contains(ControlRect(item), pt)) continue;
        // Of all the controls under the point, the one painted above the others wins, so a click
        // inside a frame hits its control rather than the frame.
        if (!top || PaintedAbove(item, top, items)) top = item;
    }
    return top;
}

void Designer::Select(std::vector<DesignItem*> items) {
    // The pending edit belongs to the old selection, so it is committed before the selection
    // changes.
    CommitEdit();
    std::vector<DesignItem*> unique;
    // Nulls, deleted items and duplicates are dropped, so callers may pass a raw hit or a list
    // that is out of date.
    for (DesignItem* i : items)
        if (i && !i->deleted && std::find(unique.begin(), unique.end(), i) == unique.end())
            unique.push_back(i);
    selection_ = std::move(unique);
    UpdateHandles();
    RefreshProperties();
    UpdateMenus();
}

void Designer::SetGrid(bool on) {
    grid_ = on;
    mnuGrid->SetChecked(on);
    // Repaints the whole client area with erasing, so turning the grid off also removes the dots.
    if (Designed() && Designed()->ClientHwnd())
        win::InvalidateRect(Designed()->ClientHwnd(), nullptr, win::TRUE);
}

void Designer::PaintGrid(win::HDC hdc, const win::RECT& area) {
    DesignedForm* f = Designed();
    if (!grid_ || !f) return;
    // The grid step in pixels.
    constexpr int step = kGridTwips / kTwips;
    // Dark dots on a light back, light ones on a dark back.
    const win::COLORREF back = forms::ToColorRef(f->BackColor());
    // Brightness weighted 3:6:1 out of ten: white gives 2550, above the 1280 threshold, so its
    // dots are black.
    const int luma = 3 * win::GetRValue(back) + 6 * win::GetGValue(back) + win::GetBValue(back);
    const win::COLORREF dot = luma >= 10 * 128 ? win::RGB(0, 0, 0) : win::RGB(255, 255, 255);
    // Not on the controls drawn on the form itself (windowed ones are clipped out anyway).
    std::vector<win::RECT> covered;
    for (const auto& i : model_.Items())
        if (!i->deleted && !i->container && i->control->Visible()) covered.push_back(ControlRect(i.get()));
    // The start is rounded up to a multiple of the step, so dots stay at the same places whatever
    // part of the form repaints: with a step of 8, a top of 13 starts at 16.
    for (int y = (std::max(0, static_cast<int>(area.top)) + step - 1) / step * step; y < area.bottom; y += step)
        for (int x = (std::max(0, static_cast<int>(area.left)) + step - 1) / step * step; x < area.right; x += step) {
            const win::POINT p{x, y};
            if (std::none_of(covered.begin(), covered.end(), [&](const win::RECT& r) { return Contains(r, p); }))
                win::SetPixel(hdc, x, y, dot);
        }
}

void Designer::UpdateHandles() {
    std::vector<win::RECT> rects;
    for (DesignItem* i : selection_) rects.push_back(ControlRect(i));
    // One set of handles per selected control.
    surface_.ShowHandles(rects);
    surface_.Repaint();
}

bool Designer::DrawsNothing(DesignItem* item) const {
    // A picture control without its picture (and a caption it could show instead).
    auto empty = [](const core::Variant& v) {
        if (v.Type() == core::VarType::Bytes) return v.BytesIf()->empty();
        auto p = v.ObjectAs<ole::Picture>();
        return !p || !p->Handle();
    };
    // A hosted control counts only if its class has a Picture and no Caption, and the picture is
    // empty or raw bytes with no data.
    if (forms::OleControlHost* host = item->Host()) {
        ole::Dispatch* object = host->Object();
        const ole::ClassInfo* info = object ? object->GetTypeInfo() : nullptr;
        if (!info || !info->interface.Find("Picture") || info->interface.Find("Caption")) return false;
        auto v = object->Get("Picture");
        return v && empty(*v);
    }
    // Of the intrinsic kinds only Image counts; a picture that cannot be read is treated as none.
    if (!forms::EqualsNoCase(item->node.kind, "Image")) return false;
    core::Variant v;
    return !item->control->GetProperty("Picture", &v) || empty(v);
}

void Designer::PaintMarks(win::HDC hdc) {
    if (!Designed()) return;
    // Both GDI objects are made here and deleted at the end, after the Selected scope has put back
    // what the DC held.
    const win::HBRUSH hatch = win::CreateHatchBrush(win::HS_BDIAGONAL, win::RGB(128, 128, 128));
    const win::HPEN dots = win::CreatePen(win::PS_DOT, 1, win::RGB(128, 128, 128));
    {
        gdi::Selected pen(hdc, dots, false);
        gdi::Selected brush(hdc, win::GetStockObject(win::NULL_BRUSH), false);
        // A transparent background leaves the form showing between the hatch lines and the dots.
        const int mode = win::SetBkMode(hdc, win::TRANSPARENT);
        for (const auto& i : model_.Items()) {
            if (i->deleted) continue;
            const win::RECT r = ControlRect(i.get());
            // Hidden controls get a hatched fill; visible ones that draw nothing get a dotted
            // outline with the null brush, so the rectangle is not filled.
            if (i->hidden) win::FillRect(hdc, &r, hatch);
            else if (DrawsNothing(i.get())) win::Rectangle(hdc, r.left, r.top, r.right, r.bottom);
        }
        win::SetBkMode(hdc, mode);
    }
    win::DeleteObject(dots);
    win::DeleteObject(hatch);
}

void Designer::FillControlList() {
    fillingList_ = true;
    cboControls->Clear();
    if (DesignedForm* f = Designed()) {
        // Entry 0 is always the form; the controls follow in the model's order.
        cboControls->AddItem(f->Name());
        int chosen = 0;
        for (DesignItem* i : model_.Order()) {
            if (i->deleted) continue;
            cboControls->AddItem(i->node.name);
            if (selection_.size() == 1 && selection_.front() == i) chosen = cboControls->ListCount() - 1;
        }
        // Several selected controls choose no entry; none selected chooses the form.
        cboControls->SetListIndex(selection_.size() > 1 ? -1 : chosen);
    }
    fillingList_ = false;
}

// ---- Editing ---------------------------------------------------------------------------------

void Designer::Changed(std::string what, std::function<void()> undo, std::function<void()> redo) {
    // Each step carries its own closures, which hold copies of whatever they need to put back.
    undo_.push_back({std::move(what), std::move(undo), std::move(redo)});
    // A long session keeps the last hundred steps; a new edit ends what could be redone.
    if (undo_.size() > 100) undo_.erase(undo_.begin());
    redo_.clear();
    UpdateMenus();
}

std::vector<Designer::Geometry> Designer::SelectionGeometry() const {
    std::vector<Geometry> g;
    // Positions in twips, relative to each item's own container, which is recorded too.
    for (DesignItem* i : selection_)
        g.push_back({i, i->container, i->control->Left(), i->control->Top(), i->control->Width(),
                     i->control->Height()});
    return g;
}

std::vector<Designer::Geometry> Designer::MovingGeometry() const {
    std::vector<Geometry> g = SelectionGeometry();
    // A control whose container (at any depth) is selected moves with it and is left out: with
    // frame F and a label inside it both selected, only F is moved.
    std::erase_if(g, [this](const Geometry& x) {
        for (const DesignItem* c = x.item->container; c; c = c->container)
            if (std::find(selection_.begin(), selection_.end(), c) != selection_.end()) return true;
        return false;
    });
    return g;
}

void Designer::RestoreGeometry(const std::vector<Geometry>& before) {
    for (const Geometry& g : before) {
        // The container is restored first, so the position that follows is taken in the right one.
        if (g.item->container != g.container)
            (void)model_.Reparent(g.item, g.container, g.left, g.top);
        model_.Move(g.item, g.left, g.top, g.width, g.height);
    }
}

// The top-left of a container's client area in the form's client pixels; the form itself, or a
// container with no window, is at (0, 0).
win::POINT Designer::Origin(const DesignItem* container) const {
    win::POINT o{0, 0};
    if (!container || !container->control->hWnd() || !Designed()) return o;
    win::ClientToScreen(container->control->hWnd(), &o);
    win::ScreenToClient(Designed()->ClientHwnd(), &o);
    return o;
}

DesignItem* Designer::DropTarget(win::POINT pt, const std::vector<Geometry>& moving) const {
    // Down from the form: the topmost container at the point among each one's own controls
    // (later ones lie above), then inside it.
    DesignItem* target = nullptr;
    for (;;) {
        DesignItem* next = nullptr;
        const auto& items = model_.Items();
        // Searched from the end, since later controls lie above, and stops at the first container
        // that holds the point.
        for (auto it = items.rbegin(); it != items.rend() && !next; ++it) {
            DesignItem* c = it->get();
            if (c->container != target || c->deleted || !c->control->Visible() ||
                !c->control->IsContainer() || !c->control->hWnd())
                continue;
            // A container is passed over when DesignModel::Inside reports it against a moving
            // item.
            if (std::any_of(moving.begin(), moving.end(),
                            [c](const Geometry& m) { return DesignModel::Inside(c, m.item); }))
                continue;
            win::RECT client{};
            win::GetClientRect(c->control->hWnd(), &client);
            const win::POINT o = Origin(c);
            if (Contains({o.x, o.y, o.x + client.right, o.y + client.bottom}, pt)) next = c;
        }
        // Each level narrows the search to the controls of the container found, until none holds
        // the point.
        if (!next) return target;
        target = next;
    }
}

void Designer::ShowDropTarget() {
    const DesignItem* lead = dragBefore_.front().item;
    const win::RECT r = ControlRect(lead);
    // The lead control's top-left corner decides the target, as in Drop.
    const DesignItem* into = DropTarget({r.left, r.top}, dragBefore_);
    // Nothing is outlined while the lead stays within its own container.
    if (!into || into == lead->container) return;
    // Painted first, so that nothing paints over the outline while it shows.
    win::RedrawWindow(Designed()->ClientHwnd(), nullptr, 0,
                      win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
    win::RECT client{};
    win::GetClientRect(into->control->hWnd(), &client);
    const win::POINT o = Origin(into);
    // The moving controls too: one going under a frame or out of its own is hidden meanwhile.
    std::vector<win::RECT> outlines{{o.x, o.y, o.x + client.right, o.y + client.bottom}};
    for (const Geometry& g : dragBefore_) outlines.push_back(ControlRect(g.item));
    surface_.Outline(std::move(outlines));
}

bool Designer::Drop(const std::vector<Geometry>& moving) {
    struct Into {
        DesignItem* item;
        DesignItem* container;
        int left, top;
    };
    std::vector<Into> moves;
    std::map<DesignItem*, win::POINT> snap;  // per container, the first one's step onto the grid
    for (const Geometry& g : moving) {
        DesignItem* item = g.item;
        const win::RECT r = ControlRect(item);
        DesignItem* into = DropTarget({r.left, r.top}, moving);
        if (into == item->container) continue;
        // Where it lies on the screen, in twips of the new container.
        const win::POINT from = Origin(item->container), to = Origin(into);
        const int left = item->control->Left() + (from.x - to.x) * kTwips;
        const int top = item->control->Top() + (from.y - to.y) * kTwips;
        // The step onto the grid is worked out once per target container, from the first control
        // going into it, and applied to all of them so that they keep their distances.
        const auto step = snap.try_emplace(into, win::POINT{Snap(left) - left, Snap(top) - top}).first->second;
        moves.push_back({item, into, left + step.x, top + step.y});
    }
    bool changed = false;
    // Reparent is called for every move, since it comes first in the ||; each result that tests
    // false counts as a change.
    for (const Into& m : moves) changed = !model_.Reparent(m.item, m.container, m.left, m.top) || changed;
    return changed;
}

bool Designer::Undo() {
    // Cancelled, not committed: a commit would add a step of its own and clear what could be
    // redone.
    CancelEdit();
    if (undo_.empty()) return false;
    UndoStep step = std::move(undo_.back());
    undo_.pop_back();
    // The step moves from one stack to the other only after it has run.
    step.undo();
    redo_.push_back(std::move(step));
    AfterStep();
    return true;
}

bool Designer::Redo() {
    CancelEdit();
    if (redo_.empty()) return false;
    UndoStep step = std::move(redo_.back());
    redo_.pop_back();
    step.redo();
    undo_.push_back(std::move(step));
    AfterStep();
    return true;
}

void Designer::AfterStep() {
    // Undoing a placement or a paste deletes items, so they leave the selection before handles and
    // rows are drawn.
    std::erase_if(selection_, [](DesignItem* i) { return i->deleted; });
    surface_.Raise();
    UpdateHandles();
    RefreshProperties();
    UpdateMenus();
}

void Designer::Copy() {
    CommitEdit();
    if (selection_.empty()) return;
    auto text = model_.TextOf(selection_);
    // Nothing goes to the clipboard when the model cannot write the selection.
    if (text) (void)user::SetClipboardText(*text);
}

void Designer::Paste() {
    CancelEdit();
    std::string text;
    if (!Designed() || !user::GetClipboardText(&text) || text.empty()) return;
    // Clipboard text that is no form file is not for us.
    auto made = model_.Paste(text, kGridTwips, kGridTwips);
    if (!made) return;
    const std::vector<DesignItem*> pasted = *made;
    surface_.Raise();
    Select(pasted);
    surface_.Focus();
    Changed("Paste",
            [this, pasted] {
                // Undo marks the pasted items deleted; redo restores the same objects and selects
                // them again.
                for (DesignItem* i : pasted) model_.Delete(i);
            },
            [this, pasted] {
                for (DesignItem* i : pasted) model_.Restore(i);
                selection_ = pasted;
            });
}

void Designer::DeleteSelection() {
    CancelEdit();
    if (selection_.empty()) return;
    std::vector<DesignItem*> gone = selection_;
    // Items are only marked deleted, so the pointers the undo steps hold stay valid and undo
    // brings back the same objects.
    for (DesignItem* i : gone) model_.Delete(i);
    Select({});
    Changed("Delete",
            [this, gone] {
                for (DesignItem* i : gone) model_.Restore(i);
                selection_ = gone;
            },
            [this, gone] {
                for (DesignItem* i : gone) model_.Delete(i);
            });
}

void Designer::MoveSelection(int dx, int dy) {
    if (selection_.empty()) return;
    // Within their containers: only a drag takes a control into another one.
    const auto before = MovingGeometry();
    // dx and dy are in twips; MovingGeometry leaves out controls that move with a selected
    // container.
    for (const Geometry& g : before) model_.Move(g.item, g.left + dx, g.top + dy, g.width, g.height);
    UpdateHandles();
    RefreshProperties();
    const auto after = MovingGeometry();
    Changed("Move", [this, before] { RestoreGeometry(before); }, [this, after] { RestoreGeometry(after); });
}

void Designer::SizeSelection(int dw, int dh) {
    if (selection_.empty()) return;
    const auto before = SelectionGeometry();
    for (const Geometry& g : before)
        model_.Move(g.item, g.left, g.top, std::max(kTwips, g.width + dw),
                    std::max(kTwips, g.height + dh));
    UpdateHandles();
    RefreshProperties();
    const auto after = SelectionGeometry();
    Changed("Size", [this, before] { RestoreGeometry(before); }, [this, after] { RestoreGeometry(after); });
}

bool Designer::HandleKey(win::UINT vk, int shift) {
    // Bit 2 is Ctrl and bit 1 is Shift.
    const bool ctrl = (shift & 2) != 0, shiftKey = (shift & 1) != 0;
    switch (vk) {
        case win::VK_DELETE: DeleteSelection(); return true;
        case win::VK_F4: ShowPropertySheet(); return true;
        case win::VK_ESCAPE:
            ChooseTool("");
            Select({});
            return true;
        case win::VK_TAB: {
            std::vector<DesignItem*> live;
            for (const auto& i : model_.Items())
                if (!i->deleted) live.push_back(i.get());
            if (live.empty()) return true;
            // Tab steps through the live items in the model's order from the first selected one:
            // with none selected it goes to the first, or with Shift to the last; from index 0 of
            // three, Shift+Tab gives 2.
            auto at = selection_.empty() ? live.end()
                                         : std::find(live.begin(), live.end(), selection_.front());
            std::ptrdiff_t n = at == live.end() ? -1 : at - live.begin();
            const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(live.size());
            n = shiftKey ? (n <= 0 ? count - 1 : n - 1) : (n + 1) % count;
            Select({live[n]});
            return true;
        }
        case win::VK_LEFT:
        case win::VK_RIGHT:
        case win::VK_UP:
        case win::VK_DOWN: {
            // Ctrl moves by one pixel, otherwise by one grid step; Shift sizes instead of moving.
            const int step = ctrl ? kTwips : kGridTwips;
            const int dx = vk == win::VK_LEFT ? -step : vk == win::VK_RIGHT ? step : 0;
            const int dy = vk == win::VK_UP ? -step : vk == win::VK_DOWN ? step : 0;
            if (shiftKey) SizeSelection(dx, dy);
            else MoveSelection(dx, dy);
            return true;
        }
        default: break;
    }
    if (ctrl && !shiftKey) {
        switch (vk) {
            case 'Z': Undo(); return true;
            case 'Y': Redo(); return true;
            case 'C': Copy(); return true;
            case 'V': Paste(); return true;
            case 'S':
                if (core::Error e = Save())
                    forms::MsgBox(e.Description(), forms::vbOKOnly | forms::vbCritical);
                return true;
            case 'A': {
                std::vector<DesignItem*> all;
                for (const auto& i : model_.Items())
                    if (!i->deleted && !i->container) all.push_back(i.get());
                Select(all);
                return true;
            }
            default: break;
        }
    }
    return false;
}

// ---- The mouse on the designed form ----------------------------------------------------------

void Designer::Press(win::POINT pt, int shift) {
    // Settles a pending value before the selection may change under it.
    CommitEdit();
    dragStart_ = pt;
    dragMoved_ = false;
    // With a tool chosen every press starts drawing, even over an existing control.
    if (!tool_.empty()) {
        drag_ = Drag::Draw;
        return;
    }
    DesignItem* hit = ItemAt(pt);
    // Shift or Ctrl toggles the control under the point in the selection and starts no drag.
    if (shift & 3) {
        drag_ = Drag::None;
        if (!hit) return;
        std::vector<DesignItem*> s = selection_;
        if (auto at = std::find(s.begin(), s.end(), hit); at != s.end()) s.erase(at);
        else s.push_back(hit);
        Select(s);
        return;
    }
    if (hit) {
        // A control already selected keeps the whole selection, so dragging it moves them all.
        if (std::find(selection_.begin(), selection_.end(), hit) == selection_.end()) Select({hit});
        drag_ = Drag::Move;
        dragBefore_ = MovingGeometry();
        return;
    }
    // A press on the bare form clears the selection and starts a lasso.
    Select({});
    drag_ = Drag::Lasso;
}

void Designer::HandlePressed(int which) {
    CommitEdit();
    if (selection_.empty()) return;
    drag_ = Drag::Resize;
    handle_ = which;
    dragMoved_ = false;
    const win::RECT r = ControlRect(selection_.front());
    // The handles' points, numbered clockwise from the top-left corner, on the first selected
    // control; the drag is measured from the handle's point.
    const win::POINT corner[8] = {{r.left, r.top},     {(r.left + r.right) / 2, r.top},
                                  {r.right, r.top},    {r.right, (r.top + r.bottom) / 2},
                                  {r.right, r.bottom}, {(r.left + r.right) / 2, r.bottom},
                                  {r.left, r.bottom},  {r.left, (r.top + r.bottom) / 2}};
    dragStart_ = corner[which];
    dragBefore_ = SelectionGeometry();
}

void Designer::DragTo(win::POINT pt, int shift) {
    (void)shift;
    const int dx = pt.x - dragStart_.x, dy = pt.y - dragStart_.y;
    // Movements under two pixels are ignored until the first one that reaches it, so a click does
    // not nudge a control.
    if (!dragMoved_ && std::abs(dx) < 2 && std::abs(dy) < 2) return;
    dragMoved_ = true;
    switch (drag_) {
        case Drag::Move: {
            if (dragBefore_.empty()) return;
            // An inverted outline goes before what the move repaints, and comes back after.
            surface_.Outline(nullptr);
            // The first selected control snaps to the grid; the others keep their distance.
            const Geometry& lead = dragBefore_.front();
            // mx is chosen so the lead's new left falls on the grid, and every moving control gets
            // the same offset.
            const int mx = Snap(lead.left + dx * kTwips) - lead.left;
            const int my = Snap(lead.top + dy * kTwips) - lead.top;
            for (const Geometry& g : dragBefore_)
                model_.Move(g.item, g.left + mx, g.top + my, g.width, g.height);
            UpdateHandles();
            ShowDropTarget();
            break;
        }
        case Drag::Resize: {
            if (dragBefore_.empty()) return;
            const Geometry& lead = dragBefore_.front();
            int l = lead.left, t = lead.top, r = lead.left + lead.width, b = lead.top + lead.height;
            // Handles 0, 6 and 7 move the left edge, 2 to 4 the right, 0 to 2 the top and 4 to 6
            // the bottom; each edge is kept at least one pixel from its opposite.
            const bool left = handle_ == 0 || handle_ == 6 || handle_ == 7;
            const bool right = handle_ >= 2 && handle_ <= 4;
            const bool top = handle_ <= 2;
            const bool bottom = handle_ >= 4 && handle_ <= 6;
            if (left) l = std::min(Snap(l + dx * kTwips), r - kTwips);
            if (right) r = std::max(Snap(r + dx * kTwips), l + kTwips);
            if (top) t = std::min(Snap(t + dy * kTwips), b - kTwips);
            if (bottom) b = std::max(Snap(b + dy * kTwips), t + kTwips);
            // The lead's change in place and size is applied to each selected control, keeping
            // every side at least one pixel.
            const int dl = l - lead.left, dt = t - lead.top;
            const int dw = (r - l) - lead.width, dh = (b - t) - lead.height;
            surface_.Outline(nullptr);
            for (const Geometry& g : dragBefore_)
                model_.Move(g.item, g.left + dl, g.top + dt, std::max(kTwips, g.width + dw),
                            std::max(kTwips, g.height + dh));
            UpdateHandles();
            // The new size outlined, over what the sizing repainted.
            win::RedrawWindow(Designed()->ClientHwnd(), nullptr, 0,
                              win::RDW_UPDATENOW | win::RDW_ALLCHILDREN);
            std::vector<win::RECT> outlines;
            for (const Geometry& g : dragBefore_) outlines.push_back(ControlRect(g.item));
            surface_.Outline(std::move(outlines));
            break;
        }
        case Drag::Draw:
        case Drag::Lasso: {
            const win::RECT r = Normalized(dragStart_, pt);
            surface_.Outline(&r);
            break;
        }
        case Drag::None: break;
    }
}

void Designer::Release(win::POINT pt, int shift) {
    // The last movement is applied before the drag ends, so the release point counts.
    DragTo(pt, shift);
    const Drag was = drag_;
    drag_ = Drag::None;
    surface_.Outline(nullptr);
    switch (was) {
        case Drag::Move: {
            // A click without a drag made no change and adds no step.
            if (!dragMoved_) return;
            const auto before = dragBefore_;
            // The order is taken before Drop, which reparents and so changes it.
            const auto order = model_.Order();
            if (!Drop(before)) {
                RefreshProperties();
                const auto after = MovingGeometry();
                // Dragged back to where it was: no step.
                if (SameGeometry(before, after)) break;
                Changed("Move", [this, before] { RestoreGeometry(before); },
                        [this, after] { RestoreGeometry(after); });
                break;
            }
            // Into or out of a container: the form's order comes back with the places.
            surface_.Raise();
            UpdateHandles();
            RefreshProperties();
            const auto after = MovingGeometry();
            Changed("Move",
                    [this, before, order] {
                        RestoreGeometry(before);
                        model_.SetOrder(order);
                    },
                    [this, after, order = model_.Order()] {
                        RestoreGeometry(after);
                        model_.SetOrder(order);
                    });
            break;
        }
        case Drag::Resize: {
            if (!dragMoved_) return;
            auto before = dragBefore_;
            RefreshProperties();
            const auto after = SelectionGeometry();
            if (SameGeometry(before, after)) break;
            Changed("Size", [this, before] { RestoreGeometry(before); },
                    [this, after] { RestoreGeometry(after); });
            break;
        }
        case Drag::Draw: {
            win::RECT r = Normalized(dragStart_, pt);
            // Drawn smaller than four pixels either way, or not dragged at all, the control gets
            // its default size at the press point.
            if (!dragMoved_ || r.right - r.left < 4 || r.bottom - r.top < 4) {
                // A click places the class at its default size.
                r = {dragStart_.x, dragStart_.y, dragStart_.x + 1215 / kTwips,
                     dragStart_.y + 495 / kTwips};
            }
            PlaceDrawn(r);
            break;
        }
        case Drag::Lasso: {
            if (!dragMoved_) return;
            const win::RECT r = Normalized(dragStart_, pt);
            std::vector<DesignItem*> touched;
            // The lasso takes controls on the form itself that it overlaps at all, not only those
            // it wholly covers.
            for (const auto& i : model_.Items())
                if (!i->deleted && !i->container && Meets(ControlRect(i.get()), r))
                    touched.push_back(i.get());
            Select(touched);
            break;
        }
        case Drag::None: break;
    }
}

void Designer::PlaceDrawn(const win::RECT& rect) {
    // Copied because ChooseTool below clears tool_ while the name is still needed for messages.
    const std::string tool = tool_;
    if (tool.empty()) return;
    // Into the frame or picture box under the start, else onto the form.
    DesignItem* container = nullptr;
    // From the topmost control under the start up through its containers, the first one that can
    // contain controls takes the new one.
    for (DesignItem* hit = ItemAt({rect.left, rect.top}); hit; hit = hit->container) {
        if (hit->control->IsContainer()) {
            container = hit;
            break;
        }
    }
    win::POINT origin{0, 0};
    if (container && container->control->hWnd()) {
        win::POINT c{0, 0};
        win::ClientToScreen(container->control->hWnd(), &c);
        win::ScreenToClient(Designed()->ClientHwnd(), &c);
        origin = c;
    }
    // Twips relative to the container, snapped; width and height are each at least one grid step.
    const int left = Snap((rect.left - origin.x) * kTwips);
    const int top = Snap((rect.top - origin.y) * kTwips);
    const int width = std::max(kGridTwips, Snap((rect.right - origin.x) * kTwips) - left);
    const int height = std::max(kGridTwips, Snap((rect.bottom - origin.y) * kTwips) - top);
    DesignItem* item = model_.Place(tool, container, left, top, width, height);
    ChooseTool("");
    if (!item) {
        forms::MsgBox("Cannot place " + tool, forms::vbOKOnly | forms::vbExclamation, "lqdesign");
        return;
    }
    // A hosted control whose object could not be made is still placed, and the reason is shown.
    if (auto* host = item->Host(); host && !host->Object())
        forms::MsgBox(tool + ": " + host->CreateError().Description(),
                      forms::vbOKOnly | forms::vbExclamation, "lqdesign");
    surface_.Raise();
    Select({item});
    surface_.Focus();
    // Undo deletes the item and redo restores the same object, reselecting it.
    Changed("Place", [this, item] { model_.Delete(item); },
            [this, item] {
                model_.Restore(item);
                selection_ = {item};
            });
}

void Designer::ContextMenu(win::POINT pt) {
    CommitEdit();
    DesignItem* hit = ItemAt(pt);
    // A right click on an unselected control selects it; on the bare form it clears the selection.
    if (hit && std::find(selection_.begin(), selection_.end(), hit) == selection_.end())
        Select({hit});
    if (!hit && !selection_.empty()) Select({});
    // menuActions_ runs parallel to the menu's items, so the index MenuChosen gets picks the
    // action.
    menuActions_.clear();
    std::vector<std::string> items;
    if (!selection_.empty()) {
        items = {"Properties...", "Bring to Front", "Send to Back", "Delete"};
        menuActions_ = {"properties", "front", "back", "delete"};
    } else {
        items = {"Select All"};
        menuActions_ = {"selectall"};
    }
    if (!undo_.empty()) {
        items.push_back("Undo " + undo_.back().what);
        menuActions_.push_back("undo");
    }
    surface_.ShowMenu(pt, items);
}

void Designer::MenuChosen(int index) {
    // An index outside the actions of the last menu shown does nothing.
    if (index < 0 || index >= static_cast<int>(menuActions_.size())) return;
    const std::string action = menuActions_[index];
    if (action == "properties") ShowPropertySheet();
    else if (action == "delete") DeleteSelection();
    else if (action == "undo") Undo();
    else if (action == "selectall") HandleKey('A', 2);
    else if (action == "front" || action == "back") Restack(action == "front");
}

void Designer::Restack(bool front) {
    CommitEdit();
    if (selection_.empty()) return;
    const auto before = model_.Order();
    // In the form's order, so that several selected keep theirs among themselves.
    std::vector<DesignItem*> chosen;
    // With order [A, B, C] and A and C selected, Send to Back restacks C and then A, giving [A, C,
    // B]: the selected controls keep their order among themselves.
    for (DesignItem* i : before)
        if (std::find(selection_.begin(), selection_.end(), i) != selection_.end()) chosen.push_back(i);
    if (!front) std::reverse(chosen.begin(), chosen.end());
    for (DesignItem* i : chosen) model_.Restack(i, front);
    const auto after = model_.Order();
    surface_.Raise();
    UpdateHandles();
    // A restack that changed nothing adds no step, though the handles are redrawn.
    if (after == before) return;
    Changed(front ? "Bring to Front" : "Send to Back", [this, before] { model_.SetOrder(before); },
            [this, after] { model_.SetOrder(after); });
}

// ---- The property sheet ----------------------------------------------------------------------

void Designer::ShowPropertySheet() {
    CommitEdit();
    std::vector<DesignItem*> items;
    std::vector<ole::DispatchPtr> objects;
    const ole::ClassInfo* cls = nullptr;
    // Only hosted controls with type information take part, and only those of the first one's
    // class (same clsid).
    for (DesignItem* i : selection_) {
        forms::OleControlHost* host = i->Host();
        ole::Dispatch* object = host ? host->Object() : nullptr;
        const ole::ClassInfo* info = object ? object->GetTypeInfo() : nullptr;
        if (!info) continue;
        // The sheet shows the pages of the first selected control's class, for those of it.
        if (!cls) cls = info;
        if (info->clsid != cls->clsid) continue;
        items.push_back(i);
        objects.push_back(ole::DispatchPtr(object));
    }
    if (objects.empty() || cls->propertyPages.empty()) {
        forms::MsgBox(selection_.empty() ? "Select a control first."
                                         : "The selected control has no property pages.",
                      forms::vbOKOnly | forms::vbInformation, "lqdesign");
        return;
    }
    std::vector<ControlState> before;
    // Each control's whole state is taken before and after, since the sheet can change any number
    // of properties.
    for (DesignItem* i : items) before.push_back(model_.StateOf(i));
    const auto order = model_.Order();
    {
        // Over the form whose controls it shows.
        forms::PropertySheet sheet(objects);
        DesignedForm* over = Designed();
        sheet.Show(forms::vbModal, over && over->Visible() ? static_cast<forms::Form*>(over) : this);
        sheet.Unload();
    }
    bool changed = false;
    std::vector<ControlState> after;
    for (std::size_t k = 0; k < items.size(); ++k) {
        after.push_back(model_.StateOf(items[k]));
        // Only a difference in a control's node counts as a change; an unchanged sheet adds no
        // step.
        changed = changed || !(after[k].node == before[k].node);
    }
    surface_.Raise();
    UpdateHandles();
    RefreshProperties();
    surface_.Focus();
    if (!changed) return;
    ChangedStates("Properties", std::move(before), std::move(after), order);
}

void Designer::ChangedStates(std::string what, std::vector<ControlState> before,
                             std::vector<ControlState> after, std::vector<DesignItem*> order) {
    // Each control made again as it was, as a form file would make it: what the edit's
    // property procedures changed besides comes back too, and a value the control saves
    // only when set (a picture's URL) goes with it.
    auto put = [this, order](const std::vector<ControlState>& states) {
        for (const ControlState& s : states) (void)model_.Put(s);
        model_.SetOrder(order);
    };
    Changed(std::move(what), [put, before] { put(before); }, [put, after] { put(after); });
}

// ---- The property list -----------------------------------------------------------------------

void Designer::RefreshProperties() {
    if (!list_) return;
    std::vector<DesignItem*> targets = selection_;
    std::string title = "Properties";
    if (targets.empty()) {
        if (Designed()) title += " - " + Designed()->Name() + " (Form)";
    } else if (targets.size() == 1) {
        const DesignItem* i = targets.front();
        // The title names the ProgID for a hosted control and the kind for an intrinsic one.
        title += " - " + i->node.name + " (" + (i->node.progId.empty() ? i->node.kind : i->node.progId) + ")";
    } else {
        title += " - " + std::to_string(targets.size()) + " controls";
    }
    Get<forms::Label>("lblProperties")->SetCaption(title);
    FillControlList();
    if (!Designed()) {
        list_->SetRows({});
        return;
    }
    // A null target stands for the form, for which RowsOf gives the form's own rows.
    if (targets.empty()) targets.push_back(nullptr);
    // The rows every selected control has; a value shows where they all agree.
    std::map<std::string, RowSource, std::less<>> common = RowsOf(model_, targets.front());
    for (std::size_t k = 1; k < targets.size(); ++k) {
        auto other = RowsOf(model_, targets[k]);
        // Rows that any other selected control lacks are removed, so only shared rows are left.
        std::erase_if(common, [&](const auto& kv) { return !other.count(kv.first); });
    }
    std::vector<PropertyList::Row> rows;
    if (targets.front()) {
        PropertyList::Row name;
        name.name = "(Name)";
        // Several selected controls show a blank, read-only name, since each must have its own.
        name.value = targets.size() == 1 ? targets.front()->node.name : std::string();
        name.readOnly = targets.size() != 1;
        rows.push_back(name);
    }
    for (const auto& [key, src] : common) {
        // Name has its own row above for a control, so the property of that name is skipped.
        if (targets.front() && forms::EqualsNoCase(key, "Name")) continue;
        PropertyList::Row row;
        row.name = key;
        row.readOnly = src.readOnly;
        std::string shown;
        bool first = true, same = true;
        // A property's value is shown only when every target formats it the same way; otherwise
        // the row is blank.
        for (DesignItem* t : targets) {
            auto v = model_.GetProperty(t, key);
            const std::string text = v ? FormatValue(*v, src.member, src.enumeration) : std::string();
            if (first) shown = text;
            else if (text != shown) same = false;
            first = false;
        }
        row.value = same ? shown : std::string();
        const ole::ValueType type = src.member ? src.member->type : ole::ValueType::Variant;
        // True and False for Boolean rows, and "value - name" for each enumerated value, as
        // double-clicking and FormatValue use them.
        if (type == ole::ValueType::Bool) row.choices = {"True", "False"};
        if (src.enumeration)
            for (const ole::EnumValue& e : src.enumeration->values)
                row.choices.push_back(std::to_string(e.value) + " - " + e.name);
        rows.push_back(std::move(row));
    }
    list_->SetRows(std::move(rows));
}

void Designer::BeginEdit(int row) {
    // A box open on another row is committed before this one opens.
    CommitEdit();
    const auto& rows = list_->Rows();
    if (row < 0 || row >= static_cast<int>(rows.size()) || rows[row].readOnly) return;
    const win::RECT cell = list_->ValueRect(row);
    // A row with no visible value cell (scrolled out or too narrow) opens no box.
    if (cell.right <= cell.left) return;
    editRow_ = row;
    editName_ = rows[row].name;
    // The cell is in the list's pixels; it becomes twips in the designer, one pixel taller than
    // the cell.
    txtValue->Move(list_->Left() + cell.left * kTwips, list_->Top() + cell.top * kTwips,
                   (cell.right - cell.left) * kTwips, (cell.bottom - cell.top + 1) * kTwips);
    txtValue->SetText(rows[row].value);
    txtValue->SetSelStart(0);
    // The whole value is selected, so typing replaces it.
    txtValue->SetSelLength(static_cast<int>(rows[row].value.size()));
    txtValue->ZOrder(0);
    txtValue->SetVisible(true);
    txtValue->SetFocus();
}

void Designer::CancelEdit() {
    if (editRow_ < 0) return;
    editRow_ = -1;
    // Hiding the box can take its focus away; committing_ makes the LostFocus commit return at
    // once, so the text is dropped.
    committing_ = true;
    txtValue->SetVisible(false);
    committing_ = false;
}

void Designer::CommitEdit() {
    if (editRow_ < 0 || committing_) return;
    committing_ = true;
    const std::string name = editName_;
    const std::string text = txtValue->Text();
    const auto& rows = list_->Rows();
    // The row still holding the same text means nothing was typed, and no step is made.
    const bool unchanged = editRow_ < static_cast<int>(rows.size()) && rows[editRow_].value == text;
    // editRow_ is cleared before the box is hidden, so a LostFocus that hiding it sets off finds
    // no edit.
    editRow_ = -1;
    txtValue->SetVisible(false);
    if (!unchanged)
        if (core::Error e = EditProperty(name, text))
            forms::MsgBox(e.Description(), forms::vbOKOnly | forms::vbExclamation, "lqdesign");
    committing_ = false;
}

core::Error Designer::EditProperty(const std::string& name, const std::string& text) {
    if (name == "(Name)") {
        // Renaming works on exactly one selected control; none or several report read-only.
        if (selection_.size() != 1) return core::Error(forms::kErrPropertyReadOnly);
        DesignItem* item = selection_.front();
        const std::string was = item->node.name;
        if (core::Error e = model_.Rename(item, text)) return e;
        Changed("Name", [this, item, was] { (void)model_.Rename(item, was); },
                [this, item, now = item->node.name] { (void)model_.Rename(item, now); });
        surface_.Raise();
        UpdateHandles();
        RefreshProperties();
        return {};
    }
    std::vector<DesignItem*> targets = selection_;
    // No selection edits the form, which is a null target.
    if (targets.empty()) targets.push_back(nullptr);
    struct Old {
        DesignItem* item;
        core::Variant value, now;
    };
    std::vector<Old> old;  // the form's
    struct Valued {
        ControlState state;
        core::Variant value;
    };
    std::vector<Valued> before, after;
    const auto order = model_.Order();
    core::Error first;
    // Each target is edited separately: one that fails is skipped and the others still change, and
    // only the first error is kept to return.
    for (DesignItem* t : targets) {
        auto rows = RowsOf(model_, t);
        auto src = rows.find(name);
        if (src == rows.end() || src->second.readOnly) {
            first = core::Error(forms::kErrPropertyReadOnly);
            continue;
        }
        auto value = ParseValue(text, src->second.member, src->second.enumeration);
        if (!value) {
            if (!first) first = value.GetError();
            continue;
        }
        auto was = model_.GetProperty(t, name);
        // For a control both the whole state and the single value are kept, before and after.
        if (t) {
            ControlState state = model_.StateOf(t);
            if (core::Error e = model_.SetProperty(t, name, *value)) {
                if (!first) first = e;
                continue;
            }
            auto now = model_.GetProperty(t, name);
            before.push_back({std::move(state), was ? *was : core::Variant()});
            // The value read back after setting is kept, and the parsed value only when it cannot
            // be read.
            after.push_back({model_.StateOf(t), now ? *now : *value});
            continue;
        }
        if (core::Error e = model_.SetProperty(t, name, *value)) {
            if (!first) first = e;
            continue;
        }
        auto now = model_.GetProperty(t, name);
        // The form keeps only the old and new value of the property.
        old.push_back({t, was ? *was : core::Variant(), now ? *now : *value});
    }
    if (!before.empty()) {
        // The value alone first; the whole control made again only where that is not all it
        // takes (a property procedure changed others), so the control's messages on loading
        // do not come up again on every undo.
        auto put = [this, name, order](const std::vector<Valued>& states) {
            for (const Valued& s : states) {
                (void)model_.SetProperty(s.state.item, name, s.value);
                (void)model_.Put(s.state);
            }
            model_.SetOrder(order);
        };
        // Steps for controls and for the form are separate, so one edit can add two steps.
        Changed(name, [put, before] { put(before); }, [put, after] { put(after); });
    }
    if (!old.empty()) {
        Changed(
            name,
            [this, old, name] {
                for (const Old& o : old) (void)model_.SetProperty(o.item, name, o.value);
            },
            [this, old, name] {
                for (const Old& o : old) (void)model_.SetProperty(o.item, name, o.now);
            });
    }
    surface_.Raise();
    UpdateHandles();
    RefreshProperties();
    // Empty when every target took the value.
    return first;
}

}  // namespace designer
