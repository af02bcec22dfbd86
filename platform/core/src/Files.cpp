#include "core/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

namespace core {
namespace {

constexpr std::string_view kTempMark = ".~lqsave";

struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Closes now, so that a failing close is seen (some file systems report write errors there).
    int Close() {
        const int rc = ::close(fd);
        fd = -1;
        return rc;
    }
};

std::string DirOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save must replace: a symbolic link is followed to the file it names (which need
// not exist yet), so that the link stays a link.
bool ResolveLinks(std::string path, std::string* out, int* err) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *out = path;
            return true;
        }
        std::string link(4096, '\0');
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n < 0 || static_cast<std::size_t>(n) >= link.size()) {
            *err = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.resize(static_cast<std::size_t>(n));
        path = (!link.empty() && link[0] == '/') ? link : DirOf(path) + "/" + link;
    }
    *err = ELOOP;
    return false;
}

// ".<name>.~lqsave<pid>-<six letters>", the name short enough for any file system.
std::string TempName(const std::string& base) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 rng{std::random_device{}()};
    std::string name = "." + base.substr(0, 200) + std::string(kTempMark) + std::to_string(::getpid()) + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[rng() % (sizeof kLetters - 1)];
    return name;
}

// Removes temporary files of saves whose process is gone (killed in the middle of one).
void SweepOrphans(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        const std::size_t mark = name.rfind(kTempMark);
        if (name.empty() || name[0] != '.' || mark == std::string_view::npos) continue;
        const std::string_view tail = name.substr(mark + kTempMark.size());  // "<pid>-xxxxxx"
        const std::size_t dash = tail.find('-');
        if (dash == 0 || dash == std::string_view::npos || tail.size() != dash + 7) continue;
        long pid = 0;
        bool digits = dash <= 9;
        for (std::size_t i = 0; i < dash && digits; ++i) {
            digits = tail[i] >= '0' && tail[i] <= '9';
            pid = pid * 10 + (tail[i] - '0');
        }
        if (!digits || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still saving
        struct stat st {};
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

int WriteAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Writes and syncs the data into fd and gives it the old file's mode and owner.
int Fill(int fd, std::string_view bytes, const struct stat* old) {
    if (int err = WriteAll(fd, bytes)) return err;
    if (old) {
        if (::fchmod(fd, old->st_mode & 07777) != 0) return errno;
        if (old->st_uid != ::geteuid() || old->st_gid != ::getegid())
            (void)!::fchown(fd, old->st_uid, old->st_gid);  // only root may; others keep theirs
    }
    if (::fsync(fd) != 0) return errno;
    return 0;
}

// Gives the unnamed file a temporary name in dir; false when this system cannot.
bool NameTmpFile(int fd, const std::string& dir, const std::string& base, std::string* temp) {
    const std::string procPath = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 10; ++attempt) {
        *temp = dir + "/" + TempName(base);
        if (::linkat(fd, "", AT_FDCWD, temp->c_str(), AT_EMPTY_PATH) == 0) return true;
        if (errno == EEXIST) continue;
        if (::linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, temp->c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

Error ErrorFromErrno(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return Error(kErrDiskFull, "Disk full");
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return Error(kErrPermissionDenied, "Permission denied");
        case ENOENT:
        case ENOTDIR:
            return Error(kErrPathNotFound, "Path not found");
        default:
            return Error(kErrDeviceIO, "Device I/O error");
    }
}

Result<std::string> ReadRegularFile(const std::string& hostPath, std::size_t maxBytes) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Error(kErrFileNotFound, "File not found");
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return Error(kErrOutOfMemory, "File too large");
    Fd fd(::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.fd < 0) return errno == ENOENT ? Error(kErrFileNotFound, "File not found") : ErrorFromErrno(errno);
    // The name may have been swapped for something else since it was looked at.
    if (::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode)) return Error(kErrFileNotFound, "File not found");
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::read(fd.fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return ErrorFromErrno(errno);
        }
        if (data.size() + static_cast<std::size_t>(n) > maxBytes) return Error(kErrOutOfMemory, "File too large");
        data.append(chunk, static_cast<std::size_t>(n));
    }
    return data;
}

Error WriteFileAtomically(const std::string& hostPath, std::string_view bytes) {
    std::string target;
    int err = 0;
    if (hostPath.empty()) return ErrorFromErrno(ENOENT);
    if (!ResolveLinks(hostPath, &target, &err)) return ErrorFromErrno(err);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists) {
        if (!S_ISREG(old.st_mode)) return ErrorFromErrno(EACCES);
        // A file nobody may write is read-only, for root too, whom access() would let through.
        if ((old.st_mode & 0222) == 0) return ErrorFromErrno(EACCES);
        if (::access(target.c_str(), W_OK) != 0) return ErrorFromErrno(errno);
    } else if (errno != ENOENT) {
        return ErrorFromErrno(errno);
    }
    const std::string dir = DirOf(target);
    const std::string base = BaseOf(target);
    SweepOrphans(dir);

    // An unnamed file leaves nothing behind if we are killed while writing it; it is named
    // only for the moment between its link and the rename.
    std::string temp;
    bool placed = false;
    {
        Fd fd(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (fd.fd >= 0) {
            if ((err = Fill(fd.fd, bytes, exists ? &old : nullptr)) != 0) return ErrorFromErrno(err);
            placed = NameTmpFile(fd.fd, dir, base, &temp);
            if (fd.Close() != 0 && placed) {
                err = errno;
                ::unlink(temp.c_str());
                return ErrorFromErrno(err);
            }
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return ErrorFromErrno(errno);
        }
    }
    if (!placed) {
        // A file system without unnamed files: a named one, swept up after a kill.
        int fd = -1;
        for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
            temp = dir + "/" + TempName(base);
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) return ErrorFromErrno(errno);
        }
        if (fd < 0) return ErrorFromErrno(EEXIST);
        Fd file(fd);
        err = Fill(file.fd, bytes, exists ? &old : nullptr);
        if (file.Close() != 0 && err == 0) err = errno;
        if (err != 0) {
            ::unlink(temp.c_str());
            return ErrorFromErrno(err);
        }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        err = errno;
        ::unlink(temp.c_str());
        return ErrorFromErrno(err);
    }
    // The rename itself is made durable by syncing the folder.
    Fd folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0) ::fsync(folder.fd);
    return {};
}

}  // namespace core
