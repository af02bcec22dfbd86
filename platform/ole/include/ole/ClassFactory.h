// Class factories: the object a library hands out for one of its classes, which makes instances
// and can keep the library loaded (LockServer).
#pragma once

#include <functional>

#include "core/Error.h"
#include "core/RefPtr.h"
#include "ole/Unknown.h"

namespace ole {

class ClassFactory : public virtual Unknown {
  public:
    static constexpr Guid kIid = core::MakeGuid("{00000001-0000-0000-C000-000000000046}");

    // Makes a new instance and returns it as interface `iid` (E_NOINTERFACE when the new object
    // does not offer it; the object is released again).
    virtual HRESULT CreateInstance(const Guid& iid, void** out) = 0;
    // While locked, the library stays loaded even without live objects.
    virtual HRESULT LockServer(bool lock) = 0;

    // The new instance as interface I, or error 429 with the reason.
    template <class I>
    core::Result<core::RefPtr<I>> Create() {
        void* p = nullptr;
        const HRESULT hr = CreateInstance(I::kIid, &p);
        if (hr != S_OK || !p) return CreationError(hr);
        return core::RefPtr<I>::Adopt(static_cast<I*>(p));
    }

    static core::Error CreationError(HRESULT hr);
};

using ClassFactoryPtr = core::RefPtr<ClassFactory>;
using Creator = std::function<core::RefPtr<Unknown>()>;

template <class T>
core::RefPtr<Unknown> CreateObjectOf() {
    return core::MakeRef<T>();
}

// A factory that makes objects with `create`. With a module counter, the factory itself, each
// object it makes and each lock count against that library.
ClassFactoryPtr MakeClassFactory(Creator create, ModuleCounter* module = nullptr);

}  // namespace ole
