// A fixture for tests of controls created by ProgID on headless forms: late-bound property
// reads, waiting for downloads, and a check at the end that the forms, their controls and
// every window and drawing object are gone.
#pragma once

#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "FormsTestSupport.h"
#include "hosting/AsyncRead.h"
#include "hosting/ControlHost.h"
#include "forms/Form.h"
#include "ole/Dispatch.h"
#include "ole/Unknown.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace testsupport {

class ControlFormTest : public formstest::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        objectsBefore = ole::LiveObjectCount();
    }
    void TearDown() override {
        forms::detail::ShutdownDownloads();
        FormsTest::TearDown();
    }
    // Unloads and checks that nothing of the forms or their controls is left.
    void UnloadAndCheck(forms::Form& form) {
        form.Unload();
        forms::detail::ShutdownDownloads();
        ExpectNothingLeft();
        EXPECT_EQ(ole::LiveObjectCount(), objectsBefore) << "a control was not released";
    }
    static std::string Str(ole::Dispatch* o, const char* name) {
        auto v = o->Get(name);
        return v ? *v->ToString() : "<" + v.GetError().Description() + ">";
    }
    static int Int(ole::Dispatch* o, const char* name) {
        auto v = o->Get(name);
        return v ? *v->ToInt32() : -99999;
    }
    // Pumps until `done` or `limit` of real time has passed.
    static void WaitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        for (auto i = limit.count() / 10; i >= 0 && !done(); --i) {
            user::PumpPending();
            usleep(10000);
        }
    }
    // Rests the pointer on a screen point long enough for a tooltip to show.
    void RestAt(win::POINT p) {
        screen->MoveMouse(p.x, p.y);
        screen->AdvanceClock(50);
        screen->MoveMouse(p.x + 1, p.y);
        screen->AdvanceClock(600);
        user::PumpPending();
    }
    // A control's own window, inside the window its container keeps for it.
    static win::HWND ControlWindow(win::HWND site) { return win::GetWindow(site, win::GW_CHILD); }
    static win::HWND ControlWindow(forms::Form& f, const char* name) {
        return ControlWindow(f.Get<forms::OleControlHost>(name)->hWnd());
    }

    std::size_t objectsBefore = 0;
};

}  // namespace testsupport
