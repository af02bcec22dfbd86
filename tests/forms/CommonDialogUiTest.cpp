/*
 * Runs the open and save common dialogs the way an editor's Edit and Save commands set them up,
 * against a drive C and a home folder built in a temporary directory for each test. Each test
 * shows a Host form holding two CommonDialog controls. It registers a callback with
 * forms::testing::ExpectModal that drives the dialog by keys and clicks, and only then calls
 * ShowOpen or ShowSave, because the dialog is driven only from inside that callback while the Show
 * call waits. The callbacks find the dialog's parts by control name. After the Show call returns,
 * the tests check the returned error, FileName and FileTitle.
 */
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "forms/ComboBox.h"
#include "forms/CommonDialog.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/MsgBox.h"
#include "forms/TextBox.h"
#include "user/User.h"

namespace {
namespace fs = std::filesystem;

// Drive C and a desktop in fresh folders, and a form holding the two dialogs as the editor
// does.
class DialogTest : public formstest::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // The folder name carries the process id and the test's name, so parallel processes and
        // different tests never share one, for example lq_cdl_4242_BrowsingFoldersAndDrives.
        root_ = fs::temp_directory_path() /
                ("lq_cdl_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // This clears anything left by an earlier run with the same process id and name, so every
        // listing starts from exactly the files made below.
        fs::remove_all(root_);
        // The tests expect C:\windows to list a desktop folder that is not created here, showing
        // OnDesk.url from home/Desktop, next to this favorites folder.
        fs::create_directories(root_ / "c" / "windows" / "favorites");
        fs::create_directories(root_ / "c" / "Shortcuts" / "Sub");
        fs::create_directories(root_ / "home" / "Desktop");
        // Example.url matches the dialogs' *.url filter and notes.txt does not, so a filtered
        // listing has exactly one file until a *.txt pattern is typed.
        std::ofstream(root_ / "c" / "Shortcuts" / "Example.url") << "x";
        std::ofstream(root_ / "c" / "Shortcuts" / "notes.txt") << "x";
        std::ofstream(root_ / "home" / "Desktop" / "OnDesk.url") << "x";
        // Each Set records the variable's earlier value before overwriting it, so TearDown can put
        // it back.
        Set("LQ_DRIVE_C", (root_ / "c").string());
        Set("HOME", (root_ / "home").string());
        Set("XDG_CONFIG_HOME", (root_ / "home" / ".config").string());
    }
    void TearDown() override {
        // An empty saved value means the variable was unset, so it is unset again rather than set
        // to an empty string.
        for (auto& [name, value] : saved_) {
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        // The folder is removed only after the variables that point into it are restored.
        fs::remove_all(root_);
        FormsTest::TearDown();
    }
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? old : "");
        ::setenv(name.c_str(), value.c_str(), 1);
    }

    // dynamic_cast yields null when no control has that name or it has another type, which is why
    // the tests assert on these before using the result.
    static forms::TextBox* NameBox(forms::Form& dlg) {
        return dynamic_cast<forms::TextBox*>(dlg.FindControl("txtFileName"));
    }
    static forms::ListBox* Files(forms::Form& dlg) {
        return dynamic_cast<forms::ListBox*>(dlg.FindControl("lstFiles"));
    }
    static forms::ListBox* Folders(forms::Form& dlg) {
        return dynamic_cast<forms::ListBox*>(dlg.FindControl("lstFolders"));
    }
    static std::string Path(forms::Form& dlg) {
        // This dereferences the cast without a null check, so it is only called when the dialog
        // holds a lblPath label.
        return dynamic_cast<forms::Label*>(dlg.FindControl("lblPath"))->Caption();
    }
    void SelectAllAndType(const std::string& text) {
        // Ctrl+A selects the whole box first, so the typed text replaces its contents instead of
        // being inserted.
        Chord(win::VK_CONTROL, 'A');
        Type(text);
    }

    // The open dialog as the Edit command sets it up.
    static void SetUpOpen(forms::CommonDialog& d) {
        // With CancelError on, cancelling makes ShowOpen and ShowSave return error 32755 instead
        // of Ok.
        d.SetCancelError(true);
        d.SetDialogTitle("Edit Shortcut");
        d.SetFileName("");
        d.SetFilter("Internet Shortcuts|*.url");
        d.SetFilterIndex(1);
        d.SetFlags(4100);
        // The start folder is given in lower case; the tests expect the path label to show the
        // spelling on disk, C:\Shortcuts.
        d.SetInitDir("c:\\shortcuts");
    }
    // The save dialog as the Save command sets it up.
    static void SetUpSave(forms::CommonDialog& d, const std::string& name) {
        d.SetCancelError(true);
        d.SetDialogTitle("Save Shortcut");
        d.SetFileName(name);
        d.SetFilter("Internet Shortcuts|*.url");
        d.SetFilterIndex(1);
        d.SetFlags(6);
        d.SetInitDir("c:\\shortcuts");
    }

    fs::path root_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

