/*
 * Answers IObjectSafety queries for the control libraries and registers their safe-for-scripting
 * and safe-for-initialising categories. GetSafetyOptions reports both flags as supported. It
 * enables only the caller flag for IDispatch and only the data flag for the persistence
 * interfaces, and SetSafetyOptions accepts only the IDispatch caller request. Registration creates
 * both category keys under HKEY_CLASSES_ROOT within a single registry::Transaction.
 */
#include "support/ObjectSafety.h"

#include "ole/Dispatch.h"
#include "ole/PropertyBag.h"
#include "registry/Registry.h"

namespace support {

namespace {

bool IsPersistence(const ole::Guid& iid) {
    return iid == ole::kIidPersistStorage || iid == ole::kIidPersistStream ||
           iid == ole::PersistPropertyBag::kIid;
}

void EnsureKey(const std::string& path) {
    win::HKEY key = 0;
    if (win::RegCreateKeyExA(win::HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr,
                             win::REG_OPTION_NON_VOLATILE, win::KEY_WRITE, nullptr, &key,
                             nullptr) == win::ERROR_SUCCESS) {
        win::RegCloseKey(key);
    }
}

}  // namespace

void RegisterSafeCategories(const std::string& clsid) {
    const std::string base = "CLSID\\{" + clsid + "}\\Implemented Categories\\";
    // Both in one commit; when both are there already, nothing is locked or written.
    registry::Transaction transaction;
    EnsureKey(base + kCatidSafeForScripting);
    EnsureKey(base + kCatidSafeForInitializing);
    (void)transaction.Commit();
}

ole::HRESULT GetSafetyOptions(const ole::Guid* iid, std::uint32_t* supported,
                              std::uint32_t* enabled) {
    if (!supported || !enabled) return ole::E_POINTER;
    *supported = ole::INTERFACESAFE_FOR_UNTRUSTED_CALLER | ole::INTERFACESAFE_FOR_UNTRUSTED_DATA;
    // With a null iid, supported is filled in and enabled is left untouched.
    if (!iid) return ole::S_OK;
    if (*iid == ole::Dispatch::kIid) {
        *enabled = ole::INTERFACESAFE_FOR_UNTRUSTED_CALLER;
        return ole::S_OK;
    }
    if (IsPersistence(*iid)) {
        *enabled = ole::INTERFACESAFE_FOR_UNTRUSTED_DATA;
        return ole::S_OK;
    }
    return ole::E_NOINTERFACE;
}

ole::HRESULT SetSafetyOptions(const ole::Guid* iid, std::uint32_t mask, std::uint32_t enabled) {
    if (!iid) return ole::S_OK;
    if (*iid == ole::Dispatch::kIid)
        return (mask & enabled) == ole::INTERFACESAFE_FOR_UNTRUSTED_CALLER ? ole::S_OK
                                                                           : ole::E_FAIL;
    // The persistence interfaces take no change of options.
    if (IsPersistence(*iid)) return ole::E_FAIL;
    return ole::E_NOINTERFACE;
}

}  // namespace support
