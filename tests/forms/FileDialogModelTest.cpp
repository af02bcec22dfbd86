/*
 * Tests the file dialog model and its filter helpers. Filter parsing, case-blind wildcard matching
 * and folder normalization are tested as plain functions. The dialog tests build a throwaway tree
 * in the temp folder and point LQ_DRIVE_C, HOME and XDG_CONFIG_HOME at it, so the model's drive C
 * and the user's desktop resolve inside that tree. Each dialog test builds a FileDialogModel from
 * options made by Open or Save. It then checks the folder the model lands in, the folder rows and
 * files it lists, and the Outcome that Accept returns for typed text. The fixture restores the
 * environment and deletes the tree after every test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/FileDialogModel.h"

namespace {
namespace fs = std::filesystem;
using forms::FileDialogModel;
using Outcome = FileDialogModel::Outcome;

// Drive C in a fresh folder, with the desktop elsewhere, as a user's machine has them.
class DialogFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test's name, so separate runs and separate
        // tests get their own trees. The remove_all that follows clears anything an earlier run
        // left behind.
        root_ = fs::temp_directory_path() /
                ("lq_dialog_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        driveC_ = root_ / "drive_c";
        home_ = root_ / "home";
        // favorites is the only real subfolder of windows. The later test also expects a desktop
        // row there, and that row can only come from the model.
        fs::create_directories(driveC_ / "windows" / "favorites");
        fs::create_directories(driveC_ / "Shortcuts" / "Sub");
        fs::create_directories(home_ / "Desktop");
        fs::create_directories(home_ / ".config");
        // Two .url files that differ in case, a .txt and a dot-prefixed .url give the listing a
        // match, a case-blind match, a non-match and a hidden name. The expected listing leaves
        // out the hidden name and orders apple.URL before Example.url.
        Touch(driveC_ / "Shortcuts" / "Example.url");
        Touch(driveC_ / "Shortcuts" / "apple.URL");
        Touch(driveC_ / "Shortcuts" / "notes.txt");
        Touch(driveC_ / "Shortcuts" / ".hidden.url");
        Touch(home_ / "Desktop" / "OnDesk.url");
        // Set records each variable's previous value before overwriting it, so TearDown can put it
        // back.
        Set("LQ_DRIVE_C", driveC_.string());
        Set("HOME", home_.string());
        Set("XDG_CONFIG_HOME", (home_ / ".config").string());
    }
    void TearDown() override {
        // An empty saved value stands for a variable that was unset, so that variable is removed
        // rather than set to an empty string.
        for (auto& [name, value] : saved_) {
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        fs::remove_all(root_);
    }
    void Set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? old : "");
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // The temporary stream writes one byte and closes at the end of the statement, so the file is
    // on disk before any model lists it.
    static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }

    // Builds Open options with one description|pattern pair. flags is passed through as given, and
    // the loose dialog below passes 0 in place of the default.
    static FileDialogModel::Options Open(std::string initDir, long flags = 4100) {
        FileDialogModel::Options o;
        o.kind = FileDialogModel::Kind::Open;
        o.initDir = std::move(initDir);
        o.filter = "Internet Shortcuts|*.url";
        o.filterIndex = 1;
        o.flags = flags;
        return o;
    }
    static FileDialogModel::Options Save(std::string initDir, std::string name) {
        // Save reuses Open's filter. The fileName it sets becomes the offered name, and with an
        // empty initDir a full path in it also picks the start folder.
        FileDialogModel::Options o = Open(std::move(initDir), 6);
        o.kind = FileDialogModel::Kind::Save;
        o.fileName = std::move(name);
        return o;
    }

    // driveC_ and home_ are the folders the environment variables point at, both inside root_.
    fs::path root_, driveC_, home_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(FileFilter, ParsesPairsAndPatternLists) {
    // The trailing "Dangling" has no pattern part and is dropped. Pattern lists split on ';' with
    // the spaces trimmed.
    const auto f = forms::ParseFilter("Internet Shortcuts|*.url|Text|*.txt; *.ini|Dangling");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].description, "Internet Shortcuts");
    EXPECT_EQ(f[0].patterns, std::vector<std::string>{"*.url"});
    EXPECT_EQ(f[1].patterns, (std::vector<std::string>{"*.txt", "*.ini"}));
    EXPECT_TRUE(forms::ParseFilter("").empty());
}

TEST(FileFilter, WildcardsMatchWithoutRegardToCase) {
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // A pattern with many stars against a long run of a's and no final c must fail. An empty
    // pattern matches nothing, while "*" matches even the empty name.
    const Case cases[] = {
        {"Example.url", "*.url", true},   {"apple.URL", "*.url", true},
        {"Example.url.txt", "*.url", false}, {"README", "*.*", true},
        {"a.b", "?.b", true},             {"ab.b", "?.b", false},
        {"x.url", "*.u*l", true},         {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*c", false},
        {"", "*", true},                  {"name", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(forms::MatchesPattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

TEST(FileFilter, NormalizesFolders) {
    // Drive letters are upper-cased and either slash becomes a backslash. "." and ".." are folded,
    // and ".." cannot climb above the drive root. A trailing separator is dropped except at the
    // root. Text without a letter-colon drive gives an empty string.
    EXPECT_EQ(forms::NormalizeFolder("c:\\windows\\.\\x\\..\\desktop\\"), "C:\\windows\\desktop");
    EXPECT_EQ(forms::NormalizeFolder("z:/tmp//a"), "Z:\\tmp\\a");
    EXPECT_EQ(forms::NormalizeFolder("C:\\..\\.."), "C:\\");
    EXPECT_EQ(forms::NormalizeFolder("windows"), "");
    EXPECT_EQ(forms::NormalizeFolder("1:\\x"), "");
}

TEST_F(DialogFolders, StartsInInitDirAndListsFoldersAndMatchingFiles) {
    // The folder comes back spelt as on disk even though the options were lower case. The rows are
    // the drive, each open folder down to the current one, then its subfolders one indent deeper.
    FileDialogModel m(Open("c:\\shortcuts"));
    EXPECT_EQ(m.Folder(), "C:\\Shortcuts");  // spelt as on disk
    EXPECT_EQ(m.Files(), (std::vector<std::string>{"apple.URL", "Example.url"}));
    const auto& rows = m.FolderRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "C:\\");
    EXPECT_TRUE(rows[1].open);
    EXPECT_EQ(rows[1].label, "Shortcuts");
    EXPECT_EQ(rows[2].label, "Sub");
    EXPECT_EQ(rows[2].indent, 2);
    EXPECT_FALSE(rows[2].open);
    EXPECT_EQ(rows[2].path, "C:\\Shortcuts\\Sub");
    EXPECT_EQ(m.DriveIndex(), 0);
}

TEST_F(DialogFolders, TheDesktopShowsUnderWindowsAndMapsToTheUsersDesktop) {
    // Collecting only closed rows drops the drive and the open windows row. Navigating to desktop
    // lists the home Desktop's files, not anything under drive C.
    FileDialogModel m(Open("c:\\windows"));
    std::vector<std::string> labels;
    for (const auto& r : m.FolderRows())
        if (!r.open) labels.push_back(r.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"desktop", "favorites"}));
    ASSERT_TRUE(m.Navigate("desktop"));
    EXPECT_EQ(m.Folder(), "C:\\windows\\desktop");
    EXPECT_EQ(m.Files(), std::vector<std::string>{"OnDesk.url"});
}

TEST_F(DialogFolders, MissingInitDirFallsBackAndDrivesSwitch) {
    // The exact fallback folder is not checked, only that there is one. Drive index 0 is C: and 1
    // is Z:.
    FileDialogModel m(Open("x:\\nowhere"));
    EXPECT_FALSE(m.Folder().empty());  // the current folder, wherever that maps
    ASSERT_TRUE(m.SetDrive(0));
    ASSERT_TRUE(m.SetDrive(1));
    EXPECT_EQ(m.Folder(), "Z:\\");
    EXPECT_EQ(m.DriveIndex(), 1);
    ASSERT_TRUE(m.SetDrive(0));
    EXPECT_EQ(m.Folder(), "C:\\");
    // A failed Navigate leaves the folder where it was.
    EXPECT_FALSE(m.Navigate("no such folder"));
    EXPECT_EQ(m.Folder(), "C:\\");
}

TEST_F(DialogFolders, AcceptOnTheOpenDialog) {
    FileDialogModel m(Open("C:\\Shortcuts"));
    struct Case {
        const char* typed;
        Outcome::Kind kind;
        const char* path;     // for Done
        const char* message;  // start of the message
    };
    // Blank input does nothing. A bare name is joined to the current folder and kept as typed,
    // case included, and a full path is returned exactly as typed. A missing file, a missing drive
    // or folder, and a name containing '|' each give a message that begins with the path.
    const Case cases[] = {
        {"   ", Outcome::Nothing, "", ""},
        {"Example.url", Outcome::Done, "C:\\Shortcuts\\Example.url", ""},
        {"example.URL", Outcome::Done, "C:\\Shortcuts\\example.URL", ""},  // as typed
        {"Example", Outcome::Message, "", "C:\\Shortcuts\\Example\nFile not found."},
        {"c:\\windows\\desktop\\OnDesk.url", Outcome::Done, "c:\\windows\\desktop\\OnDesk.url", ""},
        {"Q:\\x.url", Outcome::Message, "", "Q:\\x.url\nPath does not exist."},
        {"C:\\nowhere\\x.url", Outcome::Message, "", "C:\\nowhere\\x.url\nPath does not exist."},
        {"a|b.url", Outcome::Message, "", "a|b.url\nThe file name is not valid."},
    };
    for (const Case& c : cases) {
        const Outcome o = m.Accept(c.typed);
        EXPECT_EQ(o.kind, c.kind) << c.typed;
        if (c.kind == Outcome::Done) {
            EXPECT_EQ(o.path, c.path) << c.typed;
        }
        // rfind at position 0 is a prefix test, so an empty expected message always passes. The
        // folder check shows Accept with a file name does not move the dialog.
        EXPECT_EQ(o.message.rfind(c.message, 0), 0u) << c.typed << ": " << o.message;
        EXPECT_EQ(m.Folder(), "C:\\Shortcuts");
    }
    // Without the must-exist flag a missing file is accepted.
    FileDialogModel loose(Open("C:\\Shortcuts", 0));
    EXPECT_EQ(loose.Accept("Example").kind, Outcome::Done);
}

TEST_F(DialogFolders, AcceptNavigatesAndRefilters) {
    FileDialogModel m(Open("C:\\Shortcuts"));
    // A subfolder name, matched without regard to case, or ".." navigates. A wildcard replaces the
    // filter, and one with a folder part moves there first.
    EXPECT_EQ(m.Accept("sub").kind, Outcome::Navigated);
    EXPECT_EQ(m.Folder(), "C:\\Shortcuts\\Sub");
    EXPECT_EQ(m.Accept("..").kind, Outcome::Navigated);
    EXPECT_EQ(m.Folder(), "C:\\Shortcuts");
    EXPECT_EQ(m.Accept("*.txt").kind, Outcome::Refiltered);
    EXPECT_EQ(m.Files(), std::vector<std::string>{"notes.txt"});
    EXPECT_EQ(m.Accept("c:\\windows\\desktop\\*.*").kind, Outcome::Refiltered);
    EXPECT_EQ(m.Folder(), "C:\\windows\\desktop");
    EXPECT_EQ(m.Files(), std::vector<std::string>{"OnDesk.url"});
    // Choosing a filter index brings back that pair's patterns after the typed *.* replaced them.
    m.SetFilterIndex(0);
    EXPECT_EQ(m.Patterns(), std::vector<std::string>{"*.url"});
}

TEST_F(DialogFolders, SaveOffersTheNameAndAsksBeforeReplacing) {
    FileDialogModel m(Save("C:\\Shortcuts", "Example.url"));
    EXPECT_EQ(m.InitialName(), "Example.url");
    // On a Save dialog an existing file asks for confirmation instead of finishing. "Example" does
    // not exist, so it finishes at once.
    Outcome o = m.Accept(m.InitialName());
    EXPECT_EQ(o.kind, Outcome::ConfirmOverwrite);
    EXPECT_EQ(o.path, "C:\\Shortcuts\\Example.url");
    EXPECT_EQ(o.message, "C:\\Shortcuts\\Example.url already exists.\nDo you want to replace it?");
    o = m.Accept("Example");  // no extension is added
    EXPECT_EQ(o.kind, Outcome::Done);
    EXPECT_EQ(o.path, "C:\\Shortcuts\\Example");

    // A full file name opens in its folder when no start folder is given.
    FileDialogModel byName(Save("", "C:\\Shortcuts\\Sub\\New.url"));
    // With an empty initDir, the folder part of the full file name becomes the start folder and
    // only the leaf name is offered.
    EXPECT_EQ(byName.Folder(), "C:\\Shortcuts\\Sub");
    EXPECT_EQ(byName.InitialName(), "New.url");
}

}  // namespace
