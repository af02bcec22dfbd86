#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/CheckBox.h"
#include "forms/CommandButton.h"
#include "forms/Frame.h"
#include "forms/OptionButton.h"
#include "forms/TextBox.h"
#include "user/User.h"

namespace {
using formstest::FormsTest;

// The options window: optdesk lies on the window over the frame, so automatic grouping keeps it
// apart from the two options inside the frame.
constexpr const char* kOptions = R"(
Form frmOptions {
    Caption = "Options"
    BorderStyle = 2
    MinButton = false
    MaxButton = false
    ShowInTaskbar = false
    ClientWidth = 3255
    ClientHeight = 2670
    Left = 3975
    Top = 2835
    Frame Frame1 {
        Caption = "Default path"
        Left = 120; Top = 120; Width = 3015; Height = 1815; TabIndex = 0
        OptionButton optfavourite { Caption = "Favourites Folder"; Left = 120; Top = 360
                                    Width = 2295; Height = 255; TabIndex = 1 }
        OptionButton optuser { Caption = "User Defined"; Left = 120; Top = 1080
                               Width = 2295; Height = 255; TabIndex = 3 }
        TextBox txtUserpath { Left = 120; Top = 1440; Width = 2775; Height = 285; TabIndex = 4
                              Enabled = false }
    }
    OptionButton optdesk { Caption = "Desktop"; Left = 240; Top = 840; Width = 2535
                           Height = 255; TabIndex = 2 }
    CommandButton cmdaboutok { Caption = "&Ok"; Left = 1200; Top = 2160; Width = 855
                               Height = 375; TabIndex = 5; FontName = "Arial"; FontSize = 8.25 }
}
)";

class frmOptions : public forms::Form {
public:
    frmOptions() : Form(FromText{kOptions}) {
        optfavourite->Click = [this] {
            log.push_back("optfavourite");
            optfavourite->SetValue(true);
            optdesk->SetValue(false);
            optuser->SetValue(false);
            txtUserpath->SetEnabled(false);
            txtUserpath->SetText("");
        };
        optdesk->Click = [this] {
            log.push_back("optdesk");
            optfavourite->SetValue(false);
            optdesk->SetValue(true);
            optuser->SetValue(false);
            txtUserpath->SetEnabled(false);
            txtUserpath->SetText("");
        };
        optuser->Click = [this] {
            log.push_back("optuser");
            optuser->SetValue(true);
            optfavourite->SetValue(false);
            optdesk->SetValue(false);
            txtUserpath->SetEnabled(true);
        };
        cmdaboutok->Click = [this] { log.push_back("cmdaboutok"); };
    }
    forms::Frame* Frame1 = Get<forms::Frame>("Frame1");
    forms::OptionButton* optfavourite = Get<forms::OptionButton>("optfavourite");
    forms::OptionButton* optdesk = Get<forms::OptionButton>("optdesk");
    forms::OptionButton* optuser = Get<forms::OptionButton>("optuser");
    forms::TextBox* txtUserpath = Get<forms::TextBox>("txtUserpath");
    forms::CommandButton* cmdaboutok = Get<forms::CommandButton>("cmdaboutok");
    std::vector<std::string> log;
};

