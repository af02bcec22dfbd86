/*
 * Implements the model behind the file dialog. It keeps a current folder, the filter patterns, the
 * matching files and the rows of the folder tree, and turns typed text into an outcome for the
 * form. Paths are handled in drive-letter form and reach the disk through shell::ToHostPath, so a
 * path with no host equivalent counts as absent. Folder and pattern changes end in Refresh, which
 * rebuilds the files and rows from a bounded listing. Accept decides between filtering,
 * navigating, reporting a problem, asking to overwrite and finishing.
 */
#include "forms/FileDialogModel.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/Strings.h"
#include "forms/FormFile.h"
#include "shell/Paths.h"

namespace forms {
namespace fs = std::filesystem;

namespace {

// Strips only spaces and tabs from both ends.
std::string Trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

// Lowers ASCII letters only; the pattern matching is case-blind through it.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Empty parts are dropped, so "\a\\b\" gives a and b, and "C:\a" gives "C:" and "a".
std::vector<std::string> SplitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// Adds a backslash only when the folder does not already end in a separator: "C:\" plus "x" gives
// "C:\x".
std::string Join(std::string_view folder, std::string_view name) {
    std::string out(folder);
    if (out.empty() || (out.back() != '\\' && out.back() != '/')) out += '\\';
    out += name;
    return out;
}

std::optional<std::string> Host(std::string_view windowsPath) {
    return shell::ToHostPath(windowsPath);
}

bool IsDir(std::string_view windowsPath) {
    const auto host = Host(windowsPath);
    std::error_code ec;
    return host && fs::is_directory(*host, ec);
}

bool Exists(std::string_view windowsPath) {
    const auto host = Host(windowsPath);
    std::error_code ec;
    return host && fs::exists(*host, ec);
}

// Entries of a folder by kind, hidden ones (starting with '.') left out. Bounded, so that a
// huge folder cannot stall the dialog.
void ListFolder(const std::string& windowsFolder, std::vector<std::string>* dirs,
                std::vector<std::string>* files) {
    // Stops after this many entries, hidden ones included; an error ends the listing quietly with
    // what was gathered so far.
    constexpr std::size_t kMaxEntries = 20000;
    const auto host = Host(windowsFolder);
    if (!host) return;
    std::error_code ec;
    fs::directory_iterator it(*host, fs::directory_options::skip_permission_denied, ec);
    std::size_t seen = 0;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (++seen > kMaxEntries) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code e2;
        // Entries whose type cannot be read, and anything that is neither a folder nor a regular
        // file, are skipped.
        if (it->is_directory(e2)) dirs->push_back(name);
        else if (it->is_regular_file(e2)) files->push_back(name);
    }
}

// The folder with each existing level spelt as on disk.
std::string ActualCase(const std::string& folder) {
    // folder must start with a drive such as "C:". Each level is looked up in its parent,
    // preferring an exact match, then a case-blind one, and otherwise keeping the given spelling.
    const std::vector<std::string> parts = SplitPath(folder.substr(2));
    std::string out = folder.substr(0, 2);
    if (parts.empty()) return out + "\\";
    for (const std::string& part : parts) {
        std::vector<std::string> dirs, files;
        // A bare drive needs a trailing backslash to name its root.
        ListFolder(out.size() == 2 ? out + "\\" : out, &dirs, &files);
        std::string name = part;
        // Matches the "desktop" entry that Refresh adds under C:\windows, so that folder keeps
        // this spelling even when it is absent on disk; 10 is the length of "C:\windows".
        if (out.size() == 10 && EqualsNoCase(out, "C:\\windows") && EqualsNoCase(part, "desktop"))
            name = "desktop";
        for (const std::string& d : dirs)
            if (d == part) {
                name = d;
                break;
            }
        if (name == part)
            for (const std::string& d : dirs)
                if (EqualsNoCase(d, part)) {
                    name = d;
                    break;
                }
        out += "\\" + name;
    }
    return out;
}

}  // namespace

// ---- Free functions --------------------------------------------------------------------------

