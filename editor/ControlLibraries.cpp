#include "ControlLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/Library.h"
#include "ole/ClassFactory.h"
#include "ole/ClassRegistry.h"
#include "ole/HResult.h"
#include "ole/ServerExports.h"
#include "registry/Registry.h"

namespace linkquill {

namespace fs = std::filesystem;

namespace {

// Whether the registry names a library for the class that loads and hands out its factory.
bool Serves(const char* progId) {
    const auto clsid = ole::ClsidFromProgId(progId);
    if (!clsid) return false;
    void* factory = nullptr;
    if (ole::GetClassObject(*clsid, ole::ClassFactory::kIid, &factory) != ole::S_OK || !factory)
        return false;
    ole::ClassFactoryPtr::Adopt(static_cast<ole::ClassFactory*>(factory));
    return true;
}

// The library file the registry names for the class of a ProgID; empty when there is none.
std::string RegisteredFile(const char* progId) {
    auto read = [](const std::string& path) -> std::string {
        win::HKEY key = 0;
        if (win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, win::KEY_READ, &key) !=
            win::ERROR_SUCCESS)
            return {};
        char value[4096] = {};
        win::DWORD size = sizeof value - 1;
        const bool ok = win::RegQueryValueExA(key, "", nullptr, nullptr,
                                              reinterpret_cast<win::BYTE*>(value),
                                              &size) == win::ERROR_SUCCESS;
        win::RegCloseKey(key);
        return ok ? std::string(value) : std::string();
    };
    const std::string clsid = read(std::string(progId) + "\\CLSID");
    return clsid.empty() ? std::string() : read("CLSID\\" + clsid + "\\InprocServer32");
}

bool SameFile(const fs::path& a, const std::string& b) {
    std::error_code ec;
    return !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

// The library's own registration, as the registration tool runs it. Empty when it succeeded.
std::string Register(const fs::path& path) {
    // The library records the path it is loaded from, so it is loaded by its absolute path.
    std::error_code ec;
    const fs::path absolute = fs::canonical(path, ec);
    if (ec) return "cannot load " + path.string() + ": " + ec.message();
    std::string why;
    void* lib = core::LoadLibraryFile(absolute.string(), RTLD_NOW | RTLD_LOCAL, &why);
    if (!lib) return "cannot load " + absolute.string() + ": " + why;
    std::string failure;
    auto registerServer =
        reinterpret_cast<LqDllRegisterServerFn>(dlsym(lib, ole::kDllRegisterServer));
    if (!registerServer) {
        failure = absolute.string() + " is not a control library (no " +
                  ole::kDllRegisterServer + ")";
    } else if (const std::int32_t hr = registerServer(); ole::Failed(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        failure = "cannot register " + absolute.string() + " in the registry (" + code + ")";
        // The store is the usual cause, and says better what is wrong with it.
        if (const std::string why = registry::StoreWriteProblem(); !why.empty()) failure += ": " + why;
    }
    dlclose(lib);
    return failure;
}

// Whether `file` lies somewhere below `folder`, links resolved.
[[maybe_unused]] bool InsideFolder(const fs::path& file, const fs::path& folder) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    if (ec || base.empty()) return false;
    const fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(base);
    return !ec && !rel.empty() && *rel.begin() != "..";
}

std::string Describe(std::span<const fs::path> folders) {
    std::string text;
    for (const fs::path& folder : folders) {
        if (!text.empty()) text += ", ";
        text += folder.string();
    }
    return text.empty() ? "no folder" : text;
}

}  // namespace

std::vector<fs::path> ControlLibraryFolders() {
    std::vector<fs::path> folders;
    auto addList = [&folders](std::string_view list) {
        while (!list.empty()) {
            const std::size_t colon = list.find(':');
            const std::string_view one = list.substr(0, colon);
            if (!one.empty()) folders.emplace_back(one);
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    };
    if (const char* listed = std::getenv("LQ_CONTROL_LIBRARIES")) {
        addList(listed);
        return folders;
    }
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return folders;
    folders.push_back(self.parent_path());
#ifdef LQ_INSTALLED_LIBRARY_DIR
    folders.push_back((self.parent_path() / LQ_INSTALLED_LIBRARY_DIR).lexically_normal());
#endif
#if defined(LQ_BUILD_TREE) && defined(LQ_BUILD_LIBRARY_DIRS)
    // The build tree's folders serve only programs run from that tree (the program, its tests):
    // an installed program never loads what a build tree happens to hold.
    if (InsideFolder(self, LQ_BUILD_TREE)) addList(LQ_BUILD_LIBRARY_DIRS);
#endif
    return folders;
}

fs::path FindControlLibrary(std::string_view fileName, std::span<const fs::path> folders) {
    for (const fs::path& folder : folders) {
        std::error_code ec;
        const fs::path candidate = folder / fileName;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

std::string PrepareControlLibraries(std::span<const ControlLibrary> libraries) {
    std::string problems;
    auto note = [&problems](const std::string& what) {
        if (!problems.empty()) problems += "; ";
        problems += what;
    };
    const std::vector<fs::path> folders = ControlLibraryFolders();
    // A first start registers both libraries in one transaction of the store (each library's
    // own registration is a part that is undone alone when it fails). Nothing is locked unless
    // something is registered.
    registry::Transaction transaction;
    for (const ControlLibrary& library : libraries) {
        // The program's own copy is the one it was built with: a registration naming another
        // copy (another build or an older install) is replaced by it. Without a copy of its
        // own, any registered copy that loads will do.
        const fs::path own = FindControlLibrary(library.fileName, folders);
        if (!own.empty() && !SameFile(own, RegisteredFile(library.progId))) {
            if (std::string failed = Register(own); !failed.empty()) {
                note(failed);
                continue;
            }
        }
        if (Serves(library.progId)) continue;
        if (own.empty())
            note(std::string("cannot find ") + library.fileName + " (looked in " +
                 Describe(folders) + ")");
        else
            note(std::string(library.progId) + " is not available after registering " +
                 own.string());
    }
    if (transaction.Commit() != win::ERROR_SUCCESS) {
        const std::string why = registry::StoreWriteProblem();
        note("cannot write the control libraries' registration to the registry store " +
             registry::StorePath() + (why.empty() ? "" : ": " + why));
    }
    return problems;
}

}  // namespace linkquill
