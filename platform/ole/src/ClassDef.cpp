#include "ole/ClassDef.h"

#include <new>

namespace ole {
namespace {

core::Error NotSupported() {
    return core::HostError(core::kErrNotSupported);
}
core::Error WrongArgCount() {
    return core::HostError(core::kErrWrongArgCount);
}

core::Result<core::Variant> FromError(core::Error e) {
    if (e) return e;
    return core::Variant();
}

}  // namespace

ClassDef::ClassDef(ClassInfo info, std::vector<MemberImpl> impls)
    : info_(std::move(info)), impls_(std::move(impls)) {
    impls_.resize(info_.interface.members.size());
}

core::Result<DispId> ClassDef::IdOfName(std::string_view name) const {
    const MemberInfo* m = info_.interface.Find(name);
    if (!m) return NotSupported();
    return m->id;
}

core::Result<core::Variant> ClassDef::Invoke(DispatchObject& self, DispId id, InvokeKind kind,
                                             std::span<core::Variant> args) const {
    const auto& members = info_.interface.members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].id != id) continue;
        try {
            return InvokeMember(self, members[i], impls_[i], kind, args);
        } catch (const std::bad_alloc&) {
            return core::HostError(core::kErrOutOfMemory);
        } catch (...) {
            return core::HostError(core::kErrAutomation);
        }
    }
    return NotSupported();
}

core::Result<core::Variant> ClassDef::InvokeMember(DispatchObject& self, const MemberInfo& member,
                                                   const MemberImpl& impl, InvokeKind kind,
                                                   std::span<core::Variant> args) const {
    // A method is also reached by a property get (x = obj.Version), and a readable property by
    // a call without arguments, as late-bound callers do not always know which one they meet.
    if (member.isMethod) {
        if (kind != InvokeKind::Method && kind != InvokeKind::PropertyGet) return NotSupported();
        if (!impl.call) return NotSupported();
        std::size_t required = 0;
        for (std::size_t i = 0; i < member.params.size(); ++i)
            if (!member.params[i].optional) required = i + 1;
        if (args.size() < required || args.size() > member.params.size()) return WrongArgCount();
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

}  // namespace ole
