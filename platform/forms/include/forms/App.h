// The program around the forms: the forms compiled into it, the message loop, End, message
// titles, and hooks that let tests answer modal windows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class Form;

// ---- Form texts compiled into the program ----
// Generated code (see lq_embed_forms in CMake) registers each form file under its form's name.
void RegisterFormText(std::string_view formName, std::string_view text);
std::optional<std::string_view> FindFormText(std::string_view formName);
struct FormTextRegistration {
    FormTextRegistration(const char* formName, const char* text, std::size_t length) {
        RegisterFormText(formName, std::string_view(text, length));
    }
};

// ---- Running ----
// Runs the message loop until no form is loaded, End is called or WM_QUIT arrives.
int Run();
// Ends the program at once: every form goes without its QueryUnload or Unload event, no
// further events run, and Run returns.
void End();
bool Ended();
// Dispatches every message waiting now.
void DoEvents();
// The loaded forms, in the order they were loaded.
std::vector<Form*> LoadedForms();

// The program's title: the default title of message boxes.
const std::string& AppTitle();
void SetAppTitle(std::string title);

namespace testing {

// A modal window about to wait for the user runs the next queued script instead; the script
// answers it (typing, clicking, through the headless display). A modal window that no script
// answers, or that is still open after its script, is closed and counted.
using ModalScript = std::function<void(Form& modal)>;
void ExpectModal(ModalScript script);
int UnansweredModals();
// Forgets scripts, counts and the ended state, for the next test.
void Reset();

}  // namespace testing

// ---- For the forms runtime itself ----
namespace detail {
void FormLoaded(Form* form);
void FormUnloaded(Form* form);
// Waits, with the other forms disabled, until done() (or End); the testing scripts hook here.
void RunModal(Form& form, const std::function<bool()>& done);
// A hidden window that owns forms kept out of the taskbar.
unsigned HiddenOwner();
}  // namespace detail

}  // namespace forms
