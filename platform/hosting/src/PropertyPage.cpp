/*
 * Builds a property page from form text and connects it to a hosting site. The constructor parses
 * the text into a hidden Surface control that owns the page's window. PageProperties applies the
 * root's Caption, Width, Height and BackColor, and each control built from the children is adopted
 * onto the surface or its container. Problems are recorded in loadError_ instead of stopping
 * construction. SetObjects loads a selection through PropertyPage_SelectionChanged and Apply
 * writes it through PropertyPage_ApplyChanges, and both report the dirty state to the site via
 * SetChanged. The hosting sheet creates, shows and destroys the window separately from the
 * object's lifetime.
 */
#include "hosting/PropertyPage.h"

#include "forms/Colors.h"
#include "forms/ControlTree.h"
#include "forms/FormFile.h"
#include "forms/Units.h"
#include "gdi/Gdi.h"
#include "user/User.h"

namespace forms {

// The page's window: the container of its controls, filled with its back colour.
class PropertyPage::Surface final : public Control {
public:
    // The surface starts hidden and outside the tab order, so the sheet shows it through
    // ShowPageWindow and tab navigation walks the page's controls instead.
    explicit Surface(std::string name) : Control(std::move(name)) {
        SetTabStop(false);
        SetVisible(false);
    }
    const char* Kind() const override { return "PropertyPage"; }
    bool IsContainer() const override { return true; }
    bool Focusable() const override { return false; }

