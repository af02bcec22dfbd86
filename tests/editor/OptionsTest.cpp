/*
 * Drives the options window and checks three things together: which option button is selected, the
 * folder both the load and save dialogs start in, and lkquill.ini in drive C's windows folder,
 * which holds a quoted path and a line ending. Clicking an option applies its folder at once,
 * while only Ok writes the file. Calling Start again begins a new run that reads the file, so a
 * test can see what a stored folder selects next time.
 */
#include <filesystem>

#include "EditorTestSupport.h"

namespace editortest {
namespace {

constexpr const char* kNoPath = "This path does not exist !";

class OptionsTest : public EditorTest {
protected:
    std::filesystem::path Config() const { return C() / "windows" / "lkquill.ini"; }
    void ShowOptions() { ChooseMenu(Main().mnuoptions); }
    void ExpectSelected(bool favourite, bool desk, bool user) {
        EXPECT_EQ(Options().optfavourite->Value(), favourite);
        EXPECT_EQ(Options().optdesk->Value(), desk);
        EXPECT_EQ(Options().optuser->Value(), user);
    }
    void ExpectStartFolder(const std::string& folder) {
        EXPECT_EQ(Main().cdlload->InitDir(), folder);
        EXPECT_EQ(Main().cdlsave->InitDir(), folder);
    }
};

TEST_F(OptionsTest, FirstRunStoresFavouritesAndTheNextRunSelectsIt) {
    Start();
    ShowOptions();
    EXPECT_TRUE(Options().Visible());
    ExpectSelected(false, false, false);
    EXPECT_FALSE(Options().txtUserpath->Enabled());
    ScreenShot("linkquill_options");
    Click(Options().cmdaboutok);
    EXPECT_FALSE(Options().Visible());
    // With nothing selected on a first run, Ok stores the favourites folder.
    EXPECT_EQ(ReadFile(Config()), "\"c:\\windows\\favorites\"\r\n");

    Start();
    ExpectSelected(true, false, false);
    ExpectStartFolder("c:\\windows\\favorites");
}

TEST_F(OptionsTest, DesktopAppliesAtOnceAndIsStoredByOk) {
    Start();
    ShowOptions();
    Click(Options().optdesk);
    ExpectSelected(false, true, false);
    ExpectStartFolder("c:\\windows\\desktop");
    EXPECT_FALSE(std::filesystem::exists(Config()));  // only Ok writes
    Click(Options().cmdaboutok);
    EXPECT_EQ(ReadFile(Config()), "\"c:\\windows\\desktop\"\r\n");
    // 22 bytes: two quotes around the 18-character path plus CR and LF.
    EXPECT_EQ(ReadFile(Config()).size(), 22u);

    // Saving now offers the desktop: the shortcut lands there.
    Main().txtName->SetText("OnDesk.url");
    Main().txtAddress->SetText("host");
    // Enter accepts the name the save dialog offers, so the file goes to the dialog's start
    // folder.
    forms::testing::ExpectModal([this](forms::Form&) { Key(win::VK_RETURN); });
    Main().selectsave();
    EXPECT_EQ(ReadFile(Desktop() / "OnDesk.url"), "[InternetShortcut]\r\nURL=http://host\r\n");
}

TEST_F(OptionsTest, UserDefinedNeedsAPathButNotAnExistingOne) {
    Start();
    ShowOptions();
    Click(Options().optuser);
    ExpectSelected(false, false, true);
    EXPECT_TRUE(Options().txtUserpath->Enabled());
    ExpectMessage(kNoPath);
    // User-defined with an empty path box shows the message and keeps the window open, writing
    // nothing.
    Click(Options().cmdaboutok);
    EXPECT_TRUE(Options().Visible());
    EXPECT_FALSE(std::filesystem::exists(Config()));

    TypeInto(Options().txtUserpath, "x:\\nowhere");
    // The path is accepted although no such drive exists.
    Click(Options().cmdaboutok);
    EXPECT_FALSE(Options().Visible());
    ExpectStartFolder("x:\\nowhere");
    EXPECT_EQ(ReadFile(Config()), "\"x:\\nowhere\"\r\n");
}

TEST_F(OptionsTest, StoredFoldersSelectTheirOption) {
    struct Case {
        const char* file;
        bool favourite, desk, user;
        const char* path;  // the path box afterwards
    };
    // Only the exact lowercase desktop path selects Desktop; another spelling, an empty path or
    // another folder selects User-defined and fills the box; with two lines the second decides.
    const Case cases[] = {
        {"\"c:\\windows\\desktop\"\r\n", false, true, false, ""},
        {"\"C:\\Windows\\Favorites\"\r\n", false, false, true, "C:\\Windows\\Favorites"},
        {"\"\"\r\n", false, false, true, ""},
        {"\"c:\\windows\\desktop\"\r\n\"c:\\windows\\favorites\"\r\n", true, false, false, ""},
        {"\"d:\\mine\"\r\n", false, false, true, "d:\\mine"},
    };
    for (const Case& c : cases) {
        // The file is rewritten before each run, and Start stops the previous run, so each case
        // reads only its own file.
        WriteFile(Config(), c.file);
        Start();
        ExpectSelected(c.favourite, c.desk, c.user);
        EXPECT_EQ(Options().txtUserpath->Text(), c.path) << c.file;
        EXPECT_EQ(Options().txtUserpath->Enabled(), c.user) << c.file;
    }
    // A folder of the user's own is where the dialogs start, too.
    ExpectStartFolder("d:\\mine");
}

TEST_F(OptionsTest, TheCloseBoxSavesNothingAndTheNextShowStartsAfresh) {
    Start();
    ShowOptions();
    Click(Options().optdesk);
    // The close box unloads the window instead of hiding it, and nothing is written.
    win::SendMessageA(Options().hWnd(), win::WM_CLOSE, 0, 0);
    user::PumpPending();
    EXPECT_FALSE(Options().Loaded());
    EXPECT_FALSE(std::filesystem::exists(Config()));
    ExpectStartFolder("c:\\windows\\desktop");  // already applied, and stays

    ShowOptions();
    // Showing it again loads a new window, with no option selected and an empty, disabled path
    // box.
    ExpectSelected(false, false, false);
    EXPECT_EQ(Options().txtUserpath->Text(), "");
    EXPECT_FALSE(Options().txtUserpath->Enabled());
    // Starting afresh keeps the program's icon, on the window itself too.
    EXPECT_TRUE(Options().Icon() && Options().Icon()->Type() == ole::PICTYPE_ICON);
    for (win::WPARAM size : {win::ICON_BIG, win::ICON_SMALL})
        EXPECT_NE(win::SendMessageA(Options().hWnd(), win::WM_GETICON, size, 0), 0) << size;
}

TEST_F(OptionsTest, AConfigurationThatCannotBeWrittenIsReported) {
    // A folder in the file's place makes the write fail; the path message appears and the window
    // still closes.
    std::filesystem::create_directories(Config());  // a folder where the file should be
    Start();
    ShowOptions();
    Click(Options().optfavourite);
    ExpectMessage(kNoPath);
    Click(Options().cmdaboutok);
    EXPECT_FALSE(Options().Visible());
}

}  // namespace
}  // namespace editortest
