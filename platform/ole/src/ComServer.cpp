/*
 * Serves a library's own classes: it hands out class factories for their class ids and writes or
 * removes the registry keys through which other processes find them. RegisterServer and
 * UnregisterServer each run inside one registry transaction. Each commits only when every key
 * operation succeeded. Register walks the class list once. It writes the CLSID, ProgID and
 * interface keys of each class, and one set of type-library keys for each distinct library id.
 */
#include "ole/ComServer.h"

#include <cstdio>
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <new>
#include <set>

#include "RegKey.h"
#include "registry/Registry.h"

namespace ole {
namespace {

using detail::RegKey;
using win::HKEY_CLASSES_ROOT;

std::string Description(const ClassInfo& info) {
    return info.help.empty() ? info.name : info.help;
}

std::string Folder(const std::string& path) {
    // A path without a slash yields an empty folder; /usr/lib/x.so yields /usr/lib.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Creates `path` and sets its default value (and more named values), all or nothing reported.
bool WriteKey(const std::string& path, const std::string& defaultValue,
              std::initializer_list<std::pair<const char*, std::string>> values = {}) {
    RegKey key = RegKey::Create(HKEY_CLASSES_ROOT, path);
    if (!key.Valid()) return false;
    // An empty default value is left unset. Every named value is still attempted after a failure,
    // because ok is evaluated after SetString.
    bool ok = defaultValue.empty() || key.SetString("", defaultValue);
    for (const auto& [name, value] : values) ok = key.SetString(name, value) && ok;
    return ok;
}

bool CreateEmptyKey(const std::string& path) {
    return RegKey::Create(HKEY_CLASSES_ROOT, path).Valid();
}

// A ProgID key is removed only while it still names our class.
bool DeleteProgId(const std::string& progId, const Guid& clsid) {
    // An absent, unparsable or foreign ProgID counts as done, so a name another class has taken
    // over is left in place.
    if (progId.empty()) return true;
    const auto named = RegKey::Open(HKEY_CLASSES_ROOT, progId + "\\CLSID").GetString("");
    if (!named) return true;
    const auto g = Guid::Parse(*named);
    if (!g || *g != clsid) return true;
    return detail::DeleteTree(HKEY_CLASSES_ROOT, progId);
}

}  // namespace

std::string ServerModule::LibraryPath() const {
    Dl_info dl{};
    std::string path;
    // dladdr maps this object's address to the file loaded there.
    if (dladdr(static_cast<const void*>(this), &dl) && dl.dli_fname && *dl.dli_fname)
        path = dl.dli_fname;
    if (path.empty()) {
        // The main program reports no name of its own.
        char buf[PATH_MAX];
        // readlink writes no terminator, so the buffer is taken by the returned length.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n <= 0) return {};
        path.assign(buf, static_cast<std::size_t>(n));
    }
    char resolved[PATH_MAX];
    // The canonical path matches what the loader compares after its own realpath.
    if (!realpath(path.c_str(), resolved)) return {};
    return resolved;
}

HRESULT ServerModule::GetClassObject(const Guid& clsid, const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    try {
        for (const ServerClass& cls : classes_) {
            const ClassInfo& info = cls.info();
            if (info.clsid != clsid) continue;
            // A class marked not creatable is found but refused with the same code as an unknown
            // class id.
            if (info.flags & kClassNotCreatable) return CLASS_E_CLASSNOTAVAILABLE;
            // A fresh factory for each request, bound to this module's counter, so the objects it
            // makes count against the module.
            const ClassFactoryPtr factory = MakeClassFactory(cls.create, &counter_);
            return factory->QueryInterface(iid, out);
        }
        return CLASS_E_CLASSNOTAVAILABLE;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT ServerModule::RegisterServer() {
    try {
        const std::string path = LibraryPath();
        // The registry keeps ANSI text: a path it cannot hold would name another file.
        if (path.empty() || !detail::FitsAnsi(path)) return SELFREG_E_CLASS;
        // One transaction: a registration that fails (or throws) part-way is undone whole,
        // leaving the store as it was, an earlier registration included.
        registry::Transaction transaction;
        const HRESULT hr = Register(path);
        if (Failed(hr)) return hr;
        // A failed commit reports the class error even though every key write succeeded.
        return transaction.Commit() == win::ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT ServerModule::Register(const std::string& path) {
    // Type-library ids already written, so classes sharing a library register it once.
    std::set<Guid> libs;
    for (const ServerClass& cls : classes_) {
        const ClassInfo& info = cls.info();
        const std::string clsid = info.clsid.ToString();
        const std::string key = "CLSID\\" + clsid;
        const std::string description = Description(info);
        const std::string libid = info.typeLib.id.ToString();
        const std::string version = info.typeLib.VersionString();
        // A null type-library id means no TypeLib or Version subkeys for the class and no TypeLib
        // tree.
        const bool hasLib = !info.typeLib.id.IsNull();
        bool ok = WriteKey(key, description) &&
                  WriteKey(key + "\\InprocServer32", path, {{"ThreadingModel", "Apartment"}}) &&
                  CreateEmptyKey(key + "\\Programmable");
        if (hasLib)
            ok = ok && WriteKey(key + "\\TypeLib", libid) && WriteKey(key + "\\Version", version);
        if (info.IsControl()) ok = ok && CreateEmptyKey(key + "\\Control");
        if (!info.progId.empty()) {
            const std::string& vi = info.VersionIndependentProgId();
            ok = ok && WriteKey(key + "\\ProgID", info.progId) &&
                 WriteKey(key + "\\VersionIndependentProgID", vi) &&
                 WriteKey(info.progId, description) && WriteKey(info.progId + "\\CLSID", clsid);
            if (vi != info.progId) {
                ok = ok && WriteKey(vi, description) && WriteKey(vi + "\\CLSID", clsid) &&
                     WriteKey(vi + "\\CurVer", info.progId);
            }
        }
        for (const InterfaceInfo* iface : {&info.interface, &info.events}) {
            // Once ok is false the loop stops writing, so a later successful write cannot hide the
            // failure by reassigning ok.
            if (iface->iid.IsNull() || !ok) continue;
            const std::string ikey = "Interface\\" + iface->iid.ToString();
            ok = WriteKey(ikey, iface->name) &&
                 (!hasLib || WriteKey(ikey + "\\TypeLib", libid, {{"Version", version}}));
        }
        if (!ok) return SELFREG_E_CLASS;

        // insert's second member is false when an earlier class already wrote this library.
        if (hasLib && libs.insert(info.typeLib.id).second) {
            const std::string lkey = "TypeLib\\" + libid + "\\" + version;
            const std::string help =
                info.typeLib.help.empty() ? info.typeLib.name : info.typeLib.help;
            char lcid[16], flags[16];
            // The locale id becomes a hex subkey name (0x1a gives 1a) and the flags a decimal
            // string.
            std::snprintf(lcid, sizeof lcid, "%x", static_cast<unsigned>(info.typeLib.lcid));
            std::snprintf(flags, sizeof flags, "%u", static_cast<unsigned>(info.typeLib.flags));
            if (!WriteKey(lkey, help) || !WriteKey(lkey + "\\" + lcid + "\\linux", path) ||
                !WriteKey(lkey + "\\FLAGS", flags) || !WriteKey(lkey + "\\HELPDIR", Folder(path)))
                return SELFREG_E_TYPELIB;
        }
    }
    return S_OK;
}

HRESULT ServerModule::UnregisterServer() {
    try {
        // All of it or none, as registration.
        registry::Transaction transaction;
        bool ok = true;
        // Library id and version pairs, so each library version is removed once.
        std::set<std::pair<Guid, std::string>> libs;
        for (const ServerClass& cls : classes_) {
            const ClassInfo& info = cls.info();
            // Each deletion runs even after an earlier one failed, because ok is evaluated last.
            ok = DeleteProgId(info.progId, info.clsid) && ok;
            if (info.VersionIndependentProgId() != info.progId)
                ok = DeleteProgId(info.VersionIndependentProgId(), info.clsid) && ok;
            ok = detail::DeleteTree(HKEY_CLASSES_ROOT, "CLSID\\" + info.clsid.ToString()) && ok;
            for (const InterfaceInfo* iface : {&info.interface, &info.events}) {
                if (iface->iid.IsNull()) continue;
                ok = detail::DeleteTree(HKEY_CLASSES_ROOT, "Interface\\" + iface->iid.ToString()) &&
                     ok;
            }
            if (!info.typeLib.id.IsNull())
                libs.insert({info.typeLib.id, info.typeLib.VersionString()});
        }
        for (const auto& [id, version] : libs) {
            const std::string lkey = "TypeLib\\" + id.ToString();
            ok = detail::DeleteTree(HKEY_CLASSES_ROOT, lkey + "\\" + version) && ok;
            // Other versions of the library may still be registered.
            const bool others = RegKey::Open(HKEY_CLASSES_ROOT, lkey).HasSubKeys();
            if (!others) ok = detail::DeleteTree(HKEY_CLASSES_ROOT, lkey) && ok;
        }
        // A failed deletion returns before Commit, so the deletions that did succeed are not kept.
        if (!ok) return SELFREG_E_CLASS;
        return transaction.Commit() == win::ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace ole
