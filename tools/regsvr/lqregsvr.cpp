// lqregsvr: registers or unregisters a component library, as its own entry points do it.
//
//   lqregsvr [-u] [-s] path/to/library.so
//
// Loads the library and calls DllRegisterServer (or, with -u, DllUnregisterServer). -s keeps
// quiet on success. Exit status: 0 done, 1 the library could not be loaded or refused,
// 2 bad usage.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/Library.h"
#include "ole/HResult.h"
#include "ole/ServerExports.h"

namespace {

constexpr const char* kUsage =
    "usage: lqregsvr [-u] [-s] path/to/library.so\n"
    "Registers a component library for the user (or, with -u, unregisters it).\n"
    "  -u         unregister\n"
    "  -s         say nothing on success\n"
    "  --help     show this and exit\n"
    "  --version  show the version and exit\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool unregister = false, silent = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("lqregsvr 2.0");
            return 0;
        }
        if (std::strcmp(argv[i], "-u") == 0) {
            unregister = true;
        } else if (std::strcmp(argv[i], "-s") == 0) {
            silent = true;
        } else if (argv[i][0] == '-' || path) {
            return Usage();
        } else {
            path = argv[i];
        }
    }
    if (!path) return Usage();

    // The library records the path it is loaded from, so load it by its absolute path.
    char resolved[PATH_MAX];
    if (!realpath(path, resolved)) {
        std::fprintf(stderr, "lqregsvr: %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    // A FIFO named as the library would hold dlopen until a writer came.
    std::string why;
    void* lib = core::LoadLibraryFile(resolved, RTLD_NOW | RTLD_LOCAL, &why);
    if (!lib) {
        std::fprintf(stderr, "lqregsvr: %s\n", why.c_str());
        return 1;
    }
    const char* entry = unregister ? ole::kDllUnregisterServer : ole::kDllRegisterServer;
    auto fn = reinterpret_cast<LqDllRegisterServerFn>(dlsym(lib, entry));
    if (!fn) {
        std::fprintf(stderr, "lqregsvr: %s does not export %s\n", resolved, entry);
        dlclose(lib);
        return 1;
    }
    const std::int32_t hr = fn();
    // The library stays loaded until exit: its static objects may still be in use.
    if (ole::Failed(hr)) {
        std::fprintf(stderr, "lqregsvr: %s in %s failed: 0x%08X\n", entry, resolved,
                     static_cast<unsigned>(hr));
        return 1;
    }
    if (!silent) std::printf("%s in %s succeeded.\n", entry, resolved);
    return 0;
}
