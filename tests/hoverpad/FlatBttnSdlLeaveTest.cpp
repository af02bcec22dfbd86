// A flat button in a real SDL2 window under an X server with a window manager (sdl_with_wm.sh
// starts openbox), the real pointer moved by xdotool as a user's mouse moves it: the pointer
// comes onto the button, which raises its border and takes the capture, then jumps straight out
// of the window in one step, onto the desktop or onto another window of ours. The button must go
// flat and let the capture go, as the pixels the window presents show.
#include <SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ControlLibrary.h"
#include "RealPointer.h"
#include "TestPictures.h"
#include "display/Display.h"
#include "forms/App.h"
#include "forms/Form.h"
#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"
#include "hosting/ControlHost.h"
#include "ole/Picture.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace {

using testsupport::MovePointer;
using testsupport::PumpUntil;
using testsupport::SquarePicture;

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(
    new testsupport::RegisteredLibraries({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY}));

// With LQ_SCREENSHOT_DIR set, the X screen as a PNG there, for a look by eye.
void ScreenShot(const std::string& name) {
    const char* dir = std::getenv("LQ_SCREENSHOT_DIR");
    if (!dir || !*dir || std::system("command -v import >/dev/null 2>&1") != 0) return;
    std::vector<std::string> args{"import", "-window", "root", std::string(dir) + "/" + name};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "import", nullptr, nullptr, argv.data(), environ) != 0) return;
    int status = 0;
    waitpid(pid, &status, 0);
}

std::string FormText(const char* name, int left, bool withButton) {
    std::string text = std::string("Form ") + name + " {\n Caption = \"" + name +
                       "\"\n ClientWidth = 3600\n ClientHeight = 2400\n Left = " +
                       std::to_string(left) + "\n Top = 1500\n";
    if (withButton)
        text += " Control FlatBttn1 \"HalcyrixFlatBttn.FlatBttn\" {\n  Left = 300  Top = 300"
                "  Width = 540  Height = 540\n  Caption = \"\"\n }\n";
    return text + "}\n";
}

class FlatBttnSdlLeaveTest : public testsupport::RealPointerTest {
protected:
    void SetUp() override {
        RealPointerTest::SetUp();
        if (IsSkipped()) return;
        forms::testing::Reset();
    }
    void TearDown() override {
        for (auto& f : forms_) f->Unload();
        forms_.clear();
        user::PumpPending();
        RealPointerTest::TearDown();
        forms::testing::Reset();
    }
    forms::Form& Open(const char* name, int left, bool withButton) {
        texts_.push_back(FormText(name, left, withButton));
        forms_.push_back(std::make_unique<forms::Form>(forms::Form::FromText{texts_.back()}));
        forms::Form& f = *forms_.back();
        EXPECT_FALSE(f.LoadError()) << f.LoadError().Description();
        f.Show();
        if (withButton) {
            host_ = f.Get<forms::OleControlHost>("FlatBttn1");
            ole::Dispatch* button = host_->Object();
            EXPECT_NE(button, nullptr) << host_->CreateError().Description();
            if (button) {
                EXPECT_FALSE(button->Set("Picture", core::Variant(SquarePicture(0x0000FF))));
            }
            form_ = &f;
        }
        PumpUntil([] { return false; }, 500);
        return f;
    }
    win::HWND ButtonWindow() const { return win::GetWindow(host_->hWnd(), win::GW_CHILD); }
    // The button's top-left pixel as the form's window presents it.
    win::COLORREF Corner() {
        user::FlushDisplay();
        const win::RECT r = host_->ScreenRect();
        user::Surface s;
        gdi::PixelView view;
        if (!user::GetSurface(form_->hWnd(), &s) || !gdi::GetPixelView(s.bitmap, &view))
            return win::CLR_INVALID;
        const int x = r.left - s.windowRect.left, y = r.top - s.windowRect.top;
        if (x < 0 || y < 0 || x >= view.width || y >= view.height) return win::CLR_INVALID;
        const std::uint32_t rgb = view.pixels[static_cast<std::ptrdiff_t>(y) * view.stride + x];
        return win::RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    bool Raised() { return Corner() == win::GetSysColor(win::COLOR_3DHIGHLIGHT); }
    bool Flat() { return Corner() == win::GetSysColor(win::COLOR_BTNFACE); }
    // Brings the pointer onto the button as a user does; it must rise and take the capture.
    void Enter() {
        const win::RECT r = host_->ScreenRect();
        MovePointer(r.left - 30, r.top + 18);
        MovePointer(r.left + 18, r.top + 18);
        PumpUntil([this] { return win::GetCapture() == ButtonWindow() && Raised(); });
        ASSERT_EQ(win::GetCapture(), ButtonWindow()) << "the button never took the capture";
        ASSERT_TRUE(Raised()) << "the button did not rise";
        PumpUntil([] { return false; }, 300);  // let the display settle with the capture held
    }

    std::vector<std::string> texts_;
    std::vector<std::unique_ptr<forms::Form>> forms_;
    forms::Form* form_ = nullptr;
    forms::OleControlHost* host_ = nullptr;
};

TEST_F(FlatBttnSdlLeaveTest, JumpingFromTheButtonToTheDesktopFlattensIt) {
    Open("frmToolbar", 1500, true);
    ASSERT_TRUE(Flat());
    Enter();
    ScreenShot("flatbttn-hovered.png");
    MovePointer(900, 700);  // far from every window of ours
    PumpUntil([this] { return Flat() && win::GetCapture() == 0; });
    ScreenShot("flatbttn-left.png");
    EXPECT_TRUE(Flat()) << std::hex << Corner();
    EXPECT_EQ(win::GetCapture(), 0u);
    // Back on it, it rises again.
    Enter();
}

TEST_F(FlatBttnSdlLeaveTest, JumpingFromTheButtonOntoAnotherWindowOfOursFlattensIt) {
    forms::Form& other = Open("frmOther", 7500, false);
    Open("frmToolbar", 1500, true);  // opened last: it has the focus
    Enter();
    win::RECT r;
    win::GetWindowRect(other.hWnd(), &r);
    MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpUntil([this] { return Flat() && win::GetCapture() == 0; });
    EXPECT_TRUE(Flat()) << std::hex << Corner();
    EXPECT_EQ(win::GetCapture(), 0u);
}

}  // namespace
