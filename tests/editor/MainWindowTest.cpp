#include <filesystem>

#include "EditorTestSupport.h"
#include "forms/App.h"
#include "registry/Registry.h"
#include "user/User.h"

namespace editortest {
namespace {

TEST_F(EditorTest, StartsAsTheWindowIsDescribed) {
    Start();
    EXPECT_EQ(Main().Caption(), "Linkquill");
    EXPECT_EQ(Main().ClientWidth(), 4095);
    EXPECT_EQ(Main().ClientHeight(), 1830);
    EXPECT_TRUE(Main().MinButton());
    EXPECT_FALSE(Main().MaxButton());
    EXPECT_TRUE(Main().Icon() && Main().Icon()->Type() == ole::PICTYPE_ICON);
    EXPECT_EQ(Main().txtName->Text(), "");
    EXPECT_EQ(Main().txtAddress->Text(), "");
    EXPECT_TRUE(Main().mnuwww->Checked());
    EXPECT_FALSE(Main().mnuftp->Checked());
    EXPECT_EQ(Main().Label3->Caption(), "http://");
    EXPECT_EQ(Main().Label2->Caption(), "URL ");
    // The options window is loaded but not shown.
    EXPECT_TRUE(Options().Loaded());
    EXPECT_FALSE(Options().Visible());
    ScreenShot("linkquill_main");
}

// Classes are found through the registry store; when it is damaged the user is told once where
// it is, instead of controls going missing without a word.
TEST_F(EditorTest, ADamagedRegistryStoreIsShownOnceWithItsPath) {
    linkquill::Linkquill& app = Start();
    const std::filesystem::path store = C() / "damaged.db";
    WriteFile(store, std::string(8192, 'x'));
    SetEnv("LQ_REGISTRY", store.string());
    registry::SetDamageReporter([](const std::string&) {});  // keep the test's output clean
    registry::Reset();
    win::HKEY key = 0;
    EXPECT_EQ(win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, "CLSID", 0, win::KEY_READ, &key),
              win::ERROR_REGISTRY_CORRUPT);
    ExpectMessage("The registry store " + store.string() +
                  " is damaged, so the toolbar buttons cannot be made. Move the file aside to "
                  "start a new store.");
    app.ReportRegistryDamage();
    app.ReportRegistryDamage();  // not again: a second box would be a modal nobody answers
    registry::SetDamageReporter(nullptr);
    registry::Reset();
}

TEST_F(EditorTest, TabMovesFromTheAddressToTheName) {
    Start();
    EXPECT_TRUE(Main().txtAddress->HasFocus());
    Key(win::VK_TAB);
    EXPECT_TRUE(Main().txtName->HasFocus());
    Type("typed");
    EXPECT_EQ(Main().txtName->Text(), "typed");
}

TEST_F(EditorTest, EitherTypeItemToggles) {
    Start();
    // Choosing "www" while www is checked switches to ftp, and back.
    ChooseMenu(Main().mnutype, Main().mnuwww);
    EXPECT_TRUE(Main().mnuftp->Checked());
    EXPECT_FALSE(Main().mnuwww->Checked());
    EXPECT_EQ(Main().Label3->Caption(), " ftp://");
    ChooseMenu(Main().mnutype, Main().mnuwww);
    EXPECT_TRUE(Main().mnuwww->Checked());
    EXPECT_EQ(Main().Label3->Caption(), "http://");
    ChooseMenu(Main().mnutype, Main().mnuftp);
    ChooseMenu(Main().mnutype, Main().mnuftp);
    EXPECT_TRUE(Main().mnuwww->Checked());
}

TEST_F(EditorTest, SaveWithAnEmptyFieldExplainsAndOpensNoDialog) {
    Start();
    struct Case {
        const char* name;
        const char* address;
    };
    for (const Case& c : {Case{"", ""}, Case{"Example", ""}, Case{"", "host"}}) {
        Main().txtName->SetText(c.name);
        Main().txtAddress->SetText(c.address);
        ExpectMessage("You have not filled in all the information");
        ChooseMenu(Main().mnuurl, Main().mnusave);
    }
    // A name of spaces passes the check: the dialog opens.
    Main().txtName->SetText("   ");
    Main().txtAddress->SetText("host");
    ExpectFileDialog("Save Shortcut", "");
    ChooseMenu(Main().mnuurl, Main().mnusave);
}

TEST_F(EditorTest, TheKeyboardReachesTheMenus) {
    Start();
    // F10 highlights the first title, Down opens it, Down and Enter run Save.
    Main().txtName->SetText("");
    ExpectMessage("You have not filled in all the information");
    Key(win::VK_F10);
    Key(win::VK_DOWN);
    Key(win::VK_DOWN);
    Key(win::VK_RETURN);
    user::PumpPending();
}

TEST_F(EditorTest, ExitEndsTheProgram) {
    Start();
    ChooseMenu(Main().mnuexit);
    EXPECT_TRUE(forms::Ended());
    EXPECT_EQ(Main().hWnd(), 0u);
    EXPECT_FALSE(Options().Loaded());
}

TEST_F(EditorTest, ClosingTheWindowEndsTheProgram) {
    Start();
    Main().selectoptions();
    win::SendMessageA(Main().hWnd(), win::WM_CLOSE, 0, 0);
    user::PumpPending();
    EXPECT_TRUE(forms::Ended());
    EXPECT_FALSE(Options().Loaded());
}

}  // namespace
}  // namespace editortest
