/*
 * Installs a global test environment for the process and implements the key helpers for
 * HKEY_CLASSES_ROOT over the registry layer's Win32-style calls. Each helper opens the key it
 * needs and closes it again before returning.
 */
#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include "ControlLibrary.h"
#include "RegistryKeys.h"
#include "registry/Registry.h"

namespace comtest {
namespace {

// The environment is created during static initialization, so gtest holds it before any test runs.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new testsupport::RegisteredLibraries({}));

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
    // A value that does not fit in buf makes the query return nonzero, so it reads as absent.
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
    // Subkeys are deleted first, depth first, since RegDeleteKeyA removes only a key with no
    // children.
    for (const std::string& c : testsupport::SubKeys(path)) DeleteKeyTree(path + "\\" + c);
    win::RegDeleteKeyA(win::HKEY_CLASSES_ROOT, path.c_str());
}

}  // namespace comtest
