/*
 * Tests win::ShellExecuteA, which passes addresses and documents to an external handler program
 * named by LQ_SHELL_OPENER. Each test that needs runs creates a RecordingOpener, which swaps in a
 * script recording the process id and exact arguments of every run. SetUp maps drive C to a temp
 * tree holding Docs/Note.txt and a file named "-rf". The tests check several things: each address
 * arrives as one unchanged argument, documents arrive as absolute host paths, refused requests
 * return Windows error codes and start nothing, a missing handler is no association, and the
 * handler is reaped without the caller waiting for it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "RecordingOpener.h"
#include "shell/Shell.h"

namespace {
namespace fs = std::filesystem;
using shelltest::OpenerRun;
using shelltest::RecordingOpener;

// Show command passed as ShellExecuteA's last argument.
constexpr int kShowNormal = 1;

class ShellExecuteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("lq_shellexec_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "c" / "Docs");
        std::ofstream(root_ / "c" / "Docs" / "Note.txt") << "note";
        std::ofstream(root_ / "c" / "Docs" / "-rf") << "a name like an option";
        ::setenv("LQ_DRIVE_C", (root_ / "c").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("LQ_DRIVE_C");
        fs::remove_all(root_);
    }

    // Wraps ShellExecuteA with no window and no parameters; verb defaults to "open".
    static win::HANDLE Open(const char* file, const char* directory = nullptr,
                            const char* verb = "open") {
        return win::ShellExecuteA(0, verb, file, nullptr, directory, kShowNormal);
    }

    fs::path root_;
};

TEST_F(ShellExecuteTest, AddressesReachTheHandlerAsOneUntouchedArgument) {
    RecordingOpener opener("addresses");
    // Spaces, quotes and shell syntax must arrive as written: no shell ever sees them.
    const std::string addresses[] = {
        "http://www.brackenway.example",
        "HTTPS://host.example/a b?q=\"x\"&y='z'",
        "ftp://files.example/pub;$(touch pwned)`id`|cat>out",
        "mailto:someone@host.example",
        "file:///tmp/a%20b.txt",
        "http://h\xE9.example",  // é in the ANSI code page
    };
    // A result above 32 means the request was accepted.
    for (const std::string& a : addresses) EXPECT_GT(Open(a.c_str()), 32u) << a;
    // The handler runs apart from the call and its runs can finish in any order, so the test waits
    // for the count and compares multisets.
    const auto runs = opener.WaitForRuns(std::size(addresses));
    ASSERT_EQ(runs.size(), std::size(addresses));
    std::multiset<std::string> seen;
    for (const OpenerRun& run : runs) {
        ASSERT_EQ(run.args.size(), 1u);
        seen.insert(run.args[0]);
    }
    // Every address but the last is expected unchanged. The last is written in the ANSI code page
    // and should arrive re-encoded as UTF-8.
    std::multiset<std::string> expected(std::begin(addresses), std::end(addresses) - 1);
    expected.insert("http://h\xC3\xA9.example");  // handed on as UTF-8
    EXPECT_EQ(seen, expected);
    // "pwned" would appear in the working directory only if a shell had run the command
    // substitution in the ftp address.
    EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(ShellExecuteTest, DocumentsAndFoldersOpenAsHostPaths) {
    RecordingOpener opener("documents");
    const std::string docs = (root_ / "c" / "Docs").string();
    struct Case {
        const char* file;
        const char* directory;
        const char* verb;
        std::string host;
    };
    // On disk the file is Note.txt, so "note.txt" and "docs" must be matched ignoring case. A null
    // verb acts as "open", and "explore" on a file still opens it. A relative file is resolved
    // against the directory argument, and ".." is folded away. "-rf" must come out as docs +
    // "/-rf".
    const Case cases[] = {
        {"C:\\docs\\note.txt", nullptr, "open", docs + "/Note.txt"},  // any letter case
        {"c:\\Docs", nullptr, nullptr, docs},
        {"note.txt", "C:\\DOCS", "open", docs + "/Note.txt"},
        {"C:\\Docs\\..\\Docs\\Note.txt", nullptr, "explore", docs + "/Note.txt"},
        // Always absolute, so a name cannot pass for one of the handler's options.
        {"-rf", "C:\\Docs", "open", docs + "/-rf"},
    };
    for (const Case& c : cases) EXPECT_GT(Open(c.file, c.directory, c.verb), 32u) << c.file;
    const auto runs = opener.WaitForRuns(std::size(cases));
    ASSERT_EQ(runs.size(), std::size(cases));
    std::multiset<std::string> seen, expected;
    // A run with no arguments counts as "", so the comparison fails instead of indexing past the
    // end.
    for (const OpenerRun& run : runs) seen.insert(run.args.empty() ? "" : run.args[0]);
    for (const Case& c : cases) expected.insert(c.host);
    EXPECT_EQ(seen, expected);
}

TEST_F(ShellExecuteTest, RefusedRequestsStartNothing) {
    RecordingOpener opener("refused");
    struct Case {
        const char* file;
        const char* directory;
        const char* verb;
        win::HANDLE code;
    };
    // javascript:, ms-settings: and the print verb have no association. Control characters
    // (newline, CR, DEL, a C1 byte, a leading tab), a bare scheme, and empty or null input count
    // as file not found. So does a missing file in an existing folder. A missing folder or an
    // unmapped drive letter is path not found, whether it is in the file or in the directory
    // argument.
    const Case cases[] = {
        {"javascript:alert(1)", nullptr, "open", win::SE_ERR_NOASSOC},
        {"ms-settings:display", nullptr, "open", win::SE_ERR_NOASSOC},
        {"http://host.example", nullptr, "print", win::SE_ERR_NOASSOC},
        {"http://host.example\n--help", nullptr, "open", win::SE_ERR_FNF},
        {"http://host.example\r", nullptr, "open", win::SE_ERR_FNF},
        {"mailto:a@b.example\x7f", nullptr, "open", win::SE_ERR_FNF},
        {"http://a\x81.example", nullptr, "open", win::SE_ERR_FNF},  // a C1 control
        {"\tC:\\Docs", nullptr, "open", win::SE_ERR_FNF},
        {"http:", nullptr, "open", win::SE_ERR_FNF},
        {"", nullptr, "open", win::SE_ERR_FNF},
        {nullptr, nullptr, "open", win::SE_ERR_FNF},
        {"C:\\Docs\\missing.txt", nullptr, "open", win::SE_ERR_FNF},
        {"C:\\Nowhere\\note.txt", nullptr, "open", win::SE_ERR_PNF},
        {"Q:\\note.txt", nullptr, "open", win::SE_ERR_PNF},
        {"note.txt", "C:\\Nowhere", "open", win::SE_ERR_PNF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Open(c.file, c.directory, c.verb), c.code) << (c.file ? c.file : "(null)");
    // One accepted request afterwards: it must be the only run recorded.
    ASSERT_GT(Open("http://last.example"), 32u);
    // Only one run may exist. A record left by any refused request would show up as a second run
    // or as other arguments.
    const auto runs = opener.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].args, std::vector<std::string>{"http://last.example"});
}

TEST_F(ShellExecuteTest, AMissingHandlerIsNoAssociation) {
    const char* old = std::getenv("LQ_SHELL_OPENER");
    // The value is copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = old ? old : "";
    // One absolute path that does not exist and one bare name that names no program.
    for (const char* opener : {"/nonexistent/opener", "lq-no-such-opener-program"}) {
        ::setenv("LQ_SHELL_OPENER", opener, 1);
        EXPECT_EQ(Open("http://host.example"), win::SE_ERR_NOASSOC) << opener;
    }
    if (old)
        ::setenv("LQ_SHELL_OPENER", saved.c_str(), 1);
    else
        ::unsetenv("LQ_SHELL_OPENER");
}

TEST_F(ShellExecuteTest, TheHandlerIsReapedWithoutBeingWaitedFor) {
    RecordingOpener opener("reaped");
    // A handler that outlives the call: the call returns while it still runs.
    const fs::path gate = opener.Dir() / "gate";
    const fs::path slow = opener.Dir() / "slow.sh";
    // slow.sh waits for the gate file and then execs opener.sh with the same arguments. The exec
    // keeps the process id, so the recorded pid is that of the process ShellExecuteA started.
    std::ofstream(slow) << "#!/bin/sh\nwhile [ ! -e '" << gate.string()
                        << "' ]; do sleep 0.01; done\n"
                        << "exec '" << (opener.Dir() / "opener.sh").string() << "' \"$@\"\n";
    fs::permissions(slow, fs::perms::owner_all);
    ::setenv("LQ_SHELL_OPENER", slow.c_str(), 1);
    ASSERT_GT(Open("http://slow.example"), 32u);
    // No run is recorded yet, so the call returned while the handler was still blocked on the
    // gate.
    EXPECT_TRUE(opener.Runs().empty());
    std::ofstream(gate) << "";
    const auto runs = opener.WaitForRuns(1);
    ASSERT_EQ(runs.size(), 1u);
    // Finished and reaped: no zombie is left in the process table.
    EXPECT_TRUE(RecordingOpener::WaitUntilReaped(runs[0].pid));
}

}  // namespace
