/*
 * Runs a user control, an object built from a class definition that draws on a UserControlSurface
 * window, hosts constituent controls loaded from form text, reads extender and ambient values
 * through its ControlSite, and raises UserControl_* events. Initialize is raised once, on the
 * first of SetSite, InitNew, LoadProperties or CreateControlWindow. Resize waits for
 * propertiesReady_, and Close raises Terminate once. Drawing goes either to a memory image
 * (AutoRedraw) or straight to the window, and hDC picks the target. self_ is cleared in the
 * destructor, so download callbacks that arrive later find no object.
 */
#include "forms/UserControl.h"

#include <algorithm>
#include <atomic>

#include "ControlFactory.h"
#include "UserControlSurface.h"
#include "forms/ControlHost.h"
#include "forms/FormFile.h"
#include "forms/Units.h"
#include "gdi/Gdi.h"

namespace forms {

namespace {

// A brush is made and deleted for each fill, so no GDI object outlives the call.
void FillSolid(win::HDC hdc, const win::RECT& r, OleColor color) {
    const win::HBRUSH brush = win::CreateSolidBrush(ToColorRef(color));
    win::FillRect(hdc, &r, brush);
    win::DeleteObject(brush);
}

// The counter is shared by every user control and starts at 1. A token identifies a download in
// downloads_ apart from its network id, which is not known until StartDownload returns.
std::atomic<std::uint64_t> nextToken{1};

}  // namespace

// ---- Extender ----------------------------------------------------------------------------

core::Result<core::Variant> Extender::Get(std::string_view name) const {
    // With no site, Get fails with not-supported while Let quietly succeeds; the typed getters
    // below fall back to empty, 0 or visible.
    if (!owner_->site_) return core::HostError(core::kErrNotSupported);
    return owner_->site_->ExtenderGet(name);
}

core::Error Extender::Let(std::string_view name, const core::Variant& value) {
    if (!owner_->site_) return {};
    return owner_->site_->ExtenderLet(name, value);
}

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

bool Extender::Visible() const {
    auto v = Get("Visible");
    if (!v) return true;
    auto b = v->ToBool();
    return b ? *b : true;
}

// ---- Life ----------------------------------------------------------------------------------

UserControl::UserControl(const ole::ClassDef& def)
    : DispatchObject(def),
      surface_(std::make_unique<UserControlSurface>(*this)),
      self_(std::make_shared<UserControl*>(this)) {
    // The first scale size is computed without raising Resize, because no properties are loaded
    // yet.
    UpdateScaleSize(false);
}

UserControl::~UserControl() {
    // Downloads are cancelled and *self_ is set to null, so a completion that is already queued
    // finds no control. The surface detaches before constituents_ are destroyed, and the DCs and
    // image are released last.
    for (const Download& d : downloads_) detail::CancelDownload(d.netId);
    *self_ = nullptr;
    surface_->DetachAll();
    constituents_.clear();
    surface_.reset();
    ReleaseWindowDc();
    FreeImage();
}

ole::HRESULT UserControl::QueryInterface(const ole::Guid& iid, void** out) {
    if (!out) return ole::E_POINTER;
    if (iid == OleControl::kIid) return Offer<OleControl>(this, out);
    return DispatchObject::QueryInterface(iid, out);
}

void UserControl::EnsureInitialized() {
    // The flag is set before the event is raised, so Initialize cannot start again from inside its
    // own handler.
    if (initialized_) return;
    initialized_ = true;
    UserControl_Initialize();
}

void UserControl::SetSite(ControlSite* site) {
    site_ = site;
    if (site) EnsureInitialized();
}

void UserControl::Close() {
    if (closed_) return;
    closed_ = true;
    for (const Download& d : downloads_) detail::CancelDownload(d.netId);
    downloads_.clear();
    if (initialized_) {
        // keep holds a reference through Terminate, so a handler that drops the last outside
        // reference cannot destroy the control mid-call. A second Close returns early through
        // closed_.
        core::RefPtr<UserControl> keep(this);
        UserControl_Terminate();
    }
    for (auto& c : constituents_)
        if (auto* host = dynamic_cast<OleControlHost*>(c.get())) host->ReleaseObject();
    DestroyControlWindow();
    // Without a site, Extender::Get fails from here on and Ambient returns only defaults.
    site_ = nullptr;
}

core::Error UserControl::InitNew() {
    EnsureInitialized();
    core::Error e = DispatchObject::InitNew();
    // PropertiesReady runs even when the base call fails, so the first Resize is still raised.
    PropertiesReady();
    return e;
}

core::Error UserControl::LoadProperties(const ole::PropertyBag& bag) {
    EnsureInitialized();
    core::Error e = DispatchObject::LoadProperties(bag);
    PropertiesReady();
    return e;
}

core::Error UserControl::SaveProperties(ole::PropertyBag& bag) {
    return DispatchObject::SaveProperties(bag);
}

// Only the first call raises Resize; later property loads do not.
void UserControl::PropertiesReady() {
    if (propertiesReady_) return;
    propertiesReady_ = true;
    UserControl_Resize();
}

void UserControl::InitProperties() { UserControl_InitProperties(); }
void UserControl::ReadProperties(const ole::PropertyBag& bag) { UserControl_ReadProperties(bag); }
void UserControl::WriteProperties(ole::PropertyBag& bag) { UserControl_WriteProperties(bag); }
void UserControl::UserControl_ReadProperties(const ole::PropertyBag& bag) {
    DispatchObject::ReadProperties(bag);
}
void UserControl::UserControl_WriteProperties(ole::PropertyBag& bag) {
    DispatchObject::WriteProperties(bag);
}

// ---- Window and size -----------------------------------------------------------------------

win::HWND UserControl::CreateControlWindow(win::HWND parent) {
    // After Close no window is made and 0 is returned.
    if (closed_) return 0;
    EnsureInitialized();
    surface_->CreateIn(parent);
    return surface_->hWnd();
}

void UserControl::DestroyControlWindow() {
    ReleaseWindowDc();
    if (surface_) surface_->Destroy();
}

win::HWND UserControl::hWnd() const { return surface_ ? surface_->hWnd() : 0; }

void UserControl::SetExtent(int widthTwips, int heightTwips) {
    // Negative sizes become 0. An unchanged size does nothing, and Size then reports the clamped
    // values to the site.
    widthTwips = std::max(0, widthTwips);
    heightTwips = std::max(0, heightTwips);
    if (widthTwips == widthTwips_ && heightTwips == heightTwips_) return;
    widthTwips_ = widthTwips;
    heightTwips_ = heightTwips;
    UpdateScaleSize(true);
}

void UserControl::Size(int widthTwips, int heightTwips) {
    SetExtent(widthTwips, heightTwips);
    if (site_) site_->ControlSized(widthTwips_, heightTwips_);
}

void UserControl::UpdateScaleSize(bool raise) {
    // The scale area is the pixel size less 2 pixels on each side for BorderStyle 1: a width that
    // TwipsToPixels makes 100 gives a ScaleWidth of 96 with a border and 100 without.
    const int border = borderStyle_ == 1 ? 2 : 0;
    const int w = std::max(0, TwipsToPixels(widthTwips_) - 2 * border);
    const int h = std::max(0, TwipsToPixels(heightTwips_) - 2 * border);
    // The surface is moved on every call, even when the scale size stays the same, so the window
    // follows each extent change.
    surface_->Move(0, 0, widthTwips_, heightTwips_);
    if (w == scaleWidth_ && h == scaleHeight_) return;
    scaleWidth_ = w;
    scaleHeight_ = h;
    // An existing image is regrown to the new size with its drawing kept; Resize is raised only on
    // request and after properties are ready.
    if (imageDc_) EnsureImage();
    if (raise && propertiesReady_) UserControl_Resize();
}

void UserControl::SetBorderStyle(int style) {
    // Any value other than 1 counts as 0. SWP_FRAMECHANGED makes the window recompute its frame
    // after the extended style changes.
    style = style == 1 ? 1 : 0;
    if (style == borderStyle_) return;
    borderStyle_ = style;
    if (const win::HWND h = hWnd()) {
        win::SetWindowLongPtrA(h, win::GWL_EXSTYLE, style ? win::WS_EX_CLIENTEDGE : 0);
        win::SetWindowPos(h, 0, 0, 0, 0, 0,
                          win::SWP_NOMOVE | win::SWP_NOSIZE | win::SWP_NOZORDER |
                              win::SWP_NOACTIVATE | win::SWP_FRAMECHANGED);
    }
    UpdateScaleSize(true);
}

// ---- Surface properties ----------------------------------------------------------------------

OleColor UserControl::BackColor() const { return surface_->BackColor(); }
void UserControl::SetBackColor(OleColor color) {
    surface_->SetBackColor(color);
    // The persistent image takes the new colour, as a cleared surface would.
    if (imageDc_) FillSolid(imageDc_, {0, 0, scaleWidth_, scaleHeight_}, color);
    surface_->Invalidate();
}
OleColor UserControl::ForeColor() const { return surface_->ForeColor(); }
void UserControl::SetForeColor(OleColor color) { surface_->SetForeColor(color); }
int UserControl::MousePointer() const { return surface_->MousePointer(); }
void UserControl::SetMousePointer(int pointer) { surface_->SetMousePointer(pointer); }
const ole::PicturePtr& UserControl::MouseIcon() const { return surface_->MouseIcon(); }
void UserControl::SetMouseIcon(ole::PicturePtr icon) { surface_->SetMouseIcon(std::move(icon)); }
const forms::Font& UserControl::GetFont() const { return surface_->GetFont(); }
void UserControl::SetFont(const forms::Font& font) { surface_->SetFont(font); }

void UserControl::SetEnabled(bool on) {
    enabled_ = on;
    surface_->SetEnabled(on);
}

// Turning AutoRedraw off keeps the image, which Cls and SetBackColor go on clearing. The cached
// window DC is released because hDC now picks a different target.
void UserControl::SetAutoRedraw(bool on) {
    if (on == autoRedraw_) return;
    autoRedraw_ = on;
    if (on) EnsureImage();
    ReleaseWindowDc();
    surface_->Invalidate();
}

// ---- Drawing ---------------------------------------------------------------------------------

void UserControl::EnsureImage() {
    // The bitmap is at least 1×1, since a zero-sized bitmap cannot be made. It is compatible with
    // the screen DC, so its colour format matches the display.
    const int w = std::max(1, scaleWidth_), h = std::max(1, scaleHeight_);
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, w, h);
    win::ReleaseDC(0, screen);
    // If the bitmap cannot be made, the old image and its drawing stay in use.
    if (!bitmap) return;
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    FillSolid(dc, {0, 0, w, h}, BackColor());
    if (imageDc_) {
        // What was drawn stays where it was; new area shows the background.
        win::BitBlt(dc, 0, 0, w, h, imageDc_, 0, 0, win::SRCCOPY);
        // The old image is freed only after it has been copied, because its DC is the copy source.
        FreeImage();
    }
    imageDc_ = dc;
    imageBitmap_ = bitmap;
    imageOldBitmap_ = old;
}

