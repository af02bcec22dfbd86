// Taking controls off a shown form: windows, fonts, the name, the focus and the button roles
// all go with them, from code and from inside the removed control's own handlers.
#include <functional>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/CommandButton.h"
#include "forms/Frame.h"
#include "forms/Label.h"
#include "forms/TextBox.h"
#include "user/User.h"

namespace {
using formstest::FormsTest;

// txtStay and cmdStay always remain on the form, so the focus and the keys have somewhere to go
// once a control is taken off.
constexpr const char* kFormText = R"(Form frmRemove {
    ClientWidth = 6000
    ClientHeight = 4000
    TextBox txtStay {
        Left = 120
        Top = 120
        Width = 1500
        Height = 360
        TabIndex = 0
    }
    CommandButton cmdStay {
        Left = 120
        Top = 600
        Width = 1500
        Height = 360
        Caption = "Stay"
        TabIndex = 1
    }
})";

// What a shown form holds, to compare before a control is added and after it is removed.
struct Counts {
    // This counts live windows in the whole user layer, not just this form's, so every test scope
    // must clean up before the next measure.
    std::size_t windows;
    gdi::LiveCounts gdi;
    std::size_t controls;
};

Counts Measure(const forms::Form& form) {
    // Messages still pending are handled first, so windows and drawing objects whose destruction
    // or creation was deferred are counted in their final state.
    user::PumpPending();
    return {user::Live().windows, gdi::Live(), form.Controls().size()};
}

// The controls count is compared as well, so a removal that drops windows but keeps the entry in
// Controls() still fails.
void ExpectSame(const Counts& before, const Counts& after) {
    EXPECT_EQ(after.windows, before.windows) << "windows left behind";
    EXPECT_EQ(after.gdi, before.gdi) << "drawing objects left behind";
    EXPECT_EQ(after.controls, before.controls);
}

template <class T>
T* Placed(forms::Form& form, const char* name, int left, int top,
          forms::Control* container = nullptr) {
    // A null container places the control directly on the form; every control made here gets the
    // same 1200 by 360 size.
    T* c = form.Add<T>(name, container);
    c->Move(left, top, 1200, 360);
    return c;
}

struct RemovalCase {
    const char* what;
    // remove is the name passed to RemoveControl; for the frame case, goneToo lists the children
    // that must vanish with it.
    const char* remove;
    std::vector<const char*> goneToo;  // controls inside it
    // add builds the control or controls on the already shown form, after the before counts are
    // taken.
    std::function<void(forms::Form&)> add;
};