constexpr const char* kHost = R"(
Form frmHost {
    Caption = "Linkquill"
    CommonDialog cdlload { }
    CommonDialog cdlsave { }
}
)";

// The member initialisers run after the Form base has parsed kHost, so Get finds both dialogs by
// the names given in that text.
struct Host : forms::Form {
    Host() : Form(FromText{kHost}) {}
    forms::CommonDialog* cdlload = Get<forms::CommonDialog>("cdlload");
    forms::CommonDialog* cdlsave = Get<forms::CommonDialog>("cdlsave");
};

TEST_F(DialogTest, SaveTakesTheOfferedNameInTheStartFolder) {
    {
        Host host;
        host.Show();
        SetUpSave(*host.cdlsave, "Example");
        forms::testing::ExpectModal([&](forms::Form& dlg) {
            EXPECT_EQ(dlg.Caption(), "Save Shortcut");
            EXPECT_EQ(Path(dlg), "C:\\Shortcuts");
            ASSERT_TRUE(NameBox(dlg));
            EXPECT_TRUE(NameBox(dlg)->HasFocus());  // the file name box starts focused
            EXPECT_EQ(NameBox(dlg)->Text(), "Example");
            // 7 is the length of "Example", so the whole offered name starts selected and typing
            // would replace it.
            EXPECT_EQ(NameBox(dlg)->SelLength(), 7);
            // notes.txt sits in the same folder but is filtered out by *.url.
            ASSERT_EQ(Files(dlg)->ListCount(), 1);  // only the filter's files
            EXPECT_EQ(Files(dlg)->List(0), "Example.url");
            ScreenShot("dialog_save");
            Key(win::VK_RETURN);
        });
        const core::Error e = host.cdlsave->ShowSave();
        EXPECT_TRUE(e.Ok());
        // No extension is added: the name is the one given.
        EXPECT_EQ(host.cdlsave->FileName(), "C:\\Shortcuts\\Example");
        // FileTitle is only the last part of the path, without the folder.
        EXPECT_EQ(host.cdlsave->FileTitle(), "Example");
        host.Unload();
    }
    // The braces end Host's lifetime first, so this check runs after the form and both dialogs are
    // destroyed.
    ExpectNothingLeft();
}

