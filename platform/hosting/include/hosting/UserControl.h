// The base of a user control: a component class (dispatchable, with events and property-bag
// persistence) with its own drawing surface, constituent controls made from its own form
// data, ambient and extender properties from its container, and asynchronous property reads.
//
//   class Dot : public forms::UserControl {
//   public:
//       static const ole::ClassDef& Class();  // ClassBuilder<Dot>("Dot").Control()...
//       Dot() : UserControl(Class()) { SetAutoRedraw(true); }
//       void SetColor(OleColor c) { color_ = c; PropertyChanged("Color"); Redraw(); }
//   protected:
//       void UserControl_InitProperties() override { color_ = forms::vbRed; }
//       void UserControl_ReadProperties(const ole::PropertyBag& bag) override { ... }
//       void UserControl_Resize() override { Redraw(); }
//       void UserControl_MouseUp(int button, int, float x, float y) override {
//           RaiseEvent("Click");
//       }
//   };
//
// Inside the control everything is in pixels (ScaleWidth, ScaleHeight, mouse coordinates);
// its outer size (Width, Height) is in twips, as its container measures it. BorderStyle 1
// puts a two-pixel sunken border inside that size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"
#include "hosting/AsyncRead.h"
#include "forms/Colors.h"
#include "forms/Control.h"
#include "forms/DrawingSurface.h"
#include "forms/Font.h"
#include "hosting/OleControl.h"
#include "ole/DispatchObject.h"
#include "ole/Picture.h"

namespace forms {

class UserControl;
class OleControlHost;

// The container's ambient properties as a control sees them; defaults where the container
// has none (run time, button face, button text, the default font).
struct AmbientProperties {
    bool UserMode = true;
    OleColor BackColor = vbButtonFace;
    OleColor ForeColor = vbButtonText;
    forms::Font Font;
    std::string DisplayName;
};

// The properties the container keeps for a control (the host's Extender object). Without a
// container, reads give empty values and writes are ignored.
class Extender {
public:
    explicit Extender(UserControl& owner) : owner_(&owner) {}
    core::Result<core::Variant> Get(std::string_view name) const;
    core::Error Let(std::string_view name, const core::Variant& value);

    std::string Name() const { return String("Name"); }
    std::string ToolTipText() const { return String("ToolTipText"); }
    std::string Tag() const { return String("Tag"); }
    int Left() const { return Int("Left"); }
    int Top() const { return Int("Top"); }
    int Width() const { return Int("Width"); }
    int Height() const { return Int("Height"); }
    int TabIndex() const { return Int("TabIndex"); }
    bool Visible() const;

private:
    std::string String(std::string_view name) const;
    int Int(std::string_view name) const;
    UserControl* owner_;
};

class UserControl : public ole::DispatchObject, public OleControl {
public:
    static constexpr int TwipsPerPixelX = kTwipsPerPixel;
    static constexpr int TwipsPerPixelY = kTwipsPerPixel;

    ole::HRESULT QueryInterface(const ole::Guid& iid, void** out) override;

    // ---- OleControl ----
    void SetSite(ControlSite* site) override;
    void SetExtent(int widthTwips, int heightTwips) override;
    int ExtentWidth() const override { return widthTwips_; }
    int ExtentHeight() const override { return heightTwips_; }
    win::HWND CreateControlWindow(win::HWND parent) override;
    win::HWND ControlWindow() const override { return hWnd(); }
    void DestroyControlWindow() override;
    void Close() override;

    // ---- PersistPropertyBag: Initialize first, then the events below, then Resize ----
    core::Error InitNew() override;
    core::Error LoadProperties(const ole::PropertyBag& bag) override;
    core::Error SaveProperties(ole::PropertyBag& bag) override;

    // ---- The control's surface ----
    win::HWND hWnd() const;
    // Where drawing goes: the persistent image with AutoRedraw, else the window (the paint DC
    // while Paint runs).
    win::HDC hDC();
    int ScaleWidth() const { return drawing_.Width(); }    // pixels, inside the border
    int ScaleHeight() const { return drawing_.Height(); }  // pixels, inside the border
    // Outer size in twips; setting it tells the container.
    int Width() const { return widthTwips_; }
    int Height() const { return heightTwips_; }
    void SetWidth(int twips) { Size(twips, heightTwips_); }
    void SetHeight(int twips) { Size(widthTwips_, twips); }
    void Size(int widthTwips, int heightTwips);
    OleColor BackColor() const;
    void SetBackColor(OleColor color);
    OleColor ForeColor() const;
    void SetForeColor(OleColor color);
    int BorderStyle() const { return borderStyle_; }  // 0 none, 1 fixed single
    // Values outside their enumerations are refused (380) and change nothing.
    core::Error SetBorderStyle(int style);
    OleColor MaskColor() const { return maskColor_; }
    void SetMaskColor(OleColor color) { maskColor_ = color; }
    int MousePointer() const;
    core::Error SetMousePointer(int pointer);
    const ole::PicturePtr& MouseIcon() const;
    void SetMouseIcon(ole::PicturePtr icon);
    const forms::Font& GetFont() const;
    void SetFont(const forms::Font& font);
    bool AutoRedraw() const { return drawing_.AutoRedraw(); }
    void SetAutoRedraw(bool on) { drawing_.SetAutoRedraw(on); }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    float CurrentX() const { return drawing_.CurrentX(); }
    float CurrentY() const { return drawing_.CurrentY(); }
    void SetCurrentX(float x) { drawing_.SetCurrentX(x); }
    void SetCurrentY(float y) { drawing_.SetCurrentY(y); }
    // Clears to BackColor (the persistent image too) and puts CurrentX/Y at (0, 0).
    void Cls() { drawing_.Cls(); }
    // Repaints now.
    void Refresh();
    // The colour at a pixel, -1 outside the surface.
    std::int32_t Point(float x, float y) { return drawing_.Point(x, y); }
    // Sets a pixel (in ForeColor without a colour), at (x, y) or with `step` that far from
    // CurrentX/Y; CurrentX/Y move there.
    void PSet(float x, float y, std::optional<std::int32_t> color = {}, bool step = false) {
        drawing_.PSet(x, y, color, step);
    }

