/*
 * Implements the FormsTest fixture. SetUp installs a headless 1024 by 768 screen, resets the forms
 * and system colours, and records the drawing-object baseline. The input helpers aim at the
 * centres of rectangles, and TearDown fails a test if a modal waited with no script.
 */
#include "FormsTestSupport.h"

#include <filesystem>

#include "forms/App.h"
#include "gdi/Gdi.h"

namespace formstest {

void FormsTest::SetUp() {
    screen = display::InstallHeadless(1024, 768);
    forms::testing::Reset();
    win::ResetSysColors();
    // Taken after the resets, so ExpectNothingLeft counts only what this test made.
    gdiBefore = gdi::Live();
}

void FormsTest::TearDown() {
    EXPECT_EQ(forms::testing::UnansweredModals(), 0) << "a modal window waited with no script";
    user::ResetForTests();
    forms::testing::Reset();
}

void FormsTest::ExpectNothingLeft() {
    // Delivers pending messages first, so deferred destruction finishes before anything is
    // counted.
    user::PumpPending();
    EXPECT_TRUE(forms::LoadedForms().empty());
    // The hidden owner of forms kept out of the taskbar lives as long as the program.
    EXPECT_LE(user::Live().windows, 1u);
    EXPECT_EQ(user::Live().timers, 0u);
    EXPECT_EQ(user::Live().windowDCs, 0u);
    EXPECT_EQ(gdi::Live(), gdiBefore) << "drawing objects leaked";
}

void FormsTest::Click(const win::RECT& r) {
    // The centre uses integer halving, which rounds toward zero.
    screen->ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

void FormsTest::DoubleClick(const win::RECT& r) {
    screen->MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    screen->DoubleClick();
}

void FormsTest::ClickMenu(forms::Form& form, const forms::Menu* item) {
    win::RECT r;
    ASSERT_TRUE(form.MenuItemScreenRect(*item, &r)) << "menu item not on screen: " << item->Name();
    Click(r);
}

void FormsTest::Chord(win::UINT modifier, win::UINT vk) {
    screen->KeyDown(modifier);
    // The modifier stays down for exactly one press.
    screen->KeyPress(vk);
    screen->KeyUp(modifier);
}

void FormsTest::Screenshot(const forms::Form& form, const std::string& name) {
    user::PumpPending();
    std::filesystem::create_directories("screenshots");
    screen->SaveWindowPng(form.hWnd(), ("screenshots/" + name + ".png").c_str());
}

void FormsTest::ScreenShot(const std::string& name) {
    user::PumpPending();
    std::filesystem::create_directories("screenshots");
    screen->ComposeScreen();
    screen->SaveScreenshot(("screenshots/" + name + ".png").c_str());
}

win::COLORREF FormsTest::PixelIn(const forms::Control* control, int x, int y) {
    user::PumpPending();
    // Composes all windows and popups into one image, then reads the pixel at the control's screen
    // origin plus the offset.
    screen->ComposeScreen();
    const win::RECT r = control->ScreenRect();
    return screen->ScreenPixel(r.left + x, r.top + y);
}

}  // namespace formstest
