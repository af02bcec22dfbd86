/*
 * Drives forms built from form text through the fixture's simulated screen, mouse and keyboard,
 * and checks which event handlers run and in what order. frmEvents overrides the form's own
 * handlers to append readable entries to a log, and the controls' handlers are set as lambdas. The
 * key handlers take the key by reference, and setting it to 0 stops it from going further. Each
 * test shows and unloads its form inside a block, then calls ExpectNothingLeft once the form is
 * out of scope.
 */
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/PictureBox.h"
#include "forms/TextBox.h"

namespace {
using formstest::FormsTest;

// Mouse coordinates are cut to whole twips so the log compares exactly.
struct frmEvents : forms::Form {
    frmEvents(const char* text) : Form(FromText{text}) {}
    std::vector<std::string> log;
    void Form_Click() override { log.push_back("Click"); }
    void Form_DblClick() override { log.push_back("DblClick"); }
    void Form_MouseDown(int button, int shift, float x, float y) override {
        log.push_back("Down " + std::to_string(button) + " " + std::to_string(shift) + " " +
                      std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    }
    void Form_MouseUp(int button, int, float, float) override {
        log.push_back("Up " + std::to_string(button));
    }
    void Form_KeyDown(int& keyCode, int shift) override {
        log.push_back("KeyDown " + std::to_string(keyCode) + " " + std::to_string(shift));
        // This is how a KeyDown handler consumes a key. The KeyPreview test shows the text box's
        // KeyDown then skips X, while its character still arrives.
        if (keyCode == 'X') keyCode = 0;  // eaten: the control never sees it
    }
    void Form_KeyPress(int& keyAscii) override {
        log.push_back("KeyPress " + std::string(1, static_cast<char>(keyAscii)));
    }
};

TEST_F(FormsTest, FormMouseAndKeyEvents) {
    {
        frmEvents f("Form frmEvents { ClientWidth = 3000; ClientHeight = 2000; Left = 0; Top = 0 }");
        f.Show();
        // The client point in twips maps to screen coordinates for the simulated mouse. The form
        // reports it back as 300,150.
        const win::POINT p = f.ClientToScreenTwips(300, 150);
        screen->ClickAt(p.x, p.y);
        screen->ClickAt(p.x, p.y, user::MouseButton::Right);
        // A left click gives Down, Up and Click. A right click gives no Click.
        EXPECT_EQ(f.log, (std::vector<std::string>{"Down 1 0 300,150", "Up 1", "Click",
                                                   "Down 2 0 300,150", "Up 2"}));
        f.log.clear();
        // The double click lands at the last mouse position. Its second press raises DblClick in
        // place of a second Down.
        screen->DoubleClick();
        EXPECT_EQ(f.log, (std::vector<std::string>{"Down 1 0 300,150", "Up 1", "Click", "DblClick",
                                                   "Up 1"}));
        // No control takes the focus: the keys go to the form.
        f.log.clear();
        Chord(win::VK_SHIFT, 'A');
        // No control can take the focus, so the form gets KeyDown for Shift and for A, both with
        // shift state 1, and then KeyPress with the capital letter.
        EXPECT_EQ(f.log, (std::vector<std::string>{"KeyDown 16 1", "KeyDown 65 1", "KeyPress A"}));
        f.Unload();
    }
    ExpectNothingLeft();
}

// The form's client area, a windowless label and a windowed picture box hear the mouse alike:
// a quick second press of the left button is a double click, of the others another press.
TEST_F(FormsTest, FormsAndControlsReportDoubleClicksOfEveryButtonAlike) {
    {
        // The label spans 1500 to 2400 twips across and the picture box 2700 to 3600. The points
        // 300, 1800 and 3000 therefore hit the form, the label and the picture box in turn.
        frmEvents f(R"(Form frmEvents { ClientWidth = 4000; ClientHeight = 2000; Left = 0; Top = 0
                           Label lbl { Left = 1500; Top = 150; Width = 900; Height = 600 }
                           PictureBox pic { Left = 2700; Top = 150; Width = 900; Height = 600 } })");
        std::vector<std::string> controlLog;
        // Both controls write to one log, since each point hits at most one of them.
        for (forms::Control* c : {static_cast<forms::Control*>(f.Get<forms::Label>("lbl")),
                                  static_cast<forms::Control*>(f.Get<forms::PictureBox>("pic"))}) {
            c->Click = [&] { controlLog.push_back("Click"); };
            c->DblClick = [&] { controlLog.push_back("DblClick"); };
            c->MouseDown = [&](int button, int, float, float) {
                controlLog.push_back("Down " + std::to_string(button));
            };
            c->MouseUp = [&](int button, int, float, float) {
                controlLog.push_back("Up " + std::to_string(button));
            };
        }
        f.Show();
        // The left button gives Click then DblClick in place of the second Down. Right and middle,
        // reported as 2 and 4, just repeat Down and Up with no Click.
        const std::vector<std::pair<user::MouseButton, std::vector<std::string>>> cases = {
            {user::MouseButton::Left, {"Down 1", "Up 1", "Click", "DblClick", "Up 1"}},
            {user::MouseButton::Right, {"Down 2", "Up 2", "Down 2", "Up 2"}},
            {user::MouseButton::Middle, {"Down 4", "Up 4", "Down 4", "Up 4"}},
        };
        for (const win::POINT twips : {win::POINT{300, 300}, win::POINT{1800, 300},
                                       win::POINT{3000, 300}}) {
            for (const auto& [button, expected] : cases) {
                const win::POINT p = f.ClientToScreenTwips(twips.x, twips.y);
                screen->MoveMouse(p.x, p.y);
                f.log.clear();
                controlLog.clear();
                screen->DoubleClick(button);
                std::vector<std::string> heard = controlLog;
                for (const std::string& entry : f.log)  // the form's without the point
                    heard.push_back(entry.rfind("Down", 0) == 0 ? entry.substr(0, 6) : entry);
                EXPECT_EQ(heard, expected) << "at " << twips.x << " twips, button "
                                           << static_cast<int>(button);
                // Advancing the clock keeps the next case's first press from pairing with this
                // case's last one.
                screen->AdvanceClock(1000);  // no double click across cases
            }
        }
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, KeyPreviewSeesKeysBeforeTheControls) {
    {
        // KeyPreview lets the form's key handlers run before the text box's.
        frmEvents f(R"(Form frmEvents { KeyPreview = true
                       TextBox txt { } })");
        auto* txt = f.Get<forms::TextBox>("txt");
        std::vector<std::string> controlKeys;
        txt->KeyDown = [&](int& code, int) { controlKeys.push_back(std::to_string(code)); };
        txt->KeyPress = [&](int& ascii) {
            // Setting ascii to 0 drops the character, so no q reaches the text.
            if (ascii == 'q') ascii = 0;  // a control may refuse a character
        };
        f.Show();
        Key('A');
        Key('Q');
        Key('X');
        // With no shift held, A types "a". Q is refused by the control's KeyPress. The form
        // consumed X's KeyDown, so only 65 and 81 reach the control, yet "x" is still typed.
        EXPECT_EQ(txt->Text(), "ax");  // X's key-down was eaten, its character not
        EXPECT_EQ(controlKeys, (std::vector<std::string>{"65", "81"}));
        ASSERT_GE(f.log.size(), 2u);
        // Entry 1 shows the form saw the character right after its own KeyDown.
        EXPECT_EQ(f.log[1], "KeyPress a");
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, HandlersMayUnloadTheirOwnForm) {
    {
        // Each route ends in a handler that unloads the form from inside the event that called it.
        // The form is shown again before the next route.
        forms::Form f(forms::Form::FromText{R"(Form frmSelf {
            CommandButton cmdClose { Caption = "Close" }
            TextBox txt { Top = 600 }
            Menu mnuQuit { Caption = "Quit" }
        })"});
        auto* cmd = f.Get<forms::CommandButton>("cmdClose");
        auto* txt = f.Get<forms::TextBox>("txt");
        cmd->Click = [&] { f.Unload(); };
        f.Show();
        Click(cmd);
        EXPECT_FALSE(f.Loaded());
        // Again through the keyboard, a text change and the menu.
        f.Show();
        cmd->SetFocus();
        EXPECT_TRUE(cmd->HasFocus());
        // Space on the focused button clicks it, which reaches the unloading Click handler.
        Key(win::VK_SPACE);
        EXPECT_FALSE(f.Loaded());
        txt->Change = [&] { f.Unload(); };
        f.Show();
        txt->SetFocus();
        // The typed character raises Change, and its handler unloads the form.
        Type("x");
        EXPECT_FALSE(f.Loaded());
        txt->Change = nullptr;
        f.GetMenu("mnuQuit")->Click = [&] { f.Unload(); };
        f.Show();
        ClickMenu(f, f.GetMenu("mnuQuit"));
        EXPECT_FALSE(f.Loaded());
        // And End from a menu, as Exit does.
        f.GetMenu("mnuQuit")->Click = [&] { forms::End(); };
        f.Show();
        // F10 and then Return choose mnuQuit from the menu bar, and its handler calls End.
        Key(win::VK_F10);
        Key(win::VK_RETURN);
        EXPECT_TRUE(forms::Ended());
    }
    ExpectNothingLeft();
}

}  // namespace
