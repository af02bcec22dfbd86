// Creating objects by class identifier or ProgID, as the host does for the controls on a form.
//
// A class is found first among the classes this program registered in code (RegisterClass),
// then in the registry store: HKCR\<ProgID>\CLSID names the class, and
// HKCR\CLSID\{clsid}\InprocServer32 the absolute path of the library that serves it. The
// library is loaded with dlopen and kept loaded; its exported DllGetClassObject hands out the
// class factory. FreeUnusedLibraries unloads the libraries whose DllCanUnloadNow agrees.
// Everything runs on the UI thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Error.h"
#include "core/Guid.h"
#include "ole/ClassFactory.h"
#include "ole/Dispatch.h"
#include "ole/TypeInfo.h"

namespace ole {

// Makes a class of this program creatable by CLSID and, when `progId` is not empty, by ProgID
// (without regard to case), ahead of anything the registry says. Returns a cookie for
// RevokeClass (never 0).
std::uint32_t RegisterClass(const Guid& clsid, std::string progId, ClassFactoryPtr factory);
// For a class with a ClassDef (T::Class()).
template <class T>
std::uint32_t RegisterClass() {
    const ClassInfo& info = T::Class().Info();
    return RegisterClass(info.clsid, info.progId, MakeClassFactory(&CreateObjectOf<T>));
}
bool RevokeClass(std::uint32_t cookie);

// The class a ProgID names. "{clsid}" text is accepted as well. Error 429 when unknown.
core::Result<Guid> ClsidFromProgId(std::string_view progId);
// The ProgID registered for a class (HKCR\CLSID\{clsid}\ProgID), error 429 when none.
core::Result<std::string> ProgIdFromClsid(const Guid& clsid);

// The class factory of a class, as interface `iid`.
HRESULT GetClassObject(const Guid& clsid, const Guid& iid, void** out);
core::Result<UnknownPtr> CreateInstance(const Guid& clsid);
// By ProgID or "{clsid}", reached by dispatch: the host's CreateObject. Error 429 with the
// reason when the object cannot be made.
core::Result<DispatchPtr> CreateObject(std::string_view progIdOrClsid);

// Unloads every loaded library whose DllCanUnloadNow returns S_OK.
void FreeUnusedLibraries();
std::size_t LoadedLibraryCount();

}  // namespace ole
