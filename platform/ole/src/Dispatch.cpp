/*
 * Adds by-name helpers to Dispatch that resolve a name to its dispatch id and invoke it with a
 * given kind. ToDispatch turns a variant holding an object into its Dispatch interface, with a
 * separate host error for each way that fails.
 */
#include "ole/Dispatch.h"

namespace ole {

core::Result<core::Variant> Dispatch::InvokeByName(std::string_view name, InvokeKind kind,
                                                   std::span<core::Variant> args) {
    const core::Result<DispId> id = GetIdOfName(name);
    if (!id) return id.GetError();
    return Invoke(*id, kind, args);
}

core::Result<core::Variant> Dispatch::Get(std::string_view name) {
    return InvokeByName(name, InvokeKind::PropertyGet, {});
}

core::Error Dispatch::Let(std::string_view name, core::Variant value) {
    // The value goes in as a one-element span over the local copy; any result value is discarded
    // and only the error kept.
    const auto r = InvokeByName(name, InvokeKind::PropertyLet, std::span<core::Variant>(&value, 1));
    return r.GetError();
}

core::Error Dispatch::Set(std::string_view name, core::Variant value) {
    const auto r = InvokeByName(name, InvokeKind::PropertySet, std::span<core::Variant>(&value, 1));
    return r.GetError();
}

core::Result<core::Variant> Dispatch::Call(std::string_view name, std::vector<core::Variant> args) {
    return InvokeByName(name, InvokeKind::Method, args);
}

core::Result<DispatchPtr> ToDispatch(const core::Variant& value) {
    if (!value.IsObjectLike()) return core::HostError(core::kErrObjectRequired);
    core::RefPtr<Unknown> unknown = value.ObjectAs<Unknown>();
    if (!unknown) {
        // An object-like value holding no object is Nothing, which gets its own not-set error.
        if (value.IsNothing()) return core::HostError(core::kErrObjectVariableNotSet);
        return core::HostError(core::kErrNoAutomation);
    }
    DispatchPtr d = unknown->QueryAs<Dispatch>();
    if (!d) return core::HostError(core::kErrNoAutomation);
    return d;
}

}  // namespace ole
