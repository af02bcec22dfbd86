// What an object declares itself safe for when a page or script host drives it: safe to be
// called by an untrusted script (through IDispatch) and safe to be initialised from untrusted
// data (through one of the persistence interfaces). A host asks for this interface and then
// for the options of the interface it means to use; an object without it is not trusted.
#pragma once

#include <cstdint>

#include "ole/Unknown.h"

namespace ole {

constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_CALLER = 1;
constexpr std::uint32_t INTERFACESAFE_FOR_UNTRUSTED_DATA = 2;

// The published identifiers of the persistence interfaces a host may initialise through.
constexpr Guid kIidPersistStream = core::MakeGuid("{00000109-0000-0000-C000-000000000046}");
constexpr Guid kIidPersistStorage = core::MakeGuid("{0000010A-0000-0000-C000-000000000046}");

class ObjectSafety : public virtual Unknown {
  public:
    static constexpr Guid kIid = core::MakeGuid("{CB5BDC81-93C1-11CF-8F20-00805F2CD064}");

    // The options the object supports and those in force for interface *iid.
    virtual HRESULT GetInterfaceSafetyOptions(const Guid* iid, std::uint32_t* supported,
                                              std::uint32_t* enabled) = 0;
    // Asks the object to work under the options of `mask` set as in `enabled`, for *iid.
    virtual HRESULT SetInterfaceSafetyOptions(const Guid* iid, std::uint32_t mask,
                                              std::uint32_t enabled) = 0;
};

}  // namespace ole
