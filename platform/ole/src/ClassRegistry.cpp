/*
 * Resolves class names to class ids and creates objects. Classes registered in this process are
 * tried first, then the registry, loading the in-process server library that a class names.
 * Process-wide state holds the registered classes, the loaded libraries and the text of the last
 * load failure, which ErrorFor puts into messages. CreateObject chains the steps: name to class
 * id, class id to factory through GetClassObject, factory to object, object to its Dispatch
 * interface.
 */
#include "ole/ClassRegistry.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <new>
#include <vector>

#include "RegKey.h"
#include "core/Library.h"
#include "ole/ServerExports.h"
#include "registry/Registry.h"

namespace ole {
namespace {

using detail::RegKey;

struct InProcessClass {
    std::uint32_t cookie = 0;
    Guid clsid;
    std::string progId;
    ClassFactoryPtr factory;
};

// One loaded server library, keyed by its resolved path; canUnloadNow stays null when the library
// does not export it.
struct Library {
    std::string path;
    void* handle = nullptr;
    LqDllGetClassObjectFn getClassObject = nullptr;
    LqDllCanUnloadNowFn canUnloadNow = nullptr;
};

struct State {
    std::vector<InProcessClass> classes;
    std::vector<Library> libraries;
    std::uint32_t nextCookie = 1;
    // Written by LoadLibrary on each failure and read by ErrorFor for the not-found and
    // error-in-library codes.
    std::string lastLoadError;
};

// Never destroyed: factories and libraries may be in use by other static objects at exit.
State& TheState() {
    static State* state = new State;
    return *state;
}

core::Error CantCreate(const std::string& why) {
    return core::Error(
        core::kErrCantCreateObject,
        std::string(core::HostErrorText(core::kErrCantCreateObject)) + " (" + why + ")");
}

// A ProgID is a registry key name of its own: no path separators, no control characters.
bool IsPlausibleProgId(std::string_view progId) {
    if (progId.empty() || progId.size() > 255) return false;
    for (char c : progId) {
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

std::optional<Guid> RegisteredClsid(const std::string& progId) {
    // The ProgID's CLSID subkey holds the class id as text in its default value; text that does
    // not parse gives nullopt.
    if (const auto text = RegKey::Open(win::HKEY_CLASSES_ROOT, progId + "\\CLSID").GetString(""))
        return Guid::Parse(*text);
    return std::nullopt;
}

HRESULT LoadLibrary(const std::string& registeredPath, Library** out) {
    State& state = TheState();
    // Only an absolute path is accepted, so the library found never depends on the current
    // directory.
    if (registeredPath.empty() || registeredPath[0] != '/') {
        state.lastLoadError = "the registered library path is not absolute: " + registeredPath;
        return CO_E_DLLNOTFOUND;
    }
    char resolved[PATH_MAX];
    // realpath resolves links and dot segments, so registrations naming one file by different
    // paths share one loaded library.
    if (!realpath(registeredPath.c_str(), resolved)) {
        state.lastLoadError = "no such library: " + registeredPath;
        return CO_E_DLLNOTFOUND;
    }
    const std::string path = resolved;
    for (Library& lib : state.libraries) {
        if (lib.path == path) {
            *out = &lib;
            return S_OK;
        }
    }
    // The registry may name a FIFO or a device, which dlopen would wait on.
    void* handle = core::LoadLibraryFile(path, RTLD_NOW | RTLD_LOCAL, &state.lastLoadError);
    if (!handle) return CO_E_DLLNOTFOUND;
    Library lib;
    lib.path = path;
    lib.handle = handle;
    lib.getClassObject = reinterpret_cast<LqDllGetClassObjectFn>(dlsym(handle, kDllGetClassObject));
    lib.canUnloadNow = reinterpret_cast<LqDllCanUnloadNowFn>(dlsym(handle, kDllCanUnloadNow));
    // A library without the class-object entry point is closed at once and not remembered; a
    // missing unload entry point is allowed.
    if (!lib.getClassObject) {
        dlclose(handle);
        state.lastLoadError = path + " exports no " + kDllGetClassObject;
        return CO_E_ERRORINDLL;
    }
    state.libraries.push_back(std::move(lib));
    *out = &state.libraries.back();
    return S_OK;
}

core::Error ErrorFor(HRESULT hr) {
    // Loading failures carry the specific reason recorded in lastLoadError, such as the unresolved
    // path, instead of the generic text.
    if (hr == CO_E_DLLNOTFOUND || hr == CO_E_ERRORINDLL)
        return CantCreate(TheState().lastLoadError);
    return ClassFactory::CreationError(hr);
}

}  // namespace

std::uint32_t RegisterClass(const Guid& clsid, std::string progId, ClassFactoryPtr factory) {
    State& state = TheState();
    // Each registration gets a new cookie even for a class id already present; lookups take the
    // first match in registration order.
    const std::uint32_t cookie = state.nextCookie++;
    state.classes.push_back({cookie, clsid, std::move(progId), std::move(factory)});
    return cookie;
}

bool RevokeClass(std::uint32_t cookie) {
    auto& classes = TheState().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        if (it->cookie == cookie) {
            classes.erase(it);
            return true;
        }
    }
    return false;
}

core::Result<Guid> ClsidFromProgId(std::string_view progId) {
    // A 38-character string starting with a brace, such as {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx},
    // is tried as a class id first; if it does not parse, it falls through as a name.
    if (progId.size() == 38 && progId.front() == '{') {
        if (const auto g = Guid::Parse(progId)) return *g;
    }
    for (const InProcessClass& c : TheState().classes) {
        // Names registered in this process win over registry entries.
        if (!c.progId.empty() && NamesEqual(c.progId, progId)) return c.clsid;
    }
    // This check runs only before the registry is used, so an in-process class may have any
    // nonempty name.
    if (!IsPlausibleProgId(progId)) return CantCreate("not a class name: " + std::string(progId));
    const std::string name(progId);
    if (const auto g = RegisteredClsid(name)) return *g;
    // A version-independent ProgID may only name its current version.
    if (const auto cur = RegKey::Open(win::HKEY_CLASSES_ROOT, name + "\\CurVer").GetString("")) {
        if (IsPlausibleProgId(*cur)) {
            if (const auto g = RegisteredClsid(*cur)) return *g;
        }
    }
    // A store that cannot be read holds nothing: say why instead.
    if (const std::string problem = registry::StoreProblem(); !problem.empty())
        return CantCreate("no class is registered as " + name + ": " + problem);
    return CantCreate("no class is registered as " + name);
}

core::Result<std::string> ProgIdFromClsid(const Guid& clsid) {
    for (const InProcessClass& c : TheState().classes) {
        if (c.clsid == clsid && !c.progId.empty()) return c.progId;
    }
    const auto progId =
        RegKey::Open(win::HKEY_CLASSES_ROOT, "CLSID\\" + clsid.ToString() + "\\ProgID")
            .GetString("");
    if (!progId) return CantCreate("no ProgID is registered for " + clsid.ToString());
    return *progId;
}

HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        for (const InProcessClass& c : TheState().classes) {
            // An in-process registration shadows any registry entry for the same class id.
            if (c.clsid == clsid) return c.factory->QueryInterface(iid, out);
        }
        const auto path =
            RegKey::Open(win::HKEY_CLASSES_ROOT, "CLSID\\" + clsid.ToString() + "\\InprocServer32")
                .GetString("");
        if (!path) return REGDB_E_CLASSNOTREG;
        Library* lib = nullptr;
        if (const HRESULT hr = LoadLibrary(*path, &lib); hr != S_OK) return hr;
        return lib->getClassObject(&clsid, &iid, out);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

core::Result<UnknownPtr> CreateInstance(const Guid& clsid) {
    void* p = nullptr;
    const HRESULT hr = GetClassObject(clsid, ClassFactory::kIid, &p);
    // A reported success that still yields no pointer is treated as unexpected.
    if (hr != S_OK || !p) return ErrorFor(hr == S_OK ? E_UNEXPECTED : hr);
    const ClassFactoryPtr factory = ClassFactoryPtr::Adopt(static_cast<ClassFactory*>(p));
    return factory->Create<Unknown>();
}

core::Result<DispatchPtr> CreateObject(std::string_view progIdOrClsid) {
    const core::Result<Guid> clsid = ClsidFromProgId(progIdOrClsid);
    if (!clsid) return clsid.GetError();
    core::Result<UnknownPtr> object = CreateInstance(*clsid);
    if (!object) return object.GetError();
    DispatchPtr d = (*object)->QueryAs<Dispatch>();
    // An object without a Dispatch interface cannot be driven by name, so it is reported as
    // lacking automation.
    if (!d) return core::HostError(core::kErrNoAutomation);
    return d;
}

void FreeUnusedLibraries() {
    auto& libs = TheState().libraries;
    for (auto it = libs.begin(); it != libs.end();) {
        // Libraries without an unload check stay loaded. erase returns the next element, so the
        // iterator advances only on the keep branch.
        if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
            dlclose(it->handle);
            it = libs.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t LoadedLibraryCount() {
    return TheState().libraries.size();
}

}  // namespace ole