std::vector<FileFilter> ParseFilter(std::string_view filter) {
    // Fields separated by '|' alternate between a description and a pattern list: "Text
    // (*.txt)|*.txt;*.log|All|*.*" gives two filters. An unpaired last field is ignored, and a
    // filter whose patterns are all blank is dropped.
    std::vector<std::string> fields;
    std::string cur;
    for (char c : filter) {
        if (c == '|') {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    fields.push_back(cur);
    std::vector<FileFilter> out;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        FileFilter f;
        f.description = fields[i];
        std::string pat;
        for (char c : fields[i + 1] + ";") {
            if (c == ';') {
                const std::string p = Trim(pat);
                if (!p.empty()) f.patterns.push_back(p);
                pat.clear();
            } else {
                pat += c;
            }
        }
        if (!f.patterns.empty()) out.push_back(std::move(f));
    }
    return out;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*" || pattern == "*") return true;
    // Iterative wildcard match with one backtrack point: linear in practice, never exponential.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        // Trace of "abc.txt" against "a*.txt": 'a' matches, '*' records starP 1 and starN 1, '.'
        // fails on 'b' and then on 'c' by backtracking, and then matches the '.', after which
        // "txt" matches.
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool IsAbsolutePath(std::string_view path) {
    // Needs a letter of either case, a colon and a separator, so "C:" alone fails; ORing 0x20
    // lowers an ASCII letter.
    return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') &&
           path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

std::string NormalizeFolder(std::string_view path) {
    if (path.size() < 2 || path[1] != ':') return {};
    // Clearing 0x20 upper-cases the drive letter.
    const char drive = static_cast<char>(path[0] & ~0x20);
    if (drive < 'A' || drive > 'Z') return {};
    std::vector<std::string> out;
    for (const std::string& part : SplitPath(path.substr(2))) {
        if (part == ".") continue;
        if (part == "..") {
            // ".." at the root stays at the root.
            if (!out.empty()) out.pop_back();
            continue;
        }
        out.push_back(part);
    }
    // "c:/a/./b/../c" gives "C:\a\c", "c:" gives "C:\", and a path without a drive gives an empty
    // string.
    std::string result{drive, ':'};
    if (out.empty()) return result + "\\";
    for (const std::string& part : out) result += "\\" + part;
    return result;
}

// ---- The model -------------------------------------------------------------------------------

FileDialogModel::FileDialogModel(const Options& options)
    : kind_(options.kind), flags_(options.flags) {
    filters_ = ParseFilter(options.filter);
    // FilterIndex is 1-based in the options and 0-based here; anything out of range, including 0,
    // selects the first filter.
    filterIndex_ = options.filterIndex - 1;
    if (filterIndex_ < 0 || filterIndex_ >= static_cast<int>(filters_.size())) filterIndex_ = 0;
    patterns_ = filters_.empty() ? std::vector<std::string>{"*.*"}
                                 : filters_[static_cast<std::size_t>(filterIndex_)].patterns;

    initialName_ = options.fileName;
    std::string start;
    // Appending a backslash lets a bare drive such as "D:" pass as absolute.
    if (!options.initDir.empty() && IsAbsolutePath(options.initDir + "\\") &&
        IsDir(NormalizeFolder(options.initDir)))
        start = NormalizeFolder(options.initDir);
    // A file name with a folder in it opens in that folder when no start folder is given.
    const std::size_t slash = options.fileName.find_last_of("\\/");
    if (slash != std::string::npos && IsAbsolutePath(options.fileName)) {
        const std::string dir = NormalizeFolder(options.fileName.substr(0, slash + 1));
        if (start.empty() && IsDir(dir)) {
            start = dir;
            initialName_ = options.fileName.substr(slash + 1);
        }
    }
    // The last resorts are the process's current folder in drive-letter form, then C:\.
    if (start.empty()) {
        std::error_code ec;
        start = NormalizeFolder(shell::ToWindowsPath(fs::current_path(ec).string()));
        if (start.empty() || !IsDir(start)) start = "C:\\";
    }
    folder_ = ActualCase(start);
    Refresh();
}

const std::vector<std::string>& FileDialogModel::Drives() {
    // A fixed pair of drives; DriveIndex maps Z to 1 and anything else to 0.
    static const std::vector<std::string> drives = {"C:", "Z:"};
    return drives;
}

int FileDialogModel::DriveIndex() const {
    const char d = folder_.empty() ? 'C' : folder_[0];
    return d == 'Z' ? 1 : 0;
}

bool FileDialogModel::SetDrive(int index) {
    if (index < 0 || index >= static_cast<int>(Drives().size())) return false;
    // Choosing the current drive keeps the current folder instead of jumping to its root.
    if (index == DriveIndex()) return true;
    return Navigate(Drives()[static_cast<std::size_t>(index)] + "\\");
}

void FileDialogModel::SetFilterIndex(int index) {
    // An out-of-range index, and any index when there are no filters, leaves the patterns
    // unchanged.
    if (index < 0 || index >= static_cast<int>(filters_.size())) return;
    filterIndex_ = index;
    patterns_ = filters_[static_cast<std::size_t>(index)].patterns;
    Refresh();
}

std::string FileDialogModel::Absolute(std::string_view typed) const {
    // "D:" becomes "D:\", text starting with a separator is taken from the current drive's root,
    // and other text is joined to the current folder: "docs" in C:\work gives C:\work\docs. Dots
    // are left for NormalizeFolder.
    if (IsAbsolutePath(typed)) return std::string(typed);
    if (typed.size() == 2 && typed[1] == ':') return std::string(typed) + "\\";
    if (!typed.empty() && (typed[0] == '\\' || typed[0] == '/'))
        return folder_.substr(0, 2) + std::string(typed);
    return Join(folder_, typed);
}

bool FileDialogModel::Navigate(std::string_view folder) {
    const std::string target = NormalizeFolder(Absolute(folder));
    if (target.empty() || !IsDir(target)) return false;
    folder_ = ActualCase(target);
    Refresh();
    return true;
}

void FileDialogModel::Refresh() {
    std::vector<std::string> dirs, files;
    ListFolder(folder_, &dirs, &files);
    if (EqualsNoCase(folder_, "C:\\windows") &&
        std::none_of(dirs.begin(), dirs.end(),
                     [](const std::string& d) { return EqualsNoCase(d, "desktop"); }))
        dirs.push_back("desktop");  // the desktop lives elsewhere but shows here
    std::sort(dirs.begin(), dirs.end(), core::LessNoCase);
    std::sort(files.begin(), files.end(), core::LessNoCase);

    // A file is listed once if any pattern matches it; files and folders both sort case-blind.
    files_.clear();
    for (const std::string& f : files)
        for (const std::string& p : patterns_)
            if (MatchesPattern(f, p)) {
                files_.push_back(f);
                break;
            }

    rows_.clear();
    const std::string root = folder_.substr(0, 2) + "\\";
    rows_.push_back({root, root, 0, true});
    std::string path = folder_.substr(0, 2);
    int indent = 1;
    for (const std::string& part : SplitPath(folder_.substr(2))) {
        path += "\\" + part;
        rows_.push_back({part, path, indent++, true});
    }
    for (const std::string& d : dirs) rows_.push_back({d, Join(folder_, d), indent, false});
}

FileDialogModel::Outcome FileDialogModel::Accept(std::string_view typedText) {
    Outcome out;
    const std::string typed = Trim(typedText);
    // Blank or whitespace-only text does nothing.
    if (typed.empty()) return out;

    // A wildcard pattern filters the list (in its folder, when it names one).
    if (typed.find_first_of("*?") != std::string::npos) {
        const std::size_t slash = typed.find_last_of("\\/");
        if (slash != std::string::npos && !Navigate(typed.substr(0, slash + 1))) {
            out.kind = Outcome::Message;
            out.message = typed + "\nPath does not exist.\nPlease verify the correct path was given.";
            return out;
        }
        patterns_.clear();
        std::string pat;
        for (char c : typed.substr(slash == std::string::npos ? 0 : slash + 1) + ";") {
            if (c == ';') {
                if (!Trim(pat).empty()) patterns_.push_back(Trim(pat));
                pat.clear();
            } else {
                pat += c;
            }
        }
        if (patterns_.empty()) patterns_ = {"*.*"};
        Refresh();
        out.kind = Outcome::Refiltered;
        return out;
    }

    const std::string full = Absolute(typed);
    // A folder: go into it.
    if (IsDir(NormalizeFolder(full)) && Navigate(full)) {
        out.kind = Outcome::Navigated;
        return out;
    }
    const std::string name = SplitPath(full).empty() ? std::string() : SplitPath(full).back();
    // Names containing < > | or a double quote are refused, whether in the last part or anywhere
    // in the path past the drive.
    if (name.empty() || name.find_first_of("<>|\"") != std::string::npos ||
        full.find_first_of("<>|\"", 2) != std::string::npos) {
        out.kind = Outcome::Message;
        out.message = typed + "\nThe file name is not valid.";
        return out;
    }
    const std::size_t slash = full.find_last_of("\\/");
    // Absolute yields a path with at least one separator, so slash is found here; the folder part
    // must exist for Save as well as Open.
    const std::string dir = NormalizeFolder(full.substr(0, slash + 1));
    if (dir.empty() || !IsDir(dir)) {
        out.kind = Outcome::Message;
        out.message = full + "\nPath does not exist.\nPlease verify the correct path was given.";
        return out;
    }
    // A full path is taken as it stands; a bare name goes into the current folder.
    out.path = full;
    const bool exists = Exists(full);
    // OFN_FILEMUSTEXIST matters only for Open and OFN_OVERWRITEPROMPT only for Save; without them,
    // any valid name in an existing folder is Done.
    if (kind_ == Kind::Open && (flags_ & OFN_FILEMUSTEXIST) && !exists) {
        out.kind = Outcome::Message;
        out.message = full + "\nFile not found.\nPlease verify the correct file name was given.";
        return out;
    }
    if (kind_ == Kind::Save && (flags_ & OFN_OVERWRITEPROMPT) && exists) {
        out.kind = Outcome::ConfirmOverwrite;
        out.message = full + " already exists.\nDo you want to replace it?";
        return out;
    }
    out.kind = Outcome::Done;
    return out;
}

}  // namespace forms
