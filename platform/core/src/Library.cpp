#include "core/Library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace core {

void* LoadLibraryFile(const std::string& path, int flags, std::string* why) {
    std::string ignored;
    if (!why) why = &ignored;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *why = path + " is not a regular file";
        return nullptr;
    }
    // Loaded by its name, not through the descriptor (/proc/self/fd/N): a library records the
    // name it was loaded by (dladdr), and the loader tells loaded libraries apart by name.
    void* handle = dlopen(path.c_str(), flags);
    ::close(fd);
    if (!handle) {
        const char* err = dlerror();
        *why = err ? err : "cannot load " + path;
    }
    return handle;
}

}  // namespace core
