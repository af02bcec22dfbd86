// The server side of a component library, written once and compiled into each library: it
// serves DllGetClassObject, DllCanUnloadNow, DllRegisterServer and DllUnregisterServer from the
// library's table of classes. Each library has its own ServerModule object and so its own
// counts of live objects and locks.
//
//   // in the library, once:
//   static ole::ServerModule& Module() {
//       static ole::ServerModule module({ole::ServerClassOf<TransImg>(),
//                                        ole::ServerClassOf<TransImgPage>()});
//       return module;
//   }
//   LQ_DEFINE_SERVER_EXPORTS(Module())
//
// Registration writes, for each class (paths under HKEY_CLASSES_ROOT):
//   CLSID\{clsid}                          default: description (the class's help, or its name)
//   CLSID\{clsid}\InprocServer32           default: absolute path of the library;
//                                          ThreadingModel: Apartment
//   CLSID\{clsid}\ProgID                   default: ProgID
//   CLSID\{clsid}\VersionIndependentProgID default: version-independent ProgID
//   CLSID\{clsid}\TypeLib, \Version        default: {libid}, "1.0"
//   CLSID\{clsid}\Programmable, \Control   (keys only; Control for controls)
//   <ProgID>, <ProgID>\CLSID               default: description, {clsid}
//   <VI ProgID>\CLSID, \CurVer             when it differs from the ProgID
//   Interface\{iid}, \TypeLib              default: interface name, {libid} (Version value)
//   TypeLib\{libid}\<major.minor>          default: library help; \0\linux: library path;
//                                          \FLAGS: "0"; \HELPDIR: the library's folder
// Unregistration removes those trees again (a ProgID only when it still names this class).
#pragma once

#include <string>
#include <vector>

#include "ole/ClassFactory.h"
#include "ole/HResult.h"
#include "ole/ServerExports.h"
#include "ole/TypeInfo.h"
#include "ole/Unknown.h"

namespace ole {

struct ServerClass {
    const ClassInfo& (*info)();
    core::RefPtr<Unknown> (*create)();
};

// The table entry of a class with a ClassDef (T::Class()).
template <class T>
ServerClass ServerClassOf() {
    return {[]() -> const ClassInfo& { return T::Class().Info(); }, &CreateObjectOf<T>};
}

class ServerModule {
  public:
    explicit ServerModule(std::vector<ServerClass> classes) : classes_(std::move(classes)) {}
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    // None of these throws.
    HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** out);
    HRESULT CanUnloadNow() const { return counter_.InUse() ? S_FALSE : S_OK; }
    HRESULT RegisterServer();
    HRESULT UnregisterServer();

    ModuleCounter& Counter() { return counter_; }
    const std::vector<ServerClass>& Classes() const { return classes_; }
    // The absolute path of the file this module was loaded from, found with dladdr; empty when
    // it cannot be found.
    std::string LibraryPath() const;

  private:
    HRESULT Register(const std::string& path);

    std::vector<ServerClass> classes_;
    ModuleCounter counter_;
};

}  // namespace ole

// The four exports of a control library over its ServerModule (an expression giving
// ole::ServerModule&). Exceptions stop here; callers see HRESULTs only.
#define LQ_DEFINE_SERVER_EXPORTS(module)                                                         \
    LQ_COM_EXPORT std::int32_t DllGetClassObject(const core::Guid* clsid, const core::Guid* iid, \
                                                 void** out) {                                   \
        if (!clsid || !iid || !out) return ole::E_POINTER;                                       \
        *out = nullptr;                                                                          \
        try {                                                                                    \
            return (module).GetClassObject(*clsid, *iid, out);                                   \
        } catch (...) {                                                                          \
            return ole::E_UNEXPECTED;                                                            \
        }                                                                                        \
    }                                                                                            \
    LQ_COM_EXPORT std::int32_t DllCanUnloadNow() {                                               \
        try {                                                                                    \
            return (module).CanUnloadNow();                                                      \
        } catch (...) {                                                                          \
            return ole::S_FALSE;                                                                 \
        }                                                                                        \
    }                                                                                            \
    LQ_COM_EXPORT std::int32_t DllRegisterServer() {                                             \
        try {                                                                                    \
            return (module).RegisterServer();                                                    \
        } catch (...) {                                                                          \
            return ole::E_UNEXPECTED;                                                            \
        }                                                                                        \
    }                                                                                            \
    LQ_COM_EXPORT std::int32_t DllUnregisterServer() {                                           \
        try {                                                                                    \
            return (module).UnregisterServer();                                                  \
        } catch (...) {                                                                          \
            return ole::E_UNEXPECTED;                                                            \
        }                                                                                        \
    }