void UserControl::FreeImage() {
    if (!imageDc_) return;
    // The original bitmap is selected back before the DC is deleted, so the image bitmap is no
    // longer selected when it is deleted.
    win::SelectObject(imageDc_, imageOldBitmap_);
    win::DeleteDC(imageDc_);
    win::DeleteObject(imageBitmap_);
    imageDc_ = 0;
    imageBitmap_ = 0;
    imageOldBitmap_ = 0;
}

void UserControl::ReleaseWindowDc() {
    if (!windowDc_) return;
    win::ReleaseDC(windowDcOwner_, windowDc_);
    windowDc_ = 0;
    windowDcOwner_ = 0;
}

// The target is the image when AutoRedraw is on or there is no window; otherwise it is the paint
// DC during Paint, and at other times a cached window DC kept until ReleaseWindowDc.
win::HDC UserControl::hDC() {
    if (autoRedraw_ || !hWnd()) {
        if (!imageDc_) EnsureImage();
        return imageDc_;
    }
    if (paintDc_) return paintDc_;
    if (!windowDc_) {
        windowDc_ = win::GetDC(hWnd());
        windowDcOwner_ = hWnd();
    }
    return windowDc_;
}

void UserControl::PaintSurface(win::HDC hdc) {
    if (autoRedraw_) {
        if (!imageDc_) EnsureImage();
        win::BitBlt(hdc, 0, 0, scaleWidth_, scaleHeight_, imageDc_, 0, 0, win::SRCCOPY);
        return;
    }
    FillSolid(hdc, {0, 0, scaleWidth_, scaleHeight_}, BackColor());
    // While Paint runs, hDC returns the paint DC, so the handler's drawing goes into this paint
    // pass.
    paintDc_ = hdc;
    core::RefPtr<UserControl> keep(this);
    UserControl_Paint();
    paintDc_ = 0;
}

