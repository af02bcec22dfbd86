// The root of every component object: reference counting (core::RefCounted) and QueryInterface
// by interface identifier. Interfaces derive virtually from Unknown, so one object that offers
// several interfaces has one reference count.
//
// QueryInterface never throws: it returns S_OK with *out set to the interface (one reference
// added for the caller), or E_NOINTERFACE with *out set to nullptr.
#pragma once

#include <atomic>
#include <cstddef>

#include "core/Guid.h"
#include "core/RefPtr.h"
#include "ole/HResult.h"

namespace ole {

using core::Guid;

// Live objects and server locks of one component library. Its class factories count the objects
// they make; the library may be unloaded only while both counts are zero.
class ModuleCounter {
  public:
    void AddObject() { ++objects_; }
    void RemoveObject() { --objects_; }
    void Lock() { ++locks_; }
    void Unlock() { --locks_; }
    long Objects() const { return objects_; }
    long Locks() const { return locks_; }
    bool InUse() const { return objects_ > 0 || locks_ > 0; }

  private:
    std::atomic<long> objects_{0};
    std::atomic<long> locks_{0};
};

class Unknown : public core::RefCounted {
  public:
    static constexpr Guid kIid = core::MakeGuid("{00000000-0000-0000-C000-000000000046}");

    virtual HRESULT QueryInterface(const Guid& iid, void** out);

    // The object as interface I (which names its identifier as I::kIid), or null.
    template <class I>
    core::RefPtr<I> QueryAs() {
        void* p = nullptr;
        if (QueryInterface(I::kIid, &p) != S_OK || !p) return nullptr;
        return core::RefPtr<I>::Adopt(static_cast<I*>(p));
    }

    // Counts this object against a library until it is destroyed. Class factories call this
    // once for each object they make; a second call is ignored.
    void AttachModule(ModuleCounter* module);

  protected:
    Unknown();
    ~Unknown() override;

    // For QueryInterface implementations: hands out `self` as interface I with a reference
    // added.
    template <class I, class Self>
    static HRESULT Offer(Self* self, void** out) {
        I* as = self;
        as->AddRef();
        *out = as;
        return S_OK;
    }

  private:
    ModuleCounter* module_ = nullptr;
};

using UnknownPtr = core::RefPtr<Unknown>;

// Component objects alive in this module (this copy of the component library); tests use it to
// prove that every object was released.
std::size_t LiveObjectCount();

}  // namespace ole
