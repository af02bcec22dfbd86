// A class's published members, built once per class (see ClassBuilder): its type information and,
// for each member, how to get, let, set or call it on an instance, kept in the one registry of
// described members (ole/MemberTable.h) that forms' own objects keep their properties in too.
// It is what dispatch and the generic property-bag persistence go through.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"
#include "ole/MemberTable.h"
#include "ole/TypeInfo.h"

namespace ole {

class DispatchObject;

using MemberImpl = MemberAccess<DispatchObject>;

class ClassDef {
  public:
    // `impls` runs parallel to info.interface.members.
    ClassDef(ClassInfo info, std::vector<MemberImpl> impls);

    const ClassInfo& Info() const { return info_; }
    const MemberTable<DispatchObject>& Members() const { return members_; }
    // Error 438 when the class has no such member.
    core::Result<DispId> IdOfName(std::string_view name) const;
    // Checks the call against the member's kind and parameters, then runs it. Never throws:
    // an exception inside a member comes back as error 7 (out of memory) or 440.
    core::Result<core::Variant> Invoke(DispatchObject& self, DispId id, InvokeKind kind,
                                       std::span<core::Variant> args) const;

  private:
    ClassInfo info_;
    MemberTable<DispatchObject> members_;
};

}  // namespace ole
