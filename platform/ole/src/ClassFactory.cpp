/*
 * Supplies a class factory that builds objects through a creator function given by the caller. The
 * factory and every object it makes are attached to a module counter, which LockServer can also
 * lock and unlock. CreateInstance turns creation failures and exceptions into HRESULTs.
 * CreationError turns any creation HRESULT into a host error whose message gives a reason and the
 * code in hex.
 */
#include "ole/ClassFactory.h"

#include <cstdio>
#include <new>

namespace ole {
namespace {

class SimpleClassFactory final : public ClassFactory {
  public:
    SimpleClassFactory(Creator create, ModuleCounter* module)
        : create_(std::move(create)), module_(module) {
        AttachModule(module);
    }

    HRESULT QueryInterface(const Guid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == ClassFactory::kIid) return Offer<ClassFactory>(this, out);
        return Unknown::QueryInterface(iid, out);
    }

    HRESULT CreateInstance(const Guid& iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        try {
            // An empty creator, or one that returns null, is reported as out of memory.
            core::RefPtr<Unknown> object = create_ ? create_() : nullptr;
            if (!object) return E_OUTOFMEMORY;
            object->AttachModule(module_);
            return object->QueryInterface(iid, out);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

    HRESULT LockServer(bool lock) override {
        // Without a module counter there is nothing to hold, so both locking and unlocking are
        // accepted as no-ops.
        if (!module_) return S_OK;
        if (lock) {
            module_->Lock();
        } else {
            // An unlock with no outstanding lock is rejected instead of being passed on to the
            // counter.
            if (module_->Locks() <= 0) return E_UNEXPECTED;
            module_->Unlock();
        }
        return S_OK;
    }

  private:
    Creator create_;
    ModuleCounter* module_;
};

}  // namespace

core::Error ClassFactory::CreationError(HRESULT hr) {
    char code[16];
    // The cast to unsigned prints a failure code as its eight-digit bit pattern rather than as a
    // negative number; 16 bytes hold the digits and the terminator.
    std::snprintf(code, sizeof code, "%08X", static_cast<unsigned>(hr));
    std::string why;
    switch (hr) {
        case E_NOINTERFACE:
            why = "the object does not offer the interface asked for";
            break;
        case E_OUTOFMEMORY:
            why = "out of memory";
            break;
        case CLASS_E_CLASSNOTAVAILABLE:
            why = "the library does not provide the class";
            break;
        case REGDB_E_CLASSNOTREG:
            why = "the class is not registered";
            break;
        case CO_E_CLASSSTRING:
            why = "no class is registered under that name";
            break;
        case CO_E_DLLNOTFOUND:
            why = "the class's library cannot be loaded";
            break;
        case CO_E_ERRORINDLL:
            why = "the class's library has no class factory entry point";
            break;
        // Any other code, success codes included, gets the generic reason, and the hex value still
        // identifies it.
        default:
            why = "the class factory failed";
            break;
    }
    return core::Error(core::kErrCantCreateObject,
                       std::string(core::HostErrorText(core::kErrCantCreateObject)) + " (" + why +
                           ", 0x" + code + ")");
}

ClassFactoryPtr MakeClassFactory(Creator create, ModuleCounter* module) {
    return core::MakeRef<SimpleClassFactory>(std::move(create), module);
}

}  // namespace ole