TEST_F(FormsTest, RemovedControlsTakeTheirWindowsFontsNameAndRolesWithThem) {
    const std::vector<RemovalCase> cases = {
        {"a text box", "txtGone", {}, [](forms::Form& f) {
             Placed<forms::TextBox>(f, "txtGone", 2000, 120)->SetText("gone");
         }},
        {"a windowless label", "lblGone", {}, [](forms::Form& f) {
             Placed<forms::Label>(f, "lblGone", 2000, 120)->SetCaption("Gone");
         }},
        {"a frame with controls in it", "fraGone", {"txtIn", "lblIn", "cmdIn"}, [](forms::Form& f) {
             auto* frame = f.Add<forms::Frame>("fraGone");
             frame->Move(2000, 120, 3000, 2000);
             frame->SetCaption("Frame");
             Placed<forms::TextBox>(f, "txtIn", 120, 300, frame);
             Placed<forms::Label>(f, "lblIn", 120, 800, frame)->SetCaption("In");
             Placed<forms::CommandButton>(f, "cmdIn", 120, 1300, frame)->SetCaption("In");
         }},
        {"the focused control", "txtFocus", {}, [](forms::Form& f) {
             auto* t = Placed<forms::TextBox>(f, "txtFocus", 2000, 120);
             t->SetFocus();
             // An ASSERT inside the lambda returns only from the lambda, but it still fails the
             // test if the focus did not move.
             ASSERT_TRUE(t->HasFocus());
         }},
        {"the default and cancel button", "cmdDefault", {}, [](forms::Form& f) {
             auto* b = Placed<forms::CommandButton>(f, "cmdDefault", 2000, 120);
             b->SetDefault(true);
             b->SetCancel(true);
             ASSERT_EQ(f.DefaultButton(), b);
         }},
    };
    for (const RemovalCase& c : cases) {
        // SCOPED_TRACE tags any failure in this loop pass with the case's description.
        SCOPED_TRACE(c.what);
        {
            forms::Form form(forms::Form::FromText{kFormText});
            form.Show();
            auto* stay = form.Get<forms::TextBox>("txtStay");
            stay->SetFocus();
            // The counts are taken before the control is added, so after removal the form must
            // hold exactly what it held without it.
            const Counts before = Measure(form);
            c.add(form);
            forms::Control* gone = form.FindControl(c.remove);
            ASSERT_NE(gone, nullptr);
            std::vector<std::string> events;
            // These handlers record any event the removed control or the remaining button fires
            // while the removal runs.
            gone->LostFocus = [&] { events.push_back("LostFocus"); };
            gone->Click = [&] { events.push_back("Click"); };
            form.FindControl("cmdStay")->GotFocus = [&] { events.push_back("cmdStay GotFocus"); };
            // This is true only in the txtFocus case, which decides which event list is expected
            // below.
            const bool hadFocus = gone->HasFocus();
            Measure(form);  // painted, fonts and all

            ASSERT_TRUE(form.RemoveControl(c.remove).Ok());
            ExpectSame(before, Measure(form));
            EXPECT_EQ(form.FindControl(c.remove), nullptr);
            for (const char* inside : c.goneToo) EXPECT_EQ(form.FindControl(inside), nullptr) << inside;
            // The roles it held point at nothing; Enter and Escape press no removed button.
            EXPECT_EQ(form.DefaultButton(), nullptr);
            EXPECT_EQ(form.CancelButton(), nullptr);
            // If the default or cancel role still pointed at the removed button, these keys would
            // log its Click.
            Key(win::VK_RETURN);
            Key(win::VK_ESCAPE);
            // The focus went on to the next stop (txtStay and txtFocus share tab index 0, the
            // later made second), and the removed control raised nothing.
            ASSERT_NE(form.ActiveControl(), nullptr);
            if (hadFocus) {
                EXPECT_EQ(events, std::vector<std::string>{"cmdStay GotFocus"});
            } else {
                EXPECT_EQ(events, std::vector<std::string>{});
            }
            // The check is by pointer identity, so an entry left behind under another name would
            // still be caught.
            for (const auto& control : form.Controls()) EXPECT_NE(control.get(), gone);

            // The name is free: a new control takes it, and the form unloads and loads again.
            auto* again = Placed<forms::TextBox>(form, c.remove, 2000, 120);
            EXPECT_EQ(form.FindControl(c.remove), again);
            EXPECT_TRUE(form.Unload());
            form.Show();
            EXPECT_EQ(form.FindControl(c.remove), again);
            // After the unload and the new Show, the control added from code is still on the form
            // and has a window again.
            EXPECT_NE(again->hWnd(), 0);
            EXPECT_TRUE(form.Unload());
        }
        ExpectNothingLeft();
    }
}

struct OwnHandlerCase {
    const char* what;
    const char* clicked;
    const char* remove;
    // clicked and remove differ only in the frame case, where the button removes its own
    // container.
    std::function<forms::Control*(forms::Form&)> add;  // returns the control clicked
};

