// What the button takes from the support code: its library's own tooltip window beside the image
// library's, and its safety declarations in the registry and through IObjectSafety.
#include <cstring>

#include "FlatBttnFixture.h"
#include "RegistryKeys.h"
#include "ToolTipWindows.h"
#include "ole/ClassRegistry.h"
#include "ole/Dispatch.h"
#include "ole/ObjectSafety.h"

namespace {

using namespace hoverpadtest;
using testsupport::SubKeys;
using testsupport::TipWindow;
using testsupport::TipWindows;
using testsupport::ToolCount;

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

// The one visible tip's text, or "" when none or more than one shows.
std::string VisibleTip() {
    std::string text;
    int n = 0;
    for (const TipWindow& t : TipWindows()) {
        if (!win::IsWindowVisible(t.hwnd)) continue;
        ++n;
        char buffer[256] = {};
        win::GetWindowTextA(t.hwnd, buffer, sizeof buffer);
        text = buffer;
    }
    return n == 1 ? text : "";
}

class FlatBttnSupportTest : public FlatBttnTest {
protected:
    void TearDown() override {
        for (auto& f : more_) UnloadAndCheck(*f);
        more_.clear();
        FlatBttnTest::TearDown();
    }
    // Another form with the same controls.
    forms::Form& OpenAnother(const std::string& controls) {
        moreTexts_.push_back(FormOf(controls));
        more_.push_back(std::make_unique<forms::Form>(forms::Form::FromText{moreTexts_.back()}));
        forms::Form& f = *more_.back();
        EXPECT_FALSE(f.LoadError()) << f.LoadError().Description();
        f.SetTop(300 * 15);
        f.Show();
        user::PumpPending();
        return f;
    }

    std::vector<std::string> moreTexts_;
    std::vector<std::unique_ptr<forms::Form>> more_;
};

std::string ThreeButtons() {
    std::string controls;
    for (int i = 0; i < 3; ++i)
        controls += Button("Btn" + std::to_string(i + 1), 300 + 840 * i,
                           "  Object.ToolTipText = \"Button " + std::to_string(i + 1) + "\"\n" +
                               WithPicture());
    return controls;
}

TEST_F(FlatBttnSupportTest, OneTooltipWindowPerLibraryAcrossThreeButtonsAndTwoForms) {
    OpenForm(ThreeButtons());
    forms::Form& second = OpenAnother(ThreeButtons());
    auto windows = TipWindows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NE(windows[0].instance, windows[1].instance);
    // Six buttons on the button library's window, their six pictures on the image library's.
    EXPECT_EQ(ToolCount(windows[0].hwnd), 6);
    EXPECT_EQ(ToolCount(windows[1].hwnd), 6);

    // Resting on a button's edge shows its tip, and so does resting on its picture, where the
    // button holds the capture.
    const win::RECT r = second.Get<forms::OleControlHost>("Btn2")->ScreenRect();
    RestAt({r.left + 1, r.top + 1});
    EXPECT_EQ(VisibleTip(), "Button 2");
    RestAt({r.left + 18, r.top + 18});
    EXPECT_EQ(VisibleTip(), "Button 2");
    RestAt({900, 700});

    // The first form goes: both windows stay for the second; with it the last go.
    form_->Unload();
    EXPECT_EQ(TipWindows().size(), 2u);
    UnloadAndCheck(*more_[0]);
    more_.clear();
    EXPECT_TRUE(TipWindows().empty());
    UnloadAndCheck(*form_);
    form_.reset();

    // A form opened afterwards makes new ones that work.
    forms::Form& again = OpenAnother(ThreeButtons());
    EXPECT_EQ(TipWindows().size(), 2u);
    const win::RECT r3 = again.Get<forms::OleControlHost>("Btn3")->ScreenRect();
    RestAt({r3.left + 1, r3.top + 1});
    EXPECT_EQ(VisibleTip(), "Button 3");
}

TEST_F(FlatBttnSupportTest, TheTipTextIsTheButtonsOwnOnceItHadOneAndTheContainersBefore) {
    OpenForm(Button("Btn1", 300, "  ToolTipText = \"From the form\"\n" + WithPicture()));
    Attach();
    const win::HWND button = ButtonWindow();
    // Answered only for the button library's own window, in the 80-byte field.
    auto ask = [button](win::HWND from) {
        win::NMTTDISPINFOA info{};
        info.hdr.hwndFrom = from;
        info.hdr.idFrom = button;
        info.hdr.code = win::TTN_NEEDTEXTA;
        std::memset(info.szText, '#', sizeof info.szText);
        win::SendMessageA(button, win::WM_NOTIFY, button, reinterpret_cast<win::LPARAM>(&info));
        const std::string s(info.szText, sizeof info.szText);
        return s.substr(0, s.find('\0'));
    };
    std::string answer;
    for (const TipWindow& t : TipWindows()) {
        const std::string a = ask(t.hwnd);
        if (a != std::string(80, '#')) answer += "[" + a + "]";
    }
    EXPECT_EQ(answer, "[From the form]");

    // Its own text wins from then on, even once emptied again.
    Let("ToolTipText", Variant(std::string("Mine")));
    const TipWindow* ours = nullptr;
    auto windows = TipWindows();
    for (const TipWindow& t : windows)
        if (ask(t.hwnd) == "Mine") ours = &t;
    ASSERT_NE(ours, nullptr);
    Let("ToolTipText", Variant(std::string()));
    EXPECT_EQ(ask(ours->hwnd), "");
}

TEST_F(FlatBttnSupportTest, EveryButtonDeclaresItselfSafeInTheRegistryAndToScriptHosts) {
    Open("");
    const ole::ClassInfo* info = btn->GetTypeInfo();
    ASSERT_NE(info, nullptr);
    const std::string clsid = info->clsid.ToString();
    EXPECT_EQ(SubKeys("CLSID\\" + clsid + "\\Implemented Categories"),
              (std::vector<std::string>{"{7DD95801-9882-11CF-9FA9-00AA006C42C4}",
                                        "{7DD95802-9882-11CF-9FA9-00AA006C42C4}"}));
    // The image library declares nothing of the kind.
    {
        auto made = ole::CreateObject("HalcyrixTransImg.TransImg");
        ASSERT_TRUE(made);
        EXPECT_TRUE(SubKeys("CLSID\\" + (*made)->GetTypeInfo()->clsid.ToString() +
                            "\\Implemented Categories")
                        .empty());
    }

    auto safety = btn->QueryAs<ole::ObjectSafety>();
    ASSERT_TRUE(safety);
    std::uint32_t supported = 0, enabled = 0;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(&ole::Dispatch::kIid, &supported, &enabled),
              ole::S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(&ole::PersistPropertyBag::kIid, &supported,
                                                &enabled),
              ole::S_OK);
    EXPECT_EQ(enabled, 2u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(&ole::Dispatch::kIid, 1, 1), ole::S_OK);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(&ole::PersistPropertyBag::kIid, 2, 2),
              ole::E_FAIL);
    safety = nullptr;

    // A second button finds both keys there and changes nothing.
    Close();
    Open("");
    EXPECT_EQ(SubKeys("CLSID\\" + clsid + "\\Implemented Categories").size(), 2u);
}

}  // namespace
