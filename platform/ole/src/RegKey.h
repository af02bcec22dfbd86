// A small owner of registry keys for the component registration code: UTF-8 in and out, the
// ANSI conversion at the registry's boundary, keys closed on every path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "registry/Registry.h"

namespace ole::detail {

class RegKey {
  public:
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    RegKey(RegKey&& o) noexcept : key_(std::exchange(o.key_, 0)) {}
    ~RegKey();

    static RegKey Create(win::HKEY root, std::string_view path);
    static RegKey Open(win::HKEY root, std::string_view path);

    bool Valid() const { return key_ != 0; }
    // A REG_SZ value; an empty name is the key's default value.
    bool SetString(std::string_view name, std::string_view value);
    std::optional<std::string> GetString(std::string_view name) const;
    bool HasSubKeys() const;

  private:
    explicit RegKey(win::HKEY key) : key_(key) {}
    win::HKEY key_ = 0;
};

// Deletes a key with everything below it. True when the key is gone (or was never there).
bool DeleteTree(win::HKEY root, std::string_view path);

// The text survives the ANSI code page unchanged (registry strings go through it).
bool FitsAnsi(std::string_view utf8);

}  // namespace ole::detail
