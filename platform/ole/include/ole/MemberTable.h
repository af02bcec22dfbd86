// The one registry of described members: what a component class publishes through dispatch
// (its ClassDef) and the properties of forms' own objects (forms::PropertyObject) alike. Each
// member is its description (MemberInfo: name, declared type, whether it can be read, let or
// set) and how to reach it on an object; names match without regard to case. Typed members
// convert through ole/ValueTraits.h (TypedGetter, TypedPutter), so a value takes the type its
// member declares whichever side sets it.
#pragma once

#include <functional>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"
#include "ole/TypeInfo.h"

namespace ole {

// How a member is reached on an object of type Object; any may be empty.
template <class Object>
struct MemberAccess {
    std::function<core::Result<core::Variant>(Object&)> get;
    std::function<core::Error(Object&, const core::Variant&)> let;
    std::function<core::Error(Object&, const core::Variant&)> set;
    std::function<core::Result<core::Variant>(Object&, std::span<core::Variant>)> call;
};

// Whether a property of the type is assigned by Set (pictures and objects), by Let, or both
// (Variants), as the host assigns values.
constexpr bool AssignedBySet(ValueType type) {
    return type == ValueType::Picture || type == ValueType::Object || type == ValueType::Variant;
}
constexpr bool AssignedByLet(ValueType type) {
    return type != ValueType::Picture && type != ValueType::Object;
}

template <class Object>
class MemberTable {
  public:
    struct Member {
        MemberInfo info;
        MemberAccess<Object> access;
    };

    // Adds a member; one of the same name is replaced in its place (a subclass redefining its
    // base's property), keeping its id.
    void Add(MemberInfo info, MemberAccess<Object> access) {
        for (Member& m : members_) {
            if (NamesEqual(m.info.name, info.name)) {
                info.id = m.info.id;
                m = {std::move(info), std::move(access)};
                return;
            }
        }
        members_.push_back({std::move(info), std::move(access)});
    }
    // A property of the declared type, readable when `get` is given, assignable when `put` is:
    // by Let, by Set or both as AssignedByLet and AssignedBySet say, unless `letAlways` (a
    // picture a form file gives as its bytes is let).
    void AddProperty(std::string name, ValueType type,
                     std::function<core::Result<core::Variant>(Object&)> get,
                     std::function<core::Error(Object&, const core::Variant&)> put,
                     bool letAlways = false) {
        MemberInfo info;
        info.name = std::move(name);
        info.id = static_cast<DispId>(members_.size() + 1);
        info.type = type;
        MemberAccess<Object> access;
        info.canGet = static_cast<bool>(get);
        access.get = std::move(get);
        if (put) {
            info.canLet = letAlways || AssignedByLet(type);
            info.canSet = AssignedBySet(type);
            if (info.canLet) access.let = put;
            if (info.canSet) access.set = put;
        }
        Add(std::move(info), std::move(access));
    }

    const Member* Find(std::string_view name) const {
        for (const Member& m : members_)
            if (NamesEqual(m.info.name, name)) return &m;
        return nullptr;
    }
    const Member* Find(DispId id) const {
        for (const Member& m : members_)
            if (m.info.id == id) return &m;
        return nullptr;
    }
    const std::vector<Member>& Members() const { return members_; }

    // Checks the call against the member's kind and parameters, then runs it (error 438 for
    // what the member does not support, 450 for a wrong count of arguments). Never throws: an
    // exception inside a member comes back as error 7 (out of memory) or 440.
    static core::Result<core::Variant> Invoke(Object& self, const Member& member, InvokeKind kind,
                                              std::span<core::Variant> args) {
        try {
            return InvokeUnguarded(self, member, kind, args);
        } catch (const std::bad_alloc&) {
            return core::HostError(core::kErrOutOfMemory);
        } catch (...) {
            return core::HostError(core::kErrAutomation);
        }
    }

    // Assigns a property the way a value is assigned to it by name: an object to a property
    // taking objects by Set, anything else by Let.
    static core::Error Assign(Object& self, const Member& member, const core::Variant& value) {
        const auto& a = member.access;
        const auto& put = (a.set && (value.IsObjectLike() || !a.let)) ? a.set : a.let;
        if (!put) return core::HostError(core::kErrNotSupported);
        return put(self, value);
    }

  private:
    static core::Error NotSupported() { return core::HostError(core::kErrNotSupported); }
    static core::Error WrongArgCount() { return core::HostError(core::kErrWrongArgCount); }
    static core::Result<core::Variant> FromError(core::Error e) {
        if (e) return e;
        return core::Variant();
    }

    static core::Result<core::Variant> InvokeUnguarded(Object& self, const Member& m,
                                                       InvokeKind kind,
                                                       std::span<core::Variant> args) {
        const MemberInfo& member = m.info;
        const MemberAccess<Object>& impl = m.access;
        // A method is also reached by a property get (x = obj.Version), and a readable property
        // by a call without arguments, as late-bound callers do not always know which one they
        // meet.
        if (member.isMethod) {
            if (kind != InvokeKind::Method && kind != InvokeKind::PropertyGet)
                return NotSupported();
            if (!impl.call) return NotSupported();
            std::size_t required = 0;
            for (std::size_t i = 0; i < member.params.size(); ++i)
                if (!member.params[i].optional) required = i + 1;
            if (args.size() < required || args.size() > member.params.size())
                return WrongArgCount();
            for (std::size_t i = 0; i < args.size(); ++i) {
                if (args[i].IsMissing() && !member.params[i].optional)
                    return core::HostError(core::kErrArgumentNotOptional);
            }
            return impl.call(self, args);
        }
        switch (kind) {
            case InvokeKind::Method:
            case InvokeKind::PropertyGet:
                if (!impl.get) return NotSupported();
                if (!args.empty()) return WrongArgCount();
                return impl.get(self);
            case InvokeKind::PropertyLet:
                if (args.size() != 1) return WrongArgCount();
                if (impl.let) return FromError(impl.let(self, args[0]));
                // Assigning an object to an object property without Set is taken as the Set.
                if (impl.set && args[0].IsObjectLike()) return FromError(impl.set(self, args[0]));
                return NotSupported();
            case InvokeKind::PropertySet:
                if (args.size() != 1) return WrongArgCount();
                if (!impl.set) return NotSupported();
                if (!args[0].IsObjectLike()) return core::HostError(core::kErrObjectRequired);
                return FromError(impl.set(self, args[0]));
        }
        return NotSupported();
    }

    std::vector<Member> members_;
};

}  // namespace ole
