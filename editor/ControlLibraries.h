// The control libraries the toolbar's buttons come from: found beside the program, registered
// for the user on first start, and loaded before the main window makes its buttons.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace linkquill {

struct ControlLibrary {
    const char* fileName;  // "libhoverpad.so"
    const char* progId;    // a class it serves, by which it is known to be registered
};

inline constexpr const char* kFlatBttnProgId = "HalcyrixFlatBttn.FlatBttn";
inline constexpr const char* kTransImgProgId = "HalcyrixTransImg.TransImg";

// The button's library, and the library of the picture inside each button.
inline constexpr ControlLibrary kToolbarLibraries[] = {
    {"libclearpane.so", kTransImgProgId},
    {"libhoverpad.so", kFlatBttnProgId},
};

// Where the program looks for its control libraries, in order: the folders listed in
// LQ_CONTROL_LIBRARIES (separated by colons) when it is set; otherwise the program's own folder,
// the folder they are installed in (relative to the program's), then, for a program that runs
// from the build tree it was built in, the tree's folders.
std::vector<std::filesystem::path> ControlLibraryFolders();

// The file of that name in the first of `folders` that holds one; empty when none does.
std::filesystem::path FindControlLibrary(std::string_view fileName,
                                         std::span<const std::filesystem::path> folders);

// Makes sure each library serves its class, registered for the user: the copy found in
// ControlLibraryFolders() is registered unless the registry names that very file already; with
// no copy found, a registered one that loads will do. Returns what went wrong, one sentence per
// library, or an empty text when every library loads.
std::string PrepareControlLibraries(std::span<const ControlLibrary> libraries = kToolbarLibraries);

}  // namespace linkquill
