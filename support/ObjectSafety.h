// The control libraries' safety declarations: the two component categories that say a class
// is safe for scripting and for initialising, and the safety options its controls answer.
#pragma once

#include <cstdint>
#include <string>

#include "ole/ObjectSafety.h"

namespace support {

constexpr const char* kCatidSafeForScripting = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
constexpr const char* kCatidSafeForInitializing = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";

// Makes sure HKEY_CLASSES_ROOT\CLSID\{clsid}\Implemented Categories lists both categories.
// `clsid` is the class identifier without braces. A key that cannot be made is passed over.
void RegisterSafeCategories(const std::string& clsid);

// Safe for untrusted callers through IDispatch, and for untrusted data through the persistence
// interfaces; E_NOINTERFACE for any other interface. A null iid asks only what is supported.
ole::HRESULT GetSafetyOptions(const ole::Guid* iid, std::uint32_t* supported,
                              std::uint32_t* enabled);
// Agrees only to untrusted callers through IDispatch.
ole::HRESULT SetSafetyOptions(const ole::Guid* iid, std::uint32_t mask, std::uint32_t enabled);

// A control's IObjectSafety over the two routines above; the control offers it from its
// QueryInterface.
class SafeControl : public virtual ole::ObjectSafety {
  public:
    ole::HRESULT GetInterfaceSafetyOptions(const ole::Guid* iid, std::uint32_t* supported,
                                           std::uint32_t* enabled) override {
        return GetSafetyOptions(iid, supported, enabled);
    }
    ole::HRESULT SetInterfaceSafetyOptions(const ole::Guid* iid, std::uint32_t mask,
                                           std::uint32_t enabled) override {
        return SetSafetyOptions(iid, mask, enabled);
    }
};

}  // namespace support
