#include <chrono>
#include <string>

#include "Watchdog.h"

#include "FormsTestSupport.h"
#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/TextBox.h"
#include "user/User.h"

namespace {
using formstest::FormsTest;

constexpr const char* kEditText = R"(
Form frmEdit {
    Caption = "Edit"
    ClientWidth = 4095
    ClientHeight = 1830
    Left = 3450
    Top = 2790
    FontName = "Arial"
    FontSize = 9
    TextBox txtAddress { Left = 720; Top = 1440; Width = 3255; Height = 285; TabIndex = 0 }
    TextBox txtName { Left = 120; Top = 840; Width = 3855; Height = 285; TabIndex = 1 }
    Label Label1 { Caption = "Name"; ForeColor = 0x000000FF; Alignment = 2
                   Left = -360; Top = 600; Width = 1455; Height = 255; TabIndex = 2 }
    Label Label3 { Caption = "http://"; Alignment = 2; Left = 0; Top = 1440; Width = 735
                   Height = 255; TabIndex = 4 }
}
)";

class frmEdit : public forms::Form {
public:
    frmEdit() : Form(FromText{kEditText}) {
        txtName->Change = [this] { ++nameChanges; };
    }
    forms::TextBox* txtAddress = Get<forms::TextBox>("txtAddress");
    forms::TextBox* txtName = Get<forms::TextBox>("txtName");
    forms::Label* Label1 = Get<forms::Label>("Label1");
    forms::Label* Label3 = Get<forms::Label>("Label3");
    int nameChanges = 0;
};

