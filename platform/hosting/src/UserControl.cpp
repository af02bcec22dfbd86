/*
 * Implements a user control: an OLE-hosted object whose window is a Surface child control, whose
 * drawing goes through drawing_, and whose constituent controls are built from form text. The
 * container drives it through SetSite, InitNew or LoadProperties, CreateControlWindow and Close,
 * and these raise the UserControl_ events in a fixed order. Initialize is raised at most once and
 * before the rest, and Resize is held back until properties are ready. Extender and Ambient read
 * through the ControlSite and fall back to defaults when there is none. Asynchronous reads are
 * tracked by token in downloads_, and completions reach the object only through a weak pointer to
 * self_.
 */
#include "hosting/UserControl.h"

#include <algorithm>
#include <atomic>

#include "forms/ControlTree.h"
#include "UserControlSurface.h"
#include "hosting/ControlHost.h"
#include "forms/FormFile.h"
#include "forms/Units.h"
#include "gdi/Gdi.h"
#include "net/Download.h"

namespace forms {

namespace {

// Shared by every control so download tokens stay distinct across instances; it starts at 1 and
// each AsyncRead takes the next value.
std::atomic<std::uint64_t> nextToken{1};

}  // namespace

// ---- Extender ----------------------------------------------------------------------------

core::Result<core::Variant> Extender::Get(std::string_view name) const {
    // Without a site there is no extender to ask, so the read fails with not-supported; the
    // helpers below turn that failure into their defaults.
    if (!owner_->Site()) return core::HostError(core::kErrNotSupported);
    return owner_->Site()->ExtenderGet(name);
}

core::Error Extender::Let(std::string_view name, const core::Variant& value) {
    // Writes made with no site are dropped and report success.
    if (!owner_->Site()) return {};
    return owner_->Site()->ExtenderLet(name, value);
}

// A missing property or a failed conversion gives an empty string, just as Int gives 0.
std::string Extender::String(std::string_view name) const {
    auto v = Get(name);
    if (!v) return {};
    auto s = v->ToString();
    return s ? *s : std::string();
}

int Extender::Int(std::string_view name) const {
    auto v = Get(name);
    if (!v) return 0;
    auto i = v->ToInt32();
    return i ? *i : 0;
}

// Visible defaults to true, not false, when the site cannot answer or the value is not a boolean,
// so a control without a site counts as shown.
bool Extender::Visible() const {
    auto v = Get("Visible");
    if (!v) return true;
    auto b = v->ToBool();
    return b ? *b : true;
}

// ---- Life ----------------------------------------------------------------------------------

UserControl::UserControl(const ole::ClassDef& def)
    : DispatchObject(def),
      surface_(std::make_unique<Surface>(*this)),
      drawing_({[this] { return hWnd(); }, [this] { return BackColor(); },
                [this] { return ForeColor(); }, nullptr}),
      self_(std::make_shared<UserControl*>(this)) {
    // Sets the drawing size from the initial extent; false is passed because no Resize may be
    // raised before properties load.
    UpdateScaleSize(false);
}

// Downloads are cancelled and the pointer shared through self_ is cleared first, so a completion
// that already holds it finds null and skips DownloadDone. Children are released from the surface
// before constituents_ frees them, and the surface is destroyed last.
UserControl::~UserControl() {
    for (const Download& d : downloads_) detail::CancelDownload(d.netId);
    *self_ = nullptr;
    surface_->ReleaseChildren();
    constituents_.clear();
    drawing_.WindowDestroyed();
    surface_.reset();
}

// Adds OleControl to the interfaces DispatchObject answers; a null out pointer is refused before
// any lookup.
ole::HRESULT UserControl::QueryInterface(const ole::Guid& iid, void** out) {
    if (!out) return ole::E_POINTER;
    if (iid == OleControl::kIid) return Offer<OleControl>(this, out);
    return DispatchObject::QueryInterface(iid, out);
}

// The flag is set before the call, so a path that re-enters from inside the Initialize handler
// returns at once.
void UserControl::EnsureInitialized() {
    if (initialized_) return;
    initialized_ = true;
    UserControl_Initialize();
}

// Setting a site raises Initialize if it has not run; passing null only forgets the site.
void UserControl::SetSite(ControlSite* site) {
    site_ = site;
    if (site) EnsureInitialized();
}

// Repeated calls do nothing. Downloads are cancelled before Terminate so no AsyncReadComplete
// follows it, and the object is held alive across Terminate because the handler may drop the last
// reference. Terminate is raised only if Initialize was.
void UserControl::Close() {
    if (closed_) return;
    closed_ = true;
    for (const Download& d : downloads_) detail::CancelDownload(d.netId);
    downloads_.clear();
    if (initialized_) {
        core::RefPtr<UserControl> keep(this);
        UserControl_Terminate();
    }
    // Hosted constituents let go of their OLE objects before the window is destroyed.
    for (auto& c : constituents_)
        if (auto* host = dynamic_cast<OleControlHost*>(c.get())) host->ReleaseObject();
    DestroyControlWindow();
    site_ = nullptr;
}

// Initialize comes before the base class runs, and the first Resize follows even when the base
// reports an error, which is returned afterwards.
core::Error UserControl::InitNew() {
    EnsureInitialized();
    core::Error e = DispatchObject::InitNew();
    PropertiesReady();
    return e;
}

// Same order as InitNew; PropertiesReady runs even when loading fails.
core::Error UserControl::LoadProperties(const ole::PropertyBag& bag) {
    EnsureInitialized();
    core::Error e = DispatchObject::LoadProperties(bag);
    PropertiesReady();
    return e;
}

core::Error UserControl::SaveProperties(ole::PropertyBag& bag) {
    return DispatchObject::SaveProperties(bag);
}

// Only the first of InitNew or LoadProperties raises Resize here; later size changes raise it
// through UpdateScaleSize.
void UserControl::PropertiesReady() {
    if (propertiesReady_) return;
    propertiesReady_ = true;
    UserControl_Resize();
}

void UserControl::InitProperties() { UserControl_InitProperties(); }
void UserControl::ReadProperties(const ole::PropertyBag& bag) { UserControl_ReadProperties(bag); }
void UserControl::WriteProperties(ole::PropertyBag& bag) { UserControl_WriteProperties(bag); }
// The default handlers delegate to DispatchObject, so a control that does not override them keeps
// the base class's persistence.
void UserControl::UserControl_ReadProperties(const ole::PropertyBag& bag) {
    DispatchObject::ReadProperties(bag);
}
void UserControl::UserControl_WriteProperties(ole::PropertyBag& bag) {
    DispatchObject::WriteProperties(bag);
}

// ---- Window and size -----------------------------------------------------------------------

win::HWND UserControl::CreateControlWindow(win::HWND parent) {
    // A closed control gets no window again and 0 is returned.
    if (closed_) return 0;
    EnsureInitialized();
    // Checked before CreateIn, which does nothing when a window exists, so WindowCreated fires
    // only for a newly made window and only if creation succeeded.
    const bool made = !surface_->hWnd();
    surface_->CreateIn(parent);
    if (made && surface_->hWnd()) UserControl_WindowCreated();
    return surface_->hWnd();
}

// Drawing is told first, so it drops what it holds for the window before the window goes.
void UserControl::DestroyControlWindow() {
    drawing_.WindowDestroyed();
    if (surface_) surface_->Destroy();
}

win::HWND UserControl::hWnd() const { return surface_ ? surface_->hWnd() : 0; }

// Negative sizes clamp to 0, and an unchanged extent returns early so no Resize is raised.
void UserControl::SetExtent(int widthTwips, int heightTwips) {
    widthTwips = std::max(0, widthTwips);
    heightTwips = std::max(0, heightTwips);
    if (widthTwips == widthTwips_ && heightTwips == heightTwips_) return;
    widthTwips_ = widthTwips;
    heightTwips_ = heightTwips;
    UpdateScaleSize(true);
}

// Unlike SetExtent, this tells the site, and passes it the clamped values.
void UserControl::Size(int widthTwips, int heightTwips) {
    SetExtent(widthTwips, heightTwips);
    if (site_) site_->ControlSized(widthTwips_, heightTwips_);
}

// The scale size is the pixel extent less 2 pixels on each side when BorderStyle is 1: a width
// converting to 100 pixels gives a scale width of 96. The surface is moved every time, but drawing
// is resized only when the scale size changes, and Resize is raised only when asked for and after
// properties are ready.
void UserControl::UpdateScaleSize(bool raise) {
    const int border = borderStyle_ == 1 ? 2 : 0;
    const int w = std::max(0, TwipsToPixels(widthTwips_) - 2 * border);
    const int h = std::max(0, TwipsToPixels(heightTwips_) - 2 * border);
    surface_->Move(0, 0, widthTwips_, heightTwips_);
    if (w == drawing_.Width() && h == drawing_.Height()) return;
    drawing_.Resize(w, h);
    if (raise && propertiesReady_) UserControl_Resize();
}

// Only 0 and 1 are accepted. The surface recomputes its extended style before the scale size,
// which depends on the border, is updated.
core::Error UserControl::SetBorderStyle(int style) {
    if (style != 0 && style != 1) return core::HostError(core::kErrInvalidPropertyValue);
    if (style == borderStyle_) return {};
    borderStyle_ = style;
    surface_->ExStyleChanged();
    UpdateScaleSize(true);
    return {};
}

// ---- Surface properties ----------------------------------------------------------------------

OleColor UserControl::BackColor() const { return surface_->BackColor(); }
// Drawing is notified because it reads BackColor through the callback given in the constructor.
void UserControl::SetBackColor(OleColor color) {
    surface_->SetBackColor(color);
    drawing_.BackgroundChanged();
}
OleColor UserControl::ForeColor() const { return surface_->ForeColor(); }
void UserControl::SetForeColor(OleColor color) { surface_->SetForeColor(color); }
int UserControl::MousePointer() const { return surface_->MousePointer(); }
// Accepts the range vbDefault through vbSizeAll, plus vbCustom.
core::Error UserControl::SetMousePointer(int pointer) {
    if ((pointer < forms::vbDefault || pointer > forms::vbSizeAll) && pointer != forms::vbCustom)
        return core::HostError(core::kErrInvalidPropertyValue);
    surface_->SetMousePointer(pointer);
    return {};
}
const ole::PicturePtr& UserControl::MouseIcon() const { return surface_->MouseIcon(); }
void UserControl::SetMouseIcon(ole::PicturePtr icon) { surface_->SetMouseIcon(std::move(icon)); }
const forms::Font& UserControl::GetFont() const { return surface_->GetFont(); }
void UserControl::SetFont(const forms::Font& font) { surface_->SetFont(font); }

void UserControl::SetEnabled(bool on) {
    enabled_ = on;
    surface_->SetEnabled(on);
}

// ---- Drawing ---------------------------------------------------------------------------------

win::HDC UserControl::hDC() { return drawing_.hDC(); }

// Held alive across UserControl_Paint, which may release the last reference; drawing decides how
// the handler's output reaches hdc.
void UserControl::PaintSurface(win::HDC hdc) {
    core::RefPtr<UserControl> keep(this);
    drawing_.Paint(hdc, [this] { UserControl_Paint(); });
}

void UserControl::Refresh() { surface_->Refresh(); }

// ---- Container -------------------------------------------------------------------------------

AmbientProperties UserControl::Ambient() const {
    // DisplayName starts as the extender's Name and is replaced by the container's ambient value
    // when it has one. Every other field keeps its default when the site lacks it or its value
    // does not convert.
    AmbientProperties a;
    a.DisplayName = extender_.Name();
    if (!site_) return a;
    auto get = [this](std::string_view name) { return site_->Ambient(name); };
    if (auto v = get(kAmbientUserMode))
        if (auto b = v->ToBool()) a.UserMode = *b;
    if (auto v = get(kAmbientBackColor))
        if (auto c = v->ToColor()) a.BackColor = *c;
    if (auto v = get(kAmbientForeColor))
        if (auto c = v->ToColor()) a.ForeColor = *c;
    if (auto v = get(kAmbientFontName))
        if (auto s = v->ToString()) a.Font.name = *s;
    if (auto v = get(kAmbientFontSize))
        if (auto d = v->ToDouble()) a.Font.size = *d;
    if (auto v = get(kAmbientDisplayName))
        if (auto s = v->ToString()) a.DisplayName = *s;
    return a;
}

// ---- Constituents ----------------------------------------------------------------------------

// The properties a user control's form text may give its surface, by name, as a form's
// controls take theirs.
class UserControl::SurfaceProperties final : public PropertyObject {
public:
    // Each setter goes through the owner's own setters, so values from form text get the same
    // checks. Width and Height change one dimension and keep the other.
    explicit SurfaceProperties(UserControl& owner) : owner_(&owner) {
        using S = SurfaceProperties;
        Prop<S>("BackColor", [](S& s) { return s.owner_->BackColor(); },
                [](S& s, OleColor c) { s.owner_->SetBackColor(c); });
        Prop<S>("ForeColor", [](S& s) { return s.owner_->ForeColor(); },
                [](S& s, OleColor c) { s.owner_->SetForeColor(c); });
        Prop<S>("MaskColor", [](S& s) { return s.owner_->MaskColor(); },
                [](S& s, OleColor c) { s.owner_->SetMaskColor(c); });
        // Out-of-range values leave the surface as it was, as they always have here.
        Prop<S>("BorderStyle", [](S& s) { return s.owner_->BorderStyle(); },
                [](S& s, int v) { (void)s.owner_->SetBorderStyle(v); });
        Prop<S>("MousePointer", [](S& s) { return s.owner_->MousePointer(); },
                [](S& s, int v) { (void)s.owner_->SetMousePointer(v); });
        Prop<S>("AutoRedraw", [](S& s) { return s.owner_->AutoRedraw(); },
                [](S& s, bool on) { s.owner_->SetAutoRedraw(on); });
        Prop<S>("Width", [](S& s) { return s.owner_->widthTwips_; },
                [](S& s, int w) { s.owner_->SetExtent(w, s.owner_->heightTwips_); });
        Prop<S>("Height", [](S& s) { return s.owner_->heightTwips_; },
                [](S& s, int h) { s.owner_->SetExtent(s.owner_->widthTwips_, h); });
    }

private:
    UserControl* owner_;
};


// Only the first problem is kept through note, and loading goes on past it, so the returned error
// reports that problem while everything that could be built stays built. A parse failure is the
// one case that returns before anything is applied.
core::Error UserControl::LoadConstituents(std::string_view formText) {
    auto parsed = ParseFormFile(formText);
    if (!parsed) return parsed.GetError();
    const FormNode& root = *parsed;
    core::Error first;
    auto note = [&first](const std::string& what) {
        if (!first) first = core::Error(kErrBadFileFormat, what);
    };
    if (!EqualsNoCase(root.kind, "UserControl")) note("the text describes a " + root.kind);
    // Surface properties come from the root node, before any constituent is made.
    SurfaceProperties surface(*this);
    ApplyNodeProperties(surface, root, note);
    for (const FormNode& child : root.children)
        if (EqualsNoCase(child.kind, "Menu")) note("menu " + child.name + " in a user control");
    std::vector<OleControlHost*> hosted;
    BuildControlTree(root, nullptr,
                     {[this](std::string_view name) { return FindConstituent(name); },
                      [this, &hosted](std::unique_ptr<Control> made, Control* container) {
                          // Each made control is owned by constituents_ and placed in its
                          // container when that can hold children, otherwise on the surface.
                          // Hosted OLE controls take their ambients from this control.
                          Control* c = made.get();
                          if (auto* host = dynamic_cast<OleControlHost*>(c)) {
                              host->SetAmbientSource(this);
                              hosted.push_back(host);
                          }
                          constituents_.push_back(std::move(made));
                          surface_->AdoptInto(*c, container);
                          return c;
                      },
                      note});
    // Constituents by ProgID exist, with their properties, before the control's own events.
    for (OleControlHost* host : hosted)
        if (core::Error e = host->EnsureObject()) note(host->Name() + ": " + e.Description());
    return first;
}

// Case-insensitive and returns the first match; this is the name lookup handed to
// BuildControlTree.
forms::Control* UserControl::FindConstituent(std::string_view name) const {
    for (const auto& c : constituents_)
        if (EqualsNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

// ---- Asynchronous reads ----------------------------------------------------------------------

core::Error UserControl::AsyncRead(std::string target, int asyncType, std::string propertyName) {
    // Only picture and byte-array reads are accepted, and an empty target is rejected before
    // anything is cancelled.
    if (asyncType != vbAsyncTypePicture && asyncType != vbAsyncTypeByteArray)
        return core::HostError(core::kErrInvalidProcedureCall);
    if (target.empty()) return core::HostError(core::kErrInvalidProcedureCall);
    // Starting a read for a property cancels and drops any earlier read under exactly the same
    // name.
    std::erase_if(downloads_, [&](const Download& d) {
        if (d.propertyName != propertyName) return false;
        detail::CancelDownload(d.netId);
        return true;
    });
    // A target that can never be fetched fails the call itself and queues nothing; a read still
    // under way for the property was dropped all the same, since it names the old value.
    if (core::Error refused = net::CheckTarget(target)) return refused;
    // netId stays 0 until StartDownload returns, and completions are matched by token rather than
    // by netId.
    const std::uint64_t token = nextToken++;
    std::weak_ptr<UserControl*> weak = self_;
    Download d{token, 0, target, asyncType, std::move(propertyName)};
    // A picture is decoded on the download's worker; the UI thread only installs it.
    detail::DownloadStep decode;
    if (asyncType == vbAsyncTypePicture) {
        // The icon size is read now, on the calling thread, and captured for the worker.
        decode = [iconSize = win::GetSystemMetrics(win::SM_CXICON)](
                     std::vector<std::uint8_t>& bytes) -> std::shared_ptr<void> {
            return ole::Picture::Decode(std::move(bytes), iconSize);
        };
    }
    d.netId = detail::StartDownload(
        std::move(target),
        [weak, token](core::Error error, std::vector<std::uint8_t> bytes,
                      std::shared_ptr<void> prepared) {
            // The callback holds only a weak pointer, so it does nothing once the control is gone
            // or its destructor has cleared *self_.
            auto self = weak.lock();
            if (self && *self)
                (*self)->DownloadDone(token, std::move(error), std::move(bytes),
                                      std::move(prepared));
        },
        std::move(decode));
    downloads_.push_back(std::move(d));
    return {};
}

// Names match case-insensitively, and a completion that arrives after cancellation finds no entry
// and is ignored.
void UserControl::CancelAsyncRead(std::string_view propertyName) {
    std::erase_if(downloads_, [&](const Download& d) {
        if (!EqualsNoCase(d.propertyName, propertyName)) return false;
        detail::CancelDownload(d.netId);
        return true;
    });
}

void UserControl::DownloadDone(std::uint64_t token, core::Error error,
                               std::vector<std::uint8_t> bytes, std::shared_ptr<void> prepared) {
    // Completions for reads that were cancelled or replaced find no token and return.
    auto it = std::find_if(downloads_.begin(), downloads_.end(),
                           [token](const Download& d) { return d.token == token; });
    if (it == downloads_.end()) return;
    // Copied because erase invalidates it.
    const Download d = *it;
    downloads_.erase(it);
    // On error the value stays empty, and a picture that fails to install turns into the error
    // instead of a value.
    core::Variant value;
    if (!error) {
        if (d.type == vbAsyncTypePicture) {
            // Nothing prepared means the decode itself failed on the worker (out of memory);
            // the body went to it, so there is nothing left to try here.
            auto picture =
                prepared ? ole::Picture::FromDecoded(
                               *std::static_pointer_cast<ole::DecodedPictureData>(prepared))
                         : core::Result<ole::PicturePtr>(
                               core::Error(core::kErrOutOfMemory, "Out of memory"));
            if (picture) value = core::Variant(*picture);
            else error = picture.GetError();
        } else {
            value = core::Variant(std::move(bytes));
        }
    }
    const AsyncProp prop(d.propertyName, d.type, d.target, std::move(error), std::move(value));
    // Held alive because the handler may release the control.
    core::RefPtr<UserControl> keep(this);
    UserControl_AsyncReadComplete(prop);
}

}  // namespace forms
