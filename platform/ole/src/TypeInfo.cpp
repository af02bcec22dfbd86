/*
 * Maps ValueType to display names and to core::VarType, and looks up members, enum values and
 * enums either by name, without regard to case, or by number. Each lookup is a linear scan that
 * returns a pointer to the first match in its owner, or null when nothing matches. When names or
 * numbers repeat, the one listed first wins.
 */
#include "ole/TypeInfo.h"

#include "core/Strings.h"

namespace ole {

const char* ValueTypeName(ValueType type) {
    switch (type) {
        case ValueType::Void:
            return "void";
        case ValueType::Variant:
            return "Variant";
        case ValueType::Bool:
            return "Boolean";
        case ValueType::Int16:
            return "Integer";
        case ValueType::Int32:
            return "Long";
        case ValueType::Single:
            return "Single";
        case ValueType::Double:
            return "Double";
        case ValueType::String:
            return "String";
        case ValueType::Color:
            return "OLE_COLOR";
        case ValueType::Picture:
            return "IPictureDisp";
        case ValueType::Bytes:
            return "Byte()";
        case ValueType::Object:
            return "Object";
    }
    // Reached only for a value that no case above lists.
    return "?";
}

std::optional<core::VarType> VarTypeOf(ValueType type) {
    switch (type) {
        case ValueType::Bool:
            return core::VarType::Bool;
        case ValueType::Int16:
            return core::VarType::Int16;
        case ValueType::Int32:
            return core::VarType::Int32;
        case ValueType::Single:
            return core::VarType::Single;
        case ValueType::Double:
            return core::VarType::Double;
        case ValueType::String:
            return core::VarType::String;
        case ValueType::Color:
            return core::VarType::Color;
        case ValueType::Picture:
            return core::VarType::Picture;
        case ValueType::Bytes:
            return core::VarType::Bytes;
        case ValueType::Object:
            return core::VarType::Object;
        // Void and Variant have no single VarType, so callers get nothing for them.
        case ValueType::Void:
        case ValueType::Variant:
            return std::nullopt;
    }
    return std::nullopt;
}

// Every name lookup below goes through this, so changing it changes how each Find and FindEnum
// match.
bool NamesEqual(std::string_view a, std::string_view b) { return core::EqualsNoCase(a, b); }

// Each invoke kind reads its own flag, so one member may allow several kinds, such as a property
// with both canGet and canLet.
bool MemberInfo::Supports(InvokeKind kind) const {
    switch (kind) {
        case InvokeKind::Method:
            return isMethod;
        case InvokeKind::PropertyGet:
            return canGet;
        case InvokeKind::PropertyLet:
            return canLet;
        case InvokeKind::PropertySet:
            return canSet;
    }
    return false;
}

// Counts the params not marked optional, wherever they stand: flags of (false, true, false) give
// 2.
std::size_t MemberInfo::RequiredParams() const {
    std::size_t n = 0;
    for (const ParamInfo& p : params)
        if (!p.optional) ++n;
    return n;
}

const EnumValue* EnumInfo::Find(std::string_view valueName) const {
    for (const EnumValue& v : values)
        if (NamesEqual(v.name, valueName)) return &v;
    return nullptr;
}

// When several names share a value, the first one listed is returned.
const EnumValue* EnumInfo::Find(std::int32_t value) const {
    for (const EnumValue& v : values)
        if (v.value == value) return &v;
    return nullptr;
}

const MemberInfo* InterfaceInfo::Find(std::string_view memberName) const {
    for (const MemberInfo& m : members)
        if (NamesEqual(m.name, memberName)) return &m;
    return nullptr;
}

const MemberInfo* InterfaceInfo::Find(DispId id) const {
    for (const MemberInfo& m : members)
        if (m.id == id) return &m;
    return nullptr;
}

// Joins the two numbers as text, so major 1 and minor 10 give "1.10", not a decimal fraction.
std::string TypeLibInfo::VersionString() const {
    return std::to_string(major) + "." + std::to_string(minor);
}

const EnumInfo* ClassInfo::FindEnum(std::string_view enumName) const {
    for (const EnumInfo& e : enums)
        if (NamesEqual(e.name, enumName)) return &e;
    return nullptr;
}

}  // namespace ole
