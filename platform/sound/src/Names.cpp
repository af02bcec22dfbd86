// Finding the file a sound name stands for: the user's configured events, then the freedesktop
// sound theme, then the name as a file.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/Files.h"
#include "core/Strings.h"
#include "registry/Registry.h"
#include "shell/Paths.h"
#include "sound/Sound.h"

namespace sound {

namespace {

// A settings file, read whole. Through ReadRegularFile: a FIFO or device put in its place must
// not block the caller, and a huge file is not read.
bool ReadSmallFile(const std::string& path, std::istringstream& in) {
    // The bound passed on is 1u << 20 (1048576). When the read yields nothing, the stream is left
    // as it was and the caller gets false.
    auto text = core::ReadRegularFile(path, 1u << 20);
    if (!text) return false;
    in.str(std::move(*text));
    return true;
}

// stat follows symbolic links, so a link to a regular file counts as a file. A folder, FIFO,
// device or missing path is false.
bool IsFile(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool IsDir(const std::string& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// For example, "Open" gives "AppEvents\Schemes\Apps\.Default\Open\.Current", whose default value
// holds the file.
std::string EventKey(const std::string& event) {
    return std::string(kEventsKey) + "\\" + event + "\\.Current";
}

// Refusing backslashes keeps an event to one key level, so "A\B" cannot reach below another
// event's key, which ClearEventSound deletes.
bool ValidEventName(const std::string& event) {
    return !event.empty() && event.find('\\') == std::string::npos;
}

// An unset variable and an empty one both come back as "".
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
std::string Home() { return Env("HOME"); }

// The events the host names, and the theme's names for them.
struct EventName {
    const char* event;
    const char* themeName;
};
// ThemeNameFor matches these event names without regard to case. ".Default" maps to "bell", which
// is also what FindUncached falls back to.
constexpr EventName kEventNames[] = {
    {"MenuPopup", "menu-popup"},
    {"MenuCommand", "menu-click"},
    {".Default", "bell"},
    {"SystemAsterisk", "dialog-information"},
    {"SystemExclamation", "dialog-warning"},
    {"SystemHand", "dialog-error"},
    {"SystemQuestion", "dialog-question"},
    {"SystemStart", "desktop-login"},
    {"SystemExit", "desktop-logout"},
    {"Minimize", "window-minimized"},
    {"Maximize", "window-maximized"},
    {"Open", "window-new"},
    {"Close", "window-close"},
};

// Theme sound names are lower case, digits and dashes.
bool LooksLikeThemeName(const std::string& name) {
    if (name.empty()) return false;
    // Underscores pass as well. "dialog-warning" passes, while "Beep.wav" fails on its capital and
    // its dot.
    for (char c : name)
        if (!(std::islower(static_cast<unsigned char>(c)) ||
              std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}

// A known event wins, so "systemhand" gives "dialog-error". "my-beep" stays "my-beep", and
// "Beep.wav" gives "", which ThemeSound takes as no theme lookup at all.
std::string ThemeNameFor(const std::string& name) {
    for (const EventName& e : kEventNames)
        if (core::EqualsNoCase(name, e.event)) return e.themeName;
    return LooksLikeThemeName(name) ? name : "";
}

// The user's data folder comes first, so its sounds come before the system's: XDG_DATA_HOME, else
// $HOME/.local/share, then each XDG_DATA_DIRS entry. Each gets "/sounds" appended.
std::vector<std::string> SoundDirs() {
    std::vector<std::string> dirs;
    std::string home = Env("XDG_DATA_HOME");
    if (home.empty() && !Home().empty()) home = Home() + "/.local/share";
    if (!home.empty()) dirs.push_back(home + "/sounds");
    std::string rest = Env("XDG_DATA_DIRS");
    if (rest.empty()) rest = "/usr/local/share:/usr/share";
    std::size_t start = 0;
    // The loop runs while start <= size and breaks on npos, so "a::b" gives a and b. Empty pieces,
    // such as one from a trailing colon, are skipped.
    while (start <= rest.size()) {
        const std::size_t colon = rest.find(':', start);
        const std::string d = rest.substr(start, colon == std::string::npos ? std::string::npos
                                                                            : colon - start);
        if (!d.empty()) dirs.push_back(d + "/sounds");
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return dirs;
}

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// "a, b,,c" gives {"a", "b", "c"}: items are trimmed and empty ones dropped.
std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t comma = s.find(',', start);
        std::string item = Trim(s.substr(start, comma == std::string::npos ? std::string::npos
                                                                            : comma - start));
        if (!item.empty()) out.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

struct ThemeIndex {
    std::vector<std::string> inherits;
    // The Directories entries whose OutputProfile is stereo or not given at all.
    std::vector<std::string> stereoDirs;  // sub-folders for a stereo output
};

// The theme's index.theme, from the first data folder that has one.
ThemeIndex ReadIndex(const std::vector<std::string>& dirs, const std::string& theme) {
    ThemeIndex index;
    // Only the first data folder holding the theme's index.theme is read, because of the break
    // below. Index files for the same theme in later folders are ignored.
    for (const std::string& d : dirs) {
        std::istringstream in;
        if (!ReadSmallFile(d + "/" + theme + "/index.theme", in)) continue;
        std::string line, section;
        std::vector<std::string> directories;
        std::vector<std::pair<std::string, std::string>> profiles;  // section -> OutputProfile
        while (std::getline(in, line)) {
            line = Trim(line);
            if (line.empty() || line[0] == '#') continue;
            // A bracketed line starts a section. "Sound Theme" holds Inherits and Directories, and
            // any other section is taken as a directory's own.
            if (line.front() == '[' && line.back() == ']') {
                section = line.substr(1, line.size() - 2);
                continue;
            }
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = Trim(line.substr(0, eq));
            const std::string value = Trim(line.substr(eq + 1));
            if (section == "Sound Theme") {
                if (key == "Inherits") index.inherits = SplitList(value);
                else if (key == "Directories") directories = SplitList(value);
            } else if (key == "OutputProfile") {
                // OutputProfile lines are recorded per section and matched against the Directories
                // list once the file is read.
                profiles.emplace_back(section, value);
            }
        }
        // A directory with no OutputProfile counts as stereo, and if its section repeats the key
        // the last value wins. Directories=stereo,5.1 with [5.1] OutputProfile=5.1 gives
        // stereoDirs {"stereo"}.
        for (const std::string& dir : directories) {
            std::string profile = "stereo";
            for (const auto& [sec, p] : profiles)
                if (sec == dir) profile = p;
            if (profile == "stereo") index.stereoDirs.push_back(dir);
        }
        break;
    }
    // With no index, or no stereo directory in it, "stereo" is searched anyway.
    if (index.stereoDirs.empty()) index.stereoDirs.push_back("stereo");
    return index;
}

// Disabled means the theme silences the name with a ".disabled" file. It ends the whole search,
// including inherited themes and shorter names.
enum class Found { No, Yes, Disabled };

Found LookInTheme(const std::vector<std::string>& dirs, const std::string& theme,
                  const std::string& name, std::vector<std::string>& visited, std::string& path,
                  int depth) {
    // The depth cap of 16 and the visited list stop recursion through Inherits cycles. A theme
    // name containing '/' is refused.
    if (depth > 16 || theme.empty() || theme.find('/') != std::string::npos) return Found::No;
    // visited is shared by every branch, so a theme reached twice is searched only once.
    for (const std::string& v : visited)
        if (v == theme) return Found::No;
    visited.push_back(theme);
    const ThemeIndex index = ReadIndex(dirs, theme);
    // Each theme folder's stereo subfolders are searched first, then the theme folder itself (the
    // empty entry).
    std::vector<std::string> subs = index.stereoDirs;
    subs.push_back("");
    // Data folders are searched in SoundDirs order, and within each one subfolders before the
    // root. The first hit anywhere wins.
    for (const std::string& d : dirs) {
        const std::string base = d + "/" + theme;
        if (!IsDir(base)) continue;
        for (const std::string& sub : subs) {
            const std::string stem = base + (sub.empty() ? "" : "/" + sub) + "/" + name;
            // The ".disabled" marker is checked before the extensions at each stem, so a marker in
            // an earlier folder hides a sound file in a later one.
            if (IsFile(stem + ".disabled")) return Found::Disabled;
            for (const char* ext : {".oga", ".ogg", ".wav"}) {
                if (IsFile(stem + ext)) {
                    path = stem + ext;
                    return Found::Yes;
                }
            }
        }
    }
    // Parents come only after all of this theme's own folders, in Inherits order. The first parent
    // that finds or disables the name decides.
    for (const std::string& parent : index.inherits) {
        const Found f = LookInTheme(dirs, parent, name, visited, path, depth + 1);
        if (f != Found::No) return f;
    }
    return Found::No;
}

std::optional<std::string> ThemeSound(const std::string& themeName) {
    if (themeName.empty()) return std::nullopt;
    const std::vector<std::string> dirs = SoundDirs();
    const std::string theme = SoundThemeName();
    // "menu-popup", then the less specific "menu".
    std::string name = themeName;
    // For "window-minimized" the theme, then freedesktop, are asked for "window-minimized" and
    // then for "window". The loop ends when no dash is left.
    for (;;) {
        std::vector<std::string> visited;
        std::string path;
        Found f = LookInTheme(dirs, theme, name, visited, path, 0);
        // freedesktop is the fallback. It reuses visited, so it is skipped when the theme already
        // inherited it.
        if (f == Found::No) f = LookInTheme(dirs, "freedesktop", name, visited, path, 0);
        if (f == Found::Yes) return path;
        if (f == Found::Disabled) return std::nullopt;
        const std::size_t dash = name.rfind('-');
        if (dash == std::string::npos) return std::nullopt;
        name.resize(dash);
    }
}

std::optional<std::string> AsFile(const std::string& name) {
    // An empty or unconvertible name is not found.
    const auto host = shell::ToHostPath(name);
    if (!host || host->empty()) return std::nullopt;
    if (IsFile(*host)) return *host;
    // A name without an extension may leave out ".wav".
    const std::size_t slash = host->rfind('/');
    const std::size_t dot = host->rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        // ".wav" is appended to the original name, and the result is converted again.
        const auto wav = shell::ToHostPath(std::string(name) + ".wav");
        if (wav && IsFile(*wav)) return *wav;
    }
    return std::nullopt;
}

// Looks an event up; nothing when the event is not configured, "" when it is configured silent.
std::optional<std::string> ConfiguredFile(const std::string& event) {
    // Nothing means the name is invalid or has no key. "" means the event is configured silent.
    const auto file = EventSound(event);
    if (!file || file->empty()) return file;
    if (auto host = AsFile(*file)) return host;
    // A configured file that is missing gives "", so the caller does not fall through to the theme
    // for this event.
    return std::string();  // configured, but the file is gone: silent as configured
}

// With SND_FILENAME the name is only a file. Otherwise it is tried as a configured event, then in
// the theme, then as a file unless SND_ALIAS is set. An unconfigured "SystemHand" finds the
// theme's "dialog-error".
std::optional<std::string> LookUp(const std::string& name, win::DWORD flags) {
    if (flags & win::SND_FILENAME) return AsFile(name);
    if (auto configured = ConfiguredFile(name)) {
        // A silent configuration ends the lookup here with nothing rather than going on to the
        // theme.
        if (configured->empty()) return std::nullopt;
        return configured;
    }
    if (auto themed = ThemeSound(ThemeNameFor(name))) return themed;
    if (!(flags & win::SND_ALIAS)) return AsFile(name);
    return std::nullopt;
}

// Lookups are remembered for a moment: a sound name is asked for at every entry of a button,
// and the registry and the theme's folders cost more than the call may take. The settings the
// lookup depends on are part of the key; this process's own event changes forget them.
constexpr auto kLookupLife = std::chrono::seconds(1);
struct Remembered {
    std::string key;
    std::optional<std::string> file;
    std::chrono::steady_clock::time_point at;
};
// gLookupMu guards gLookups. FindSoundFile does not hold the lock while the slow lookup runs.
std::mutex gLookupMu;
std::vector<Remembered> gLookups;

// The parts are separated by NUL bytes so neighbouring parts cannot run together. Only the three
// flags that change the lookup enter the key. The working directory matters because relative file
// names depend on it.
std::string LookupKey(const std::string& name, win::DWORD flags) {
    std::string key = name;
    key += '\0';
    key += std::to_string(flags & (win::SND_FILENAME | win::SND_ALIAS | win::SND_NODEFAULT));
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME",
                          "LQ_REGISTRY", "LQ_DRIVE_C"}) {
        key += '\0';
        key += Env(v);
    }
    // If getcwd fails, for example on a path longer than 4096 bytes, that part of the key is left
    // empty.
    char cwd[4096];
    key += '\0';
    if (::getcwd(cwd, sizeof cwd)) key += cwd;
    return key;
}

// Called before every change to an event, so this process's next lookup reads the new setting.
void ForgetLookups() {
    std::lock_guard lk(gLookupMu);
    gLookups.clear();
}

std::optional<std::string> FindUncached(const std::string& name, win::DWORD flags) {
    if (auto found = LookUp(name, flags)) return found;
    if (flags & win::SND_NODEFAULT) return std::nullopt;
    // The default is ".Default" looked up as an alias: first its configured file, then "bell"
    // through ThemeNameFor. It is never looked up as a file.
    return LookUp(".Default", win::SND_ALIAS);
}

}  // namespace

bool SetEventSound(const std::string& event, const std::string& file) {
    if (!ValidEventName(event)) return false;
    // The cache is cleared before the write. The stored value includes its terminating NUL (size +
    // 1).
    ForgetLookups();
    win::HKEY key = 0;
    if (win::RegCreateKeyExA(win::HKEY_CURRENT_USER, EventKey(event).c_str(), 0, nullptr, 0,
                             win::KEY_WRITE, nullptr, &key, nullptr) != win::ERROR_SUCCESS)
        return false;
    const bool ok = win::RegSetValueExA(key, nullptr, 0, win::REG_SZ,
                                        reinterpret_cast<const win::BYTE*>(file.c_str()),
                                        static_cast<win::DWORD>(file.size() + 1)) ==
                    win::ERROR_SUCCESS;
    win::RegCloseKey(key);
    return ok;
}

bool ClearEventSound(const std::string& event) {
    if (!ValidEventName(event)) return false;
    ForgetLookups();
    const std::string parent = std::string(kEventsKey) + "\\" + event;
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, parent.c_str(), 0, win::KEY_ALL_ACCESS,
                           &key) != win::ERROR_SUCCESS)
        return true;  // nothing configured
    // ".Current" is removed first, then the event's own key. Deleting the event key fails, and is
    // ignored, while it still holds other subkeys.
    const win::LSTATUS st = win::RegDeleteKeyA(key, ".Current");
    win::RegCloseKey(key);
    if (st != win::ERROR_SUCCESS && st != win::ERROR_FILE_NOT_FOUND) return false;
    win::HKEY events = 0;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, kEventsKey, 0, win::KEY_ALL_ACCESS, &events) ==
        win::ERROR_SUCCESS) {
        win::RegDeleteKeyA(events, event.c_str());  // fails harmlessly when it holds more
        win::RegCloseKey(events);
    }
    return true;
}

