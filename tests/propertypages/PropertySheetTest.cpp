// The property-page framework and the property sheet, headless and driven as a user drives
// them: pages made by the names a class lists, the selection read and written by name through
// dispatch, the Changed flag behind Apply, OK and Cancel, and errors a page lets out shown
// while the sheet stays usable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/CheckBox.h"
#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/TextBox.h"
#include "hosting/PropertyPage.h"
#include "hosting/PropertySheet.h"
#include "ole/ClassBuilder.h"
#include "ole/ClassRegistry.h"
#include "ole/Unknown.h"
#include "user/User.h"

namespace {

// The one type library that Gadget, both page classes and the Mute class in a later test all name.
constexpr ole::TypeLibInfo kLib{core::MakeGuid("{2E0C7A51-1B44-4C7A-9E63-0A1B2C3D4E01}"),
                                "LqTestPages", 1, 0, {}};

// A component with a few properties and a list of pages, one of which nobody serves.
class Gadget : public ole::DispatchObject {
public:
    // Built once, on first call, into a function-local static. Of the three listed pages,
    // pagNowhere is never registered or served, so a sheet over Gadgets ends up with two tabs and
    // one entry in PageProblems.
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def =
            ole::ClassBuilder<Gadget>("Gadget")
                .Clsid(core::MakeGuid("{2E0C7A51-1B44-4C7A-9E63-0A1B2C3D4E02}"))
                .ProgId("LqTestPages.Gadget")
                .TypeLib(kLib)
                .Control()
                .PropertyPages({"pagMain", "pagNowhere", "pagOther"})
                .Interface("_Gadget", core::MakeGuid("{2E0C7A51-1B44-4C7A-9E63-0A1B2C3D4E03}"))
                .Property("Caption", [](Gadget& g) { return g.caption; },
                          [](Gadget& g, std::string s) -> core::Error {
                              // A value the object refuses, as a property procedure may.
                              if (s == "bad") return core::HostError(core::kErrInvalidPropertyValue);
                              // Any other string is stored. The empty Error returned here is the
                              // success result.
                              g.caption = std::move(s);
                              return {};
                          })
                .Property("Flag", [](Gadget& g) { return g.flag; },
                          [](Gadget& g, bool b) { g.flag = b; })
                .Build();
        return def;
    }
    // Every Gadget shares the one ClassDef from Class(), so each one lists the same pages.
    Gadget() : DispatchObject(Class()) {}
    // SelectionChanged copies this value into txtCaption. The tests compare edits against it, for
    // example "first" plus a typed "!" gives "first!".
    std::string caption = "first";
    bool flag = false;
};

// The TabIndex values 0, 1 and 2 give the Tab walk txtCaption, chkFlag, cmdBroken checked in the
// keyboard test. The label's &C access key is what Alt+C uses there to reach txtCaption.
constexpr const char* kMainText = R"(PropertyPage pagMain {
    Caption = "Main"
    Width = 4200
    Height = 2000
    Label lblCaption { Caption = "&Caption:"  Left = 120  Top = 150  Width = 900  Height = 255 }
    TextBox txtCaption { Left = 1100  Top = 120  Width = 2400  Height = 300  TabIndex = 0 }
    CheckBox chkFlag { Caption = "&Flag"  Left = 120  Top = 600  Width = 2000  Height = 285  TabIndex = 1 }
    CommandButton cmdBroken { Caption = "&Broken"  Left = 120  Top = 1200  Width = 1200  Height = 360  TabIndex = 2 }
})";

// Works on the first selected object, through dispatch by name, as a designer's page does.
class pagMain : public forms::PropertyPage {
public:
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def =
            ole::ClassBuilder<pagMain>("pagMain")
                .Clsid(core::MakeGuid("{2E0C7A51-1B44-4C7A-9E63-0A1B2C3D4E04}"))
                .ProgId("LqTestPages.pagMain")
                .TypeLib(kLib)
                .Interface("_pagMain", core::MakeGuid("{2E0C7A51-1B44-4C7A-9E63-0A1B2C3D4E05}"))
                .Build();
        return def;
    }
    // The base is built from kMainText before the member initializers below run, so the Get calls
    // find their controls and the handlers can be attached in this body.
    pagMain() : PropertyPage(Class(), kMainText) {
        // Each edit raises the page's Changed flag, which is what enables the sheet's Apply
        // button.
        txtCaption->Change = [this] { SetChanged(true); };
        chkFlag->Click = [this] { SetChanged(true); };
        // Calls a method Gadget lacks and passes the failure to LetOut. The error test expects the
        // sheet to show it as run-time error 438 and to stay open.
        cmdBroken->Click = [this] {
            // Relies on a non-empty selection. Every sheet in these tests holds at least one
            // object.
            auto r = SelectedControls()[0]->Call("NoSuchMethod");
            LetOut(r.GetError());
        };
    }
    // The tests read these two counts to check how often the framework called each override.
    int selectionChanges = 0;
    int applies = 0;
    // Declared after the counters and filled when the object is built, before the constructor body
    // runs.
    forms::TextBox* txtCaption = Get<forms::TextBox>("txtCaption");
    forms::CheckBox* chkFlag = Get<forms::CheckBox>("chkFlag");
    forms::CommandButton* cmdBroken = Get<forms::CommandButton>("cmdBroken");

