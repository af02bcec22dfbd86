// What the open and save dialogs do, apart from their window: the filter list, the current
// folder in Windows-style form (drives C: and Z:, mapped by shell/Paths.h), the folders and
// matching files in it, and what pressing OK with a typed name means.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace forms {

// Flags of the dialogs that change their behaviour here.
constexpr long OFN_READONLY = 0x1;
constexpr long OFN_OVERWRITEPROMPT = 0x2;
constexpr long OFN_HIDEREADONLY = 0x4;
constexpr long OFN_NOCHANGEDIR = 0x8;
constexpr long OFN_PATHMUSTEXIST = 0x800;
constexpr long OFN_FILEMUSTEXIST = 0x1000;

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;  // "*.url", "*.txt"
};

// "Internet Shortcuts|*.url|All Files|*.*": pairs of description and patterns (separated by
// ';'). A description without its pattern list is dropped.
std::vector<FileFilter> ParseFilter(std::string_view filter);

// Wildcard match without regard to case: '*' any run, '?' one character. "*.*" matches every
// name, also one without a dot, as on the original platform.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// "c:\windows\.\x\..\desktop\" -> "C:\windows\desktop"; empty for a path without a drive.
std::string NormalizeFolder(std::string_view path);
bool IsAbsolutePath(std::string_view path);  // "C:\..." or "C:/..."

class FileDialogModel {
public:
    enum class Kind { Open, Save };
    struct Options {
        Kind kind = Kind::Open;
        std::string initDir;
        std::string fileName;
        std::string filter;
        int filterIndex = 1;  // 1-based, as the property counts
        long flags = 0;
    };

    explicit FileDialogModel(const Options& options);

    Kind GetKind() const { return kind_; }
    long Flags() const { return flags_; }
    // The file-name box's text when the dialog opens.
    const std::string& InitialName() const { return initialName_; }

    const std::string& Folder() const { return folder_; }
    bool Navigate(std::string_view folder);  // absolute, or relative to the current folder

    static const std::vector<std::string>& Drives();  // "C:", "Z:"
    int DriveIndex() const;
    bool SetDrive(int index);

    const std::vector<FileFilter>& Filters() const { return filters_; }
    int FilterIndex() const { return filterIndex_; }  // 0-based
    void SetFilterIndex(int index);
    const std::vector<std::string>& Patterns() const { return patterns_; }

    // The folder tree as the folder list shows it: the current path, one row per level, then
    // the folders inside the current one.
    struct FolderRow {
        std::string label;
        std::string path;
        int indent = 0;
        bool open = false;  // a level of the current path
    };
    const std::vector<FolderRow>& FolderRows() const { return rows_; }
    const std::vector<std::string>& Files() const { return files_; }
    void Refresh();

    // What OK with the typed text leads to.
    struct Outcome {
        enum Kind {
            Nothing,           // empty text
            Navigated,         // the text named a folder; the file box empties
            Refiltered,        // the text was a wildcard pattern
            Message,           // show `message` and stay
            ConfirmOverwrite,  // ask `message`; Yes gives `path`
            Done,              // `path` is the dialog's FileName
        };
        Kind kind = Nothing;
        std::string path;
        std::string message;
    };
    Outcome Accept(std::string_view typed);

private:
    std::string Absolute(std::string_view typed) const;

    Kind kind_;
    long flags_;
    std::string folder_;
    std::string initialName_;
    std::vector<FileFilter> filters_;
    int filterIndex_ = 0;
    std::vector<std::string> patterns_;
    std::vector<FolderRow> rows_;
    std::vector<std::string> files_;
};

}  // namespace forms
