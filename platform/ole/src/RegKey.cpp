/*
 * Wraps registry keys behind UTF-8 strings: every call converts names and text to the ANSI code
 * page before reaching the win registry functions, and converts results back. Create opens a key
 * with full access and makes any missing keys on its path, while Open asks only for read access. A
 * failed Create or Open yields an empty RegKey, whose methods then return false or nothing.
 * DeleteTree works from the bottom up, because RegDeleteKeyA refuses a key that still has
 * sub-keys.
 */
#include "RegKey.h"

#include <vector>

#include "core/Ansi.h"

namespace ole::detail {

RegKey::~RegKey() {
    if (key_) win::RegCloseKey(key_);
}

RegKey RegKey::Create(win::HKEY root, std::string_view path) {
    win::HKEY key = 0;
    const std::string ansi = core::Utf8ToAnsi(path);
    if (win::RegCreateKeyExA(root, ansi.c_str(), 0, nullptr, win::REG_OPTION_NON_VOLATILE,
                             win::KEY_ALL_ACCESS, nullptr, &key, nullptr) != win::ERROR_SUCCESS)
        return RegKey();
    return RegKey(key);
}

RegKey RegKey::Open(win::HKEY root, std::string_view path) {
    win::HKEY key = 0;
    const std::string ansi = core::Utf8ToAnsi(path);
    if (win::RegOpenKeyExA(root, ansi.c_str(), 0, win::KEY_READ, &key) != win::ERROR_SUCCESS)
        return RegKey();
    return RegKey(key);
}

bool RegKey::SetString(std::string_view name, std::string_view value) {
    if (!key_) return false;
    const std::string ansiName = core::Utf8ToAnsi(name);
    std::string data = core::Utf8ToAnsi(value);
    data.push_back('\0');  // string data carries its terminator, as the services expect
    return win::RegSetValueExA(key_, ansiName.c_str(), 0, win::REG_SZ,
                               reinterpret_cast<const win::BYTE*>(data.data()),
                               static_cast<win::DWORD>(data.size())) == win::ERROR_SUCCESS;
}

std::optional<std::string> RegKey::GetString(std::string_view name) const {
    if (!key_) return std::nullopt;
    const std::string ansiName = core::Utf8ToAnsi(name);
    win::DWORD type = 0, size = 0;
    if (win::RegQueryValueExA(key_, ansiName.c_str(), nullptr, &type, nullptr, &size) !=
        win::ERROR_SUCCESS)
        return std::nullopt;
    if (type != win::REG_SZ && type != win::REG_EXPAND_SZ) return std::nullopt;
    // The first query gave the byte count with the terminator included, so "abc" stored by
    // SetString reads back as 4 bytes; the loop below trims the trailing zero.
    std::string data(size, '\0');
    if (size && win::RegQueryValueExA(key_, ansiName.c_str(), nullptr, &type,
                                      reinterpret_cast<win::BYTE*>(data.data()),
                                      &size) != win::ERROR_SUCCESS)
        return std::nullopt;
    // The second query reports the bytes actually written, which can be fewer than the first
    // query's count.
    data.resize(size);
    while (!data.empty() && data.back() == '\0') data.pop_back();
    return core::AnsiToUtf8(data);
}

bool RegKey::HasSubKeys() const {
    if (!key_) return false;
    char name[512];
    win::DWORD chars = sizeof name;
    // Looking at index 0 is enough: ERROR_MORE_DATA still means a sub-key exists, only its name
    // did not fit in 512 bytes.
    const win::LSTATUS st =
        win::RegEnumKeyExA(key_, 0, name, &chars, nullptr, nullptr, nullptr, nullptr);
    return st == win::ERROR_SUCCESS || st == win::ERROR_MORE_DATA;
}

bool DeleteTree(win::HKEY root, std::string_view path) {
    const std::string ansiPath = core::Utf8ToAnsi(path);
    std::vector<std::string> children;
    win::HKEY raw = 0;
    const win::LSTATUS opened = win::RegOpenKeyExA(root, ansiPath.c_str(), 0, win::KEY_READ, &raw);
    // A key that is already missing counts as deleted, so repeating DeleteTree on the same path
    // still returns true.
    if (opened == win::ERROR_FILE_NOT_FOUND) return true;
    if (opened != win::ERROR_SUCCESS) return false;
    // Child names are gathered and the handle closed before any deletion, so no deletion shifts
    // the enumeration indices under this loop.
    for (win::DWORD i = 0;; ++i) {
        char name[1024];
        win::DWORD chars = sizeof name;
        if (win::RegEnumKeyExA(raw, i, name, &chars, nullptr, nullptr, nullptr, nullptr) !=
            win::ERROR_SUCCESS)
            break;
        children.emplace_back(name, chars);  // ANSI, as the path below is built in ANSI
    }
    win::RegCloseKey(raw);
    bool ok = true;
    for (const std::string& child : children)
        ok = DeleteTree(root, core::AnsiToUtf8(ansiPath + "\\" + child)) && ok;
    // The key itself goes last, once its children are gone, since RegDeleteKeyA fails while
    // sub-keys remain.
    const win::LSTATUS st = win::RegDeleteKeyA(root, ansiPath.c_str());
    return ok && (st == win::ERROR_SUCCESS || st == win::ERROR_FILE_NOT_FOUND);
}

bool FitsAnsi(std::string_view utf8) {
    // Round-trips the text through the ANSI code page; any change made by the conversion gives
    // false.
    return core::AnsiToUtf8(core::Utf8ToAnsi(utf8)) == utf8;
}

}  // namespace ole::detail