TEST_F(DialogTest, CancelRaises32755WithCancelErrorAndLeavesTheNameAlone) {
    {
        Host host;
        host.Show();
        SetUpOpen(*host.cdlload);
        // Escape cancels the dialog.
        forms::testing::ExpectModal([&](forms::Form&) { Key(win::VK_ESCAPE); });
        core::Error e = host.cdlload->ShowOpen();
        EXPECT_EQ(e.Number(), 32755);
        // A cancelled dialog leaves FileName as it was set before the call, here empty.
        EXPECT_EQ(host.cdlload->FileName(), "");

        // The Cancel button and the close box cancel too; without CancelError, silently.
        SetUpSave(*host.cdlsave, "Example");
        forms::testing::ExpectModal([&](forms::Form& dlg) { Click(dlg.FindControl("cmdCancel")); });
        EXPECT_EQ(host.cdlsave->ShowSave().Number(), 32755);
        // The name stays "Example", not a full path, because nothing was accepted.
        EXPECT_EQ(host.cdlsave->FileName(), "Example");
        host.cdlsave->SetCancelError(false);
        forms::testing::ExpectModal([&](forms::Form& dlg) {
            // Closing through WM_CLOSE counts as a cancel too; with CancelError now off, ShowSave
            // reports Ok.
            win::SendMessageA(dlg.hWnd(), win::WM_CLOSE, 0, 0);
        });
        EXPECT_TRUE(host.cdlsave->ShowSave().Ok());
        EXPECT_EQ(host.cdlsave->FileName(), "Example");
        host.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(DialogTest, OpenRefusesAMissingFileWithAMessageAndStaysOpen) {
    {
        Host host;
        host.Show();
        SetUpOpen(*host.cdlload);
        forms::testing::ExpectModal([&](forms::Form& dlg) {
            // The message box appears while Enter is handled, so its callback must be registered
            // before the Enter key is sent.
            forms::testing::ExpectModal([&](forms::Form& box) {
                // The message box takes the dialog's title as its caption.
                EXPECT_EQ(box.Caption(), "Edit Shortcut");
                auto* prompt = dynamic_cast<forms::Label*>(box.FindControl("lblPrompt"));
                ASSERT_TRUE(prompt);
                EXPECT_EQ(prompt->Caption(),
                          "C:\\Shortcuts\\Missing.url\nFile not found.\n"
                          "Please verify the correct file name was given.");
                Key(win::VK_RETURN);
            });
            // The name box has the focus when the dialog opens, so typing goes straight into it.
            Type("Missing.url");
            Key(win::VK_RETURN);
            // Once the message box is dismissed, control returns here with the dialog still up,
            // waiting for another name.
            EXPECT_TRUE(dlg.Visible());
            // The name is selected again, so typing replaces it.
            EXPECT_TRUE(NameBox(dlg)->HasFocus());
            EXPECT_EQ(NameBox(dlg)->SelText(), "Missing.url");
            // Double-clicking the listed file opens it.
            DoubleClick(Files(dlg)->ItemScreenRect(0));
        });
        EXPECT_TRUE(host.cdlload->ShowOpen().Ok());
        EXPECT_EQ(host.cdlload->FileName(), "C:\\Shortcuts\\Example.url");
        host.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(DialogTest, SaveAsksBeforeReplacingAFile) {
    {
        Host host;
        host.Show();
        SetUpSave(*host.cdlsave, "Example.url");
        forms::testing::ExpectModal([&](forms::Form& dlg) {
            forms::testing::ExpectModal([&](forms::Form& box) {
                auto* prompt = dynamic_cast<forms::Label*>(box.FindControl("lblPrompt"));
                EXPECT_EQ(prompt->Caption(),
                          "C:\\Shortcuts\\Example.url already exists.\nDo you want to replace it?");
                // Answering No to the replace question leaves the dialog open.
                Key('N');
            });
            Key(win::VK_RETURN);
            EXPECT_TRUE(dlg.Visible());
            // Each Enter on an existing name asks again, so the second box's callback is
            // registered before the second Enter.
            forms::testing::ExpectModal([&](forms::Form& box) { Click(box.FindControl("cmdYes")); });
            Key(win::VK_RETURN);
        });
        EXPECT_TRUE(host.cdlsave->ShowSave().Ok());
        EXPECT_EQ(host.cdlsave->FileName(), "C:\\Shortcuts\\Example.url");
        host.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(DialogTest, AFullPathIsTakenAsItStands) {
    {
        Host host;
        host.Show();
        SetUpSave(*host.cdlsave, "Example");
        forms::testing::ExpectModal([&](forms::Form&) {
            SelectAllAndType("c:\\windows\\desktop\\New Shortcut");
            Key(win::VK_RETURN);
        });
        EXPECT_TRUE(host.cdlsave->ShowSave().Ok());
        // The path keeps the case it was typed in, and the save is accepted without the folder
        // having to exist under the test drive.
        EXPECT_EQ(host.cdlsave->FileName(), "c:\\windows\\desktop\\New Shortcut");
        host.Unload();
    }
    ExpectNothingLeft();
}

TEST_F(DialogTest, BrowsingFoldersAndDrives) {
    {
        Host host;
        host.Show();
        SetUpOpen(*host.cdlload);
        // This overrides the start folder that SetUpOpen set, so the folder list shows the windows
        // folder.
        host.cdlload->SetInitDir("c:\\windows");
        forms::testing::ExpectModal([&](forms::Form& dlg) {
            // C:\, windows, then its folders: the desktop shows among them.
            forms::ListBox* folders = Folders(dlg);
            ASSERT_EQ(folders->ListCount(), 4);
            EXPECT_EQ(folders->List(0), "C:\\");
            EXPECT_EQ(folders->List(2), "desktop");
            // Double-clicking a folder entry moves into it, and the file list refills with that
            // folder's filtered files.
            DoubleClick(folders->ItemScreenRect(2));
            EXPECT_EQ(Path(dlg), "C:\\windows\\desktop");
            ASSERT_EQ(Files(dlg)->ListCount(), 1);
            EXPECT_EQ(Files(dlg)->List(0), "OnDesk.url");
            // Typing a folder's name goes into it.
            Click(NameBox(dlg));
            SelectAllAndType("c:\\shortcuts");
            Key(win::VK_RETURN);
            EXPECT_EQ(Path(dlg), "C:\\Shortcuts");
            // After moving into a typed folder the name box is emptied, so the next typed text
            // starts fresh.
            EXPECT_EQ(NameBox(dlg)->Text(), "");
            // A wildcard pattern lists other files.
            Type("*.txt");
            Key(win::VK_RETURN);
            ASSERT_EQ(Files(dlg)->ListCount(), 1);
            EXPECT_EQ(Files(dlg)->List(0), "notes.txt");
            // The drive list goes to Z:, the root of the file system.
            auto* drives = dynamic_cast<forms::ComboBox*>(dlg.FindControl("cboDrive"));
            ASSERT_TRUE(drives);
            Click(drives);
            ASSERT_TRUE(drives->DroppedDown());
            win::RECT z;
            // Item 1 of the drive combo is Z:; its rectangle is read only while the list is
            // dropped down.
            ASSERT_TRUE(drives->ItemScreenRect(1, &z));
            Click(z);
            EXPECT_FALSE(drives->DroppedDown());
            EXPECT_EQ(Path(dlg), "Z:\\");
            // A folder given relative to the current one, Z:\ here.
            Click(NameBox(dlg));
            // Dropping the leading '/' makes the temporary path relative to Z:\, which the test
            // expects to map to the root of the file system; the forward slashes typed here come
            // back as backslashes in the label.
            SelectAllAndType(root_.string().substr(1) + "/c/Shortcuts/Sub");
            Key(win::VK_RETURN);
            std::string expected = "Z:\\" + root_.string().substr(1) + "\\c\\Shortcuts\\Sub";
            // The expected path is built from the same string with its slashes turned into
            // backslashes to match the label.
            std::replace(expected.begin(), expected.end(), '/', '\\');
            EXPECT_EQ(Path(dlg), expected);
            SelectAllAndType("c:\\shortcuts\\example.url");
            Key(win::VK_RETURN);
        });
        EXPECT_TRUE(host.cdlload->ShowOpen().Ok());
        // The accepted file name keeps the lower case it was typed in, not the spelling on disk.
        EXPECT_EQ(host.cdlload->FileName(), "c:\\shortcuts\\example.url");
        host.Unload();
    }
    ExpectNothingLeft();
}

}  // namespace