    // ---- Container ----
    AmbientProperties Ambient() const;
    forms::Extender& Extender() { return extender_; }
    ControlSite* Site() const { return site_; }

    // ---- Constituent controls ----
    // Builds the constituents from form-file text whose root node is of kind UserControl:
    // intrinsic controls and controls by ProgID, with the properties the text gives them. The
    // root's own properties (BackColor, BorderStyle, ...) apply to the surface.
    core::Error LoadConstituents(std::string_view formText);
    // A constituent by name, or null; Get<T> with a kind check.
    forms::Control* FindConstituent(std::string_view name) const;
    template <class T>
    T* Get(std::string_view name) const {
        return dynamic_cast<T*>(FindConstituent(name));
    }

    // ---- Asynchronous reads ----
    // Starts a download of `target` (URL or path); AsyncReadComplete runs later on the UI
    // thread. Error 5 for an unsupported type. A read supersedes any read still outstanding
    // under the same property name (compared exactly): the property's value has moved on, so
    // the older completion is dropped and its download abandoned, whatever order they finish in.
    core::Error AsyncRead(std::string target, int asyncType, std::string propertyName);
    // Drops the outstanding reads of a property (names compared without regard to case), as a
    // control does when the property's value stops being a download target.
    void CancelAsyncRead(std::string_view propertyName);
    std::size_t AsyncReadsOutstanding() const { return downloads_.size(); }

    using DispatchObject::PropertyChanged;
    using DispatchObject::RaiseEvent;

protected:
    explicit UserControl(const ole::ClassDef& def);
    ~UserControl() override;

    // ---- Events of the user control: override what the control handles ----
    virtual void UserControl_Initialize() {}
    virtual void UserControl_InitProperties() {}
    // By default the members declared with Persist() are read and written.
    virtual void UserControl_ReadProperties(const ole::PropertyBag& bag);
    virtual void UserControl_WriteProperties(ole::PropertyBag& bag);
    virtual void UserControl_Resize() {}
    virtual void UserControl_Paint() {}
    virtual void UserControl_Terminate() {}
    virtual void UserControl_MouseDown(int button, int shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void UserControl_MouseMove(int button, int shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void UserControl_MouseUp(int button, int shift, float x, float y) {
        (void)button, (void)shift, (void)x, (void)y;
    }
    virtual void UserControl_Click() {}
    virtual void UserControl_DblClick() {}
    virtual void UserControl_AsyncReadComplete(const AsyncProp& prop) { (void)prop; }
    // The control's window has just been made: after its properties were read, or before when
    // something asked for the window first. A constituent's window comes with its control's.
    virtual void UserControl_WindowCreated() {}

private:
    // Its window and the container of its constituents.
    class Surface;
    // The surface's properties as form text names them.
    class SurfaceProperties;

    void InitProperties() final;
    void ReadProperties(const ole::PropertyBag& bag) final;
    void WriteProperties(ole::PropertyBag& bag) final;

    void EnsureInitialized();
    void PropertiesReady();
    void UpdateScaleSize(bool raise);
    void PaintSurface(win::HDC hdc);
    void DownloadDone(std::uint64_t id, core::Error error, std::vector<std::uint8_t> bytes,
                      std::shared_ptr<void> prepared);

    forms::Extender extender_{*this};
    ControlSite* site_ = nullptr;
    std::unique_ptr<Surface> surface_;
    std::vector<std::unique_ptr<forms::Control>> constituents_;
    bool initialized_ = false;
    bool propertiesReady_ = false;
    bool closed_ = false;

    int widthTwips_ = 4800;
    int heightTwips_ = 3600;
    int borderStyle_ = 0;
    OleColor maskColor_{0xC0C0C0};
    bool enabled_ = true;
    DrawingSurface drawing_;

    struct Download {
        std::uint64_t token;
        std::uint64_t netId;
        std::string target;
        int type;
        std::string propertyName;
    };
    std::vector<Download> downloads_;
    std::shared_ptr<UserControl*> self_;  // completions find the control through it
};

}  // namespace forms
