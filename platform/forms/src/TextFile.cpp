#include "forms/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Ansi.h"
#include "shell/Paths.h"

namespace forms {
namespace fs = std::filesystem;

namespace {

// Sequential input is for small text files; anything this large is not one of ours.
constexpr std::uintmax_t kMaxInputBytes = 64u << 20;

core::Error ErrorFromErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return core::Error(core::kErrDiskFull, "Disk full");
        case EACCES:
        case EPERM:
        case EROFS:
            return core::Error(core::kErrPermissionDenied, "Permission denied");
        case ENOENT:
        case ENOTDIR:
            return core::Error(core::kErrPathNotFound, "Path not found");
        default:
            return core::Error(core::kErrDeviceIO, "Device I/O error");
    }
}

}  // namespace

core::Result<TextInput> TextInput::Open(std::string_view windowsPath) {
    const auto host = shell::ToHostPath(windowsPath);
    if (!host) return core::Error(core::kErrPathNotFound, "Path not found");
    std::error_code ec;
    if (!fs::is_regular_file(*host, ec)) return core::Error(core::kErrFileNotFound, "File not found");
    if (fs::file_size(*host, ec) > kMaxInputBytes) return core::Error(core::kErrOutOfMemory, "File too large");
    std::ifstream in(*host, std::ios::binary);
    if (!in) return core::Error(core::kErrFileNotFound, "File not found");
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return TextInput(std::move(data));
}

TextInput TextInput::FromBytes(std::string bytes) { return TextInput(std::move(bytes)); }

core::Error TextInput::ReadField(std::string* field) {
    while (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    if (pos_ >= data_.size()) return core::Error(core::kErrInputPastEnd, "Input past end of file");

    std::string raw;
    if (data_[pos_] == '"') {
        const std::size_t close = data_.find('"', pos_ + 1);
        const std::size_t end = close == std::string::npos ? data_.size() : close;
        raw = data_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = close == std::string::npos ? data_.size() : close + 1;
        // Whatever follows the closing quote up to the delimiter is not part of the field.
        while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != '\r' &&
               data_[pos_] != '\n')
            ++pos_;
    } else {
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
    if (!host || host->empty()) return core::Error(core::kErrPathNotFound, "Path not found");
    const fs::path target(*host);
    std::error_code ec;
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

core::Error TextOutput::Close() { return WriteFileAtomically(hostPath_, data_); }

core::Error WriteFileAtomically(const std::string& hostPath, std::string_view bytes) {
    const fs::path target(hostPath);
    const std::string tmpl =
        (target.has_parent_path() ? target.parent_path() / ("." + target.filename().string())
                                  : fs::path("." + target.filename().string()))
            .string() +
        ".XXXXXX";
    std::string tmp = tmpl;
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return ErrorFromErrno(errno);

    int err = 0;
    for (std::size_t done = 0; done < bytes.size() && err == 0;) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno != EINTR) err = errno;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (err == 0 && fsync(fd) != 0) err = errno;
    // Keep the permissions of a file being replaced; a new one gets the usual 0666 & ~umask.
    struct stat st {};
    if (err == 0) {
        mode_t mode;
        if (stat(hostPath.c_str(), &st) == 0) {
            mode = st.st_mode & 07777;
        } else {
            const mode_t mask = umask(0);
            umask(mask);
            mode = 0666 & ~mask;
        }
        fchmod(fd, mode);
    }
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && std::rename(tmp.c_str(), hostPath.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(tmp.c_str());
        return ErrorFromErrno(err);
    }
    return {};
}

}  // namespace forms
