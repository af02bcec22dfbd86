// A class's published members, built once per class (see ClassBuilder): its type information and,
// for each member, how to get, let, set or call it on an instance. A component's name-keyed
// registry behind dispatch and generic property-bag persistence; forms' own objects describe
// their properties with the same MemberInfo and ValueTraits (forms/PropertyObject.h).
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"
#include "ole/TypeInfo.h"

namespace ole {

class DispatchObject;

struct MemberImpl {
    std::function<core::Result<core::Variant>(DispatchObject&)> get;
    std::function<core::Error(DispatchObject&, const core::Variant&)> let;
    std::function<core::Error(DispatchObject&, const core::Variant&)> set;
    std::function<core::Result<core::Variant>(DispatchObject&, std::span<core::Variant>)> call;
};

class ClassDef {
  public:
    // `impls` runs parallel to info.interface.members.
    ClassDef(ClassInfo info, std::vector<MemberImpl> impls);

    const ClassInfo& Info() const { return info_; }
    // Error 438 when the class has no such member.
    core::Result<DispId> IdOfName(std::string_view name) const;
    // Checks the call against the member's kind and parameters, then runs it. Never throws:
    // an exception inside a member comes back as error 7 (out of memory) or 440.
    core::Result<core::Variant> Invoke(DispatchObject& self, DispId id, InvokeKind kind,
                                       std::span<core::Variant> args) const;

  private:
    core::Result<core::Variant> InvokeMember(DispatchObject& self, const MemberInfo& member,
                                             const MemberImpl& impl, InvokeKind kind,
                                             std::span<core::Variant> args) const;

    ClassInfo info_;
    std::vector<MemberImpl> impls_;
};

}  // namespace ole
