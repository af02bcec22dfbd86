// A control created by ProgID, held on a form or inside a user control: the container's side.
//
// A form file names such a control with its class id:
//
//   Control FlatBttn1 "HalcyrixFlatBttn.FlatBttn" {
//       Left = 120  Top = 120  Width = 480  Height = 480   # extender, in twips
//       ToolTipText = "Save"
//       Caption = "Save"                                  # the control's own property bag
//       Object.ToolTipText = "Own"                        # its own, named like an extender one
//   }
//
// The host creates the object with ole::CreateObject, gives it a site (ambient UserMode true,
// the extender properties kept here), restores it from the node's other properties through
// ReadProperties (InitProperties when there are none), shows its window, and routes its events
// to handlers registered by name:
//
//   form.Get<forms::OleControlHost>("FlatBttn1")->On("Click", [&](auto) { save(); });
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"
#include "forms/Control.h"
#include "forms/FormFile.h"
#include "hosting/OleControl.h"
#include "ole/Dispatch.h"
#include "ole/PropertyBag.h"

namespace forms {

class Form;
class UserControl;

class OleControlHost : public Control, public ControlSite {
public:
    explicit OleControlHost(const FormNode& node);
    explicit OleControlHost(std::string name);  // a placeholder (Form::Get of a missing one)
    ~OleControlHost() override;
    const char* Kind() const override { return kind_.c_str(); }
    const std::string& ProgId() const { return progId_; }

    // The object, made (and its properties restored) on first use; null when it cannot be
    // made, with the reason in CreateError().
    ole::Dispatch* Object();
    const core::Error& CreateError() const { return createError_; }
    core::Error EnsureObject();
    // Lets go of the object (Terminate); the next use makes a new one from the stored bag.
    void ReleaseObject();

    using EventHandler = std::function<void(std::span<core::Variant> args)>;
    // The handler of an event by name (one per event; a new one replaces the old).
    void On(std::string event, EventHandler handler);

    // The control's current properties: the extender's and what WriteProperties stores.
    core::Error SaveInto(FormNode& node);
    // True once the control reported a property change since it was loaded or saved.
    bool Dirty() const { return dirty_; }

    bool UserMode() const { return userMode_; }
    void SetUserMode(bool on) { userMode_ = on; }
    // Ambient colours and font come from this user control (for constituents).
    void SetAmbientSource(UserControl* source) { ambientSource_ = source; }

    // ControlSite
    core::Result<core::Variant> Ambient(std::string_view name) const override;
    core::Result<core::Variant> ExtenderGet(std::string_view name) const override;
    core::Error ExtenderLet(std::string_view name, const core::Variant& value) override;
    void ControlSized(int widthTwips, int heightTwips) override;

    // The bag with each number given the type the class declares for its property (a form
    // file's number comes typed as its literal: Integer or Long by its size, a hex one as a
    // colour, unless a suffix says otherwise); what the class does not declare stays as read.
    static ole::PropertyBag WithDeclaredTypes(const ole::PropertyBag& bag,
                                              const ole::ClassInfo& info);

protected:
    const char* WindowClass() const override { return "LqOleControlSite"; }
    void ResetState() override;
    void OnCreated() override;
    void OnMoved() override;

private:
    // A form-file key of the control's bag ("Object." names the control's own property).
    void AddBagProperty(const std::string& key);
    void Deliver(const std::string& event, std::span<core::Variant> args);

    std::string kind_ = "Control";
    std::string progId_;
    ole::PropertyBag bag_;
    bool stored_ = false;  // the node gave the control properties of its own
    ole::DispatchPtr object_;
    core::RefPtr<OleControl> control_;
    core::Error createError_;
    std::uint32_t eventCookie_ = 0;
    std::uint32_t changeCookie_ = 0;
    std::vector<std::pair<std::string, EventHandler>> handlers_;
    bool userMode_ = true;
    bool dirty_ = false;
    bool sizing_ = false;
    UserControl* ambientSource_ = nullptr;
};

// The form's current state as form-file text: `design` (the text the form was made from)
// with the properties of each control held by ProgID replaced by what it saves now.
core::Result<std::string> SaveFormText(Form& form, std::string_view design);
// The same, written to `path` through a temporary file renamed over it.
core::Error SaveFormFile(Form& form, std::string_view design, const std::string& path);

}  // namespace forms