void UserControl::Cls() {
    // Cls moves the current position to 0,0 and clears the image whenever one exists, even with
    // AutoRedraw off.
    currentX_ = 0;
    currentY_ = 0;
    if (autoRedraw_ || imageDc_) {
        if (!imageDc_) EnsureImage();
        FillSolid(imageDc_, {0, 0, scaleWidth_, scaleHeight_}, BackColor());
    }
    if (autoRedraw_) {
        surface_->Invalidate();
    } else if (hWnd()) {
        // Without AutoRedraw the window is cleared straight through hDC rather than by
        // invalidation.
        FillSolid(hDC(), {0, 0, scaleWidth_, scaleHeight_}, BackColor());
    }
}

void UserControl::Refresh() { surface_->Refresh(); }

std::int32_t UserControl::Point(float x, float y) {
    // Coordinates are truncated toward zero, so -0.5 becomes 0. Points outside the scale area
    // return -1 without reading a pixel.
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    if (px < 0 || py < 0 || px >= scaleWidth_ || py >= scaleHeight_) return -1;
    return static_cast<std::int32_t>(win::GetPixel(hDC(), px, py));
}

void UserControl::PSet(float x, float y, std::int32_t color) {
    // A colour of -1 means the current ForeColor.
    const win::COLORREF c =
        color == -1 ? ToColorRef(ForeColor()) : static_cast<win::COLORREF>(color);
    const int px = static_cast<int>(x), py = static_cast<int>(y);
    win::SetPixel(hDC(), px, py, c);
    currentX_ = x;
    currentY_ = y;
    if (autoRedraw_ && hWnd()) {
        const win::RECT r{px, py, px + 1, py + 1};
        // With AutoRedraw only that one pixel is invalidated, with no erase, so the next paint
        // copies the changed pixel from the image.
        win::InvalidateRect(hWnd(), &r, win::FALSE);
    }
}

