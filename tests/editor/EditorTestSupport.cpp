/*
 * Gives each test its own folder tree with drive C, a home and a desktop, points the program's
 * environment variables at it, and puts the old values back afterwards. Start and Stop create and
 * destroy the program between runs, and the rest turn the forms fixture's clicks and keys into
 * menu, typing and modal-dialog helpers. SetUp must run before Start, because the variables and
 * the registry reset decide where the program finds its files and store. Stop runs at the top of
 * every Start and in TearDown, so a test may call Start as often as it likes.
 */
#include "EditorTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "forms/TextBox.h"
#include "registry/Registry.h"
#include "shell/Paths.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace editortest {
namespace fs = std::filesystem;

void EditorTest::SetUp() {
    FormsTest::SetUp();
    // The process id and test name keep trees apart, e.g. lq_editor_4242_ExitEndsTheProgram;
    // remove_all clears whatever an earlier aborted run left under that name.
    root_ = fs::temp_directory_path() /
            ("lq_editor_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home" / "Desktop");
    SetEnv("LQ_DRIVE_C", (root_ / "c").string());
    SetEnv("HOME", (root_ / "home").string());
    SetEnv("XDG_CONFIG_HOME", (root_ / "home" / ".config").string());
    // Each test is a user of its own, whose first start registers the control libraries.
    SetEnv("LQ_REGISTRY", (root_ / "registry.db").string());
    // Reset follows the change to LQ_REGISTRY, the same order the damaged-store test uses when it
    // switches stores.
    registry::Reset();
    shell::EnsureDriveC();
}

void EditorTest::TearDown() {
    // The program goes first, so its shutdown still sees the test's paths and variables.
    Stop();
    ExpectNothingLeft();
    // Newest first, so a variable set twice gets its value from before the test.
    for (auto it = savedEnv_.rbegin(); it != savedEnv_.rend(); ++it) {
        const auto& [name, value] = *it;
        // An empty saved value stands for a variable that was unset before; one that was set to an
        // empty string also ends up unset.
        if (value.empty()) ::unsetenv(name.c_str());
        else ::setenv(name.c_str(), value.c_str(), 1);
    }
    savedEnv_.clear();
    registry::Reset();
    fs::remove_all(root_);
    FormsTest::TearDown();
}

void EditorTest::SetEnv(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    // Each call adds an entry, so setting HOME twice records the original and then the test's
    // first value; restoring in reverse leaves the original last.
    savedEnv_.emplace_back(name, old ? old : "");
    ::setenv(name.c_str(), value.c_str(), 1);
}

linkquill::Linkquill& EditorTest::Start(const std::function<void()>& prepare) {
    Stop();
    if (prepare) prepare();
    app_ = std::make_unique<linkquill::Linkquill>();
    app_->Start();
    user::PumpPending();
    return *app_;
}

void EditorTest::Stop() {
    // Destroying the previous program comes before anything else; with no program running this
    // does nothing.
    app_.reset();
    // The next run starts as a new process would: not ended, no quit waiting, no scripts.
    user::PumpPending();
    win::MSG msg;
    // Messages left over are dropped so none of them reach the next run.
    while (win::PeekMessageA(&msg, 0, 0, 0, win::PM_REMOVE)) {
    }
    win::DestroyWindow(forms::detail::HiddenOwner());
    forms::testing::Reset();
}

void EditorTest::ChooseMenu(forms::Menu* title, forms::Menu* item) {
    ClickMenu(Main(), title);
    // With no item only the title is clicked, as for a menu title that runs by itself.
    if (item) ClickMenu(Main(), item);
    user::PumpPending();
}

void EditorTest::TypeInto(forms::TextBox* box, const std::string& text) {
    Click(box);
    Type(text);
}

void EditorTest::ExpectMessage(const std::string& prompt, const std::string& title) {
    forms::testing::ExpectModal([this, prompt, title](forms::Form& box) {
        EXPECT_EQ(box.Caption(), title);
        auto* label = dynamic_cast<forms::Label*>(box.FindControl("lblPrompt"));
        EXPECT_TRUE(label && label->Caption() == prompt)
            << "prompt: " << (label ? label->Caption() : "(none)");
        Key(win::VK_RETURN);
    });
}

void EditorTest::ExpectFileDialog(const std::string& title, const std::string& name) {
    forms::testing::ExpectModal([this, title, name](forms::Form& dlg) {
        EXPECT_EQ(dlg.Caption(), title);
        auto* box = dynamic_cast<forms::TextBox*>(dlg.FindControl("txtFileName"));
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->HasFocus());
        // An empty name cancels the dialog instead of saving.
        if (name.empty()) {
            Key(win::VK_ESCAPE);
            return;
        }
        // The offered name starts selected, so typing replaces it.
        Type(name);
        Key(win::VK_RETURN);
    });
}

std::string EditorTest::ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing or unreadable file reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void EditorTest::WriteFile(const fs::path& p, const std::string& bytes) {
    // Parent folders are made first, e.g. c/windows for the options file.
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace editortest
