// Late binding: an object reachable by member name and dispatch id with Variant arguments.
//
// Arguments go in declaration order, first argument first. A property Let or Set takes the new
// value as its only argument. Failures come back as the host's errors: 438 no such member (or
// not in that way), 450 wrong number of arguments, 449 a required argument left out (Missing),
// 13 type mismatch, 6 overflow, 424 object required, and whatever the member itself reports.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "core/Variant.h"
#include "ole/TypeInfo.h"
#include "ole/Unknown.h"

namespace ole {

class Dispatch : public virtual Unknown {
  public:
    static constexpr Guid kIid = core::MakeGuid("{00020400-0000-0000-C000-000000000046}");

    // The class's type information; nullptr for an object that publishes none.
    virtual const ClassInfo* GetTypeInfo() const = 0;
    // The dispatch id of a member, by name without regard to case; error 438 when none.
    virtual core::Result<DispId> GetIdOfName(std::string_view name) const = 0;
    // Calls a member. Arguments the member declares by reference may be changed in place.
    virtual core::Result<core::Variant> Invoke(DispId id, InvokeKind kind,
                                               std::span<core::Variant> args) = 0;

    // By name, for late-bound callers.
    core::Result<core::Variant> InvokeByName(std::string_view name, InvokeKind kind,
                                             std::span<core::Variant> args);
    core::Result<core::Variant> Get(std::string_view name);
    core::Error Let(std::string_view name, core::Variant value);
    core::Error Set(std::string_view name, core::Variant value);
    core::Result<core::Variant> Call(std::string_view name, std::vector<core::Variant> args = {});
};

using DispatchPtr = core::RefPtr<Dispatch>;

// The dispatchable object a Variant holds (Object or Picture kind), through QueryInterface.
// Error 91 for Nothing, 424 for a value that is not an object, 430 for an object that cannot
// be reached by dispatch.
core::Result<DispatchPtr> ToDispatch(const core::Variant& value);

}  // namespace ole
