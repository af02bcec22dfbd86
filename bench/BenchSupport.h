// What the benchmarks share: a registry store of the run's own, with control libraries
// registered in it through their own DllRegisterServer, as the registration tool leaves them.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "ole/ServerExports.h"
#include "registry/Registry.h"

namespace benchsupport {

class PrivateRegistry {
public:
    PrivateRegistry() = default;
    PrivateRegistry(const PrivateRegistry&) = delete;
    PrivateRegistry& operator=(const PrivateRegistry&) = delete;

    // Points LQ_REGISTRY at a new store in a scratch folder of this process and registers each
    // library in it. False, with the reason on standard error, when one cannot be.
    bool Register(std::initializer_list<const char*> libraries) {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("lq-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("LQ_REGISTRY", (dir_ / "registry.db").c_str(), 1);
        registry::Reset();
        for (const char* library : libraries) {
            void* lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
            if (!lib) {
                std::fprintf(stderr, "%s\n", dlerror());
                return false;
            }
            auto reg = reinterpret_cast<LqDllRegisterServerFn>(dlsym(lib, ole::kDllRegisterServer));
            const bool ok = reg && reg() == 0;
            dlclose(lib);
            if (!ok) {
                std::fprintf(stderr, "cannot register %s\n", library);
                return false;
            }
        }
        return true;
    }
    bool Register(const char* library) { return Register({library}); }
    // The scratch folder, removed with the store when this ends.
    const std::filesystem::path& Dir() const { return dir_; }
    ~PrivateRegistry() {
        registry::Reset();
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
};

}  // namespace benchsupport
