// Registry keys as the tests read them.
#pragma once

#include <string>
#include <vector>

#include "registry/Registry.h"

namespace testsupport {

// The sub-keys of a key under HKEY_CLASSES_ROOT, in the registry's order; none when it is missing.
inline std::vector<std::string> SubKeys(const std::string& path) {
    std::vector<std::string> out;
    win::HKEY key = 0;
    if (win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) != 0)
        return out;
    for (win::DWORD i = 0;; ++i) {
        char name[512];
        win::DWORD chars = sizeof name;
        if (win::RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        out.emplace_back(name, chars);
    }
    win::RegCloseKey(key);
    return out;
}

}  // namespace testsupport
