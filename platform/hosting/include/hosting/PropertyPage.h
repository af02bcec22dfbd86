// Property pages: forms of their own kind that edit the properties of the controls selected in
// a designer, shown as the tabs of a property sheet (hosting/PropertySheet.h).
//
// A page is a component class (so a control library can serve it by ProgID) whose controls
// come from its own form text, with a root node of kind PropertyPage:
//
//   PropertyPage General {
//       Caption = "General"  Width = 5868  Height = 3300
//       CheckBox chkEnabled { Caption = "&Enabled"  Left = 144  Top = 672 ... }
//   }
//
//   class General : public forms::PropertyPage {
//   public:
//       static const ole::ClassDef& Class();
//       General() : PropertyPage(Class(), kGeneralText) {
//           chkEnabled->Click = [this] { SetChanged(true); };
//       }
//   protected:
//       core::Error PropertyPage_SelectionChanged() override { ... SelectedControls()[0] ... }
//       core::Error PropertyPage_ApplyChanges() override { ... }
//   private:
//       forms::CheckBox* chkEnabled = Get<forms::CheckBox>("chkEnabled");
//   };
//
// The properties of the selected controls are read and written by name through dispatch. An
// error a handler lets out (its return value, or LetOut from a control's event handler) goes
// to the sheet, which shows it as the host shows errors.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "core/WinTypes.h"
#include "forms/Control.h"
#include "ole/Dispatch.h"
#include "ole/DispatchObject.h"

namespace forms {

// What a page tells the sheet that shows it.
class PropertyPageSite {
public:
    virtual ~PropertyPageSite() = default;
    // The page's Changed flag was set or cleared.
    virtual void PageChanged(bool changed) = 0;
    // A handler of the page let an error out.
    virtual void PageError(const core::Error& error) = 0;
    // Where the page's controls take their keys, focus and tab order (the sheet's form);
    // null: they have none.
    virtual FormSite* KeyboardSite() { return nullptr; }
};

// The sheet's side of a page, found by QueryInterface (pages may live in control libraries).
class PropertyPageObject : public virtual ole::Unknown {
public:
    static constexpr ole::Guid kIid = core::MakeGuid("{9B4E21D7-3C5A-4E8F-A1B2-7D6C5E4F3A20}");

    // The site stays valid until SetPageSite(nullptr).
    virtual void SetPageSite(PropertyPageSite* site) = 0;
    virtual std::string PageCaption() const = 0;
    // The designed size, in twips.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // The selection, first selected first. Raises SelectionChanged and returns what its
    // handler let out; Changed is false afterwards, since the page now shows the selection.
    virtual core::Error SetObjects(std::vector<ole::DispatchPtr> objects) = 0;
    // Raises ApplyChanges; Changed is cleared when it let no error out.
    virtual core::Error Apply() = 0;
    virtual bool PageDirty() const = 0;
    // The page's window as a child of `parent` at (x, y) pixels, hidden until ShowPageWindow.
    virtual win::HWND CreatePageWindow(win::HWND parent, int x, int y) = 0;
    virtual win::HWND PageWindow() const = 0;
    virtual void ShowPageWindow(bool show) = 0;
    virtual void DestroyPageWindow() = 0;
    // The page's controls, for the sheet's tab order and access keys.
    virtual std::vector<Control*> PageControls() const = 0;
};

class PropertyPage : public ole::DispatchObject, public PropertyPageObject {
public:
    ole::HRESULT QueryInterface(const ole::Guid& iid, void** out) override;

    // ---- PropertyPageObject ----
    void SetPageSite(PropertyPageSite* site) override;
    std::string PageCaption() const override { return caption_; }
    int PageWidth() const override { return widthTwips_; }
    int PageHeight() const override { return heightTwips_; }
    core::Error SetObjects(std::vector<ole::DispatchPtr> objects) override;
    core::Error Apply() override;
    bool PageDirty() const override { return changed_; }
    win::HWND CreatePageWindow(win::HWND parent, int x, int y) override;
    win::HWND PageWindow() const override;
    void ShowPageWindow(bool show) override;
    void DestroyPageWindow() override;
    std::vector<Control*> PageControls() const override;

    // ---- The page as its handlers see it ----
    const std::string& Caption() const { return caption_; }
    // The selected controls, in the order they were selected.
    const std::vector<ole::DispatchPtr>& SelectedControls() const { return selected_; }
    bool Changed() const { return changed_; }
    // Marks the page changed (enables the sheet's Apply) or not.
    void SetChanged(bool changed);

    // A control of the page by name and kind. Never null: one the form text lacks is made
    // hidden and recorded in LoadError(), so a bad page cannot crash its host.
    template <class T>
    T* Get(std::string_view name) {
        if (T* t = dynamic_cast<T*>(FindControl(name))) return t;
        return static_cast<T*>(AddMissing(name, std::make_unique<T>(std::string(name))));
    }
    forms::Control* FindControl(std::string_view name) const;
    const std::vector<std::unique_ptr<forms::Control>>& Controls() const { return controls_; }
    // Anything wrong with the page's form text; ok for a sound page.
    const core::Error& LoadError() const { return loadError_; }

protected:
    PropertyPage(const ole::ClassDef& def, std::string_view formText);
    ~PropertyPage() override;

    // ---- Events of the page: override what the page handles ----
    virtual core::Error PropertyPage_SelectionChanged() { return {}; }
    virtual core::Error PropertyPage_ApplyChanges() { return {}; }

    // A control's event handler lets an error out to the host (which shows it).
    void LetOut(const core::Error& error);

private:
    class Surface;

    void Build(std::string_view formText);
    void Note(const std::string& what);
    forms::Control* AddMissing(std::string_view name, std::unique_ptr<forms::Control> control);

    std::unique_ptr<Surface> surface_;
    std::vector<std::unique_ptr<forms::Control>> controls_;
    std::vector<ole::DispatchPtr> selected_;
    PropertyPageSite* site_ = nullptr;
    core::Error loadError_;
    std::string caption_;
    int widthTwips_ = 6000;
    int heightTwips_ = 3500;
    bool changed_ = false;
    bool settingObjects_ = false;
};

}  // namespace forms