// ---- Input -----------------------------------------------------------------------------------

void UserControl::SurfaceMouse(win::UINT msg, int x, int y, int keys) {
    core::RefPtr<UserControl> keep(this);
    // Shift and Ctrl come from the message's key flags; Alt is not among them, so it is read from
    // the keyboard state.
    const int shift = ((keys & win::MK_SHIFT) ? vbShiftMask : 0) |
                      ((keys & win::MK_CONTROL) ? vbCtrlMask : 0) |
                      (win::GetKeyState(win::VK_MENU) < 0 ? vbAltMask : 0);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const bool inside = x >= 0 && y >= 0 && x < scaleWidth_ && y < scaleHeight_;
    switch (msg) {
        case win::WM_LBUTTONDOWN: UserControl_MouseDown(vbLeftButton, shift, fx, fy); break;
        case win::WM_RBUTTONDOWN: UserControl_MouseDown(vbRightButton, shift, fx, fy); break;
        case win::WM_MBUTTONDOWN: UserControl_MouseDown(vbMiddleButton, shift, fx, fy); break;
        case win::WM_MOUSEMOVE: {
            const int buttons = ((keys & win::MK_LBUTTON) ? vbLeftButton : 0) |
                                ((keys & win::MK_RBUTTON) ? vbRightButton : 0) |
                                ((keys & win::MK_MBUTTON) ? vbMiddleButton : 0);
            UserControl_MouseMove(buttons, shift, fx, fy);
            break;
        }
        case win::WM_LBUTTONUP:
            UserControl_MouseUp(vbLeftButton, shift, fx, fy);
            // Click is raised only when the button is released inside the scale area, and not for
            // the release that follows a double click.
            if (suppressClick_) suppressClick_ = false;
            else if (inside) UserControl_Click();
            break;
        case win::WM_RBUTTONUP: UserControl_MouseUp(vbRightButton, shift, fx, fy); break;
        case win::WM_MBUTTONUP: UserControl_MouseUp(vbMiddleButton, shift, fx, fy); break;
        case win::WM_LBUTTONDBLCLK:
            // Down, up, Click, then DblClick for the second press and no second Click.
            suppressClick_ = true;
            UserControl_DblClick();
            break;
        default: break;
    }
}