protected:
    // Reads from the first selected object only. It returns at the first property that fails, so
    // for a Mute object the Caption read fails with 438 and Flag is never read.
    core::Error PropertyPage_SelectionChanged() override {
        ++selectionChanges;
        ole::Dispatch* first = SelectedControls()[0].Get();
        auto caption = first->Get("Caption");
        if (!caption) return caption.GetError();
        txtCaption->SetText(*caption->ToString());
        auto flag = first->Get("Flag");
        if (!flag) return flag.GetError();
        // The & 1 maps 0 to unchecked and any odd value to checked, whether True converts to 1 or
        // to -1.
        chkFlag->SetValue(*flag->ToInt32() & 1);
        return {};
    }
    // Writes to the first selected object only, which is why the second Gadget stays unchanged. If
    // Caption is refused, for example "bad" giving error 380, the early return skips Flag and the
    // sheet keeps the page changed.
    core::Error PropertyPage_ApplyChanges() override {
        ++applies;
        ole::Dispatch* first = SelectedControls()[0].Get();
        if (core::Error e = first->Let("Caption", txtCaption->Text())) return e;
        return first->Let("Flag", chkFlag->Value() == forms::vbChecked);
    }
};

// A page with only a label, so it has no tab stops. Switching to it with Ctrl+Tab leaves the focus
// on the sheet's buttons.
class pagOther : public forms::PropertyPage {
public:
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def =
            ole::ClassBuilder<pagOther>("pagOther")
                .Clsid(core::MakeGuid("{2E0C7A51-1B44-4C7A-9E63-0A1B2C3D4E06}"))
                .ProgId("LqTestPages.pagOther")
                .TypeLib(kLib)
                .Build();
        return def;
    }
    pagOther()
        : PropertyPage(Class(), R"(PropertyPage pagOther {
            Caption = "Other"  Width = 5000  Height = 2500
            Label lblNote { Caption = "Nothing to see"  Left = 120  Top = 120  Width = 3000  Height = 255 }
        })") {}
};

// Each test gets fresh Gadgets and registrations, and a check that every object made during the
// test is released again.
class PropertySheetTest : public formstest::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Registering the classes lets pages be created by the names a class lists. The cookies
        // are what RevokeClass needs in TearDown.
        cookies = {ole::RegisterClass<Gadget>(), ole::RegisterClass<pagMain>(),
                   ole::RegisterClass<pagOther>()};
        // The count is taken before the two Gadgets are made, so TearDown can only match it after
        // it drops them and after every page and sheet has been released.
        objectsBefore = ole::LiveObjectCount();
        first = core::MakeRef<Gadget>();
        second = core::MakeRef<Gadget>();
        // A caption distinct from first's shows whether Apply or OK wrote to the second object.
        second->caption = "second";
    }
    void TearDown() override {
        // Both references are dropped before the count comparison, so only leaked pages or objects
        // can keep the count above objectsBefore.
        first = nullptr;
        second = nullptr;
        EXPECT_EQ(ole::LiveObjectCount(), objectsBefore) << "a page or object was not released";
        for (auto c : cookies) ole::RevokeClass(c);
        FormsTest::TearDown();
    }
    // The order matters: first becomes SelectedControls()[0], the object pagMain reads and writes.
    std::vector<ole::DispatchPtr> Both() { return {first, second}; }
    // Page 0 is pagMain because the class lists it first. A failed cast yields null, which the
    // tests assert against.
    static pagMain* Main(forms::PropertySheet& sheet) {
        return dynamic_cast<pagMain*>(sheet.Page(0));
    }
    // Reads the message box's prompt label. If the form has no such label, the sentinel text
    // appears in the failure message.
    static std::string PromptOf(forms::Form& box) {
        auto* l = dynamic_cast<forms::Label*>(box.FindControl("lblPrompt"));
        return l ? l->Caption() : "<no prompt>";
    }

    std::vector<std::uint32_t> cookies;
    std::size_t objectsBefore = 0;
    core::RefPtr<Gadget> first, second;
};

