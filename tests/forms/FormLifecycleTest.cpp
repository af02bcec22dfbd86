/*
 * Exercises the life of a form under the FormsTest fixture. A form is built from a description,
 * either registered under its name or given as text. Problems in that description go into
 * LoadError instead of stopping the program, and windows appear only once Load or Show runs. The
 * tests drive forms with scripted keys and check the order of the event hooks, property access by
 * name, how values from form text take their types, modal showing, End and the Run loop. Most
 * tests keep their forms in an inner block and call ExpectNothingLeft after it, so the check sees
 * what the destructors released.
 */
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/App.h"
#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/TextBox.h"
#include "user/User.h"

namespace {
using formstest::FormsTest;

// The form is built from the description registered under its name. Its fields, initialised after
// the Form base, look up their controls and menu there, and each hook appends to events so a test
// can check the order in which the hooks fired.
struct frmEmbedded : forms::Form {
    frmEmbedded() : Form("frmEmbedded") {}
    forms::Label* lblHello = Get<forms::Label>("lblHello");
    forms::CommandButton* cmdGo = Get<forms::CommandButton>("cmdGo");
    forms::Menu* mnuQuit = GetMenu("mnuQuit");
    std::vector<std::string> events;
    void Form_Load() override { events.push_back("Load"); }
    void Form_Activate() override { events.push_back("Activate"); }
    // Records the mode it was given and leaves the cancel flag alone, so unloading goes ahead.
    void Form_QueryUnload(int&, int mode) override {
        events.push_back("QueryUnload " + std::to_string(mode));
    }
    void Form_Unload(int&) override { events.push_back("Unload"); }
};

TEST_F(FormsTest, AFormCompiledIntoTheProgramIsFoundByName) {
    {
        frmEmbedded f;
        ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
        EXPECT_EQ(f.Name(), "frmEmbedded");
        EXPECT_EQ(f.lblHello->Caption(), "Hello");
        // Constructing only parses the description and resolves the fields.
        EXPECT_FALSE(f.Loaded());
        EXPECT_EQ(user::Live().windows, 0u);  // nothing on the screen before Load
        f.Load();
        EXPECT_TRUE(f.Loaded());
        // Load creates the windows but keeps them hidden; only Show makes the form visible.
        EXPECT_FALSE(f.Visible());
        f.Show();
        EXPECT_TRUE(f.Visible());
        // Centred on the screen, with the client size of the file.
        win::RECT client;
        win::GetClientRect(f.ClientHwnd(), &client);
        EXPECT_EQ(client.right, 200);
        EXPECT_EQ(client.bottom, 100);
        win::RECT wr;
        win::GetWindowRect(f.hWnd(), &wr);
        // The fixture's screen is 1024 pixels wide, so a centred window's midpoint is 512; the
        // tolerance allows for integer halving of an odd width.
        EXPECT_NEAR((wr.left + wr.right) / 2, 512, 1);
        // Alt+F opens the menu by its access key; Q chooses Quit.
        bool quit = false;
        // The handler captures quit by reference, so the menu must be used while quit is still in
        // scope.
        f.mnuQuit->Click = [&] { quit = true; };
        Chord(win::VK_MENU, 'F');
        Key('Q');
        EXPECT_TRUE(quit);
        // True means nothing cancelled; the events show QueryUnload got mode 1 before Unload ran.
        EXPECT_EQ(f.Unload(), true);
        EXPECT_EQ(f.events, (std::vector<std::string>{"Load", "Activate", "QueryUnload 1", "Unload"}));
    }
    // Runs after f is destroyed at the end of the block above.
    ExpectNothingLeft();
}

TEST_F(FormsTest, BadFormTextIsReportedNotFatal) {
    struct Case {
        const char* text;
        const char* message;  // part of LoadError's description
    };
    // Each text breaks one rule of the format. Every case must give the same error number, and its
    // description must contain the case's fragment.
    const Case cases[] = {
        {"Form f { Caption = ", "line 1"},
        {"Form f { Gizmo g { } }", "unknown control kind Gizmo"},
        {"Form f { Label l { Colour = 3 } }", "no property Colour"},
        {"Form f { Label l { Left = \"wide\" } }", "invalid value \"wide\" for Left"},
        {"Form f { Label l { TextBox t { } } }", "l cannot hold controls"},
        {"Form f { Label a { } Label a { } }", "two controls are named a"},
        {"Form f { Image i { Picture = base64(\"AAAA\") } }", "i.Picture"},
        {"Form f { Menu m { Label l { } } }", "control l inside a menu"},
        {"UserControl u { }", "the file describes a UserControl"},
    };
    for (const Case& c : cases) {
        // Parsing happens in the constructor; bad text leaves a constructed form with LoadError
        // set.
        forms::Form f(forms::Form::FromText{c.text});
        EXPECT_EQ(f.LoadError().Number(), forms::kErrBadFileFormat) << c.text;
        EXPECT_NE(f.LoadError().Description().find(c.message), std::string::npos)
            << c.text << "\n" << f.LoadError().Description();
    }
    // A control the program needs but the file lacks: a stand-in, and the error says so.
    forms::Form f(forms::Form::FromText{"Form f { }"});
    // A name the text lacks still yields a usable control of the requested type, and the load
    // error gains a note naming it.
    forms::TextBox* missing = f.Get<forms::TextBox>("txtName");
    ASSERT_NE(missing, nullptr);
    missing->SetText("still works");
    EXPECT_NE(f.LoadError().Description().find("no control txtName"), std::string::npos);
    // A name with no registered description gives an empty form with a failed LoadError, which can
    // still be shown and unloaded.
    forms::Form unknown("frmNoSuchForm");
    EXPECT_FALSE(unknown.LoadError().Ok());
    unknown.Show();  // an empty form; nothing breaks
    unknown.Unload();
    ExpectNothingLeft();
}

TEST_F(FormsTest, PropertiesByName) {
    forms::Form f(forms::Form::FromText{R"(Form f {
        FontName = "Arial"
        Label l { Caption = "x"; FontUnderline = true }
        CommandButton c { Caption = "&Ok"; FontSize = 12 }
    })"});
    ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
    forms::Control* l = f.FindControl("L");  // names match without regard to case
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->GetFont().name, "Arial");  // a control takes its form's font ...
    EXPECT_TRUE(l->GetFont().underline);     // ... with its own changes
    core::Variant v;
    ASSERT_TRUE(l->GetProperty("caption", &v));
    EXPECT_EQ(v, core::Variant("x"));
    // Number is 0 when SetProperty succeeds.
    EXPECT_TRUE(l->SetProperty("Caption", core::Variant("y")).Ok());
    EXPECT_EQ(dynamic_cast<forms::Label*>(l)->Caption(), "y");
    EXPECT_EQ(l->SetProperty("Left", core::Variant(true)).Number(), 0);  // True is -1
    EXPECT_EQ(l->Left(), -1);
    // An unknown name and an assignment to Name are each refused with their own error number.
    EXPECT_EQ(l->SetProperty("Nope", core::Variant(1)).Number(), 438);
    EXPECT_EQ(l->SetProperty("Name", core::Variant("z")).Number(), 383);
    ASSERT_TRUE(f.GetProperty("FontName", &v));
    EXPECT_EQ(v, core::Variant("Arial"));
    // c sets only its size; the rest of its font comes from the form.
    EXPECT_EQ(f.FindControl("c")->GetFont().size, 12);
}

