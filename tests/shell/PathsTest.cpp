/*
 * Tests the shell's mapping between Windows-style paths and host paths. SetUp builds a private
 * tree under the temp directory. It points HOME, XDG_CONFIG_HOME and LQ_DRIVE_C into that tree, so
 * every test sees a fake home with a Desktop and a drive C holding Windows/Favorites. The tests
 * then check ToHostPath on drive and special-folder names, DesktopDir against a user-dirs.dirs
 * file, and ToWindowsPath going back the other way.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/Paths.h"

namespace {
namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent test processes apart, and remove_all clears what a
        // crashed earlier run left behind.
        root_ = fs::temp_directory_path() / ("lq-paths-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "home" / "Desktop");
        fs::create_directories(root_ / "c" / "Windows" / "Favorites");
        // The expected paths below are all built from root_, so they hold only while these
        // variables point into it.
        setenv("HOME", (root_ / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root_ / "home" / ".config").c_str(), 1);
        setenv("LQ_DRIVE_C", (root_ / "c").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(PathsTest, MapsDrivesAndSpecialFolders) {
    const std::string c = (root_ / "c").string();
    const std::string desk = (root_ / "home" / "Desktop").string();
    struct Case {
        const char* windows;
        std::string host;
    };
    // The two ".." steps in "c:\a\..\..\b" climb past the drive root, and the expected result is c
    // + "/b": the path stays inside drive C. Z: stands for the host root, so "Z:\tmp\x" is
    // "/tmp/x".
    const Case cases[] = {
        {"c:\\windows\\desktop\\Example.url", desk + "/Example.url"},
        {"C:\\WINDOWS\\DESKTOP", desk},
        // Existing folders are found whatever the case; new names keep theirs.
        {"c:\\windows\\favorites\\New.url", c + "/Windows/Favorites/New.url"},
        {"c:\\windows\\lkquill.ini", c + "/Windows/lkquill.ini"},
        {"c:\\a\\..\\..\\b", c + "/b"},
        {"Z:\\tmp\\x", "/tmp/x"},
    };
    for (const Case& k : cases) {
        const auto host = shell::ToHostPath(k.windows);
        ASSERT_TRUE(host.has_value()) << k.windows;
        EXPECT_EQ(*host, k.host) << k.windows;
    }
    // q: is a drive letter that nothing maps, so no host path is returned.
    EXPECT_FALSE(shell::ToHostPath("q:\\nowhere").has_value());
}

TEST_F(PathsTest, DesktopFollowsUserDirs) {
    fs::create_directories(root_ / "home" / ".config");
    // $HOME in the file is expected to expand to root_/home, and the comment line must be skipped.
    std::ofstream(root_ / "home" / ".config" / "user-dirs.dirs")
        << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    EXPECT_EQ(shell::DesktopDir(), (root_ / "home" / "Schreibtisch").string());
}

TEST_F(PathsTest, HostPathsShowAsWindowsPaths) {
    // The reverse mapping gives the host Desktop its special-folder spelling, in lower case.
    EXPECT_EQ(shell::ToWindowsPath((root_ / "home" / "Desktop" / "a.url").string()),
              "C:\\windows\\desktop\\a.url");
    EXPECT_EQ(shell::ToWindowsPath((root_ / "c" / "Windows").string()), "C:\\Windows");
    // The drive root keeps its trailing backslash, as does "/" under Z: below.
    EXPECT_EQ(shell::ToWindowsPath((root_ / "c").string()), "C:\\");
    EXPECT_EQ(shell::ToWindowsPath("/usr/share"), "Z:\\usr\\share");
    EXPECT_EQ(shell::ToWindowsPath("/"), "Z:\\");
}

}  // namespace
