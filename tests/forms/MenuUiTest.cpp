#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/TextBox.h"

namespace {
using formstest::FormsTest;

constexpr const char* kMenuForm = R"(
Form frmMain {
    Caption = "Linkquill"
    ClientWidth = 4095
    ClientHeight = 1830
    Left = 3450
    Top = 2790
    TextBox txtAddress { Left = 720; Top = 1440; Width = 3255; Height = 285 }
    Menu mnuurl {
        Caption = "URL"
        Menu mnuedit { Caption = "Edit" }
        Menu mnusave { Caption = "Save" }
    }
    Menu mnuoptions { Caption = "Options" }
    Menu mnutype {
        Caption = "Type"
        Menu mnuwww { Caption = "www"; Checked = true }
        Menu mnuftp { Caption = "ftp" }
    }
    Menu mnuAbout {
        Caption = "About"
        Menu mnulinkquill { Caption = "Linkquill" }
    }
    Menu mnuexit { Caption = "Exit" }
}
)";

class frmMain : public forms::Form {
public:
    frmMain() : Form(FromText{kMenuForm}) {
        for (forms::Menu* m : {mnuurl, mnuedit, mnusave, mnuoptions, mnutype, mnuwww, mnuftp,
                               mnuAbout, mnulinkquill, mnuexit})
            m->Click = [this, m] { log.push_back(m->Name()); };
        // Both type items toggle, as the editor's do.
        auto selecttype = [this] {
            log.push_back("selecttype");
            const bool www = mnuwww->Checked();
            mnuwww->SetChecked(!www);
            mnuftp->SetChecked(www);
        };
        mnuwww->Click = selecttype;
        mnuftp->Click = selecttype;
    }
    forms::TextBox* txtAddress = Get<forms::TextBox>("txtAddress");
    forms::Menu* mnuurl = GetMenu("mnuurl");
    forms::Menu* mnuedit = GetMenu("mnuedit");
    forms::Menu* mnusave = GetMenu("mnusave");
    forms::Menu* mnuoptions = GetMenu("mnuoptions");
    forms::Menu* mnutype = GetMenu("mnutype");
    forms::Menu* mnuwww = GetMenu("mnuwww");
    forms::Menu* mnuftp = GetMenu("mnuftp");
    forms::Menu* mnuAbout = GetMenu("mnuAbout");
    forms::Menu* mnulinkquill = GetMenu("mnulinkquill");
    forms::Menu* mnuexit = GetMenu("mnuexit");
    std::vector<std::string> log;
};

TEST_F(FormsTest, MenusByMouse) {
    {
        frmMain f;
        ASSERT_TRUE(f.LoadError().Ok()) << f.LoadError().Description();
        f.Show();
        ClickMenu(f, f.mnutype);
        EXPECT_EQ(f.Tracker().OpenMenus().size(), 1u);
        EXPECT_EQ(f.log, std::vector<std::string>{"mnutype"});  // a title's Click as it opens
        ScreenShot("menu_type_open");
        ClickMenu(f, f.mnuwww);
        EXPECT_FALSE(f.Tracker().Active());
        EXPECT_EQ(f.log, (std::vector<std::string>{"mnutype", "selecttype"}));
        EXPECT_TRUE(f.mnuftp->Checked());
        EXPECT_FALSE(f.mnuwww->Checked());

        // A command on the bar runs at once.
        f.log.clear();
        ClickMenu(f, f.mnuoptions);
        EXPECT_EQ(f.log, std::vector<std::string>{"mnuoptions"});

        // Moving along the bar with a drop-down open switches to the next one.
        ClickMenu(f, f.mnuurl);
        win::RECT about;
        ASSERT_TRUE(f.MenuItemScreenRect(*f.mnuAbout, &about));
        screen->MoveMouse(about.left + 3, about.top + 3);
        ASSERT_EQ(f.Tracker().OpenMenus().size(), 1u);
        EXPECT_EQ(f.Tracker().OpenMenus()[0], f.mnuAbout);
        ClickMenu(f, f.mnulinkquill);
        EXPECT_EQ(f.log.back(), "mnulinkquill");

        // A click elsewhere closes the menu and goes no further.
        ClickMenu(f, f.mnuurl);
        f.txtAddress->SetText("");
        Click(f.txtAddress);
        EXPECT_FALSE(f.Tracker().Active());
        EXPECT_EQ(user::Live().windows, 4u);  // form, menu bar, client area, text box: no drop-down
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, MenusByKeyboard) {
    {
        frmMain f;
        f.Show();
        Key(win::VK_F10);
        EXPECT_EQ(f.Tracker().GetMode(), forms::MenuTracker::Mode::Bar);
        EXPECT_EQ(f.Tracker().Title(), 0);
        Key(win::VK_DOWN);
        ASSERT_EQ(f.Tracker().OpenMenus().size(), 1u);
        EXPECT_EQ(f.Tracker().Selection(0), 0);
        Key(win::VK_DOWN);
        Key(win::VK_RETURN);
        EXPECT_FALSE(f.Tracker().Active());
        EXPECT_EQ(f.log, (std::vector<std::string>{"mnuurl", "mnusave"}));
        // The keys went to the menu, not to the text box that has the focus.
        EXPECT_EQ(f.txtAddress->Text(), "");
        EXPECT_TRUE(f.txtAddress->HasFocus());

        // Alt alone lights the first title; Right, Right, Down, Down, Enter: Type, ftp.
        f.log.clear();
        Key(win::VK_MENU);
        EXPECT_EQ(f.Tracker().Title(), 0);
        Key(win::VK_RIGHT);
        Key(win::VK_RIGHT);
        Key(win::VK_DOWN);
        Key(win::VK_DOWN);
        Key(win::VK_RETURN);
        EXPECT_EQ(f.log, (std::vector<std::string>{"mnutype", "selecttype"}));
        EXPECT_TRUE(f.mnuftp->Checked());

        // Escape closes the drop-down, then the bar; typing reaches the box again.
        Key(win::VK_F10);
        Key(win::VK_DOWN);
        Key(win::VK_ESCAPE);
        EXPECT_EQ(f.Tracker().GetMode(), forms::MenuTracker::Mode::Bar);
        Key(win::VK_ESCAPE);
        EXPECT_FALSE(f.Tracker().Active());
        Type("x");
        EXPECT_EQ(f.txtAddress->Text(), "x");

        // A letter with the bar lit picks the title that starts with it.
        f.log.clear();
        Key(win::VK_F10);
        Key('E');  // Exit, a command on the bar
        EXPECT_EQ(f.log, std::vector<std::string>{"mnuexit"});
        EXPECT_EQ(f.txtAddress->Text(), "x");
        f.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(FormsTest, DisabledMenuItemsDoNotRun) {
    {
        frmMain f;
        f.Show();
        f.mnusave->SetEnabled(false);
        ClickMenu(f, f.mnuurl);
        ClickMenu(f, f.mnusave);
        EXPECT_TRUE(f.Tracker().Active());  // stays open, as on the original platform
        EXPECT_EQ(f.log, std::vector<std::string>{"mnuurl"});
        Key(win::VK_ESCAPE);
        Key(win::VK_ESCAPE);
        EXPECT_FALSE(f.Tracker().Active());
        f.Unload();
    }
    ExpectNothingLeft();
}

}  // namespace
