// The control libraries' own tooltips, with two libraries at once: this test program links its
// own copy of the support code (the TipButton control below), and libclearpane.so has another
// (TransImg). A TipButton holds a TransImg as its picture and hands it its tooltip text, as a
// flat button does.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ControlFormTest.h"
#include "ControlLibrary.h"
#include "ToolTipWindows.h"
#include "core/Ansi.h"
#include "hosting/ControlHost.h"
#include "ole/ClassBuilder.h"
#include "ole/ClassRegistry.h"
#include "support/ToolTip.h"
#include "user/CommCtrl.h"

namespace {

using core::Variant;
using testsupport::TipWindow;
using testsupport::TipWindows;
using testsupport::ToolCount;

// Loads and registers the image control library once for the whole test program, so its TransImg
// class can be used in forms.
[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY}));

constexpr ole::Guid kTipButtonClsid = core::MakeGuid("{5E0C41B2-7A3D-4F19-8B62-C1D0E4F7A301}");
constexpr ole::Guid kTipButtonIid = core::MakeGuid("{5E0C41B2-7A3D-4F19-8B62-C1D0E4F7A302}");

// 32 x 32 pixels, with its picture at (4, 4) taking the middle 24 x 24.
constexpr const char* kTipButtonForm = R"(UserControl TipButton {
    Control imgPicture "HalcyrixTransImg.TransImg" { Left = 60  Top = 60  Width = 360  Height = 360
                                                      AutoSize = false }
})";

// The button answers tooltip requests through the support base. It passes its text down to the
// embedded TransImg, which shows it through that library's own tooltip window.
class TipButton : public support::ToolTipControl {
public:
    static const ole::ClassDef& Class() {
        static const ole::ClassDef def =
            ole::ClassBuilder<TipButton>("TipButton")
                .Clsid(kTipButtonClsid)
                .ProgId("SupportTest.TipButton")
                .Control()
                .Interface("_TipButton", kTipButtonIid)
                .Property("ToolTipText", &TipButton::ToolTipText, &TipButton::SetToolTipText)
                .Build();
        return def;
    }
    // The constituent TransImg named imgPicture comes from the form text; the result of loading is
    // ignored.
    TipButton() : ToolTipControl(Class()) { (void)LoadConstituents(kTipButtonForm); }

    const std::string& ToolTipText() const { return m_ToolTipText; }
    void SetToolTipText(const std::string& text) {
        m_ToolTipText = text;
        // Once text has been set, the own-text flag stays true even if the text is later cleared,
        // so the container's text is no longer used.
        if (!text.empty()) m_HasOwnToolTip = true;
        // The picture shows the same tip through its own library.
        if (auto* picture = Get<forms::OleControlHost>("imgPicture"))
            picture->SetToolTipText(text.empty() ? Extender().ToolTipText() : text);
        PropertyChanged("ToolTipText");
    }

protected:
    void UserControl_ReadProperties(const ole::PropertyBag& bag) override {
        // The property is read with an empty string as default, so a bag without ToolTipText
        // leaves the text unset.
        auto v = bag.ReadProperty("ToolTipText", Variant(std::string()));
        if (v && v->ToString()) SetToolTipText(*v->ToString());
        // The tooltip is set up only here, after stored properties are read, so a control created
        // new never gets one.
        SetupToolTip();
    }
    // Releasing the tooltip on terminate keeps the shared users count balanced.
    void UserControl_Terminate() override { TerminateToolTip(); }
    bool HasOwnToolTip() const override { return m_HasOwnToolTip; }
    std::string OwnToolTipText() const override { return m_ToolTipText; }

private:
    std::string m_ToolTipText;
    bool m_HasOwnToolTip = false;
};

// Reads up to 255 characters of the window's text into the string and returns the handle.
win::HWND WindowText(win::HWND h, std::string* text) {
    char buffer[256] = {};
    win::GetWindowTextA(h, buffer, sizeof buffer);
    *text = buffer;
    return h;
}

