// Type information of a component class, as its type library describes it: the class, its
// default (dual) interface with members in declaration order, its event interface, the
// enumerations its members use, and the library they belong to. Containers, property pages and
// late-bound callers read it; the class's ClassDef (ole/ClassDef.h) builds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Guid.h"
#include "core/Variant.h"

namespace ole {

using core::Guid;
using DispId = std::int32_t;
constexpr DispId kDispIdUnknown = -1;
constexpr DispId kDispIdValue = 0;  // the default member

// How a call reaches a member.
enum class InvokeKind : std::uint8_t {
    Method,
    PropertyGet,
    PropertyLet,  // assigns a value
    PropertySet,  // assigns an object (picture or object) by reference
};

// Declared types of properties, parameters and results.
enum class ValueType : std::uint8_t {
    Void,  // methods without a result
    Variant,
    Bool,
    Int16,
    Int32,
    Single,
    Double,
    String,
    Color,
    Picture,
    Bytes,
    Object,
};

// The type-library name of a type: "Boolean", "Integer", "Long", "OLE_COLOR", "IPictureDisp"...
const char* ValueTypeName(ValueType type);
// The Variant kind a value of the type has; nullopt for Void and Variant.
std::optional<core::VarType> VarTypeOf(ValueType type);

struct ParamInfo {
    std::string name;
    ValueType type = ValueType::Variant;
    std::string enumName;  // the enumeration the parameter takes its values from, if any
    bool optional = false;
    bool byRef = false;  // the callee may change the caller's value

    ParamInfo() = default;
    ParamInfo(std::string n, ValueType t, bool byReference = false)
        : name(std::move(n)), type(t), byRef(byReference) {}
};

enum MemberFlags : std::uint32_t {
    kMemberHidden = 1u << 0,   // not shown in property browsers and object browsers
    kMemberDefault = 1u << 1,  // the default member (dispatch id 0)
};

struct MemberInfo {
    std::string name;
    DispId id = kDispIdUnknown;
    bool isMethod = false;  // otherwise a property
    bool canGet = false, canLet = false, canSet = false;
    ValueType type = ValueType::Void;  // property type, or a method's result type
    std::string enumName;              // the enumeration the property or result belongs to
    std::vector<ParamInfo> params;     // a method's or an event's parameters, in order
    std::string help;                  // description attribute
    std::uint32_t flags = 0;
    // Saved and loaded by the generic property-bag support under its name, with this default.
    bool persisted = false;
    core::Variant persistDefault;

    bool IsHidden() const { return (flags & kMemberHidden) != 0; }
    bool Supports(InvokeKind kind) const;
    std::size_t RequiredParams() const;
};

struct EnumValue {
    std::string name;
    std::int32_t value = 0;
};

struct EnumInfo {
    std::string name;
    std::string help;
    std::vector<EnumValue> values;  // in declaration order

    const EnumValue* Find(std::string_view valueName) const;  // without regard to case
    const EnumValue* Find(std::int32_t value) const;
};

enum InterfaceFlags : std::uint32_t {
    kInterfaceDual = 1u << 0,    // reachable by dispatch and by its table alike
    kInterfaceHidden = 1u << 1,  // hidden from object browsers, as _TransImg is
    kInterfaceSource = 1u << 2,  // an event interface: the object calls it, a sink implements it
    kInterfaceNonExtensible = 1u << 3,  // no members beyond those described may be called
};

struct InterfaceInfo {
    std::string name;
    Guid iid;
    std::uint32_t flags = 0;
    std::string help;
    std::vector<MemberInfo> members;  // in declaration order

    // Lookups; names match without regard to case. nullptr when there is no such member.
    const MemberInfo* Find(std::string_view memberName) const;
    const MemberInfo* Find(DispId id) const;
};

enum TypeLibFlags : std::uint16_t {
    kTypeLibControl = 1u << 1,  // describes controls: offered in a designer's list of libraries
};

struct TypeLibInfo {
    Guid id;
    std::string name;  // "HalcyrixTransImg"
    std::uint16_t major = 1, minor = 0;
    std::string help;
    std::uint32_t lcid = 0;  // the library's locale; 0 is neutral
    std::uint16_t flags = 0;

    std::string VersionString() const;  // "1.0"
};

enum ClassFlags : std::uint32_t {
    kClassControl = 1u << 0,  // an ActiveX control: containers may site it on a form
    kClassHidden = 1u << 1,   // not offered in lists of creatable classes
    kClassNotCreatable = 1u << 2,
};

struct ClassInfo {
    std::string name;  // the coclass name, "TransImg"
    Guid clsid;
    std::string progId;                    // "HalcyrixTransImg.TransImg"
    std::string versionIndependentProgId;  // empty: the same as progId
    std::string help;
    std::uint32_t flags = 0;
    TypeLibInfo typeLib;
    InterfaceInfo interface;  // the default interface
    InterfaceInfo events;     // the default source interface; no members when none
    std::vector<EnumInfo> enums;
    // The property pages a designer shows for the class, by name, in order: the class's own
    // pages (created as "<type library>.<page>") and the host's standard ones.
    std::vector<std::string> propertyPages;

    bool IsControl() const { return (flags & kClassControl) != 0; }
    const std::string& VersionIndependentProgId() const {
        return versionIndependentProgId.empty() ? progId : versionIndependentProgId;
    }
    const MemberInfo* FindMember(std::string_view memberName) const {
        return interface.Find(memberName);
    }
    const MemberInfo* FindMember(DispId id) const { return interface.Find(id); }
    const MemberInfo* FindEvent(std::string_view eventName) const { return events.Find(eventName); }
    const MemberInfo* FindEvent(DispId id) const { return events.Find(id); }
    const EnumInfo* FindEnum(std::string_view enumName) const;
};

// ASCII comparison without regard to case, as member names and property keys are matched.
bool NamesEqual(std::string_view a, std::string_view b);

}  // namespace ole