    // Builds the window tree only when no window exists yet, so a repeated call after Move does
    // not create a second tree.
    void CreateIn(win::HWND parent) {
        if (!hWnd()) CreateWindowTree(parent);
    }
    // The window is destroyed only if it exists, but resources are released either way, for the
    // surface and for its direct children.
    void Destroy() {
        if (hWnd()) win::DestroyWindow(hWnd());
        ReleaseResources();
        for (Control* c : Children()) c->ReleaseResources();
    }

protected:
    const char* WindowClass() const override { return "LqPropertyPage"; }
    // The brush is created and deleted on each paint, so a later BackColor change shows on the
    // next repaint.
    void Draw(win::HDC hdc) override {
        win::RECT client;
        win::GetClientRect(hWnd(), &client);
        const win::HBRUSH brush = win::CreateSolidBrush(ToColorRef(BackColor()));
        win::FillRect(hdc, &client, brush);
        win::DeleteObject(brush);
    }
};

namespace {

// The properties a page's form text gives the page itself.
class PageProperties final : public PropertyObject {
public:
    // Holds references to the page's own fields and surface, so each setter writes straight into
    // the page; it lives only while Build applies the root's properties.
    PageProperties(std::string& caption, int& width, int& height, Control& surface) {
        AddProperty(
            "Caption", ole::ValueType::String, [&caption] { return core::Variant(caption); },
            [&caption](const core::Variant& v) -> core::Error {
                auto s = v.ToString();
                if (!s) return core::Error(core::kErrInvalidPropertyValue);
                caption = *s;
                return {};
            });
        // Registers Width or Height as an Int32 property; a value that is negative or does not
        // convert is refused with kErrInvalidPropertyValue, and the field keeps its old value.
        auto dimension = [this](const char* name, int& target) {
            AddProperty(
                name, ole::ValueType::Int32, [&target] { return core::Variant(target); },
                [&target](const core::Variant& v) -> core::Error {
                    auto i = v.ToInt32();
                    if (!i || *i < 0) return core::Error(core::kErrInvalidPropertyValue);
                    target = *i;
                    return {};
                });
        };
        dimension("Width", width);
        dimension("Height", height);
        AddProperty(
            "BackColor", ole::ValueType::Color,
            [&surface] { return core::Variant(surface.BackColor()); },
            [&surface](const core::Variant& v) -> core::Error {
                auto c = v.ToColor();
                if (!c) return core::Error(core::kErrInvalidPropertyValue);
                surface.SetBackColor(*c);
                return {};
            });
    }
};

}  // namespace

// Build runs inside the constructor, so malformed text still yields a constructed page whose
// problem is held in loadError_.
PropertyPage::PropertyPage(const ole::ClassDef& def, std::string_view formText)
    : DispatchObject(def), surface_(std::make_unique<Surface>(def.Info().name)) {
    Build(formText);
}

// The window goes first; then the surface lets go of its children before controls_, which owns
// them, frees them, and the surface itself is freed last.
PropertyPage::~PropertyPage() {
    surface_->Destroy();
    surface_->ReleaseChildren();
    controls_.clear();
    surface_.reset();
}

// A null out pointer gets E_POINTER; PropertyPageObject is answered here, and every other
// interface goes to DispatchObject.
ole::HRESULT PropertyPage::QueryInterface(const ole::Guid& iid, void** out) {
    if (!out) return ole::E_POINTER;
    if (iid == PropertyPageObject::kIid) return Offer<PropertyPageObject>(this, out);
    return DispatchObject::QueryInterface(iid, out);
}

// Only the first note is kept, so loadError_ describes the earliest problem found.
void PropertyPage::Note(const std::string& what) {
    if (!loadError_) loadError_ = core::Error(kErrBadFileFormat, what);
}

// A parse failure stops the build with no controls made; a wrong root kind, menus and whatever
// BuildControlTree reports are only noted, and building continues.
void PropertyPage::Build(std::string_view formText) {
    auto parsed = ParseFormFile(formText);
    if (!parsed) {
        loadError_ = parsed.GetError();
        return;
    }
    const FormNode& root = *parsed;
    auto note = [this](const std::string& what) { Note(what); };
    if (!EqualsNoCase(root.kind, "PropertyPage")) note("the text describes a " + root.kind);
    PageProperties props(caption_, widthTwips_, heightTwips_, *surface_);
    ApplyNodeProperties(props, root, note);
    for (const FormNode& child : root.children)
        if (EqualsNoCase(child.kind, "Menu")) note("menu " + child.name + " in a property page");
    // Counts adoptions, so each control's position within its holder follows the order in which
    // the tree is built.
    int order = 0;
    BuildControlTree(root, nullptr,
                     {[this](std::string_view name) { return FindControl(name); },
                      [this, &order](std::unique_ptr<Control> made, Control* container) {
                          Control* c = made.get();
                          controls_.push_back(std::move(made));
                          // A control with no container, or whose container is not a container, is
                          // placed on the surface.
                          Control& holder =
                              container && container->IsContainer() ? *container : *surface_;
                          holder.Adopt(*c, order++);
                          return c;
                      },
                      note});
    // Sized after the properties are applied, so the text's Width and Height take effect; the
    // position stays 0,0 until CreatePageWindow moves it.
    surface_->Move(0, 0, widthTwips_, heightTwips_);
}

forms::Control* PropertyPage::FindControl(std::string_view name) const {
    for (const auto& c : controls_)
        if (EqualsNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

// Supplies a control the page expects but the text lacks: the problem is noted, and the given
// control is kept hidden and adopted last on the surface, so FindControl and PageControls include
// it.
forms::Control* PropertyPage::AddMissing(std::string_view name,
                                         std::unique_ptr<forms::Control> control) {
    Note("no control " + std::string(name) + " of the kind the page expects");
    Control* c = control.get();
    c->SetVisible(false);
    controls_.push_back(std::move(control));
    surface_->Adopt(*c, static_cast<int>(controls_.size()));
    return c;
}

// A null site detaches both the page site and the surface's keyboard site.
void PropertyPage::SetPageSite(PropertyPageSite* site) {
    site_ = site;
    surface_->SetSite(site ? site->KeyboardSite() : nullptr);
}

std::vector<Control*> PropertyPage::PageControls() const {
    std::vector<Control*> out;
    for (const auto& c : controls_) out.push_back(c.get());
    return out;
}

// ---- Selection, changes, apply -----------------------------------------------------------------

void PropertyPage::SetChanged(bool changed) {
    // Only transitions are reported, and not while SetObjects is loading values.
    if (changed == changed_) return;
    changed_ = changed;
    if (site_ && !settingObjects_) site_->PageChanged(changed);
}

// keep holds a reference in case a handler releases the page's last one during the load.
core::Error PropertyPage::SetObjects(std::vector<ole::DispatchPtr> objects) {
    core::RefPtr<PropertyPage> keep(this);
    selected_ = std::move(objects);
    const bool wasChanged = changed_;
    settingObjects_ = true;
    core::Error e = PropertyPage_SelectionChanged();
    settingObjects_ = false;
    // Loading the controls' values into the page's boxes is no edit of the user's.
    changed_ = false;
    // The site hears "clean" only if it was last told "changed"; reports made during the load were
    // muted.
    if (wasChanged && site_) site_->PageChanged(false);
    return e;
}

// The dirty state is cleared only on success, so a failed apply leaves the page marked changed.
core::Error PropertyPage::Apply() {
    core::RefPtr<PropertyPage> keep(this);
    core::Error e = PropertyPage_ApplyChanges();
    if (!e) SetChanged(false);
    return e;
}

// Errors go to the site's PageError; with no site they are dropped.
void PropertyPage::LetOut(const core::Error& error) {
    if (error && site_) site_->PageError(error);
}

// ---- Window --------------------------------------------------------------------------------------

win::HWND PropertyPage::CreatePageWindow(win::HWND parent, int x, int y) {
    // The position arrives in pixels and is converted to twips; the size is already in twips.
    surface_->Move(PixelsToTwips(x), PixelsToTwips(y), widthTwips_, heightTwips_);
    surface_->CreateIn(parent);
    return surface_->hWnd();
}

win::HWND PropertyPage::PageWindow() const { return surface_->hWnd(); }

void PropertyPage::ShowPageWindow(bool show) { surface_->SetVisible(show); }

// Only the window is destroyed; the controls remain, so CreatePageWindow can build the window
// again.
void PropertyPage::DestroyPageWindow() { surface_->Destroy(); }

}  // namespace forms
