/*
 * Runs MsgBox as a modal form and checks the box from inside it through ExpectModal, whose
 * callback receives the open box while MsgBox is still running. The callback inspects the caption,
 * controls, layout and pixels, then answers by key, click, chord or close message. The test then
 * compares MsgBox's return value. Each callback is registered before the MsgBox call it serves,
 * since that call only returns once the box is answered.
 */
#include <string>

#include "FormsTestSupport.h"
#include "forms/CommandButton.h"
#include "forms/Label.h"
#include "forms/MsgBox.h"
#include "user/User.h"

namespace {
using formstest::FormsTest;

// dynamic_cast yields nullptr when lblPrompt is missing or is not a Label, so callers check the
// result before using it.
forms::Label* Prompt(forms::Form& box) {
    return dynamic_cast<forms::Label*>(box.FindControl("lblPrompt"));
}

TEST_F(FormsTest, MessageBoxShowsTitleTextAndAnswersWithTheButtonPressed) {
    {
        forms::Form owner(forms::Form::FromText{"Form frmOwner { Caption = \"Owner\" }"});
        owner.Show();
        bool ownerWasDisabled = false;
        forms::testing::ExpectModal([&](forms::Form& box) {
            EXPECT_EQ(box.Caption(), "Oops!");
            ASSERT_NE(Prompt(box), nullptr);
            EXPECT_EQ(Prompt(box)->Caption(), "You have not filled in all the information");
            EXPECT_TRUE(box.FindControl("imgIcon"));
            ownerWasDisabled = !win::IsWindowEnabled(owner.hWnd());
            Screenshot(box, "msgbox_information");
            Key(win::VK_RETURN);
        });
        EXPECT_EQ(forms::MsgBox("You have not filled in all the information", forms::vbInformation,
                                "Oops!"),
                  forms::vbOK);
        EXPECT_TRUE(ownerWasDisabled);  // modal: the owner waits
        EXPECT_TRUE(win::IsWindowEnabled(owner.hWnd()));

        // buttons combines a button set with icon or default-button flags; answer acts on the open
        // box; result is what MsgBox must return.
        struct Case {
            int buttons;
            std::function<void(FormsTest&, forms::Form&)> answer;
            int result;
        };
        // vbDefaultButton2 makes Enter pick No. Escape gives Cancel on OK/Cancel and OK on OK
        // alone. WM_CLOSE on Yes/No/Cancel counts as Cancel. 'I' alone picks Ignore.
        const Case cases[] = {
            {forms::vbYesNo | forms::vbExclamation,
             [](FormsTest& t, forms::Form& box) { t.Click(box.FindControl("cmdNo")); }, forms::vbNo},
            {forms::vbYesNo | forms::vbQuestion,
             [](FormsTest& t, forms::Form&) { t.Chord(win::VK_MENU, 'Y'); }, forms::vbYes},
            {forms::vbYesNo | forms::vbDefaultButton2,
             [](FormsTest& t, forms::Form&) { t.Key(win::VK_RETURN); }, forms::vbNo},
            {forms::vbOKCancel | forms::vbCritical,
             [](FormsTest& t, forms::Form&) { t.Key(win::VK_ESCAPE); }, forms::vbCancel},
            {forms::vbOKOnly,
             [](FormsTest& t, forms::Form&) { t.Key(win::VK_ESCAPE); }, forms::vbOK},
            {forms::vbYesNoCancel,
             [](FormsTest&, forms::Form& box) { win::SendMessageA(box.hWnd(), win::WM_CLOSE, 0, 0); },
             forms::vbCancel},
            {forms::vbAbortRetryIgnore,
             [](FormsTest& t, forms::Form&) { t.Key('I'); }, forms::vbIgnore},
        };
        for (const Case& c : cases) {
            // Capturing c by reference is fine: the callback runs during the MsgBox call of this
            // same iteration.
            forms::testing::ExpectModal([&](forms::Form& box) { c.answer(*this, box); });
            EXPECT_EQ(forms::MsgBox("Question?", c.buttons, "Title"), c.result) << c.buttons;
        }
        // Escape does not answer a Yes/No box; it stays until Yes or No.
        forms::testing::ExpectModal([&](forms::Form& box) {
            Key(win::VK_ESCAPE);
            EXPECT_TRUE(box.Visible());
            Key('N');
        });
        EXPECT_EQ(forms::MsgBox("Sure?", forms::vbYesNo), forms::vbNo);
        owner.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, MessageBoxIconsAndLayout) {
    {
        // With no title argument, MsgBox's caption comes from this program title.
        forms::SetAppTitle("Linkquill");
        for (int icon : {forms::vbCritical, forms::vbQuestion, forms::vbExclamation,
                         forms::vbInformation}) {
            forms::testing::ExpectModal([&, icon](forms::Form& box) {
                EXPECT_EQ(box.Caption(), "Linkquill");  // the program's title by default
                auto* ok = box.FindControl("cmdOK");
                auto* label = Prompt(box);
                ASSERT_TRUE(ok && label);
                // The button row sits below the text, the text right of the icon.
                EXPECT_GT(ok->Top(), label->Top() + label->Height() - 15);
                EXPECT_GE(label->Left(), box.FindControl("imgIcon")->Left() + 32 * 15);
                // The icon is drawn: its centre is not the face colour.
                const win::COLORREF centre = PixelIn(box.FindControl("imgIcon"), 16, 16);
                EXPECT_NE(centre, win::GetSysColor(win::COLOR_BTNFACE));
                Screenshot(box, "msgbox_icon_" + std::to_string(icon));
                Key(win::VK_RETURN);
            });
            EXPECT_EQ(forms::MsgBox("This path does not exist !\nSecond line of text", icon),
                      forms::vbOK);
        }
    }
    ExpectNothingLeft();
}

}  // namespace
