#include "EditorTestSupport.h"

namespace editortest {
namespace {

constexpr const char* kLoadFailed = "Sorry can not load that file";
const std::string kHeadLine = "[InternetShortcut]\r\n";

TEST_F(EditorTest, SavesTheTwoLinesExactly) {
    Start();
    // The caret starts in the address box.
    EXPECT_TRUE(Main().txtAddress->HasFocus());
    Type("host");
    TypeInto(Main().txtName, "Example.url");
    ExpectFileDialog("Save Shortcut", "C:\\windows\\desktop\\Example.url");
    ChooseMenu(Main().mnuurl, Main().mnusave);
    EXPECT_EQ(ReadFile(Desktop() / "Example.url"), "[InternetShortcut]\r\nURL=http://host\r\n");
    EXPECT_EQ(ReadFile(Desktop() / "Example.url").size(), 37u);

    // The type menu switches the scheme; the file is replaced after the overwrite prompt.
    ChooseMenu(Main().mnutype, Main().mnuftp);
    EXPECT_EQ(Main().Label3->Caption(), " ftp://");
    forms::testing::ExpectModal([this](forms::Form& dlg) {
        EXPECT_EQ(dlg.Caption(), "Save Shortcut");
        Type("C:\\windows\\desktop\\Example.url");
        Key(win::VK_RETURN);
    });
    forms::testing::ExpectModal([this](forms::Form&) { Key(win::VK_RETURN); });  // overwrite? Yes
    ChooseMenu(Main().mnuurl, Main().mnusave);
    EXPECT_EQ(ReadFile(Desktop() / "Example.url"), "[InternetShortcut]\r\nURL=ftp://host\r\n");
}

TEST_F(EditorTest, SavesUnderExactlyTheNameTheDialogReturns) {
    Start();
    Main().txtName->SetText("Example");
    Main().txtAddress->SetText("a, \"quoted\" address");
    Main().cdlsave->SetInitDir("c:\\windows\\desktop");
    // Accepting the offered name writes a file without an extension.
    forms::testing::ExpectModal([this](forms::Form&) { Key(win::VK_RETURN); });
    Main().selectsave();
    EXPECT_EQ(ReadFile(Desktop() / "Example"),
              "[InternetShortcut]\r\nURL=http://a, \"quoted\" address\r\n");
    EXPECT_EQ(Main().txtName->Text(), "Example");  // a save leaves the name box alone
}

TEST_F(EditorTest, ASaveThatCannotWriteSaysSo) {
    Start();
    Main().txtName->SetText("Example");
    Main().txtAddress->SetText("host");
    // The name of an existing folder cannot become a shortcut file.
    std::filesystem::create_directories(C() / "taken");
    Main().shortcutpath = "C:\\taken";
    EXPECT_NE(Main().filesave().Number(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(C() / "taken"));
}

// A shortcut nobody may write is refused as the platform refuses a read-only file, even for
// root, and reported as a failed save; a symbolic link is saved through, and stays a link.
TEST_F(EditorTest, AWriteProtectedShortcutIsNotReplacedAndALinkIsFollowed) {
    const std::string old = kHeadLine + "URL=http://old\r\n";
    WriteFile(C() / "Shortcuts" / "Locked.url", old);
    std::filesystem::permissions(C() / "Shortcuts" / "Locked.url", std::filesystem::perms(0444));
    WriteFile(C() / "Shortcuts" / "Target.url", old);
    std::filesystem::create_symlink("Target.url", C() / "Shortcuts" / "Link.url");
    Start();
    Main().txtName->SetText("Locked.url");
    Main().txtAddress->SetText("new");
    ExpectFileDialog("Save Shortcut", "C:\\Shortcuts\\Locked.url");
    forms::testing::ExpectModal([this](forms::Form&) { Key(win::VK_RETURN); });  // overwrite? Yes
    ExpectMessage("Sorry can not save that file");
    Main().selectsave();
    EXPECT_EQ(ReadFile(C() / "Shortcuts" / "Locked.url"), old);
    EXPECT_EQ(std::filesystem::status(C() / "Shortcuts" / "Locked.url").permissions(),
              std::filesystem::perms(0444));

    Main().shortcutpath = "C:\\Shortcuts\\Link.url";
    EXPECT_EQ(Main().filesave().Number(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(C() / "Shortcuts" / "Link.url"));
    EXPECT_EQ(ReadFile(C() / "Shortcuts" / "Target.url"), kHeadLine + "URL=http://new\r\n");
}

// "linkquill FILE.url": the file named on the command line is loaded as Edit loads one, from a
// relative or absolute host path, and a file that cannot be loaded says so.
TEST_F(EditorTest, AShortcutNamedAtStartIsLoaded) {
    WriteFile(C() / "Shortcuts" / "Named.url", kHeadLine + "URL=ftp://files\r\n");
    linkquill::Linkquill& app = Start();
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(C() / "Shortcuts");
    app.OpenShortcut("Named.url");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(Main().txtName->Text(), "Named.url");
    EXPECT_EQ(Main().txtAddress->Text(), "files");
    EXPECT_TRUE(Main().mnuftp->Checked());

    ExpectMessage(kLoadFailed);
    app.OpenShortcut((C() / "Shortcuts" / "Missing.url").string());
    EXPECT_EQ(Main().txtName->Text(), "");
}

struct LoadCase {
    const char* name;
    std::string bytes;
    bool startFtp;        // the type before the load
    bool ok;
    const char* address;  // after the load
    bool ftp;             // the type after the load
    const char* label = nullptr;  // the scheme label, when not the type's own
};

class LoadTable : public EditorTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTable, LoadsAShortcutFile) {
    const LoadCase& c = GetParam();
    Start();
    Main().txtName->SetText("before");
    Main().txtAddress->SetText("before");
    if (c.startFtp) Main().urlftp();
    WriteFile(C() / "Shortcuts" / "Example.url", c.bytes);
    Main().shortcutpath = "C:\\Shortcuts\\Example.url";
    if (!c.ok) ExpectMessage(kLoadFailed);
    Main().fileload();
    EXPECT_EQ(Main().txtName->Text(), c.ok ? "Example.url" : "");
    EXPECT_EQ(Main().txtAddress->Text(), c.address);
    EXPECT_EQ(Main().mnuftp->Checked(), c.ftp);
    EXPECT_EQ(Main().mnuwww->Checked(), !c.ftp);
    EXPECT_EQ(Main().Label3->Caption(), c.label ? c.label : c.ftp ? " ftp://" : "http://");
}

const std::string kHead = "[InternetShortcut]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, LoadTable,
    ::testing::Values(
        LoadCase{"Www", kHead + "URL=http://host\r\n", true, true, "host", false},
        LoadCase{"Ftp", kHead + "URL=ftp://files\r\n", false, true, "files", true},
        // A URL key of [InternetShortcut] is read whole, and its scheme kept: https stays https,
        // the scheme's letter case does not matter, and any other scheme is saved as it stands.
        LoadCase{"Https", kHead + "URL=https://host\r\n", true, true, "host", false, "https://"},
        LoadCase{"UpperCase", kHead + "URL=HTTP://host\r\n", true, true, "host", false},
        LoadCase{"Mailto", kHead + "URL=mailto:someone\r\n", false, true, "mailto:someone", false,
                 "(as is)"},
        LoadCase{"Comma", kHead + "URL=http://host/a,b\r\n", true, true, "host/a,b", false},
        LoadCase{"OtherSection", "[DEFAULT]\r\nBASEURL=http://host\r\n", true, true,
                 "URL=http://host", true},
        LoadCase{"EmptyUrl", kHead + "URL=\r\n", true, true, "", true},
        LoadCase{"EmptyFtp", kHead + "URL=ftp://\r\n", false, true, "", true},
        LoadCase{"LfOnly", "[InternetShortcut]\nURL=http://host", true, true, "host", false},
        LoadCase{"ThreeCharacters", kHead + "URL\r\n", true, false, "", true},
        LoadCase{"NoScheme", kHead + "URL=h\r\n", true, true, "h", true, "(as is)"},
        // Without a URL key in [InternetShortcut] the first two fields are read as before.
        LoadCase{"TooShortAfterH", "[Other]\r\nURL=h\r\n", true, false, "", false},
        LoadCase{"EmptyFile", "", false, false, "", false},
        LoadCase{"OneLine", kHead, false, false, "", false},
        // Far longer than any shortcut: refused unread, whatever it begins with.
        LoadCase{"LargerThanAShortcutCanBe", kHead + "URL=http://host\r\n" + std::string(1 << 20, ' '),
                 true, false, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, LoadsThroughTheOpenDialogAndAgainAfterAFailure) {
    WriteFile(C() / "Shortcuts" / "Bad.url", "[InternetShortcut]\r\n");
    WriteFile(C() / "Shortcuts" / "Good.url", kHead + "URL=ftp://files\r\n");
    Start();
    ExpectFileDialog("Edit Shortcut", "C:\\Shortcuts\\Bad.url");
    ExpectMessage(kLoadFailed);
    ChooseMenu(Main().mnuurl, Main().mnuedit);
    EXPECT_EQ(Main().txtName->Text(), "");

    ExpectFileDialog("Edit Shortcut", "C:\\Shortcuts\\Good.url");
    ChooseMenu(Main().mnuurl, Main().mnuedit);
    EXPECT_EQ(Main().txtName->Text(), "Good.url");
    EXPECT_EQ(Main().txtAddress->Text(), "files");
    EXPECT_TRUE(Main().mnuftp->Checked());

    // Save offers the loaded name.
    forms::testing::ExpectModal([this](forms::Form& dlg) {
        auto* box = dynamic_cast<forms::TextBox*>(dlg.FindControl("txtFileName"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->Text(), "Good.url");
        Key(win::VK_ESCAPE);
    });
    ChooseMenu(Main().mnuurl, Main().mnusave);
}

TEST_F(EditorTest, CancelledDialogsChangeNothing) {
    Start();
    Main().txtName->SetText("Example");
    Main().txtAddress->SetText("host");
    Main().urlftp();
    Main().cdlsave->SetInitDir("c:\\windows\\desktop");
    ExpectFileDialog("Edit Shortcut", "");
    ChooseMenu(Main().mnuurl, Main().mnuedit);
    EXPECT_EQ(Main().txtName->Text(), "Example");
    EXPECT_EQ(Main().txtAddress->Text(), "host");
    EXPECT_TRUE(Main().mnuftp->Checked());

    ExpectFileDialog("Save Shortcut", "");
    ChooseMenu(Main().mnuurl, Main().mnusave);
    EXPECT_TRUE(std::filesystem::is_empty(Desktop()));
}

}  // namespace
}  // namespace editortest
