// The C entry points of a component library, as both the library and its loaders see them.
// Status values are HRESULTs (ole/HResult.h); class and interface identifiers travel as
// pointers to core::Guid, a standard-layout struct of 16 bytes.
//
//   int32_t DllGetClassObject(const core::Guid* clsid, const core::Guid* iid, void** out);
//       *out receives the class factory as interface *iid (normally ole::ClassFactory).
//   int32_t DllCanUnloadNow(void);      S_OK when no object or lock of the library is alive
//   int32_t DllRegisterServer(void);    writes the library's classes into the registry
//   int32_t DllUnregisterServer(void);  removes them
//
// A library defines them with LQ_DEFINE_SERVER_EXPORTS over its ole::ServerModule
// (ole/ComServer.h); nothing else of the library needs to be visible.
#pragma once

#include <cstdint>

#include "core/Guid.h"

#define LQ_COM_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
using LqDllGetClassObjectFn = std::int32_t (*)(const core::Guid* clsid, const core::Guid* iid,
                                               void** out);
using LqDllCanUnloadNowFn = std::int32_t (*)();
using LqDllRegisterServerFn = std::int32_t (*)();
using LqDllUnregisterServerFn = std::int32_t (*)();
}

namespace ole {
constexpr const char* kDllGetClassObject = "DllGetClassObject";
constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
constexpr const char* kDllRegisterServer = "DllRegisterServer";
constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
}  // namespace ole