class ToolTipTest : public testsupport::ControlFormTest {
protected:
    void SetUp() override {
        // The class object lives as long as the program: made before objects are counted.
        static const bool registered = [] {
            ole::RegisterClass<TipButton>();
            return true;
        }();
        (void)registered;
        ControlFormTest::SetUp();
        // Each test starts with no tooltip users and no tip windows left from an earlier test.
        ASSERT_EQ(support::CurrentToolTipState().users, 0);
        ASSERT_TRUE(TipWindows().empty());
    }
    void TearDown() override {
        for (auto& f : forms_) UnloadAndCheck(*f);
        forms_.clear();
        ControlFormTest::TearDown();
    }

    // A form of controls given as form text; shown at (x, y).
    forms::Form& Open(const std::string& controls, int x = 0, int y = 0, bool userMode = true) {
        // The form texts are kept in texts_ for as long as their forms exist.
        texts_.push_back("Form frmTips {\n ClientWidth = 6000\n ClientHeight = 3000\n" +
                         controls + "}\n");
        forms_.push_back(std::make_unique<forms::Form>(forms::Form::FromText{texts_.back()}));
        forms::Form& f = *forms_.back();
        EXPECT_FALSE(f.LoadError()) << f.LoadError().Description();
        // Switching hosted controls out of user mode makes them behave as in a designer.
        if (!userMode)
            for (const auto& c : f.Controls())
                if (auto* h = dynamic_cast<forms::OleControlHost*>(c.get())) h->SetUserMode(false);
        // The x and y are pixels, multiplied by 15 into the twips that SetLeft and SetTop take.
        f.SetLeft(x * 15);
        f.SetTop(y * 15);
        f.Show();
        user::PumpPending();
        return f;
    }
    void CloseAll() {
        for (auto& f : forms_) UnloadAndCheck(*f);
        forms_.clear();
    }
    static forms::OleControlHost* Host(forms::Form& f, const char* name) {
        return f.Get<forms::OleControlHost>(name);
    }
    static win::POINT CentreOf(win::HWND h) {
        win::RECT r;
        win::GetWindowRect(h, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static win::POINT Corner(win::HWND h) {
        win::RECT r;
        win::GetWindowRect(h, &r);
        // One pixel inside the top-left corner: on a button this is outside the picture, which
        // starts 4 pixels in.
        return {r.left + 1, r.top + 1};
    }
    // The one visible tip, its text and the library it belongs to.
    static int VisibleTips(std::string* text, win::HINSTANCE* instance) {
        int n = 0;
        for (const TipWindow& t : TipWindows()) {
            if (!win::IsWindowVisible(t.hwnd)) continue;
            ++n;
            WindowText(t.hwnd, text);
            *instance = t.instance;
        }
        return n;
    }

    std::vector<std::string> texts_;
    std::vector<std::unique_ptr<forms::Form>> forms_;
};

std::string Button(const std::string& name, int left, const std::string& props) {
    // Each button is 480 twips square at Top 150; the tests space them 600 twips apart from Left
    // 150.
    return " Control " + name + " \"SupportTest.TipButton\" {\n  Left = " + std::to_string(left) +
           "\n  Top = 150\n  Width = 480\n  Height = 480\n" + props + "\n }\n";
}

TEST_F(ToolTipTest, TextRequestsAreAnsweredInTheEightyByteFieldFromTheOwnOrTheContainersText) {
    const std::string hundred(100, 'a');
    struct Case {
        const char* container;  // the extender's ToolTipText
        std::string own;        // the stored property
        std::string shown;      // ANSI
    };
    // The fields are the container text, the own text and the expected answer. Own text wins when
    // set, else the container's is used. One-character texts are answered empty and two characters
    // are shown. A hundred characters are cut to 79 plus the terminator. The UTF-8 text of 11
    // bytes becomes 7 ANSI bytes.
    const std::vector<Case> cases = {
        {"Save the shortcut", "", "Save the shortcut"},
        {"Save", "Mine", "Mine"},
        {"x", "", ""},
        {"", "y", ""},
        {"ab", "", "ab"},
        {"", hundred, hundred.substr(0, 79)},
        {"", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xFC\xDF" "e \x80"},
    };
    std::string controls;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string props = "  ToolTipText = \"" + std::string(cases[i].container) + "\"\n";
        props += "  Object.ToolTipText = \"" + cases[i].own + "\"";
        controls += Button("btn" + std::to_string(i), 150 + 600 * static_cast<int>(i), props);
    }
    forms::Form& f = Open(controls);
    // The support library's single tooltip window is the only sender whose requests get answered.
    const win::HWND tip = support::CurrentToolTipState().window;
    ASSERT_NE(tip, 0u);

    auto ask = [](win::HWND control, win::HWND from) {
        win::NMTTDISPINFOA info;
        info.hdr.hwndFrom = from;
        info.hdr.idFrom = control;
        info.hdr.code = win::TTN_NEEDTEXTA;
        info.lpszText = info.szText;
        // The field is filled with '#' first, so bytes the control leaves alone stay visible.
        std::memset(info.szText, '#', sizeof info.szText);
        win::SendMessageA(control, win::WM_NOTIFY, control, reinterpret_cast<win::LPARAM>(&info));
        // The answer must go into the fixed field itself, not through a pointer to other memory.
        EXPECT_EQ(info.lpszText, info.szText);
        return std::string(info.szText, sizeof info.szText);
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const win::HWND control = ControlWindow(f, ("btn" + std::to_string(i)).c_str());
        // The expected field is the text and a terminator, padded with spaces to the full 80
        // bytes.
        std::string expected = cases[i].shown + '\0';
        expected.resize(80, ' ');
        EXPECT_EQ(ask(control, tip), expected) << "case " << i;
        // A request from another window is not answered.
        EXPECT_EQ(ask(control, control), std::string(80, '#')) << "case " << i;
    }

    // Once the control had a text of its own, its container's is not asked for any more.
    ole::Dispatch* b0 = Host(f, "btn0")->Object();
    ASSERT_FALSE(b0->Let("ToolTipText", Variant(std::string("Own"))));
    ASSERT_FALSE(b0->Let("ToolTipText", Variant(std::string())));
    // The own text was set and then cleared, so the answer is empty rather than btn0's container
    // text.
    EXPECT_EQ(ask(ControlWindow(f, "btn0"), tip), '\0' + std::string(79, ' '));
}

TEST_F(ToolTipTest, EachLibraryShowsTheSameTipOverItsOwnWindowWhenThePointerRests) {
    forms::Form& f = Open(Button("btnOpen", 150, "  Object.ToolTipText = \"Open a shortcut\""));
    const win::HWND button = ControlWindow(f, "btnOpen");
    // The picture's window is the button window's child, resolved to its control window.
    const win::HWND picture = ControlWindow(win::GetWindow(button, win::GW_CHILD));
    ASSERT_NE(picture, 0u);
    const win::HINSTANCE ours = support::LibraryInstance();

    std::string text;
    win::HINSTANCE from = 0;
    // The corner lies outside the picture, so the button's own library shows the tip.
    RestAt(Corner(button));
    ASSERT_EQ(VisibleTips(&text, &from), 1);
    EXPECT_EQ(text, "Open a shortcut");
    EXPECT_EQ(from, ours);

    // Over the picture: the image library's tip, with the text the button handed it.
    RestAt(CentreOf(picture));
    ASSERT_EQ(VisibleTips(&text, &from), 1);
    EXPECT_EQ(text, "Open a shortcut");
    // Over the picture, the tip comes from a different module instance: the image library's copy.
    EXPECT_NE(from, ours);

    // Clicking hides it; moving off the form leaves nothing shown.
    screen->ClickAt(CentreOf(picture).x, CentreOf(picture).y);
    screen->AdvanceClock(600);
    EXPECT_EQ(VisibleTips(&text, &from), 0);
    RestAt({900, 700});
    EXPECT_EQ(VisibleTips(&text, &from), 0);
}

TEST_F(ToolTipTest, OneTooltipWindowPerLibraryAcrossControlsAndFormsGoneWithTheLastInstance) {
    std::string controls;
    for (int i = 0; i < 3; ++i)
        controls += Button("btn" + std::to_string(i), 150 + 600 * i,
                           "  Object.ToolTipText = \"Button " + std::to_string(i) + "\"");
    controls += " Control imgAlone \"HalcyrixTransImg.TransImg\" {\n  Left = 2100\n  Top = 900\n"
                "  Width = 480\n  Height = 480\n  ToolTipText = \"Alone\"\n  Stretch = true\n }\n";
    // The second form is opened 300 pixels lower so that the two forms do not overlap.
    Open(controls, 0, 0);
    Open(controls, 0, 300);

    auto windows = TipWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NE(windows[0].instance, windows[1].instance);
    const win::HWND ours = support::CurrentToolTipState().window;
    const win::HWND theirs = windows[0].hwnd == ours ? windows[1].hwnd : windows[0].hwnd;
    // Three buttons on each of two forms make 6 users of our library's one window.
    EXPECT_EQ(support::CurrentToolTipState().users, 6);
    EXPECT_EQ(ToolCount(ours), 6);
    // The image library's window serves each button's picture, 3 per form, plus one lone image per
    // form.
    EXPECT_EQ(ToolCount(theirs), 8);  // six pictures and two images

    // The first form goes: both windows stay for the second.
    forms_[0]->Unload();
    // Unloading one form removes its three users, but both windows stay while users remain.
    EXPECT_EQ(support::CurrentToolTipState().users, 3);
    windows = TipWindows();
    ASSERT_EQ(windows.size(), 2u);

    // The last instance takes each library's window with it.
    UnloadAndCheck(*forms_[1]);
    forms_.clear();
    EXPECT_EQ(support::CurrentToolTipState().users, 0);
    // When the last user goes, the window is destroyed and the shared state forgets its handle.
    EXPECT_EQ(support::CurrentToolTipState().window, 0u);
    EXPECT_TRUE(TipWindows().empty());

    // A form opened afterwards makes new ones that work.
    forms::Form& again = Open(controls);
    EXPECT_EQ(TipWindows().size(), 2u);
    std::string text;
    win::HINSTANCE from = 0;
    RestAt(Corner(ControlWindow(again, "btn2")));
    ASSERT_EQ(VisibleTips(&text, &from), 1);
    EXPECT_EQ(text, "Button 2");
    RestAt(CentreOf(ControlWindow(again, "imgAlone")));
    ASSERT_EQ(VisibleTips(&text, &from), 1);
    EXPECT_EQ(text, "Alone");
}

TEST_F(ToolTipTest, NewAndDesignTimeInstancesMakeNoTooltipAndLeaveTheCountBalanced) {
    // A button without stored properties is created new.
    forms::Form& f = Open(Button("btnNew", 150, ""));
    // The object exists even though, with no stored properties, no tooltip was set up for it.
    ASSERT_NE(Host(f, "btnNew")->Object(), nullptr);
    const win::HWND fresh = ControlWindow(f, "btnNew");
    EXPECT_EQ(support::CurrentToolTipState().users, 0);
    EXPECT_EQ(support::CurrentToolTipState().window, 0u);
    win::WNDCLASSA cls;
    char name[64] = {};
    win::GetClassNameA(fresh, name, sizeof name);
    ASSERT_TRUE(win::GetClassInfoA(0, name, &cls));
    // The window procedure is still the class's own, so the control window was not subclassed for
    // a tooltip.
    EXPECT_EQ(win::GetWindowLongPtrA(fresh, win::GWLP_WNDPROC),
              reinterpret_cast<win::LONG_PTR>(cls.lpfnWndProc));
    CloseAll();
    EXPECT_EQ(support::CurrentToolTipState().users, 0);

    // In a designer a stored button is counted, but shows no tip and keeps its procedure.
    forms::Form& d = Open(Button("btnDesign", 150, "  Object.ToolTipText = \"Design\""), 0, 0,
                          false);
    const win::HWND design = ControlWindow(d, "btnDesign");
    // In design mode the stored button counts as a user, but no tooltip window is made and its
    // procedure is not replaced.
    EXPECT_EQ(support::CurrentToolTipState().users, 1);
    EXPECT_EQ(support::CurrentToolTipState().window, 0u);
    EXPECT_EQ(win::GetWindowLongPtrA(design, win::GWLP_WNDPROC),
              reinterpret_cast<win::LONG_PTR>(cls.lpfnWndProc));
    RestAt(Corner(design));
    std::string text;
    win::HINSTANCE from = 0;
    EXPECT_EQ(VisibleTips(&text, &from), 0);
    CloseAll();
    // Unloading the design form brings the count back to zero.
    EXPECT_EQ(support::CurrentToolTipState().users, 0);
}

}  // namespace
