// Test programs that create controls by ProgID: a private registry store for the program,
// with control libraries registered in it through their own DllRegisterServer, as the
// registration tool does. Removed again when the program ends.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ole/ServerExports.h"
#include "registry/Registry.h"

namespace testsupport {

class RegisteredLibraries : public ::testing::Environment {
public:
    explicit RegisteredLibraries(std::vector<std::string> libraries)
        : libraries_(std::move(libraries)) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / ("lq-controls-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("LQ_REGISTRY", (dir_ / "registry.db").c_str(), 1);
        registry::Reset();
        for (const std::string& path : libraries_) {
            void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            ASSERT_NE(lib, nullptr) << dlerror();
            auto reg =
                reinterpret_cast<LqDllRegisterServerFn>(dlsym(lib, ole::kDllRegisterServer));
            ASSERT_NE(reg, nullptr) << path;
            ASSERT_EQ(reg(), 0) << path;
            dlclose(lib);
        }
    }
    void TearDown() override {
        registry::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // A scratch folder of the test program.
    static std::filesystem::path Dir() { return dir_; }

private:
    std::vector<std::string> libraries_;
    static inline std::filesystem::path dir_;
};

}  // namespace testsupport
