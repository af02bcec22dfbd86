// "linkquill --open": the link of a shortcut goes to the browser (a recording stand-in for
// xdg-open here) for web, ftp and mail addresses only; anything else starts nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "OpenLink.h"
#include "RecordingOpener.h"

namespace {
namespace fs = std::filesystem;

// One shortcut file: its bytes are written unchanged, and `opened` is the single argument the
// opener must receive.
struct OpenCase {
    const char* name;
    std::string bytes;
    std::string opened;  // what the browser is given; empty when refused
};

// Most cases prepend this section header with Windows line endings.
const std::string kHead = "[InternetShortcut]\r\n";

TEST(OpenLink, OpensWebFtpAndMailAddressesAndNothingElse) {
    const OpenCase cases[] = {
        {"http", kHead + "URL=http://example.org/a,b\r\n", "http://example.org/a,b"},
        {"https", "[{000214A0-0000-0000-C000-000000000046}]\nProp3=19,11\n[InternetShortcut]\n"
                  "IDList=\nURL=https://www.example.org/\nIconIndex=13\n",
         "https://www.example.org/"},
        {"ftp", kHead + "url = FTP://files.example.org/pub\r\n", "FTP://files.example.org/pub"},
        {"mailto", kHead + "URL=mailto:ann@example.org\r\n", "mailto:ann@example.org"},
        // Outside ASCII the address is escaped, so the ANSI call carries it whole.
        {"wide", kHead + "URL=https://example.org/?\r\n[InternetShortcut.W]\r\n"
                         "URL=https://example.org/+Z3E-\r\n",
         "https://example.org/%E6%9D%B1"},
        {"file", kHead + "URL=file:///usr/bin/xterm\r\n", ""},
        {"javascript", kHead + "URL=javascript:alert(1)\r\n", ""},
        {"data", kHead + "URL=data:text/html,<script>alert(1)</script>\r\n", ""},
        {"custom", kHead + "URL=steam://run/1\r\n", ""},
        {"noScheme", kHead + "URL=/usr/bin/xterm\r\n", ""},
        {"noHost", kHead + "URL=http:///etc/passwd\r\n", ""},
        {"control", kHead + "URL=http://example.org/\x1b]0;x\x07\r\n", ""},
        {"c1Control", "\xEF\xBB\xBF" + kHead + "URL=http://example.org/\xC2\x9B" "1m\r\n", ""},
        {"tooLong", kHead + "URL=http://example.org/" + std::string(2048, 'a') + "\r\n", ""},
        {"notAShortcut", "[DEFAULT]\r\nBASEURL=http://example.org/\r\n", ""},
        {"empty", "", ""},
    };
    shelltest::RecordingOpener opener("openlink");
    const fs::path dir = opener.Dir() / "files";
    fs::create_directories(dir);
    std::vector<std::string> expected;
    // Every case writes name.url, calls OpenLink with a reporter that collects messages, and
    // captures stderr at the same time.
    for (const OpenCase& c : cases) {
        const fs::path file = dir / (std::string(c.name) + ".url");
        std::ofstream(file, std::ios::binary) << c.bytes;
        std::vector<std::string> told;
        testing::internal::CaptureStderr();
        const int status = linkquill::OpenLink(file.string(), [&](const std::string& m) { told.push_back(m); });
        const std::string err = testing::internal::GetCapturedStderr();
        // A refusal returns 1 with exactly one message, and that message and the file's path both
        // reach stderr.
        if (c.opened.empty()) {
            EXPECT_EQ(status, 1) << c.name;
            ASSERT_EQ(told.size(), 1u) << c.name;
            EXPECT_NE(err.find(told[0]), std::string::npos) << c.name << ": " << err;
            EXPECT_NE(err.find(file.string()), std::string::npos) << c.name << ": " << err;
        } else {
            // An accepted link returns 0 and reports nothing; its address is expected among the
            // opener's runs.
            EXPECT_EQ(status, 0) << c.name << ": " << err;
            EXPECT_TRUE(told.empty()) << c.name;
            expected.push_back(c.opened);
        }
    }
    // A file that does not exist is refused too, with an empty reporter.
    EXPECT_EQ(linkquill::OpenLink((dir / "missing.url").string(), {}), 1);

    // Each allowed link started the opener once with just the address; nothing else ran.
    std::vector<shelltest::OpenerRun> runs = opener.WaitForRuns(expected.size());
    std::vector<std::string> opened;
    for (const auto& run : runs) {
        // The opener gets the address as its only argument.
        ASSERT_EQ(run.args.size(), 1u);
        opened.push_back(run.args[0]);
    }
    std::sort(opened.begin(), opened.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(opened, expected);
}

}  // namespace
