// The editor under test: drive C, a desktop and a home in fresh folders, the program's forms
// started headless, and a user's input through the forms test fixture.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FormsTestSupport.h"
#include "Linkquill.h"
#include "forms/Label.h"
#include "frmLinkquill.h"
#include "frmOptions.h"

namespace editortest {

class EditorTest : public formstest::FormsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program as a user does; a second call starts it afresh (a new run).
    // `prepare` runs once the previous run is gone, before the program starts (to queue what
    // the start itself will show).
    linkquill::Linkquill& Start(const std::function<void()>& prepare = {});
    void Stop();
    linkquill::frmLinkquill& Main() { return app_->Main(); }
    linkquill::frmOptions& Options() { return app_->Options(); }

    // A menu item under its title, clicked as a user does.
    void ChooseMenu(forms::Menu* title, forms::Menu* item = nullptr);
    // Clicks a text box and types into it.
    void TypeInto(forms::TextBox* box, const std::string& text);

    // The next modal window must be a message box with this prompt and title; it is answered
    // with Enter.
    void ExpectMessage(const std::string& prompt, const std::string& title = "Oops!");
    // The next modal window must be the file dialog with this title; the script types `name`
    // into its file-name box (replacing what is there) and presses Enter, or presses Escape
    // when `name` is empty.
    void ExpectFileDialog(const std::string& title, const std::string& name);

    std::filesystem::path C() const { return root_ / "c"; }
    std::filesystem::path Desktop() const { return root_ / "home" / "Desktop"; }
    static std::string ReadFile(const std::filesystem::path& p);
    static void WriteFile(const std::filesystem::path& p, const std::string& bytes);

    // Sets a variable for this test only.
    void SetEnv(const std::string& name, const std::string& value);

private:
    std::filesystem::path root_;
    std::vector<std::pair<std::string, std::string>> savedEnv_;
    std::unique_ptr<linkquill::Linkquill> app_;
};

}  // namespace editortest
