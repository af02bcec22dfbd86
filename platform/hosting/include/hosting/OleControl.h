// How a container and a control it holds by ProgID talk to each other.
//
// The container gives the control a ControlSite: ambient properties (UserMode first), the
// extender properties it keeps on the control's behalf (Name, Left, Top, Width, Height,
// Visible, ToolTipText, ...), and a way for the control to change its own size. The control
// offers the container OleControl, found by QueryInterface: its window inside the container's,
// its extent, and the end of its life (Terminate). Properties go through property-bag
// persistence and events through the event source, as for any component.
#pragma once

#include <string_view>

#include "core/Error.h"
#include "core/Variant.h"
#include "core/WinTypes.h"
#include "ole/Unknown.h"

namespace forms {

// Ambient property names a container answers.
constexpr std::string_view kAmbientUserMode = "UserMode";
constexpr std::string_view kAmbientBackColor = "BackColor";
constexpr std::string_view kAmbientForeColor = "ForeColor";
constexpr std::string_view kAmbientFontName = "FontName";
constexpr std::string_view kAmbientFontSize = "FontSize";
constexpr std::string_view kAmbientDisplayName = "DisplayName";

class ControlSite {
public:
    virtual ~ControlSite() = default;
    // Error 438 for a name the container does not know.
    virtual core::Result<core::Variant> Ambient(std::string_view name) const = 0;
    virtual core::Result<core::Variant> ExtenderGet(std::string_view name) const = 0;
    virtual core::Error ExtenderLet(std::string_view name, const core::Variant& value) = 0;
    // The control set its own outer size, in twips.
    virtual void ControlSized(int widthTwips, int heightTwips) = 0;
};

class OleControl : public virtual ole::Unknown {
public:
    static constexpr ole::Guid kIid = core::MakeGuid("{6C1E0A52-7F3B-4C1D-9A2E-5B8D4F01A3C7}");

    // The site stays valid until SetSite(nullptr) or Close. The first call runs Initialize.
    virtual void SetSite(ControlSite* site) = 0;
    // The container's size for the control, in twips. Raises Resize once the control has its
    // properties and its scale size changes.
    virtual void SetExtent(int widthTwips, int heightTwips) = 0;
    virtual int ExtentWidth() const = 0;
    virtual int ExtentHeight() const = 0;
    // The control's window as a child of `parent`, filling (0, 0, extent). 0 on failure.
    virtual win::HWND CreateControlWindow(win::HWND parent) = 0;
    virtual win::HWND ControlWindow() const = 0;
    virtual void DestroyControlWindow() = 0;
    // The container is done with the control: Terminate runs, downloads are cancelled, the
    // window goes and the site is forgotten. Safe to call twice.
    virtual void Close() = 0;
};

}  // namespace forms
