#include "shell/Shell.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "core/Ansi.h"
#include "core/Strings.h"
#include "shell/Paths.h"

extern char** environ;

namespace win {
namespace {
namespace fs = std::filesystem;

// What a started handler returns: any value above 32 means success.
constexpr HANDLE kStarted = 42;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// C0 and C1 controls and DEL: nothing a real address or file name holds, and the characters a
// handler could take for a line break or an escape.
bool HasControlCharacter(std::string_view utf8) {
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = core::NextCodePoint(utf8, i);
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;
    }
    return false;
}

// The scheme of an address ("http" of "http://host"), lower case; empty for text that starts
// without one. A single letter before the colon is a drive, not a scheme.
std::string SchemeOf(std::string_view s) {
    if (s.empty() || !IsAlpha(s[0])) return {};
    std::size_t i = 1;
    while (i < s.size() &&
           (IsAlpha(s[i]) || IsDigit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    if (i < 2 || i >= s.size() || s[i] != ':') return {};
    std::string scheme(s.substr(0, i));
    for (char& c : scheme) c = Lower(c);
    return scheme;
}

bool AllowedScheme(std::string_view scheme) {
    for (std::string_view ok : {"http", "https", "ftp", "mailto", "file"})
        if (scheme == ok) return true;
    return false;
}

bool IsRelative(std::string_view windowsPath) {
    const bool drive = windowsPath.size() >= 2 && windowsPath[1] == ':';
    const bool rooted = !windowsPath.empty() && (windowsPath[0] == '\\' || windowsPath[0] == '/');
    return !drive && !rooted;
}

// The host path of an existing file or folder, or the failure code.
HANDLE ResolveDocument(const std::string& file, const char* directory, std::string* out) {
    std::string windowsPath = file;
    if (IsRelative(file) && directory && *directory) {
        // Joined before mapping, so that the folder's names match without regard to case too.
        const std::string dir = core::AnsiToUtf8(directory);
        if (HasControlCharacter(dir)) return SE_ERR_PNF;
        windowsPath = dir + "\\" + file;
    }
    const std::optional<std::string> host = shell::ToHostPath(windowsPath);
    if (!host) return SE_ERR_PNF;
    std::error_code ec;
    // Absolute, so that no name can reach the handler looking like one of its options.
    const fs::path p = fs::absolute(*host, ec).lexically_normal();
    if (ec) return SE_ERR_PNF;
    if (!fs::exists(p, ec)) return fs::is_directory(p.parent_path(), ec) ? SE_ERR_FNF : SE_ERR_PNF;
    *out = p.string();
    return kStarted;
}

HANDLE SpawnError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENOEXEC:
            return SE_ERR_NOASSOC;
        case EACCES:
        case EPERM:
            return SE_ERR_ACCESSDENIED;
        default:
            return SE_ERR_OOM;
    }
}

// Starts the handler on `target` without waiting for it.
HANDLE StartHandler(const std::string& target) {
    const char* configured = std::getenv("LQ_SHELL_OPENER");
    std::string opener = (configured && *configured) ? configured : "xdg-open";
    std::string argument = target;
    std::vector<char*> argv{opener.data(), argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The handler gets no input of ours and none of our open files.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Signals this program ignores must not stay ignored in the handler.
    sigset_t reset;
    sigemptyset(&reset);
    for (int sig : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&reset, sig);
    posix_spawnattr_setsigdefault(&attr, &reset);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    // Its own session: the browser it may start outlives an interrupt of this program.
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, flags);

    pid_t pid = 0;
    const int error = posix_spawnp(&pid, opener.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return SpawnError(error);

    // Reaped in the background so that no zombie remains. A SIGCHLD handler elsewhere that
    // reaps it first only makes waitpid fail with ECHILD.
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the handler runs anyway and is reaped when this program ends.
    }
    return kStarted;
}

}  // namespace

HANDLE ShellExecuteA(HWND hwnd, const char* operation, const char* file, const char* parameters,
                     const char* directory, int showCommand) {
    (void)hwnd;
    (void)parameters;
    (void)showCommand;
    if (operation && *operation && !core::EqualsNoCase(operation, "open") &&
        !core::EqualsNoCase(operation, "explore"))
        return SE_ERR_NOASSOC;
    if (!file || !*file) return SE_ERR_FNF;
    const std::string text = core::AnsiToUtf8(file);
    if (HasControlCharacter(text)) return SE_ERR_FNF;

    const std::string scheme = SchemeOf(text);
    if (!scheme.empty()) {
        if (!AllowedScheme(scheme)) return SE_ERR_NOASSOC;
        if (text.size() == scheme.size() + 1) return SE_ERR_FNF;  // "http:" and nothing more
        return StartHandler(text);
    }
    std::string hostPath;
    const HANDLE found = ResolveDocument(text, directory, &hostPath);
    if (found <= 32) return found;
    return StartHandler(hostPath);
}

}  // namespace win