TEST_F(FormsTest, OptionButtonsGroupByContainerAndRunClickWhenSetFromCode) {
    {
        frmOptions f;
        ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
        f.Load();
        EXPECT_FALSE(f.optfavourite->Value() || f.optdesk->Value() || f.optuser->Value());
        EXPECT_FALSE(f.txtUserpath->Enabled());

        // From code: turning an option on runs its handler once; turning one off runs nothing.
        f.optdesk->SetValue(true);
        EXPECT_EQ(f.log, std::vector<std::string>{"optdesk"});
        f.optdesk->SetValue(true);
        f.optdesk->SetValue(false);
        EXPECT_EQ(f.log, std::vector<std::string>{"optdesk"});

        f.Show();
        f.log.clear();
        // A click on optuser turns optfavourite off by itself (same frame) ...
        f.optfavourite->SetValue(true);
        f.log.clear();
        f.optdesk->SetValue(true);  // the handler clears the frame's options itself
        EXPECT_FALSE(f.optfavourite->Value());
        f.log.clear();
        Click(f.optuser);
        EXPECT_EQ(f.log, std::vector<std::string>{"optuser"});
        EXPECT_TRUE(f.optuser->Value());
        EXPECT_FALSE(f.optdesk->Value());  // ... only through the handler, not the grouping
        EXPECT_TRUE(f.txtUserpath->Enabled());
        // A user's click on a selected option still runs its handler.
        Click(f.optuser);
        EXPECT_EQ(f.log, (std::vector<std::string>{"optuser", "optuser"}));

        // Grouping alone: with no handlers, a click inside the frame leaves optdesk as it is.
        f.optfavourite->Click = nullptr;
        f.optdesk->Click = nullptr;
        f.optuser->Click = nullptr;
        f.optdesk->SetValue(true);
        Click(f.optfavourite);
        EXPECT_TRUE(f.optfavourite->Value());
        EXPECT_FALSE(f.optuser->Value());
        EXPECT_TRUE(f.optdesk->Value());
        Screenshot(f, "options");
        f.Unload();
        // Shown again, the window starts afresh.
        EXPECT_FALSE(f.optfavourite->Value() || f.optdesk->Value() || f.optuser->Value());
        EXPECT_FALSE(f.txtUserpath->Enabled());
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, AccessKeysTabOrderAndArrowsInAGroup) {
    {
        frmOptions f;
        f.Show();
        // Tab index 1 is the first stop: the frame takes no focus.
        EXPECT_TRUE(f.optfavourite->HasFocus());
        Key(win::VK_TAB);
        EXPECT_TRUE(f.optdesk->HasFocus());
        Key(win::VK_TAB);  // optuser shares the frame's group with optfavourite: skipped
        EXPECT_TRUE(f.cmdaboutok->HasFocus());  // txtUserpath is disabled
        Key(win::VK_TAB);
        EXPECT_TRUE(f.optfavourite->HasFocus());
        EXPECT_TRUE(f.log.empty());  // moving the focus selects nothing

        // Alt+O presses "&Ok" from anywhere.
        Chord(win::VK_MENU, 'O');
        EXPECT_EQ(f.log, std::vector<std::string>{"cmdaboutok"});
        EXPECT_TRUE(f.cmdaboutok->HasFocus());
        // On a button, the letter alone does it too.
        Key('O');
        EXPECT_EQ(f.log.size(), 2u);

        // Down in the frame's group moves to optuser and selects it.
        f.log.clear();
        f.optfavourite->SetFocus();
        Key(win::VK_DOWN);
        EXPECT_TRUE(f.optuser->HasFocus());
        EXPECT_EQ(f.log, std::vector<std::string>{"optuser"});
        // Space on a focused option clicks it.
        Key(win::VK_SPACE);
        EXPECT_EQ(f.log, (std::vector<std::string>{"optuser", "optuser"}));
        // Enter on the focused button clicks it.
        f.cmdaboutok->SetFocus();
        f.log.clear();
        Key(win::VK_RETURN);
        Key(win::VK_SPACE);
        EXPECT_EQ(f.log, (std::vector<std::string>{"cmdaboutok", "cmdaboutok"}));
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, ClosingWithTheCloseBoxUnloadsAndAsksFirst) {
    struct Asking : frmOptions {
        int queries = 0;
        int unloads = 0;
        bool refuse = true;
        void Form_QueryUnload(int& cancel, int mode) override {
            ++queries;
            EXPECT_EQ(mode, forms::vbFormControlMenu);
            cancel = refuse;
        }
        void Form_Unload(int&) override { ++unloads; }
    };
    {
        Asking f;
        f.Show();
        const win::RECT r = [&] {
            win::RECT wr;
            win::GetWindowRect(f.hWnd(), &wr);
            return wr;
        }();
        // The close box sits at the right end of the caption.
        screen->ClickAt(r.right - 12, r.top + 12);
        EXPECT_EQ(f.queries, 1);
        EXPECT_TRUE(f.Loaded());
        f.refuse = false;
        screen->ClickAt(r.right - 12, r.top + 12);
        EXPECT_EQ(f.unloads, 1);
        EXPECT_FALSE(f.Loaded());
    }
    ExpectNothingLeft();
}

}  // namespace
