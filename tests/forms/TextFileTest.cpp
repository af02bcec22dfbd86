/*
 * Tests the forms text reader and writer: TextInput splits raw bytes into fields under the rules
 * in the case table, and TextOutput writes quoted fields to paths given in drive-letter form. The
 * on-disk fixture points LQ_DRIVE_C at a fresh temporary folder for each process, so "c:\..."
 * paths resolve beneath it, and removes that folder afterwards. The write tests require that Close
 * reports failure, and that a failed Close leaves the earlier file as it was with nothing else in
 * the folder.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "forms/TextFile.h"

namespace {
namespace fs = std::filesystem;
using forms::TextInput;
using forms::TextOutput;

// Reads until the first error, which is how the end of input shows; fields read before it are
// kept, and its number goes to *error when one is given. For example, "" yields no fields and
// kErrInputPastEnd.
std::vector<std::string> AllFields(std::string bytes, int* error = nullptr) {
    TextInput in = TextInput::FromBytes(std::move(bytes));
    std::vector<std::string> out;
    for (;;) {
        std::string f;
        const core::Error e = in.ReadField(&f);
        if (e) {
            if (error) *error = e.Number();
            break;
        }
        out.push_back(f);
    }
    return out;
}

TEST(TextInput, ReadsFieldsByTheSequentialInputRules) {
    struct Case {
        std::string bytes;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"[InternetShortcut]\r\nURL=http://host\r\n", {"[InternetShortcut]", "URL=http://host"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},                   // every kind of line end
        {"URL=http://host/a,b\r\n", {"URL=http://host/a", "b"}},  // a comma ends a field
        {"   lead\r\n", {"lead"}},                                 // leading spaces skipped
        {"\"c:\\windows\\desktop\"\r\n", {"c:\\windows\\desktop"}},
        {"\"a,b\",c\r\n", {"a,b", "c"}},                          // quotes keep commas
        {"\"quoted\"junk,next", {"quoted", "next"}},              // text after the quote dropped
        {"\"open to the end", {"open to the end"}},
        {"\"\"\r\n", {""}},
        {"caf\xE9\r\n", {"caf\xC3\xA9"}},                         // ANSI in, UTF-8 out
    };
    // Streaming c.bytes names the input whose fields differ.
    for (const Case& c : cases) EXPECT_EQ(AllFields(c.bytes), c.fields) << c.bytes;
}

TEST(TextInput, AskingPastTheEndFails) {
    int error = 0;
    EXPECT_TRUE(AllFields("", &error).empty());
    EXPECT_EQ(error, core::kErrInputPastEnd);
    error = 0;
    EXPECT_EQ(AllFields("[InternetShortcut]\r\n", &error).size(), 1u);
    EXPECT_EQ(error, core::kErrInputPastEnd);
}

// Eof turns true only once the last field has been read: after "one" a field remains, so Eof is
// still false.
TEST(TextInput, EndOfFileAfterTheLastRecord) {
    TextInput in = TextInput::FromBytes("\"one\"\r\n\"two\"\r\n");
    std::string f;
    EXPECT_FALSE(in.ReadField(&f));
    EXPECT_FALSE(in.Eof());
    EXPECT_FALSE(in.ReadField(&f));
    EXPECT_EQ(f, "two");
    EXPECT_TRUE(in.Eof());
}

class TextFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test runs apart, and remove_all clears anything left by an
        // earlier run with the same id.
        root_ = fs::temp_directory_path() / ("lq-textfile-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "windows");
        // Overwrite is set so an inherited LQ_DRIVE_C cannot send the tests to another folder.
        setenv("LQ_DRIVE_C", root_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root_); }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    fs::path root_;
};

TEST_F(TextFileOnDisk, WritesExactBytesAndReadsThemBack) {
    auto out = TextOutput::Open("c:\\windows\\lkquill.ini");
    ASSERT_TRUE(out.Ok());
    out->WriteQuoted("c:\\windows\\desktop");
    ASSERT_FALSE(out->Close());
    EXPECT_EQ(Read(root_ / "windows" / "lkquill.ini"), "\"c:\\windows\\desktop\"\r\n");

    // A path differing only in case must reach the file just written.
    auto in = TextInput::Open("C:\\Windows\\LKQUILL.INI");
    ASSERT_TRUE(in.Ok());
    std::string f;
    EXPECT_FALSE(in->ReadField(&f));
    EXPECT_EQ(f, "c:\\windows\\desktop");
}

TEST_F(TextFileOnDisk, ReportsMissingFilesAndFolders) {
    EXPECT_EQ(TextInput::Open("c:\\windows\\absent.url").GetError().Number(), core::kErrFileNotFound);
    EXPECT_EQ(TextOutput::Open("c:\\nowhere\\a.url").GetError().Number(), core::kErrPathNotFound);
    // An existing folder opened as a file for writing.
    EXPECT_EQ(TextOutput::Open("c:\\windows").GetError().Number(), core::kErrPermissionDenied);
}

TEST_F(TextFileOnDisk, AFailedWriteLeavesTheOldFile) {
    const fs::path file = root_ / "windows" / "a.url";
    std::ofstream(file, std::ios::binary) << "old";
    auto out = TextOutput::Open("c:\\windows\\a.url");
    ASSERT_TRUE(out.Ok());
    out->Print("new contents, longer than the limit");

    // A file size limit makes the write fail part-way, as a full disk would (root included).
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit tiny = old;
    tiny.rlim_cur = 4;
    // With SIGXFSZ ignored, writing past the limit returns an error instead of ending the test
    // process.
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    // The limit is set after Open and Print, so only the writing done by Close meets it, and it is
    // lifted again straight after.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const core::Error e = out->Close();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_NE(e.Number(), 0);
    EXPECT_EQ(Read(file), "old");
    int files = 0;
    // Counts every entry; a second entry would be a temporary file left by the failed Close.
    for (const auto& entry : fs::directory_iterator(root_ / "windows")) (void)entry, ++files;
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}

}  // namespace