std::optional<std::string> EventSound(const std::string& event) {
    if (!ValidEventName(event)) return std::nullopt;
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CURRENT_USER, EventKey(event).c_str(), 0,
                           win::KEY_QUERY_VALUE, &key) != win::ERROR_SUCCESS)
        return std::nullopt;
    win::DWORD type = 0, size = 0;
    std::optional<std::string> result;
    // The first query only asks for type and size. Non-string values give nothing, and a zero size
    // gives "".
    if (win::RegQueryValueExA(key, nullptr, nullptr, &type, nullptr, &size) ==
            win::ERROR_SUCCESS &&
        (type == win::REG_SZ || type == win::REG_EXPAND_SZ)) {
        std::string value(size, '\0');
        if (size == 0 ||
            win::RegQueryValueExA(key, nullptr, nullptr, &type,
                                  reinterpret_cast<win::BYTE*>(value.data()), &size) ==
                win::ERROR_SUCCESS) {
            // The second read may report fewer bytes, so the value only shrinks. Trailing NULs,
            // the terminator included, are then stripped.
            value.resize(std::min<std::size_t>(size, value.size()));
            while (!value.empty() && value.back() == '\0') value.pop_back();
            result = value;
        }
    }
    win::RegCloseKey(key);
    return result;
}

std::string SoundThemeName() {
    // The path is XDG_CONFIG_HOME, else $HOME/.config. gtk-3.0 is read before gtk-4.0, and
    // sections are not checked. gtk-sound-theme-name = "ocean" gives ocean.
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty() && !Home().empty()) config = Home() + "/.config";
    for (const char* gtk : {"/gtk-3.0/settings.ini", "/gtk-4.0/settings.ini"}) {
        std::istringstream in;
        // An unreadable file leaves the stream empty, so the loop below reads nothing.
        ReadSmallFile(config + gtk, in);
        std::string line;
        while (in && std::getline(in, line)) {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos || Trim(line.substr(0, eq)) != "gtk-sound-theme-name")
                continue;
            std::string value = Trim(line.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            if (!value.empty()) return value;
        }
    }
    return "freedesktop";
}

std::optional<std::string> FindSoundFile(const std::string& name, win::DWORD flags) {
    if (name.empty()) return std::nullopt;
    const std::string key = LookupKey(name, flags);
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lk(gLookupMu);
        // A remembered nothing is returned as well. Entries older than a second are ignored.
        for (const Remembered& r : gLookups)
            if (r.key == key && now - r.at < kLookupLife) return r.file;
    }
    // The lookup runs outside the lock, so two threads may both compute the same key. The second
    // result then replaces the first.
    auto file = FindUncached(name, flags);
    std::lock_guard lk(gLookupMu);
    // Entries with the same key and expired entries are dropped. At 64 entries a new result is
    // returned but not remembered.
    std::erase_if(gLookups, [&](const Remembered& r) { return r.key == key || now - r.at >= kLookupLife; });
    if (gLookups.size() < 64) gLookups.push_back({key, file, now});
    return file;
}

}  // namespace sound