TEST_F(PropertySheetTest, OneTabPerListedPageInTheClassOrderEachPageShowingTheSelection) {
    {
        forms::PropertySheet sheet(Both());
        ASSERT_EQ(sheet.PageCount(), 2u);
        EXPECT_EQ(sheet.TabCaption(0), "Main");
        EXPECT_EQ(sheet.TabCaption(1), "Other");
        // The unserved page is reported instead of aborting the sheet. The rfind(..., 0) == 0 test
        // checks that the entry starts with the page name.
        ASSERT_EQ(sheet.PageProblems().size(), 1u);
        EXPECT_EQ(sheet.PageProblems()[0].rfind("pagNowhere: ", 0), 0u) << sheet.PageProblems()[0];
        sheet.Show();
        pagMain* main = Main(sheet);
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(main->LoadError().Ok()) << main->LoadError().Description();
        // Showing the sheet hands the selection to the page exactly once.
        EXPECT_EQ(main->selectionChanges, 1);
        ASSERT_EQ(main->SelectedControls().size(), 2u);
        EXPECT_EQ(main->SelectedControls()[0].Get(), static_cast<ole::Dispatch*>(first.Get()));
        EXPECT_EQ(main->txtCaption->Text(), "first");
        // Loading the values into the boxes is no edit: Apply stays off.
        EXPECT_FALSE(main->Changed());
        EXPECT_FALSE(sheet.cmdApply->Enabled());
        // The first tab's page is shown; a click on the second tab shows the other.
        EXPECT_TRUE(win::IsWindowVisible(sheet.Page(0)->PageWindow()));
        EXPECT_FALSE(win::IsWindowVisible(sheet.Page(1)->PageWindow()));
        Screenshot(sheet, "propertysheet_main");
        Click(sheet.TabScreenRect(1));
        EXPECT_EQ(sheet.CurrentPage(), 1u);
        EXPECT_FALSE(win::IsWindowVisible(sheet.Page(0)->PageWindow()));
        EXPECT_TRUE(win::IsWindowVisible(sheet.Page(1)->PageWindow()));
        // Unloaded inside the scope, so that ExpectNothingLeft runs after the sheet object is
        // gone.
        sheet.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(PropertySheetTest, AnEditEnablesApplyWhichWritesTheFirstSelectedOnly) {
    {
        forms::PropertySheet sheet(Both());
        sheet.Show();
        pagMain* main = Main(sheet);
        ASSERT_NE(main, nullptr);
        // Click, End and then typing "!" appends to the loaded text, giving "first!".
        Click(main->txtCaption);
        Key(win::VK_END);
        Type("!");
        EXPECT_TRUE(main->Changed());
        EXPECT_TRUE(sheet.cmdApply->Enabled());
        // Toggles Flag from its initial false to true before Apply.
        Click(main->chkFlag);
        Click(sheet.cmdApply);
        EXPECT_EQ(main->applies, 1);
        EXPECT_EQ(first->caption, "first!");
        EXPECT_TRUE(first->flag);
        EXPECT_EQ(second->caption, "second");
        EXPECT_FALSE(second->flag);
        // A successful Apply clears Changed, which disables Apply again.
        EXPECT_FALSE(main->Changed());
        EXPECT_FALSE(sheet.cmdApply->Enabled());
        sheet.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(PropertySheetTest, OkAppliesAndClosesCancelClosesWithoutApplying) {
    struct Case {
        const char* button;
        const char* expected;
    };
    // OK must apply the typed text. Cancel must leave the original caption.
    for (const Case c : {Case{"cmdOK", "typed"}, Case{"cmdCancel", "first"}}) {
        // The OK case changed the caption, so it is reset before each case.
        first->caption = "first";
        {
            forms::PropertySheet sheet(Both());
            // The handler runs once the modal sheet is up. Show(vbModal) returns only after the
            // clicked button has closed the sheet.
            forms::testing::ExpectModal([&](forms::Form& f) {
                auto& s = static_cast<forms::PropertySheet&>(f);
                Main(s)->txtCaption->SetText("typed");
                Click(s.FindControl(c.button));
            });
            sheet.Show(forms::vbModal);
            EXPECT_FALSE(sheet.Loaded()) << c.button;
        }
        EXPECT_EQ(first->caption, c.expected) << c.button;
        // Zero means every queued modal handler was used.
        EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    }
    ExpectNothingLeft();
}

TEST_F(PropertySheetTest, AnErrorAPageLetsOutIsShownAndTheSheetStaysUsable) {
    {
        forms::PropertySheet sheet(Both());
        std::vector<std::string> shown;
        // Presses Enter to dismiss each error box, after recording its prompt.
        auto answer = [&](forms::Form& box) {
            shown.push_back(PromptOf(box));
            Key(win::VK_RETURN);
        };
        // Handlers are used in the order the modals open: the sheet first, then the two error
        // boxes it raises from inside this handler.
        forms::testing::ExpectModal([&](forms::Form& f) {
            auto& s = static_cast<forms::PropertySheet&>(f);
            pagMain* main = Main(s);
            // From the page's ApplyChanges, through OK: the sheet stays open, still changed.
            main->txtCaption->SetText("bad");
            Click(s.cmdOK);
            EXPECT_TRUE(s.Visible());
            EXPECT_TRUE(s.cmdApply->Enabled());
            // From a control's event handler of the page.
            Click(main->cmdBroken);
            EXPECT_TRUE(s.Visible());
            // Mended, OK applies and closes.
            main->txtCaption->SetText("good");
            // Only this second OK succeeds, so the final caption is "good".
            Click(s.cmdOK);
        });
        forms::testing::ExpectModal(answer);
        forms::testing::ExpectModal(answer);
        sheet.Show(forms::vbModal);
        EXPECT_FALSE(sheet.Loaded());
        ASSERT_EQ(shown.size(), 2u);
        // The full text is checked for 380. For 438 only the prefix is checked.
        EXPECT_EQ(shown[0], "Run-time error '380':\n\nInvalid property value");
        EXPECT_EQ(shown[1].rfind("Run-time error '438':", 0), 0u) << shown[1];
        EXPECT_EQ(forms::testing::UnansweredModals(), 0);
    }
    EXPECT_EQ(first->caption, "good");
    ExpectNothingLeft();
}

// Mute has no properties, so pagMain's first Get fails while the sheet is shown.
TEST_F(PropertySheetTest, AnErrorWhileShowingTheSelectionIsShownAndTheOtherPagesStillLoad) {
    // An object of a class whose listed page reads a property the object lacks.
    class Mute : public ole::DispatchObject {
    public:
        static const ole::ClassDef& Class() {
            static const ole::ClassDef def = ole::ClassBuilder<Mute>("Mute")
                                                 .TypeLib(kLib)
                                                 .PropertyPages({"pagMain", "pagOther"})
                                                 .Build();
            return def;
        }
        Mute() : DispatchObject(Class()) {}
    };
    {
        auto mute = core::MakeRef<Mute>();
        std::string shown;
        // Queued before Show, because the error box opens during Show itself.
        forms::testing::ExpectModal([&](forms::Form& box) {
            shown = PromptOf(box);
            Key(win::VK_RETURN);
        });
        forms::PropertySheet sheet({mute});
        sheet.Show();
        EXPECT_EQ(shown.rfind("Run-time error '438':", 0), 0u) << shown;
        // The failing page still counts, and pagOther loads too.
        EXPECT_EQ(sheet.PageCount(), 2u);
        EXPECT_TRUE(sheet.Visible());
        sheet.Unload();
    }
    ExpectNothingLeft();
}

// The name of the control with the focus: one of the sheet's or of a page's.
std::string Focused(forms::PropertySheet& sheet) {
    const win::HWND focus = win::GetFocus();
    for (const auto& c : sheet.Controls())
        if (c->hWnd() == focus) return c->Name();
    for (std::size_t i = 0; i < sheet.PageCount(); ++i)
        for (forms::Control* c : sheet.Page(i)->PageControls())
            if (c->hWnd() == focus) return c->Name();
    return "<none>";
}

TEST_F(PropertySheetTest, TabWalksTheTabsThePageAndTheButtonsAndCtrlTabChangesThePage) {
    {
        forms::PropertySheet sheet(Both());
        sheet.Show();
        user::PumpPending();
        // The row of tabs is the first stop. Tab then walks the page's stops, skips the disabled
        // Apply, and wraps from cmdCancel back to tabPages.
        EXPECT_EQ(Focused(sheet), "tabPages") << "the row of tabs has the focus at first";
        // Apply is off while nothing changed, so it is no stop.
        for (const char* next : {"txtCaption", "chkFlag", "cmdBroken", "cmdOK", "cmdCancel",
                                 "tabPages", "txtCaption"}) {
            Key(win::VK_TAB);
            EXPECT_EQ(Focused(sheet), next);
        }
        // Shift+Tab walks the same ring backwards, starting from txtCaption.
        for (const char* previous : {"tabPages", "cmdCancel", "cmdOK", "cmdBroken"}) {
            Chord(win::VK_SHIFT, win::VK_TAB);
            EXPECT_EQ(Focused(sheet), previous);
        }
        // An access key of the page, from wherever the focus is.
        screen->KeyDown(win::VK_MENU);
        screen->KeyPress('C');
        screen->KeyUp(win::VK_MENU);
        EXPECT_EQ(Focused(sheet), "txtCaption");

        // From inside a page to the next page, whose first stop it is; a page without any
        // leaves it to the buttons.
        Chord(win::VK_CONTROL, win::VK_TAB);
        EXPECT_EQ(sheet.CurrentPage(), 1u);
        EXPECT_TRUE(win::IsWindowVisible(sheet.Page(1)->PageWindow()));
        EXPECT_EQ(Focused(sheet), "cmdOK");
        Chord(win::VK_CONTROL, win::VK_TAB);
        EXPECT_EQ(sheet.CurrentPage(), 0u) << "round to the first";
        // Ctrl+Shift+Tab is pressed key by key, with both modifiers held down.
        screen->KeyDown(win::VK_CONTROL);
        screen->KeyDown(win::VK_SHIFT);
        screen->KeyPress(win::VK_TAB);
        screen->KeyUp(win::VK_SHIFT);
        screen->KeyUp(win::VK_CONTROL);
        EXPECT_EQ(sheet.CurrentPage(), 1u) << "Ctrl+Shift+Tab goes back, round to the last";
        // Ctrl+PageDown is another way to move to the next page, and it wraps from 1 to 0.
        Chord(win::VK_CONTROL, win::VK_NEXT);
        EXPECT_EQ(sheet.CurrentPage(), 0u);
        // On the row of tabs, the arrows.
        Click(sheet.TabScreenRect(0));
        EXPECT_EQ(Focused(sheet), "tabPages");
        Key(win::VK_RIGHT);
        EXPECT_EQ(sheet.CurrentPage(), 1u);
        Key(win::VK_LEFT);
        EXPECT_EQ(sheet.CurrentPage(), 0u);
        Screenshot(sheet, "propertysheet_tabs_focused");

        // Enter in a page's box is OK: it applies and closes.
        Key(win::VK_TAB);
        EXPECT_EQ(Focused(sheet), "txtCaption");
        Key(win::VK_END);
        Type("?");
        EXPECT_EQ(Main(sheet)->txtCaption->Text(), "first?") << "no tab character typed";
        // Enter acts as OK, so "first?" is applied before the sheet closes.
        Key(win::VK_RETURN);
        EXPECT_FALSE(sheet.Loaded());
    }
    EXPECT_EQ(first->caption, "first?");
    ExpectNothingLeft();
}

TEST_F(PropertySheetTest, PagesAreMadeByTheNamesTheClassListsStandardPagesFirst) {
    int made = 0;
    // A standard factory registered under the same name as a registered class. The made count
    // shows which of the two was used.
    forms::RegisterStandardPropertyPage("pagOther", [&made]() -> core::RefPtr<ole::Unknown> {
        ++made;
        return core::MakeRef<pagOther>();
    });
    {
        // The upper-case name still finds the page, so the lookup ignores case.
        auto page = forms::CreatePropertyPage(Gadget::Class().Info(), "PAGOTHER");
        ASSERT_TRUE(page) << page.GetError().Description();
        EXPECT_EQ((*page)->PageCaption(), "Other");
        EXPECT_EQ(made, 1);
        auto missing = forms::CreatePropertyPage(Gadget::Class().Info(), "pagNowhere");
        EXPECT_EQ(missing.GetError().Number(), core::kErrCantCreateObject);
        // An object that is no page is refused.
        auto notPage = forms::CreatePropertyPage(Gadget::Class().Info(), "Gadget");
        EXPECT_EQ(notPage.GetError().Number(), core::kErrCantCreateObject);
    }
    // Registering null undoes the standard registration, so later tests create pagOther from its
    // registered class.
    forms::RegisterStandardPropertyPage("pagOther", nullptr);
}

}  // namespace