// A value from a form file takes the type its property declares, whatever its literal: a small
// hex colour, a decimal colour past the Long range, text holding a number, a Single.
TEST_F(FormsTest, AFormFileValueTakesTheTypeItsPropertyDeclares) {
    // Left is hex, Top is quoted text, Width is a Single marked by the trailing !, and Caption is
    // a number; each is converted to the type its property declares.
    forms::Form f(forms::Form::FromText{R"(Form f {
        BackColor = 4294967295
        Label l { Left = 0x10; Top = "120"; Width = 600.5!; ForeColor = 255; Caption = 12 }
    })"});
    ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
    // 4294967295 is past the signed 32-bit range but fits the unsigned colour, so it loads without
    // error.
    EXPECT_EQ(f.BackColor(), core::OleColor(0xFFFFFFFFu));
    forms::Control* l = f.FindControl("l");
    EXPECT_EQ(l->Left(), 16);
    EXPECT_EQ(l->Top(), 120);
    EXPECT_EQ(l->Width(), 600);  // half to even
    EXPECT_EQ(l->ForeColor(), core::OleColor(255u));
    EXPECT_EQ(dynamic_cast<forms::Label*>(l)->Caption(), "12");
    core::Variant v;
    ASSERT_TRUE(l->GetProperty("ForeColor", &v));
    EXPECT_EQ(v, core::Variant(core::OleColor(255u)));
    ASSERT_NE(l->DescribeProperty("left"), nullptr);
    EXPECT_EQ(l->DescribeProperty("left")->type, ole::ValueType::Int32);
    EXPECT_EQ(l->DescribeProperty("Caption")->type, ole::ValueType::String);
    // Name has a description but cannot be assigned, which matches the refusal SetProperty gives.
    EXPECT_FALSE(l->DescribeProperty("Name")->canLet);
    EXPECT_EQ(f.DescribeProperty("FontSize")->type, ole::ValueType::Double);
    // A value that does not convert is refused with the property's name.
    forms::Form bad(forms::Form::FromText{"Form g { Label m { Left = \"left\" } }"});
    EXPECT_NE(bad.LoadError().Description().find("invalid value \"left\" for Left"),
              std::string::npos)
        << bad.LoadError().Description();
}

