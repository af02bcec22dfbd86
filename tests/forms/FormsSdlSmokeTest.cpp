// Forms in real SDL2 windows (under Xvfb in CI); skipped without a display. The form, its
// drop-down menu and a message box each get a native window; input through the window system
// reaches the controls; unloading leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "display/Display.h"
#include "forms/App.h"
#include "forms/Form.h"
#include "forms/MsgBox.h"
#include "forms/TextBox.h"
#include "gdi/Gdi.h"
#include "user/WindowSystem.h"

namespace {

constexpr const char* kForm = R"(
Form frmSmoke {
    Caption = "Forms smoke"
    ClientWidth = 4095
    ClientHeight = 1830
    Left = 600
    Top = 600
    TextBox txtAddress { Left = 720; Top = 1440; Width = 3255; Height = 285 }
    Menu mnutype { Caption = "Type"; Menu mnuwww { Caption = "www"; Checked = true } }
}
)";

class FormsSdlSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        const char* wl = std::getenv("WAYLAND_DISPLAY");
        if (!(d && *d) && !(wl && *wl)) GTEST_SKIP() << "no display";
        auto driver = display::CreateSdlDriver();
        if (!driver) GTEST_SKIP() << "SDL video did not start";
        user::SetDisplayDriver(std::move(driver));
        forms::testing::Reset();
        gdiBefore_ = gdi::Live();
    }
    void TearDown() override {
        user::ResetForTests();
        forms::testing::Reset();
        user::SetDisplayDriver(std::make_unique<display::HeadlessDriver>());
    }
    static void PumpFor(int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            user::PumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    gdi::LiveCounts gdiBefore_;
};

TEST_F(FormsSdlSmoke, AFormItsMenuAndAMessageBoxInRealWindows) {
    {
        forms::Form f(forms::Form::FromText{kForm});
        ASSERT_TRUE(f.LoadError().Ok());
        auto* txt = f.Get<forms::TextBox>("txtAddress");
        f.Show();
        PumpFor(100);
        EXPECT_TRUE(txt->HasFocus());
        user::InputText("host");
        PumpFor(50);
        EXPECT_EQ(txt->Text(), "host");
        // F10 and Down open the drop-down in a popup window of its own.
        const std::size_t before = user::Live().windows;
        user::InputKey(win::VK_F10, true);
        user::InputKey(win::VK_F10, false);
        user::InputKey(win::VK_DOWN, true);
        user::InputKey(win::VK_DOWN, false);
        PumpFor(100);
        EXPECT_EQ(user::Live().windows, before + 1);
        user::InputKey(win::VK_ESCAPE, true);
        user::InputKey(win::VK_ESCAPE, false);
        user::InputKey(win::VK_ESCAPE, true);
        user::InputKey(win::VK_ESCAPE, false);
        PumpFor(50);
        EXPECT_FALSE(f.Tracker().Active());
        EXPECT_EQ(user::Live().windows, before);

        // A message box answered with Enter while its modal loop runs.
        forms::testing::ExpectModal([&](forms::Form& box) {
            PumpFor(100);
            EXPECT_TRUE(box.Visible());
            user::InputKey(win::VK_RETURN, true);
            user::InputKey(win::VK_RETURN, false);
            PumpFor(50);
        });
        EXPECT_EQ(forms::MsgBox("Hello from a real window", forms::vbInformation, "Oops!"),
                  forms::vbOK);
        EXPECT_EQ(forms::testing::UnansweredModals(), 0);
        f.Unload();
    }
    user::PumpPending();
    EXPECT_LE(user::Live().windows, 1u);  // the hidden owner of the message box stays
    EXPECT_EQ(user::Live().timers, 0u);
    EXPECT_EQ(gdi::Live(), gdiBefore_);
}

}  // namespace
