// A fixture for tests of forms through the headless display: a fresh screen, scripted input
// aimed at controls and menu items, and checks at the end that windows, timers, window DCs
// and drawing objects all went with the forms.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "display/Display.h"
#include "forms/App.h"
#include "forms/Form.h"
#include "gdi/Gdi.h"
#include "user/WindowSystem.h"

namespace formstest {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Input as a user gives it.
    void Click(const win::RECT& screenRect);
    void Click(const forms::Control* control) { Click(control->ScreenRect()); }
    void DoubleClick(const win::RECT& screenRect);
    void ClickMenu(forms::Form& form, const forms::Menu* item);
    void Type(const std::string& utf8) { screen->TypeText(utf8); }
    void Key(win::UINT vk) { screen->KeyPress(vk); }
    // A key with a modifier held (VK_SHIFT, VK_CONTROL or VK_MENU).
    void Chord(win::UINT modifier, win::UINT vk);
    // The form's client area as a PNG beside the test binary, for a look by eye.
    void Screenshot(const forms::Form& form, const std::string& name);
    // The whole screen, popups and all.
    void ScreenShot(const std::string& name);
    // The colour of the screen pixel at a control's client point.
    win::COLORREF PixelIn(const forms::Control* control, int x, int y);

protected:
    // Everything a test's forms made is gone once they are unloaded.
    void ExpectNothingLeft();

    display::HeadlessDriver* screen = nullptr;
    gdi::LiveCounts gdiBefore;
};

}  // namespace formstest