TEST_F(FormsTest, ModalFormsWaitAndDisableTheOthers) {
    {
        forms::Form main(forms::Form::FromText{"Form frmMain { Caption = \"Main\" }"});
        main.Show();
        forms::Form dialog(forms::Form::FromText{R"(Form frmDialog {
            Caption = "Dialog"
            CommandButton cmdClose { Caption = "Close"; Cancel = true }
        })"});
        // The button only hides the dialog; hiding ends the modal wait while the form stays
        // loaded.
        dialog.Get<forms::CommandButton>("cmdClose")->Click = [&] { dialog.Hide(); };
        bool mainDisabled = false;
        // The script runs once the modal loop has started, so it sees the state during the wait.
        // TearDown fails any test in which a modal waited with no script.
        forms::testing::ExpectModal([&](forms::Form& shown) {
            EXPECT_EQ(&shown, &dialog);
            mainDisabled = !win::IsWindowEnabled(main.hWnd());
            // Clicks on the waiting form do nothing.
            Key(win::VK_ESCAPE);
        });
        // Returns once the scripted Escape reaches the Cancel button, whose Click hides the
        // dialog.
        dialog.Show(forms::vbModal);
        EXPECT_TRUE(mainDisabled);
        EXPECT_FALSE(dialog.Visible());
        EXPECT_TRUE(dialog.Loaded());  // hidden, not unloaded
        // Ending the wait re-enables the other forms and gives activation back to main.
        EXPECT_TRUE(win::IsWindowEnabled(main.hWnd()));
        EXPECT_EQ(win::GetActiveWindow(), main.hWnd());
        dialog.Unload();
        main.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, EndClosesEverythingWithoutUnloadEvents) {
    {
        frmEmbedded a;
        frmEmbedded b;
        a.Show();
        b.Show();
        // No QueryUnload or Unload fires, so the recorded events stop at Activate.
        forms::End();
        EXPECT_TRUE(forms::Ended());
        EXPECT_EQ(a.events, (std::vector<std::string>{"Load", "Activate"}));
        EXPECT_FALSE(a.Visible());
        EXPECT_EQ(forms::Run(), 0);  // returns at once
        b.Show();                    // nothing more happens after End
        // Not even b has a window after its second Show.
        EXPECT_EQ(user::Live().windows, 0u);
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, RunEndsWhenTheLastFormUnloads) {
    frmEmbedded f;
    f.Show();
    f.cmdGo->Click = [&] { f.Unload(); };
    // The key is queued before Run starts, so Run's loop delivers it. Its Click unloads the only
    // form, and Run then returns 0.
    win::PostMessageA(f.cmdGo->hWnd(), win::WM_KEYDOWN, win::VK_RETURN, 0);
    EXPECT_EQ(forms::Run(), 0);
    EXPECT_FALSE(f.Loaded());
    ExpectNothingLeft();
}

}  // namespace
