// The property sheet of a flat button in a real SDL2 window under an X server with a window
// manager (sdl_with_wm.sh starts openbox), driven by the real keyboard through xdotool: the
// sheet shows the button's four pages, Tab reaches the page's first box, typing goes into it,
// Ctrl+Tab changes the page and Enter applies and closes. With LQ_SCREENSHOT_DIR set, the
// screen is saved there at each step for a look by eye.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ControlLibrary.h"
#include "display/Display.h"
#include "forms/App.h"
#include "forms/Form.h"
#include "forms/TextBox.h"
#include "hosting/ControlHost.h"
#include "hosting/PropertySheet.h"
#include "user/User.h"
#include "user/WindowSystem.h"

extern char** environ;

namespace {

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

bool Have(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

void Spawn(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    waitpid(pid, &status, 0);
}

void ScreenShot(const std::string& name) {
    const char* dir = std::getenv("LQ_SCREENSHOT_DIR");
    if (!dir || !*dir || !Have("import")) return;
    Spawn({"import", "-window", "root", std::string(dir) + "/" + name});
}

constexpr const char* kForm = R"(Form frmDesign {
    Caption = "Design"
    ClientWidth = 3600
    ClientHeight = 2400
    Left = 600
    Top = 600
    Control Btn1 "HalcyrixFlatBttn.FlatBttn" {
        Left = 300  Top = 300  Width = 540  Height = 540
        Caption = "Open"
    }
})";

class PropertySheetSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!(d && *d)) GTEST_SKIP() << "no X display";
        if (!Have("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        auto driver = display::CreateSdlDriver();
        if (!driver) GTEST_SKIP() << "SDL video did not start";
        user::SetDisplayDriver(std::move(driver));
        forms::testing::Reset();
    }
    void TearDown() override {
        user::PumpPending();
        user::ResetForTests();
        forms::testing::Reset();
        user::SetDisplayDriver(std::make_unique<display::HeadlessDriver>());
    }
    template <class F>
    static void PumpUntil(F done, int ms = 3000) {
        const std::uint64_t end = user::NowMs() + static_cast<std::uint64_t>(ms);
        while (!done() && user::NowMs() < end) {
            user::PumpPending();
            SDL_Delay(5);
        }
        user::PumpPending();
    }
    // Keys as the user types them, to the window with the focus.
    static void Keys(std::vector<std::string> keys) {
        keys.insert(keys.begin(), {"xdotool", "key", "--delay", "40"});
        Spawn(keys);
    }
};

TEST_F(PropertySheetSdlTest, TheButtonsSheetWorksFromTheKeyboardInARealWindow) {
    forms::Form form(forms::Form::FromText{kForm});
    ASSERT_FALSE(form.LoadError()) << form.LoadError().Description();
    auto* host = form.Get<forms::OleControlHost>("Btn1");
    host->SetUserMode(false);
    form.Show();
    ole::Dispatch* button = host->Object();
    ASSERT_NE(button, nullptr) << host->CreateError().Description();
    {
        forms::PropertySheet sheet({ole::DispatchPtr(button)});
        ASSERT_EQ(sheet.PageCount(), 4u);
        sheet.Show(forms::vbModeless, &form);
        // Until the window manager has given the sheet the keyboard.
        PumpUntil([&] { return win::GetFocus() != 0 && win::GetActiveWindow() == sheet.hWnd(); });
        PumpUntil([] { return false; }, 300);
        ScreenShot("propertysheet-general.png");

        auto* page = dynamic_cast<forms::PropertyPage*>(sheet.Page(0));
        ASSERT_NE(page, nullptr);
        auto* caption = page->Get<forms::TextBox>("txtCaption");
        EXPECT_EQ(caption->Text(), "Open");
        // The row of tabs, then the page's first box; the typed text replaces what it selects.
        Keys({"Tab", "End", "space", "s", "i", "t"});
        PumpUntil([&] { return caption->Text() == "Open sit"; });
        EXPECT_EQ(caption->Text(), "Open sit");
        EXPECT_TRUE(sheet.cmdApply->Enabled());

        Keys({"ctrl+Tab"});
        PumpUntil([&] { return sheet.CurrentPage() == 1; });
        EXPECT_EQ(sheet.CurrentPage(), 1u);
        PumpUntil([] { return false; }, 300);
        ScreenShot("propertysheet-sounds.png");
        Keys({"ctrl+Tab", "ctrl+Tab"});
        PumpUntil([&] { return sheet.CurrentPage() == 3; });
        EXPECT_EQ(sheet.CurrentPage(), 3u);
        PumpUntil([] { return false; }, 300);
        ScreenShot("propertysheet-picture.png");

        Keys({"Return"});
        PumpUntil([&] { return !sheet.Loaded(); });
        EXPECT_FALSE(sheet.Loaded()) << "Enter is OK";
    }
    auto v = button->Get("Caption");
    ASSERT_TRUE(v);
    EXPECT_EQ(*v->ToString(), "Open sit");
    form.Unload();
}

}  // namespace
