#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "core/Files.h"

namespace {
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lq-files-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
        return names;
    }
    static mode_t Mode(const fs::path& p) {
        struct stat st {};
        stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    fs::path dir_;
};

TEST_F(FilesTest, SavesReplaceTheFileALinkNamesAndKeepItsMode) {
    // A new file, an existing one with its own mode, and one reached through two links.
    EXPECT_FALSE(core::WriteFileAtomically((dir_ / "new.url").string(), "fresh"));
    EXPECT_EQ(Read(dir_ / "new.url"), "fresh");

    Write(dir_ / "kept.url", "old");
    chmod((dir_ / "kept.url").c_str(), 0640);
    EXPECT_FALSE(core::WriteFileAtomically((dir_ / "kept.url").string(), "new"));
    EXPECT_EQ(Read(dir_ / "kept.url"), "new");
    EXPECT_EQ(Mode(dir_ / "kept.url"), 0640u);

    fs::create_directories(dir_ / "real");
    Write(dir_ / "real" / "target.url", "old");
    chmod((dir_ / "real" / "target.url").c_str(), 0600);
    fs::create_symlink("real/target.url", dir_ / "middle.url");
    fs::create_symlink(dir_ / "middle.url", dir_ / "link.url");
    EXPECT_FALSE(core::WriteFileAtomically((dir_ / "link.url").string(), "through"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.url"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "middle.url"));
    EXPECT_EQ(Read(dir_ / "real" / "target.url"), "through");
    EXPECT_EQ(Mode(dir_ / "real" / "target.url"), 0600u);

    // Nothing else was left in either folder.
    EXPECT_EQ(Names(), (std::set<std::string>{"kept.url", "link.url", "middle.url", "new.url", "real"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);
}

// What cannot be saved over is refused with the host's error and left exactly as it was: a file
// without any write permission bit (refused for root too), a folder, a FIFO (never opened, so
// the save cannot block), a link loop.
TEST_F(FilesTest, RefusedSavesLeaveTheTargetAlone) {
    Write(dir_ / "locked.url", "old");
    chmod((dir_ / "locked.url").c_str(), 0444);
    fs::create_directories(dir_ / "folder.url");
    ASSERT_EQ(mkfifo((dir_ / "fifo.url").c_str(), 0600), 0);
    fs::create_symlink("loop2.url", dir_ / "loop1.url");
    fs::create_symlink("loop1.url", dir_ / "loop2.url");
    const struct {
        const char* name;
        int error;
    } cases[] = {
        {"locked.url", core::kErrPermissionDenied},
        {"folder.url", core::kErrPermissionDenied},
        {"fifo.url", core::kErrPermissionDenied},
        {"loop1.url", core::kErrDeviceIO},
        {"missing/x.url", core::kErrPathNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::WriteFileAtomically((dir_ / c.name).string(), "new").Number(), c.error) << c.name;
    }
    EXPECT_EQ(Read(dir_ / "locked.url"), "old");
    EXPECT_EQ(Mode(dir_ / "locked.url"), 0444u);
    EXPECT_TRUE(fs::is_directory(dir_ / "folder.url"));
    EXPECT_TRUE(fs::is_fifo(dir_ / "fifo.url"));
    EXPECT_EQ(Names(), (std::set<std::string>{"fifo.url", "folder.url", "locked.url", "loop1.url", "loop2.url"}));
}

// Saves killed with SIGKILL at random moments leave the old file or the new one, whole; any
// temporary file a kill left is gone after the next save into that folder, while one that
// belongs to a process still running is left to it.
TEST_F(FilesTest, AKilledSaveLeavesAWholeFileAndNoTemporaryAfterTheNextSave) {
    const std::string a(1 << 20, 'a'), b(1 << 20, 'b');
    const fs::path file = dir_ / "big.url";
    Write(file, a);
    for (int round = 0; round < 20; ++round) {
        const pid_t kid = fork();
        ASSERT_GE(kid, 0);
        if (kid == 0) {
            for (int i = 0;; ++i) (void)core::WriteFileAtomically(file.string(), i % 2 ? a : b);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 700 * round));
        kill(kid, SIGKILL);
        int status = 0;
        waitpid(kid, &status, 0);
        const std::string now = Read(file);
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
    }
    // An orphan as a kill between naming and renaming leaves it (its process is gone), and a
    // temporary file of a save that is still running (this process's parent).
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string orphan = ".big.url.~lqsave" + std::to_string(gone) + "-abcdef";
    const std::string running = ".big.url.~lqsave" + std::to_string(getppid()) + "-abcdef";
    Write(dir_ / orphan, "partial");
    Write(dir_ / running, "partial");
    Write(dir_ / ".big.url.~lqsave-notours", "someone else's");
    EXPECT_FALSE(core::WriteFileAtomically(file.string(), "final"));
    EXPECT_EQ(Read(file), "final");
    EXPECT_EQ(Names(), (std::set<std::string>{"big.url", running, ".big.url.~lqsave-notours"}));
}

TEST_F(FilesTest, ReadsRegularFilesUpToTheirCapOnly) {
    Write(dir_ / "small", "12345");
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(*core::ReadRegularFile((dir_ / "small").string(), 5), "12345");
    EXPECT_EQ(core::ReadRegularFile((dir_ / "small").string(), 4).GetError().Number(), core::kErrOutOfMemory);
    for (const std::string& path : {(dir_ / "fifo").string(), dir_.string(), std::string("/dev/zero"),
                                   (dir_ / "absent").string()}) {
        EXPECT_EQ(core::ReadRegularFile(path, 1 << 20).GetError().Number(), core::kErrFileNotFound) << path;
    }
}

}  // namespace
