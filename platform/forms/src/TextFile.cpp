/*
 * Reads comma- and line-delimited fields from a file held whole in memory, and collects output
 * text in memory until it is written in one step. TextInput::Open maps a Windows path to a host
 * path and reads the file once, bounded by maxBytes. ReadField then advances the cursor pos_ by
 * one field per call and converts each field from ANSI to UTF-8. TextOutput checks its target only
 * in Open; Print and WriteQuoted append ANSI lines ending in CR LF to data_, and nothing reaches
 * the disk before Close.
 */
#include "forms/TextFile.h"

#include <filesystem>

#include "core/Ansi.h"
#include "core/Files.h"
#include "shell/Paths.h"

namespace forms {
namespace fs = std::filesystem;

core::Result<TextInput> TextInput::Open(std::string_view windowsPath, std::size_t maxBytes) {
    const auto host = shell::ToHostPath(windowsPath);
    if (!host) return core::Error(core::kErrPathNotFound, "Path not found");
    auto data = core::ReadRegularFile(*host, maxBytes);
    if (!data) return data.GetError();
    return TextInput(std::move(*data));
}

TextInput TextInput::FromBytes(std::string bytes) { return TextInput(std::move(bytes)); }

core::Error TextInput::ReadField(std::string* field) {
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    if (pos_ >= data_.size()) return core::Error(core::kErrInputPastEnd, "Input past end of file");

    std::string raw;
    if (data_[pos_] == '"') {
        // A quoted field ends at the next quote, so it may hold commas and line ends; with no
        // closing quote it takes the rest of the data. For `"a,b" x,c` the field is `a,b` and the
        // cursor skips ` x` to reach the comma.
        const std::size_t close = data_.find('"', pos_ + 1);
        const std::size_t end = close == std::string::npos ? data_.size() : close;
        raw = data_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = close == std::string::npos ? data_.size() : close + 1;
        // Whatever follows the closing quote up to the delimiter is not part of the field.
        while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != '\r' &&
               data_[pos_] != '\n')
            ++pos_;
    } else {
        // An unquoted field keeps its trailing spaces: `ab ,c` yields `ab `. An empty line yields
        // one empty field, and its line end is consumed below.
        const std::size_t end = data_.find_first_of(",\r\n", pos_);
        const std::size_t stop = end == std::string::npos ? data_.size() : end;
        raw = data_.substr(pos_, stop - pos_);
        pos_ = stop;
    }
    // Consume the delimiter: a comma, or one line end (CR LF counts as one).
    if (pos_ < data_.size()) {
        if (data_[pos_] == ',') {
            ++pos_;
        } else if (data_[pos_] == '\r') {
            ++pos_;
            if (pos_ < data_.size() && data_[pos_] == '\n') ++pos_;
        } else if (data_[pos_] == '\n') {
            ++pos_;
        }
    }
    *field = core::AnsiToUtf8(raw);
    return {};
}

core::Result<TextOutput> TextOutput::Open(std::string_view windowsPath) {
    const auto host = shell::ToHostPath(windowsPath);
    // An empty host path is rejected here rather than being treated as a bare file name.
    if (!host || host->empty()) return core::Error(core::kErrPathNotFound, "Path not found");
    const fs::path target(*host);
    std::error_code ec;
    // A bare file name is checked against the current directory. Open creates nothing; it only
    // checks that the folder exists and that the target is not a folder.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) return core::Error(core::kErrPathNotFound, "Path not found");
    if (fs::is_directory(target, ec)) return core::Error(core::kErrPermissionDenied, "Path is a folder");
    return TextOutput(*host);
}

void TextOutput::Print(std::string_view utf8) {
    data_ += core::Utf8ToAnsi(utf8);
    data_ += "\r\n";
}

void TextOutput::WriteQuoted(std::string_view utf8) {
    data_ += '"';
    data_ += core::Utf8ToAnsi(utf8);
    data_ += "\"\r\n";
}

// All buffered text goes out in a single atomic write, so write errors show up here and never in
// Print or WriteQuoted.
core::Error TextOutput::Close() { return core::WriteFileAtomically(hostPath_, data_); }

}  // namespace forms
