/*
 * Maps Windows-style paths to host paths and back. ToHostPath splits the text after the drive
 * letter into components and hands them to Resolve with a base chosen by drive: "/" for Z, the
 * desktop folder for C:\windows\desktop, and DriveCRoot for the rest of C. Text without a drive
 * only has its backslashes turned into slashes. ToWindowsPath normalises a host path and tests the
 * desktop, then drive C, then falls back to Z. Each call reads the environment and user-dirs.dirs
 * again; nothing is cached.
 */
#include "shell/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "core/Strings.h"

namespace shell {
namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string Home() {
    std::string home = Env("HOME");
    return home.empty() ? std::string("/") : home;
}

// Empty components from doubled, leading or trailing separators are dropped, so "\a\\b\" gives
// {"a", "b"}.
std::vector<std::string> SplitComponents(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

// Appends components to a host folder, resolving "." and ".." and matching existing entries
// without regard to case.
std::string Resolve(fs::path base, const std::vector<std::string>& parts, size_t from) {
    // ".." never climbs above the starting folder: with base /d, the parts {"a", "..", ".."} go to
    // /d/a, back to /d, then stay at /d.
    const fs::path floor = base;
    for (size_t i = from; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part == ".") continue;
        if (part == "..") {
            if (base != floor) base = base.parent_path();
            continue;
        }
        fs::path next = base / part;
        std::error_code ec;
        // When the exact name is missing, the first directory entry whose name matches without
        // regard to case is used. If none matches or the folder cannot be read, the name is kept
        // as written.
        if (!fs::exists(next, ec)) {
            for (const auto& entry : fs::directory_iterator(base, ec)) {
                if (core::EqualsNoCase(entry.path().filename().string(), part)) {
                    next = entry.path();
                    break;
                }
            }
        }
        base = std::move(next);
    }
    return base.string();
}

// True when `path` is `root` or lies inside it; `rest` gets the part after the root.
bool Under(const std::string& path, const std::string& root, std::string* rest) {
    // Trailing slashes are trimmed from root, but "/" itself is kept. The separator check stops
    // root /home/user from matching /home/user2. For root "/", rest is everything after the
    // leading slash.
    if (root.empty()) return false;
    std::string r = root;
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    if (path == r) {
        rest->clear();
        return true;
    }
    if (path.size() > r.size() && path.compare(0, r.size(), r) == 0 &&
        (path[r.size()] == '/' || r == "/")) {
        *rest = path.substr(r == "/" ? 1 : r.size() + 1);
        return true;
    }
    return false;
}

std::string Backslashes(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

}  // namespace

std::string DriveCRoot() {
    std::string root = Env("LQ_DRIVE_C");
    if (!root.empty()) return root;
    std::string data = Env("XDG_DATA_HOME");
    if (data.empty()) data = Home() + "/.local/share";
    return data + "/linkquill/drive_c";
}

std::string DesktopDir() {
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) config = Home() + "/.config";
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string key = "XDG_DESKTOP_DIR=";
        if (line.compare(0, key.size(), key) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = Home() + value.substr(5);
        // A value that is still not absolute after $HOME expansion is skipped, and the search goes
        // on to later lines before falling back to $HOME/Desktop.
        if (!value.empty() && value[0] == '/') return value;
    }
    return Home() + "/Desktop";
}

std::optional<std::string> ToHostPath(std::string_view windowsPath) {
    if (windowsPath.size() >= 2 && windowsPath[1] == ':') {
        // Setting bit 0x20 lowers an ASCII letter, so both 'C' and 'c' give 'c'.
        const char drive = static_cast<char>(windowsPath[0] | 0x20);
        const std::vector<std::string> parts = SplitComponents(windowsPath.substr(2));
        if (drive == 'z') return Resolve("/", parts, 0);
        if (drive != 'c') return std::nullopt;
        // Only the windows\desktop prefix is redirected: "C:\Windows\Desktop\a.url" resolves
        // "a.url" under DesktopDir().
        if (parts.size() >= 2 && core::EqualsNoCase(parts[0], "windows") &&
            core::EqualsNoCase(parts[1], "desktop")) {
            return Resolve(DesktopDir(), parts, 2);
        }
        return Resolve(DriveCRoot(), parts, 0);
    }
    // "\tmp\x" becomes the absolute "/tmp/x", and relative text stays relative; no case matching
    // happens here.
    std::string host(windowsPath);
    for (char& c : host)
        if (c == '\\') c = '/';
    return host;
}

std::string ToWindowsPath(std::string_view hostPath) {
    std::error_code ec;
    // Making the path absolute and lexically normal lets "." and ".." and doubled slashes pass the
    // prefix tests below.
    std::string path = fs::absolute(fs::path(hostPath), ec).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string rest;
    // Tested before drive C, so that a desktop folder inside drive C still shows as
    // C:\windows\desktop.
    if (Under(path, DesktopDir(), &rest))
        return "C:\\windows\\desktop" + (rest.empty() ? "" : "\\" + Backslashes(rest));
    if (Under(path, DriveCRoot(), &rest)) return "C:\\" + Backslashes(rest);
    // Every absolute path lies under "/", so "/tmp/x" gives "Z:\tmp\x".
    Under(path, "/", &rest);
    return "Z:\\" + Backslashes(rest);
}

void EnsureDriveC() {
    std::error_code ec;
    // create_directories also makes DriveCRoot and windows along the way, and leaves existing
    // folders as they are. A failure is stored in ec rather than thrown.
    fs::create_directories(fs::path(DriveCRoot()) / "windows" / "favorites", ec);
}

}  // namespace shell