TEST_F(FormsTest, AControlRemovedInsideItsOwnClickGoesAfterTheHandlerReturns) {
    const std::vector<OwnHandlerCase> cases = {
        {"a button removing itself", "cmdSelf", "cmdSelf", [](forms::Form& f) -> forms::Control* {
             auto* b = Placed<forms::CommandButton>(f, "cmdSelf", 2000, 120);
             b->SetCaption("Self");
             b->SetFocus();
             return b;
         }},
        {"a windowless label removing itself", "lblSelf", "lblSelf",
         [](forms::Form& f) -> forms::Control* {
             auto* l = Placed<forms::Label>(f, "lblSelf", 2000, 120);
             l->SetCaption("Self");
             return l;
         }},
        {"a button removing its frame", "cmdInner", "fraOuter", [](forms::Form& f) -> forms::Control* {
             auto* frame = f.Add<forms::Frame>("fraOuter");
             frame->Move(2000, 120, 3000, 2000);
             auto* b = Placed<forms::CommandButton>(f, "cmdInner", 300, 400, frame);
             b->SetCaption("Inner");
             return b;
         }},
    };
    for (const OwnHandlerCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            forms::Form form(forms::Form::FromText{kFormText});
            form.Show();
            const Counts before = Measure(form);
            forms::Control* clicked = c.add(form);
            // The rectangle is read before the click, because the control is destroyed once its
            // handler returns.
            const win::RECT where = clicked->ScreenRect();
            Measure(form);
            std::vector<std::string> events;
            clicked->Click = [&] {
                events.push_back("Click");
                // The removal happens while the control is still running this handler, and the
                // handler keeps executing after it.
                EXPECT_TRUE(form.RemoveControl(c.remove).Ok());
                // Out of the lookup at once, while it still runs this handler.
                EXPECT_EQ(form.FindControl(c.remove), nullptr);
                // In the frame case the clicked button leaves the lookup together with its frame.
                EXPECT_EQ(form.FindControl(c.clicked), nullptr);
                events.push_back("handler ends");
            };
            clicked->MouseUp = [&](int, int, float, float) { events.push_back("MouseUp"); };
            // LostFocus is hooked so that a focus loss fired by the removal would break the
            // expected event list, even for the focused cmdSelf.
            clicked->LostFocus = [&] { events.push_back("LostFocus"); };
            Click(where);
            // MouseUp comes before Click, and nothing follows the handler's end.
            EXPECT_EQ(events, (std::vector<std::string>{"MouseUp", "Click", "handler ends"}));
            ExpectSame(before, Measure(form));
            // Another click there reaches nothing removed.
            Click(where);
            // The second click leaves the event count at 3, so nothing of the removed control
            // responds.
            EXPECT_EQ(events.size(), 3u);
            EXPECT_TRUE(form.Unload());
        }
        ExpectNothingLeft();
    }
}

TEST_F(FormsTest, RemovingAControlTheFormDoesNotHoldIsAClearError) {
    {
        forms::Form form(forms::Form::FromText{kFormText});
        form.Show();
        const Counts before = Measure(form);
        const core::Error unknown = form.RemoveControl("txtNobody");
        EXPECT_EQ(unknown.Number(), forms::kErrControlNotFound);
        EXPECT_NE(unknown.Description().find("txtNobody"), std::string::npos);
        // A null pointer gets the same not-found error as an unknown name.
        EXPECT_EQ(form.RemoveControl(static_cast<forms::Control*>(nullptr)).Number(),
                  forms::kErrControlNotFound);
        // Another form's control is not this form's to remove.
        forms::Form other(forms::Form::FromText{kFormText});
        EXPECT_EQ(form.RemoveControl(other.FindControl("txtStay")).Number(),
                  forms::kErrControlNotFound);
        // Each failed call changes nothing on the form.
        ExpectSame(before, Measure(form));
        // Removed once, the second time is the same error.
        EXPECT_TRUE(form.RemoveControl("cmdStay").Ok());
        EXPECT_EQ(form.RemoveControl("cmdStay").Number(), forms::kErrControlNotFound);
        // A removed control of the form file does not come back after an unload.
        EXPECT_TRUE(form.Unload());
        // Showing again after an unload rebuilds the form from its text, yet cmdStay stays gone
        // and the load reports no error.
        form.Show();
        EXPECT_EQ(form.FindControl("cmdStay"), nullptr);
        EXPECT_TRUE(form.LoadError().Ok());
        EXPECT_TRUE(form.Unload());
    }
    ExpectNothingLeft();
}

}  // namespace
