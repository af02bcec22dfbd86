/*
 * Hosts controls that form files name by ProgID. Until the object exists, a control's form-file
 * properties are kept in a property bag. The object is made on first need, its events and
 * property-change notices are routed back to the host, and the host serves as its site for ambient
 * and extender properties and size. Properties named like extender properties stay with the
 * container, and the control's own properties of those names travel under the "Object." prefix.
 * Saving asks the object for its current properties and writes them, with the extender values,
 * into the form node, and SaveFormText does this for every ProgID node in a design.
 */
#include "hosting/ControlHost.h"

#include "core/Files.h"
#include "forms/ControlKinds.h"
#include "forms/Form.h"
#include "hosting/UserControl.h"
#include "ole/ClassRegistry.h"
#include "ole/Events.h"

namespace forms {

namespace {

// What the container keeps for the control rather than the control itself.
constexpr std::string_view kExtenderNames[] = {"Name",     "Left",    "Top", "Width",
                                               "Height",   "Visible", "TabIndex",
                                               "TabStop",  "Tag",     "ToolTipText"};

// Compared without regard to case, so "left" or "TABSTOP" count as extender names.
bool IsExtenderName(std::string_view name) {
    for (std::string_view e : kExtenderNames)
        if (EqualsNoCase(e, name)) return true;
    return false;
}

// A control's own property named like an extender property is stored under this prefix.
constexpr std::string_view kOwnPrefix = "Object.";

// The bag key of a form-file key.
std::string BagKey(std::string_view key) {
    // The prefix is stripped only when something follows it: "object.Left" gives "Left", while
    // "Object." alone stays as it is.
    if (key.size() > kOwnPrefix.size() && EqualsNoCase(key.substr(0, kOwnPrefix.size()), kOwnPrefix))
        return std::string(key.substr(kOwnPrefix.size()));
    return std::string(key);
}

// Form files name controls by ProgID; forms leaves making them to this module.
[[maybe_unused]] const bool kMakesProgIdControls = [] {
    // Runs during static initialization, so form files parsed after this module is loaded build
    // their ProgID nodes as OleControlHost.
    RegisterProgIdControls(
        [](const FormNode& node) -> std::unique_ptr<Control> {
            return std::make_unique<OleControlHost>(node);
        });
    return true;
}();

}  // namespace

OleControlHost::OleControlHost(std::string name) : Control(std::move(name)) {}

OleControlHost::OleControlHost(const FormNode& node) : OleControlHost(node.name) {
    kind_ = node.kind.empty() ? "Control" : node.kind;
    progId_ = node.progId;
    for (const auto& [key, value] : node.properties) {
        (void)value;
        // Extender names are left to the Control base. Every other key becomes a bag-backed
        // property; "Object.Tag", for example, reads and writes the bag entry "Tag". The values
        // themselves are not stored here.
        if (!IsExtenderName(key)) AddBagProperty(key);
    }
}

OleControlHost::~OleControlHost() { ReleaseObject(); }

void OleControlHost::AddBagProperty(const std::string& key) {
    const std::string name = BagKey(key);
    // What the value's type is, only the control's type information says (WithDeclaredTypes).
    AddProperty(
        key, ole::ValueType::Variant,
        [this, name] {
            // A key missing from the bag reads as an empty Variant.
            auto v = bag_.ReadProperty(name);
            return v ? *v : core::Variant();
        },
        [this, name](const core::Variant& v) -> core::Error {
            // Any write marks the bag as stored, so EnsureObject later loads it instead of calling
            // InitNew. Byte arrays go in as picture data.
            stored_ = true;
            if (const core::ByteArray* bytes = v.BytesIf()) return bag_.WritePictureData(name, *bytes);
            return bag_.WriteProperty(name, v);
        });
}

ole::PropertyBag OleControlHost::WithDeclaredTypes(const ole::PropertyBag& bag,
                                                   const ole::ClassInfo& info) {
    // Only numbers are retyped, and only toward a declared property type. For example, an Int32
    // read from text for a property declared Single becomes Single. If the conversion fails, the
    // value is kept unchanged. Pictures are copied as picture data, empty when the entry holds no
    // bytes.
    ole::PropertyBag typed;
    for (const auto& entry : bag.Entries()) {
        if (entry.picture) {
            const core::ByteArray* bytes = entry.value.BytesIf();
            (void)typed.WritePictureData(entry.key, bytes ? *bytes : core::ByteArray{});
            continue;
        }
        core::Variant value = entry.value;
        const core::VarType kind = value.Type();
        const bool number = kind == core::VarType::Int16 || kind == core::VarType::Int32 ||
                            kind == core::VarType::Color || kind == core::VarType::Single ||
                            kind == core::VarType::Double;
        const ole::MemberInfo* member = info.FindMember(entry.key);
        if (number && member && !member->isMethod) {
            if (const auto declared = ole::VarTypeOf(member->type); declared && *declared != kind)
                if (auto converted = value.ConvertTo(*declared)) value = *converted;
        }
        (void)typed.WriteProperty(entry.key, value);
    }
    return typed;
}

// ---- The object ------------------------------------------------------------------------------

core::Error OleControlHost::EnsureObject() {
    // Idempotent once made. A failure is kept in createError_, and the next call tries again.
    if (object_) return {};
    if (progId_.empty()) {
        createError_ = core::Error(core::kErrCantCreateObject, "no class id for " + Name());
        return createError_;
    }
    auto made = ole::CreateObject(progId_);
    if (!made) {
        createError_ = made.GetError();
        return createError_;
    }
    createError_ = {};
    object_ = *made;
    // Cleared here and again after loading, because InitNew or LoadProperties may raise change
    // notices that set dirty_.
    dirty_ = false;
    if (auto source = object_->QueryAs<ole::EventSource>()) {
        if (const ole::ClassInfo* info = object_->GetTypeInfo()) {
            eventCookie_ = source->Advise(ole::SinkByName(
                *info, [this](const ole::MemberInfo& event, std::span<core::Variant> args) {
                    Deliver(event.name, args);
                }));
        }
        changeCookie_ = source->AdvisePropertyChanged(
            [this](ole::DispId, std::string_view) { dirty_ = true; });
    }
    // The site and extent are set before the properties are read, so the control can already query
    // its container while loading.
    control_ = object_->QueryAs<OleControl>();
    if (control_) {
        control_->SetSite(this);
        control_->SetExtent(Width(), Height());
    }
    if (auto persist = object_->QueryAs<ole::PersistPropertyBag>()) {
        // A control that fails to read its properties still runs, as the host's does.
        const ole::ClassInfo* info = object_->GetTypeInfo();
        if (stored_) (void)persist->LoadProperties(info ? WithDeclaredTypes(bag_, *info) : bag_);
        else (void)persist->InitNew();
    }
    dirty_ = false;
    // Only when the host window already exists; otherwise OnCreated creates the control's window
    // later.
    if (control_ && hWnd()) control_->CreateControlWindow(hWnd());
    return {};
}

ole::Dispatch* OleControlHost::Object() {
    // Null when the object cannot be made; the reason is in createError_.
    EnsureObject();
    return object_.Get();
}

void OleControlHost::ReleaseObject() {
    if (!object_) return;
    // Moved out first, so the host holds no object while Close and the unadvising run.
    ole::DispatchPtr object = std::move(object_);
    core::RefPtr<OleControl> control = std::move(control_);
    if (control) control->Close();
    if (auto source = object->QueryAs<ole::EventSource>()) {
        if (eventCookie_) source->Unadvise(eventCookie_);
        if (changeCookie_) source->Unadvise(changeCookie_);
    }
    eventCookie_ = changeCookie_ = 0;
}

void OleControlHost::On(std::string event, EventHandler handler) {
    // Each event keeps at most one handler; naming an event again, in any case, replaces its
    // handler.
    for (auto& [name, h] : handlers_) {
        if (EqualsNoCase(name, event)) {
            h = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(std::move(event), std::move(handler));
}

void OleControlHost::Deliver(const std::string& event, std::span<core::Variant> args) {
    // Removed from its form: it raises nothing more. A handler that removes it leaves the
    // object alive until the control's own code is off the stack.
    if (Retired()) return;
    const BusyScope busy(*this);
    for (const auto& [name, h] : handlers_) {
        if (EqualsNoCase(name, event) && h) {
            // Copied before the call, so a handler that replaces itself does not destroy the
            // function that is running.
            EventHandler keep = h;  // a handler may replace itself
            keep(args);
            return;
        }
    }
}

void OleControlHost::ResetState() {
    Control::ResetState();
    ReleaseObject();
    bag_.Clear();
    stored_ = false;
}

// Without an object, EnsureObject both creates it and, since hWnd now exists, creates its window.
void OleControlHost::OnCreated() {
    if (!object_) {
        EnsureObject();  // shows the window itself
        return;
    }
    if (control_) control_->CreateControlWindow(hWnd());
}

void OleControlHost::OnMoved() {
    // sizing_ is set while ControlSized moves the host, so a size the control asked for is not
    // echoed back to it.
    if (control_ && !sizing_) control_->SetExtent(Width(), Height());
}

// ---- Site ------------------------------------------------------------------------------------

core::Result<core::Variant> OleControlHost::Ambient(std::string_view name) const {
    if (EqualsNoCase(name, kAmbientUserMode)) return core::Variant(userMode_);
    if (EqualsNoCase(name, kAmbientDisplayName)) return core::Variant(Name());
    // User mode and display name come from the host itself. Colours and font come from
    // ambientSource_, else the host's form, else these defaults.
    OleColor back = vbButtonFace, fore = vbButtonText;
    forms::Font font = GetFont();
    if (ambientSource_) {
        back = ambientSource_->BackColor();
        fore = ambientSource_->ForeColor();
        font = ambientSource_->GetFont();
    } else if (const Form* form = GetForm()) {
        back = form->BackColor();
        fore = form->ForeColor();
        font = form->GetFont();
    }
    if (EqualsNoCase(name, kAmbientBackColor)) return core::Variant(static_cast<core::OleColor>(back));
    if (EqualsNoCase(name, kAmbientForeColor)) return core::Variant(static_cast<core::OleColor>(fore));
    if (EqualsNoCase(name, kAmbientFontName)) return core::Variant(font.name);
    if (EqualsNoCase(name, kAmbientFontSize)) return core::Variant(font.size);
    return core::HostError(core::kErrNotSupported);
}

core::Result<core::Variant> OleControlHost::ExtenderGet(std::string_view name) const {
    core::Variant v;
    // Only names in the extender list are answered; any other name, or a failed read, gives a
    // not-supported error.
    if (!IsExtenderName(name) || !GetProperty(name, &v)) return core::HostError(core::kErrNotSupported);
    return v;
}

core::Error OleControlHost::ExtenderLet(std::string_view name, const core::Variant& value) {
    if (!IsExtenderName(name)) return core::HostError(core::kErrNotSupported);
    return SetProperty(name, value);
}

void OleControlHost::ControlSized(int widthTwips, int heightTwips) {
    // Nothing moves when the size is unchanged.
    if (widthTwips == Width() && heightTwips == Height()) return;
    sizing_ = true;
    Move(Left(), Top(), widthTwips, heightTwips);
    sizing_ = false;
}

// ---- Saving ----------------------------------------------------------------------------------

core::Error OleControlHost::SaveInto(FormNode& node) {
    if (core::Error e = EnsureObject()) return e;
    ole::PropertyBag bag;
    if (auto persist = object_->QueryAs<ole::PersistPropertyBag>())
        if (core::Error e = persist->SaveProperties(bag)) return e;
    // Extender values are written only where they differ from the default: Visible only when
    // false, and TabIndex only when non-zero.
    node.properties.clear();
    node.Set("Left", Left());
    node.Set("Top", Top());
    node.Set("Width", Width());
    node.Set("Height", Height());
    if (!Visible()) node.Set("Visible", false);
    if (TabIndex()) node.Set("TabIndex", TabIndex());
    if (!ToolTipText().empty()) node.Set("ToolTipText", ToolTipText());
    if (!Tag().empty()) node.Set("Tag", Tag());
    for (const auto& entry : bag.Entries()) {
        // An own property named like an extender one, for example "Tag", is saved as "Object.Tag".
        const std::string key =
            IsExtenderName(entry.key) ? std::string(kOwnPrefix) + entry.key : entry.key;
        node.Set(key, entry.value);
        // Keys that appear for the first time become bag properties, so the form can read them
        // afterwards.
        if (!HasProperty(key)) AddBagProperty(key);
    }
    // The saved bag becomes the stored copy that a recreated object will load.
    bag_ = bag;
    stored_ = true;
    dirty_ = false;
    return {};
}

core::Result<std::string> SaveFormText(Form& form, std::string_view design) {
    auto parsed = ParseFormFile(design);
    if (!parsed) return parsed.GetError();
    FormNode root = std::move(*parsed);
    core::Error first;
    // Depth-first over every node. Each ProgID node whose control is an OleControlHost is saved,
    // even after an earlier failure. Nodes whose control is missing or of another kind are left as
    // the design has them.
    std::vector<FormNode*> stack{&root};
    while (!stack.empty()) {
        FormNode* node = stack.back();
        stack.pop_back();
        for (FormNode& child : node->children) {
            if (!child.progId.empty())
                if (auto* host = dynamic_cast<OleControlHost*>(form.FindControl(child.name)))
                    if (core::Error e = host->SaveInto(child); e && !first) first = e;
            stack.push_back(&child);
        }
    }
    // If any host failed, the first error is returned and no text is produced.
    if (first) return first;
    return WriteFormFile(root);
}

core::Error SaveFormFile(Form& form, std::string_view design, const std::string& path) {
    auto text = SaveFormText(form, design);
    if (!text) return text.GetError();
    // The file is written only when the whole form text was produced.
    return core::WriteFileAtomically(path, *text);
}

}  // namespace forms
