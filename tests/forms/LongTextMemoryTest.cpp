// What a long caption costs: a form's or a label's caption of megabytes, read from a form file,
// shown and painted, must cost a few times its size, not dozens (every laid-out character once
// kept twenty-odd bytes). Each case runs in a fresh process of this test binary, which reports
// its peak resident size to the parent.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FormsTestSupport.h"
#include "user/User.h"

namespace formstest {
namespace {

constexpr const char* kKindVariable = "LQ_LONG_TEXT_KIND";
constexpr const char* kSizeVariable = "LQ_LONG_TEXT_BYTES";
constexpr const char* kReportVariable = "LQ_LONG_TEXT_REPORT";

std::string FormWith(const std::string& kind, std::size_t bytes) {
    std::string words;
    words.reserve(bytes);
    while (words.size() < bytes) words += words.size() % 3 ? "word " : "Wide ";
    words.resize(bytes);
    const std::string caption = "\"" + words + "\"";
    std::string text = "Form f {\n ClientWidth = 4800\n ClientHeight = 3600\n";
    if (kind == "form") text += " Caption = " + caption + "\n";
    if (kind == "label")
        text += " Label l {\n  Width = 3000\n  Height = 2000\n  WordWrap = true\n  Caption = " +
                caption + "\n }\n";
    return text + "}\n";
}

// The case itself, run only in the child the parent starts.
TEST_F(FormsTest, DISABLED_LongTextShownInThisProcess) {
    const char* kind = std::getenv(kKindVariable);
    const char* size = std::getenv(kSizeVariable);
    if (!kind || !size || !std::getenv(kReportVariable)) GTEST_SKIP() << "run by LongText.* in a process of its own";
    const std::string text = FormWith(kind, std::strtoul(size, nullptr, 10));
    forms::Form form(forms::Form::FromText{text});
    ASSERT_TRUE(form.LoadError().Ok()) << form.LoadError().Description();
    form.Show();
    user::PumpPending();
    form.Unload();
    ExpectNothingLeft();
    // The peak of this process since it started: the parent's resident pages at the fork
    // would count in what wait4 reports.
    std::ifstream status("/proc/self/status");
    std::ofstream report(std::getenv(kReportVariable));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) report << std::strtol(line.c_str() + 6, nullptr, 10);
}

// Peak resident kilobytes of a child running the case above.
long PeakKilobytes(const std::string& kind, std::size_t bytes) {
    const std::string reportPath = ::testing::TempDir() + "long-text-peak-" + kind;
    std::remove(reportPath.c_str());
    const pid_t pid = fork();
    if (pid == 0) {
        setenv(kKindVariable, kind.c_str(), 1);
        setenv(kSizeVariable, std::to_string(bytes).c_str(), 1);
        setenv(kReportVariable, reportPath.c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
        // Freed memory is reused at once, as without the sanitizer.
        setenv("ASAN_OPTIONS", "detect_leaks=1:quarantine_size_mb=0", 1);
#endif
        execl("/proc/self/exe", "lq_forms_tests", "--gtest_also_run_disabled_tests",
              "--gtest_filter=FormsTest.DISABLED_LongTextShownInThisProcess", nullptr);
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    long peak = -1;
    std::ifstream(reportPath) >> peak;
    std::remove(reportPath.c_str());
    return peak;
}

TEST(LongText, ACaptionOfMegabytesCostsAFewTimesItsSize) {
    constexpr std::size_t kSmall = 64 << 10, kLarge = 8 << 20;
    for (const std::string kind : {"form", "label"}) {
        const long small = PeakKilobytes(kind, kSmall);
        const long large = PeakKilobytes(kind, kLarge);
        ASSERT_GT(small, 0) << kind;
        ASSERT_GT(large, 0) << kind;
        const double perByte = (large - small) * 1024.0 / static_cast<double>(kLarge - kSmall);
        // The text itself, its node in the form's description, the control's copy and the
        // window's are four; every character laid out for drawing once made it over thirty.
        EXPECT_LT(perByte, 12.0) << kind << ": " << small << " KB, then " << large << " KB";
        std::printf("%s: %.1f bytes of peak memory a byte of caption\n", kind.c_str(), perByte);
    }
}

// The title bar converts and lays out only a start of a long title, as long as that start is
// wider than the bar: what it shows must not change.
TEST_F(FormsTest, ALongTitleShowsAsItsStartDoes) {
    std::string title;
    while (title.size() < (1u << 20)) title += "Title \xC3\xA9 ";
    auto titleBar = [this](const std::string& caption) {
        forms::Form form(forms::Form::FromText{"Form f { ClientWidth = 3000 ClientHeight = 600 }"});
        form.SetCaption(caption);
        form.Show();
        user::PumpPending();
        screen->ComposeScreen();
        win::RECT r;
        win::GetWindowRect(form.hWnd(), &r);
        std::vector<win::COLORREF> pixels;
        for (int y = r.top; y < r.top + 24; ++y)
            for (int x = r.left; x < r.right; ++x) pixels.push_back(screen->ScreenPixel(x, y));
        form.Unload();
        return pixels;
    };
    const auto whole = titleBar(title);
    EXPECT_EQ(whole, titleBar(title.substr(0, 400)));
    EXPECT_NE(whole, titleBar("Title"));
    ExpectNothingLeft();
}

}  // namespace
}  // namespace formstest