// ---- Container -------------------------------------------------------------------------------

AmbientProperties UserControl::Ambient() const {
    // DisplayName defaults to the extender's Name. Each ambient value replaces its default only
    // when the site returns it and it converts.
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

core::Error UserControl::LoadConstituents(std::string_view formText) {
    auto parsed = ParseFormFile(formText);
    if (!parsed) return parsed.GetError();
    const FormNode& root = *parsed;
    // Only the first problem is kept and returned, and loading carries on past errors; a root of
    // another kind is reported but still loaded.
    core::Error first;
    auto note = [&first](const std::string& what) {
        if (!first) first = core::Error(kErrBadFileFormat, what);
    };
    if (!EqualsNoCase(root.kind, "UserControl")) note("the text describes a " + root.kind);
    for (const auto& [key, value] : root.properties) {
        std::int64_t i = 0;
        bool b = false;
        if (EqualsNoCase(key, "BackColor") && value.ToInt(&i)) SetBackColor(static_cast<OleColor>(i));
        else if (EqualsNoCase(key, "ForeColor") && value.ToInt(&i)) SetForeColor(static_cast<OleColor>(i));
        else if (EqualsNoCase(key, "MaskColor") && value.ToInt(&i)) SetMaskColor(static_cast<OleColor>(i));
        else if (EqualsNoCase(key, "BorderStyle") && value.ToInt(&i)) SetBorderStyle(static_cast<int>(i));
        else if (EqualsNoCase(key, "MousePointer") && value.ToInt(&i)) SetMousePointer(static_cast<int>(i));
        else if (EqualsNoCase(key, "AutoRedraw") && value.ToBool(&b)) SetAutoRedraw(b);
        else if (EqualsNoCase(key, "Width") && value.ToInt(&i)) SetExtent(static_cast<int>(i), heightTwips_);
        else if (EqualsNoCase(key, "Height") && value.ToInt(&i)) SetExtent(widthTwips_, static_cast<int>(i));
        else note(root.name + "." + key + ": no such property of a user control");
    }
    std::vector<OleControlHost*> hosted;
    // The lambda receives itself to recurse. A duplicate name is checked against every constituent
    // loaded so far, ignoring case. A child that is skipped is skipped together with all its
    // children.
    auto build = [&](auto& self, const FormNode& node, Control* container) -> void {
        for (const FormNode& child : node.children) {
            if (FindConstituent(child.name)) {
                note("two constituents are named " + child.name);
                continue;
            }
            std::unique_ptr<Control> made = CreateControl(child);
            if (!made) {
                note("unknown control kind " + child.kind + " for " + child.name);
                continue;
            }
            Control* c = made.get();
            constituents_.push_back(std::move(made));
            // The control is adopted into its container before its properties are set.
            surface_->Adopt(*c, container);
            for (const auto& [key, value] : child.properties)
                if (core::Error e = c->SetProperty(key, value))
                    note(child.name + "." + key + ": " + e.Description());
            if (auto* host = dynamic_cast<OleControlHost*>(c)) {
                // OLE-hosted constituents take their ambient values from this control, and their
                // objects are made after the whole tree is built.
                host->SetAmbientSource(this);
                hosted.push_back(host);
            }
            if (!child.children.empty()) self(self, child, c);
        }
    };
    build(build, root, nullptr);
    // Constituents by ProgID exist, with their properties, before the control's own events.
    for (OleControlHost* host : hosted)
        if (core::Error e = host->EnsureObject()) note(host->Name() + ": " + e.Description());
    return first;
}

forms::Control* UserControl::FindConstituent(std::string_view name) const {
    for (const auto& c : constituents_)
        if (EqualsNoCase(c->Name(), name)) return c.get();
    return nullptr;
}

// ---- Asynchronous reads ----------------------------------------------------------------------

core::Error UserControl::AsyncRead(std::string target, int asyncType, std::string propertyName) {
    // Only the picture and byte-array types are accepted, and an empty target fails as well.
    if (asyncType != vbAsyncTypePicture && asyncType != vbAsyncTypeByteArray)
        return core::HostError(core::kErrInvalidProcedureCall);
    if (target.empty()) return core::HostError(core::kErrInvalidProcedureCall);
    const std::uint64_t token = nextToken++;
    std::weak_ptr<UserControl*> weak = self_;
    // netId is 0 until StartDownload returns. The callback holds only a weak pointer and the
    // token, so completions after destruction or cancellation are dropped.
    Download d{token, 0, target, asyncType, std::move(propertyName)};
    d.netId = detail::StartDownload(
        std::move(target), [weak, token](core::Error error, std::vector<std::uint8_t> bytes) {
            auto self = weak.lock();
            if (self && *self) (*self)->DownloadDone(token, std::move(error), std::move(bytes));
        });
    downloads_.push_back(std::move(d));
    return {};
}

void UserControl::CancelAsyncRead(std::string_view propertyName) {
    // Every pending read for the property name is cancelled, ignoring case.
    std::erase_if(downloads_, [&](const Download& d) {
        if (!EqualsNoCase(d.propertyName, propertyName)) return false;
        detail::CancelDownload(d.netId);
        return true;
    });
}

void UserControl::DownloadDone(std::uint64_t token, core::Error error,
                               std::vector<std::uint8_t> bytes) {
    auto it = std::find_if(downloads_.begin(), downloads_.end(),
                           [token](const Download& d) { return d.token == token; });
    // A token that is no longer listed (cancelled, closed or already done) raises nothing.
    if (it == downloads_.end()) return;
    const Download d = *it;
    // The entry is removed before the event is raised, so a handler may start a new read for the
    // same property.
    downloads_.erase(it);
    core::Variant value;
    if (!error) {
        if (d.type == vbAsyncTypePicture) {
            auto picture = ole::Picture::Load(bytes);
            // Picture bytes that fail to load are reported through the AsyncProp error with an
            // empty value.
            if (picture) value = core::Variant(*picture);
            else error = picture.GetError();
        } else {
            value = core::Variant(std::move(bytes));
        }
    }
    const AsyncProp prop(d.propertyName, d.type, d.target, std::move(error), std::move(value));
    core::RefPtr<UserControl> keep(this);
    UserControl_AsyncReadComplete(prop);
}

}  // namespace forms
