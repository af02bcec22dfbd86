/*
 * Keeps the application-wide state of the forms runtime in one shared AppState: form texts keyed
 * by lower-cased name, the list of loaded forms, the ended flag, the title and a queue of test
 * scripts for modal forms. Run pumps messages until End is called or no form is loaded, and
 * detail::FormLoaded and FormUnloaded keep that list. RunModal disables the other enabled forms,
 * then runs either the next queued script (once testing::ExpectModal was used) or a modal loop,
 * enables them again and activates the latest visible form left. testing::Reset clears the state
 * between tests.
 */
#include "forms/App.h"

#include <algorithm>
#include <deque>
#include <map>

#include "WindowClasses.h"
#include "forms/Form.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace forms {

namespace {

// scripted stays true until Reset even after the queue runs dry, so a later modal form is counted
// in unanswered instead of looping.
struct AppState {
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<Form*> loaded;
    bool ended = false;
    std::string title;
    std::deque<testing::ModalScript> scripts;
    bool scripted = false;
    int unanswered = 0;
    win::HWND hiddenOwner = 0;
};

// Built on the first call and shared by every function in this file.
AppState& St() {
    static AppState state;
    return state;
}

// Lower-cases only A to Z, so names match without regard to ASCII case; other bytes, UTF-8 ones
// included, stay unchanged.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

win::LRESULT HiddenOwnerProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam,
                             win::LPARAM lParam) {
    return win::DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// Registering a name again, in any case, replaces its text.
void RegisterFormText(std::string_view formName, std::string_view text) {
    St().texts[Lower(formName)] = std::string(text);
}

std::optional<std::string_view> FindFormText(std::string_view formName) {
    const auto& texts = St().texts;
    const auto it = texts.find(Lower(formName));
    if (it == texts.end()) return std::nullopt;
    // The view points into the map's string and stays valid until that name is registered again.
    return std::string_view(it->second);
}

int Run() {
    user::ModalLoop([] { return St().ended || St().loaded.empty(); });
    return 0;
}

// Repeated calls do nothing. A copy of the list is walked because destroying a window may run code
// that changes loaded.
void End() {
    AppState& s = St();
    if (s.ended) return;
    s.ended = true;
    // No QueryUnload, no Unload: the windows simply go.
    const std::vector<Form*> forms = s.loaded;
    for (Form* f : forms)
        if (f->hWnd()) win::DestroyWindow(f->hWnd());
    win::PostQuitMessage(0);
}

bool Ended() { return St().ended; }

void DoEvents() { user::PumpPending(); }

std::vector<Form*> LoadedForms() { return St().loaded; }

const std::string& AppTitle() { return St().title; }
void SetAppTitle(std::string title) { St().title = std::move(title); }

namespace testing {

// From here until Reset, every RunModal takes the next script instead of running a message loop.
void ExpectModal(ModalScript script) {
    St().scripted = true;
    St().scripts.push_back(std::move(script));
}

int UnansweredModals() { return St().unanswered; }

// The title and the registered texts survive; the hidden owner window is forgotten, not destroyed.
void Reset() {
    AppState& s = St();
    s.scripts.clear();
    s.scripted = false;
    s.unanswered = 0;
    s.ended = false;
    s.loaded.clear();
    s.hiddenOwner = 0;
}

}  // namespace testing

namespace detail {

// A form already in the list is not added twice.
void FormLoaded(Form* form) {
    auto& loaded = St().loaded;
    if (std::find(loaded.begin(), loaded.end(), form) == loaded.end()) loaded.push_back(form);
}

void FormUnloaded(Form* form) { std::erase(St().loaded, form); }

// Created lazily, and again when the stored handle no longer names a window; the zero-size popup
// has no WS_VISIBLE.
unsigned HiddenOwner() {
    AppState& s = St();
    if (s.hiddenOwner && win::IsWindow(s.hiddenOwner)) return s.hiddenOwner;
    EnsureWindowClass("LqHiddenOwner", HiddenOwnerProc, win::IDC_ARROW, 0);
    s.hiddenOwner = win::CreateWindowExA(win::WS_EX_TOOLWINDOW, "LqHiddenOwner", "", win::WS_POPUP,
                                         0, 0, 0, 0, 0, 0, 0, nullptr);
    return s.hiddenOwner;
}

void RunModal(Form& form, const std::function<bool()>& done) {
    AppState& s = St();
    // Every other form waits while this one is up.
    std::vector<win::HWND> disabled;
    for (Form* other : s.loaded) {
        const win::HWND h = other->hWnd();
        if (other == &form || !h || !win::IsWindowEnabled(h)) continue;
        win::EnableWindow(h, win::FALSE);
        disabled.push_back(h);
    }
    if (s.scripted) {
        if (!s.scripts.empty()) {
            testing::ModalScript script = std::move(s.scripts.front());
            s.scripts.pop_front();
            // The script runs synchronously against the form; if done() is still false after it,
            // the form is hidden and counted for UnansweredModals.
            script(form);
        }
        if (!done()) {
            ++s.unanswered;
            form.Hide();
        }
    } else {
        // End also ends the loop.
        user::ModalLoop([&] { return done() || s.ended; });
    }
    for (win::HWND h : disabled)
        if (win::IsWindow(h)) win::EnableWindow(h, win::TRUE);
    // The form below takes the activation back.
    if (!s.ended) {
        // Walks from the most recently loaded form backwards.
        for (auto it = s.loaded.rbegin(); it != s.loaded.rend(); ++it) {
            Form* f = *it;
            if (f != &form && f->hWnd() && win::IsWindowVisible(f->hWnd())) {
                win::SetActiveWindow(f->hWnd());
                break;
            }
        }
    }
}

}  // namespace detail
}  // namespace forms
