/*
 * Looks up and runs the members of one automation class. The constructor pairs each interface
 * member with an implementation, and a name or id lookup that misses reports not-supported.
 */
#include "ole/ClassDef.h"

namespace ole {

ClassDef::ClassDef(ClassInfo info, std::vector<MemberImpl> impls) : info_(std::move(info)) {
    // Extra implementations are dropped and missing ones are default-constructed, so member i
    // pairs with impls[i].
    impls.resize(info_.interface.members.size());
    for (std::size_t i = 0; i < impls.size(); ++i)
        members_.Add(info_.interface.members[i], std::move(impls[i]));
}

core::Result<DispId> ClassDef::IdOfName(std::string_view name) const {
    const auto* m = members_.Find(name);
    if (!m) return core::HostError(core::kErrNotSupported);
    return m->info.id;
}

core::Result<core::Variant> ClassDef::Invoke(DispatchObject& self, DispId id, InvokeKind kind,
                                             std::span<core::Variant> args) const {
    const auto* m = members_.Find(id);
    if (!m) return core::HostError(core::kErrNotSupported);
    return MemberTable<DispatchObject>::Invoke(self, *m, kind, args);
}

}  // namespace ole
