// The property sheet of a designer: a tabbed dialog with one tab per property page of the
// selected control's class, in the order the class lists them (ole::ClassInfo::propertyPages),
// and OK, Cancel and Apply.
//
//   forms::PropertySheet sheet({first, second});  // the selection, first selected first
//   sheet.Show(forms::vbModal, &designerForm);
//
// Every page gets the whole selection. Apply is enabled while a page is changed and applies
// the changed pages, after which every page shows the selection again; OK applies, then
// closes; Cancel closes. An error a page lets out is shown
// in a message box, as the host shows run-time errors, and the sheet stays open and usable.
//
// The keyboard: Tab goes from the row of tabs through the shown page's controls in their tab
// order to OK, Cancel and Apply and round again (Shift+Tab back); Left and Right on the row of
// tabs, and Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp anywhere, change the page;
// the page's access keys come before the sheet's own; Enter is OK and Escape Cancel.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "hosting/PropertyPage.h"
#include "ole/Dispatch.h"
#include "ole/TypeInfo.h"

namespace forms {

// The host's standard pages (StandardColor, StandardPicture, ...): a class lists them by name
// like its own. Registering a name again replaces the maker.
using PropertyPageMaker = std::function<core::RefPtr<ole::Unknown>()>;
void RegisterStandardPropertyPage(std::string name, PropertyPageMaker maker);

// Makes the page a class lists under `pageName`: a standard page of that name, else the class
// served as "<type library>.<page>" (the page class of the control's own library). Error 429
// with the reason when it cannot be made or is no property page.
core::Result<core::RefPtr<PropertyPageObject>> CreatePropertyPage(const ole::ClassInfo& cls,
                                                                  std::string_view pageName);

// The text of a message box that shows a run-time error.
std::string RunTimeErrorText(const core::Error& error);

class PropertySheet : public Form, private PropertyPageSite {
public:
    explicit PropertySheet(std::vector<ole::DispatchPtr> selection);
    ~PropertySheet() override;

    std::size_t PageCount() const { return pages_.size(); }
    PropertyPageObject* Page(std::size_t index) const;
    std::string TabCaption(std::size_t index) const;
    // Pages the class lists that could not be made, with the reason.
    const std::vector<std::string>& PageProblems() const { return problems_; }
    std::size_t CurrentPage() const { return current_; }
    void SelectPage(std::size_t index);
    // The screen rectangle of a tab (tests click it).
    win::RECT TabScreenRect(std::size_t index) const;

    // Applies every changed page; false when a page let an error out (it was shown).
    bool ApplyChanged();

    // ---- The keyboard over the sheet and its pages (FormSite) ----
    bool PreviewKeyDown(Control* from, win::UINT vk, bool sys) override;
    bool PreviewChar(Control* from, char32_t ch) override;
    void NavigateTab(Control* from, bool forward) override;
    bool TryAccessKey(char32_t ch, bool fromMenuKey) override;

    CommandButton* cmdOK;
    CommandButton* cmdCancel;
    CommandButton* cmdApply;

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    class Tabs;

    void PageChanged(bool changed) override;
    void PageError(const core::Error& error) override;
    FormSite* KeyboardSite() override { return this; }
    // Whether the focus is on a control of the shown page.
    bool FocusInPage() const;
    void UpdateApply();
    void ShowSelectionAgain();
    void ShowError(const core::Error& error);

    std::vector<ole::DispatchPtr> selection_;
    std::vector<core::RefPtr<PropertyPageObject>> pages_;
    std::vector<std::string> problems_;
    Tabs* tabs_ = nullptr;
    std::size_t current_ = 0;
    int pageX_ = 0, pageY_ = 0;  // where the pages lie in the tab control, in pixels
    bool swallowTab_ = false;    // the character of a Ctrl+Tab that changed the page
};

}  // namespace forms