TEST_F(FormsTest, TypingGoesToTheFocusedBoxAndTabMovesOn) {
    {
        frmEdit f;
        ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
        f.Show();
        // The caret starts in the box with tab index 0.
        EXPECT_TRUE(f.txtAddress->HasFocus());
        Type("host");
        EXPECT_EQ(f.txtAddress->Text(), "host");
        Key(win::VK_TAB);
        EXPECT_TRUE(f.txtName->HasFocus());
        Type("Example");
        EXPECT_EQ(f.txtName->Text(), "Example");
        EXPECT_EQ(f.nameChanges, 7);
        // From code too, but only for a real change.
        f.txtName->SetText("Example");
        EXPECT_EQ(f.nameChanges, 7);
        f.txtName->SetText("Other");
        EXPECT_EQ(f.nameChanges, 8);
        Chord(win::VK_SHIFT, win::VK_TAB);
        EXPECT_TRUE(f.txtAddress->HasFocus());
        Screenshot(f, "textbox_typed");
        f.Unload();
        // Unloading returns every property to the form file's value.
        EXPECT_EQ(f.txtName->Text(), "");
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, TextBoxMouseSelectionClipboardAndScrolling) {
    {
        frmEdit f;
        f.Show();
        Type("hello wide world");
        // Home, then Shift+End selects everything; Ctrl+C copies, End and Ctrl+V pastes.
        Key(win::VK_HOME);
        screen->KeyDown(win::VK_SHIFT);
        Key(win::VK_END);
        screen->KeyUp(win::VK_SHIFT);
        EXPECT_EQ(f.txtAddress->SelText(), "hello wide world");
        Chord(win::VK_CONTROL, 'C');
        std::string clip;
        ASSERT_TRUE(user::GetClipboardText(&clip));
        EXPECT_EQ(clip, "hello wide world");
        // Typing over a selection replaces it; Ctrl+Z brings it back.
        Type("x");
        EXPECT_EQ(f.txtAddress->Text(), "x");
        Chord(win::VK_CONTROL, 'Z');
        EXPECT_EQ(f.txtAddress->Text(), "hello wide world");

        // A double click selects the word under the pointer, with its trailing space.
        const win::RECT box = f.txtAddress->ScreenRect();
        screen->MoveMouse(box.left + 10, (box.top + box.bottom) / 2);
        screen->DoubleClick();
        EXPECT_EQ(f.txtAddress->SelText(), "hello ");
        // A drag from the start to the far right selects to the end.
        screen->MoveMouse(box.left + 3, (box.top + box.bottom) / 2);
        screen->PressButton();
        screen->MoveMouse(box.right + 30, (box.top + box.bottom) / 2);
        screen->ReleaseButton();
        EXPECT_EQ(f.txtAddress->SelStart(), 0);
        EXPECT_EQ(f.txtAddress->SelLength(), 16);
        // Paste over it, twice, and type on: the text runs past the box, which scrolls.
        Key(win::VK_END);
        Chord(win::VK_CONTROL, 'V');
        Chord(win::VK_SHIFT, win::VK_INSERT);
        EXPECT_EQ(f.txtAddress->Text(), "hello wide worldhello wide worldhello wide world");
        EXPECT_GT(f.txtAddress->Model().ScrollX(), 0);
        // The caret is inside the box: its inverted column shows at the right end.
        Key(win::VK_HOME);
        EXPECT_EQ(f.txtAddress->Model().ScrollX(), 0);
        // Shift+Del cuts, Backspace and Delete remove one character.
        Chord(win::VK_CONTROL, win::VK_RIGHT);
        screen->KeyDown(win::VK_SHIFT);
        Chord(win::VK_CONTROL, win::VK_RIGHT);
        screen->KeyUp(win::VK_SHIFT);
        EXPECT_EQ(f.txtAddress->SelText(), "wide ");
        Chord(win::VK_SHIFT, win::VK_DELETE);
        ASSERT_TRUE(user::GetClipboardText(&clip));
        EXPECT_EQ(clip, "wide ");
        Key(win::VK_BACK);
        Key(win::VK_DELETE);
        EXPECT_EQ(f.txtAddress->Text().substr(0, 12), "helloorldhel");
        f.Unload();
    }
    ExpectNothingLeft();
}

// A text of megabytes: scrolled to its end it shows as its last words alone do, and the caret's
// blink repaints it without laying the whole text out again each time (which took longer than
// the blink itself, so the box never finished showing).
TEST_F(FormsTest, ALongTextShowsItsEndAsItsTailDoesAndBlinksWithoutLayingItselfOutAgain) {
    constexpr const char* kTwo = R"(
Form frmTwo {
    ClientWidth = 4095
    ClientHeight = 1830
    FontName = "Arial"
    FontSize = 9
    TextBox txtLong { Left = 120; Top = 120; Width = 3255; Height = 285; TabIndex = 0 }
    TextBox txtTail { Left = 120; Top = 840; Width = 3255; Height = 285; TabIndex = 1 }
    CommandButton cmdAway { Caption = "Away"; Left = 120; Top = 1320; Width = 1215; Height = 375; TabIndex = 2 }
}
)";
    {
        forms::Form f(forms::Form::FromText{kTwo});
        ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
        f.Show();
        auto* whole = f.Get<forms::TextBox>("txtLong");
        auto* tail = f.Get<forms::TextBox>("txtTail");
        std::string text;
        for (int i = 0; text.size() < (8u << 20); ++i) text += "word" + std::to_string(i % 9973) + " ";
        text += "the last words";
        // Laid out again at each blink, this text cost about a second a blink: two thousand
        // blinks would take half an hour.
        const testsupport::Watchdog watchdog(std::chrono::seconds(300), "showing a long text");
        whole->SetText(text);
        tail->SetText(text.substr(text.size() - 300));
        Key(win::VK_END);  // the long box has the focus first
        Key(win::VK_TAB);
        Key(win::VK_END);
        Key(win::VK_TAB);  // neither box keeps the focus, so neither shows its caret
        ASSERT_GT(whole->Model().ScrollX(), 0);
        user::PumpPending();
        screen->ComposeScreen();
        const win::RECT a = whole->ScreenRect(), b = tail->ScreenRect();
        int differ = 0;
        for (int y = 0; y < a.bottom - a.top; ++y)
            for (int x = 0; x < a.right - a.left; ++x)
                if (screen->ScreenPixel(a.left + x, a.top + y) != screen->ScreenPixel(b.left + x, b.top + y))
                    ++differ;
        EXPECT_EQ(differ, 0);

        // Back in the long box, the caret blinks two thousand times.
        Chord(win::VK_SHIFT, win::VK_TAB);
        Chord(win::VK_SHIFT, win::VK_TAB);
        ASSERT_TRUE(whole->HasFocus());
        for (int blink = 0; blink < 2000; ++blink) {
            win::SendMessageA(whole->hWnd(), win::WM_TIMER, 1, 0);
            win::UpdateWindow(whole->hWnd());
        }
        EXPECT_EQ(whole->Text().size(), text.size());
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, DisabledAndLockedTextBoxes) {
    {
        frmEdit f;
        f.txtName->SetEnabled(false);
        f.Show();
        Type("a");
        Key(win::VK_TAB);  // the disabled box is no stop: back to the first
        EXPECT_TRUE(f.txtAddress->HasFocus());
        Click(f.txtName);  // a click on a disabled box does nothing either
        EXPECT_TRUE(f.txtAddress->HasFocus());
        f.txtName->SetEnabled(true);
        f.txtName->SetText("fixed");
        f.txtName->SetLocked(true);
        Click(f.txtName);
        EXPECT_TRUE(f.txtName->HasFocus());
        Type("zz");
        Key(win::VK_BACK);
        EXPECT_EQ(f.txtName->Text(), "fixed");
        // Disabling the focused box moves the focus on.
        f.txtName->SetEnabled(false);
        EXPECT_TRUE(f.txtAddress->HasFocus());
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, HidingAModelessFormGivesTheActivationBack) {
    {
        frmEdit main;
        main.Show();
        forms::Form other(forms::Form::FromText{R"(Form frmOther {
            Caption = "Other"
            ShowInTaskbar = false
            TextBox txtOther { }
        })"});
        other.Show();
        EXPECT_EQ(win::GetActiveWindow(), other.hWnd());
        Type("o");
        other.Hide();
        EXPECT_EQ(win::GetActiveWindow(), main.hWnd());
        Type("m");
        EXPECT_EQ(main.txtAddress->Text(), "m");
        other.Show();  // shown again, it keeps what it had: hidden is not unloaded
        EXPECT_EQ(other.Get<forms::TextBox>("txtOther")->Text(), "o");
        other.Unload();
        main.Unload();
    }
    ExpectNothingLeft();
}

}  // namespace
