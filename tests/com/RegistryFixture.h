// Every test of this program runs against a registry store of its own, in a temporary folder
// made for the process (the test server library opens the same file through its own copy of
// the registry code). Helpers read and write keys under HKEY_CLASSES_ROOT.
#pragma once

#include <optional>
#include <string>

namespace comtest {

bool KeyExists(const std::string& path);
// A string value of a key under HKCR ("" for the default value); nullopt when absent.
std::optional<std::string> ReadValue(const std::string& path, const std::string& name = "");
// Creates the key and sets its default value.
void WriteValue(const std::string& path, const std::string& value);
void DeleteKeyTree(const std::string& path);

}  // namespace comtest
