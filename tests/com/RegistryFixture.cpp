#include "RegistryFixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "registry/Registry.h"

namespace comtest {
namespace {

namespace fs = std::filesystem;

class PrivateRegistry : public ::testing::Environment {
  public:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lq-com-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        setenv("LQ_REGISTRY", (dir_ / "registry.db").c_str(), 1);
        registry::Reset();
    }
    void TearDown() override {
        registry::Reset();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

  private:
    fs::path dir_;
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrivateRegistry);

}  // namespace

bool KeyExists(const std::string& path) {
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) != 0)
        return false;
    win::RegCloseKey(key);
    return true;
}

std::optional<std::string> ReadValue(const std::string& path, const std::string& name) {
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) != 0)
        return std::nullopt;
    char buf[4096];
    win::DWORD size = sizeof buf, type = 0;
    const auto st = win::RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                          reinterpret_cast<win::BYTE*>(buf), &size);
    win::RegCloseKey(key);
    if (st != 0) return std::nullopt;
    std::string s(buf, size);
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

void WriteValue(const std::string& path, const std::string& value) {
    win::HKEY key = 0;
    ASSERT_EQ(win::RegCreateKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0,
                                   win::KEY_WRITE, nullptr, &key, nullptr),
              0);
    EXPECT_EQ(win::RegSetValueExA(key, "", 0, win::REG_SZ,
                                  reinterpret_cast<const win::BYTE*>(value.c_str()),
                                  static_cast<win::DWORD>(value.size() + 1)),
              0);
    win::RegCloseKey(key);
}

void DeleteKeyTree(const std::string& path) {
    std::vector<std::string> children;
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) != 0)
        return;
    for (win::DWORD i = 0;; ++i) {
        char name[512];
        win::DWORD chars = sizeof name;
        if (win::RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        children.emplace_back(name, chars);
    }
    win::RegCloseKey(key);
    for (const auto& c : children) DeleteKeyTree(path + "\\" + c);
    win::RegDeleteKeyA(win::HKEY_CLASSES_ROOT, path.c_str());
}

}  // namespace comtest
