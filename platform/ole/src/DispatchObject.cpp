/*
 * Implements a scriptable object on top of its ClassDef. Name lookup and invocation are forwarded
 * to the definition, while the object keeps its own list of event and property-change connections
 * keyed by cookie. Raising an event checks and converts the arguments, then calls the connected
 * sinks from a snapshot while holding a reference to the object. The property-bag methods walk the
 * persisted members, reading or writing each through Invoke, and turn exceptions into host errors.
 */
#include "ole/DispatchObject.h"

#include <new>

namespace ole {

DispatchObject::~DispatchObject() = default;

HRESULT DispatchObject::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The class's own interface id is also answered with Dispatch, but a null id is excluded, so a
    // class without one does not answer the null id.
    if (iid == Dispatch::kIid || (iid == def_->Info().interface.iid && !iid.IsNull()))
        return Offer<Dispatch>(this, out);
    if (iid == EventSource::kIid) return Offer<EventSource>(this, out);
    if (iid == PersistPropertyBag::kIid) return Offer<PersistPropertyBag>(this, out);
    return Unknown::QueryInterface(iid, out);
}

core::Result<DispId> DispatchObject::GetIdOfName(std::string_view name) const {
    return def_->IdOfName(name);
}

core::Result<core::Variant> DispatchObject::Invoke(DispId id, InvokeKind kind,
                                                   std::span<core::Variant> args) {
    return def_->Invoke(*this, id, kind, args);
}

std::uint32_t DispatchObject::Advise(EventSink sink) {
    // Event and property-change connections share one cookie counter, so Unadvise accepts either
    // kind.
    const std::uint32_t cookie = nextCookie_++;
    connections_.push_back({cookie, std::make_shared<EventSink>(std::move(sink)), nullptr});
    return cookie;
}

std::uint32_t DispatchObject::AdvisePropertyChanged(PropertyChangedSink sink) {
    const std::uint32_t cookie = nextCookie_++;
    connections_.push_back(
        {cookie, nullptr, std::make_shared<PropertyChangedSink>(std::move(sink))});
    return cookie;
}

core::Error DispatchObject::Unadvise(std::uint32_t cookie) {
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->cookie == cookie) {
            connections_.erase(it);
            return {};
        }
    }
    // An unknown or already removed cookie is an error, not a no-op.
    return core::Error(core::kErrInvalidProcedureCall, "No such event connection");
}

bool DispatchObject::Connected(std::uint32_t cookie) const {
    for (const Connection& c : connections_)
        if (c.cookie == cookie) return true;
    return false;
}

DispatchObject* DispatchObject::KeepAliveTarget() {
    // While the destructor runs the count is already zero; taking a reference then would
    // delete the object a second time.
    return RefCount() > 0 ? this : nullptr;
}

DispId DispatchObject::EventId(std::string_view name) const {
    const MemberInfo* e = def_->Info().FindEvent(name);
    return e ? e->id : kDispIdUnknown;
}

core::Error DispatchObject::RaiseEvent(DispId id, std::span<core::Variant> args) {
    const MemberInfo* event = def_->Info().FindEvent(id);
    if (!event) return core::Error(core::kErrNotSupported, "No such event");
    if (args.size() != event->params.size()) return core::HostError(core::kErrWrongArgCount);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto type = VarTypeOf(event->params[i].type);
        // Parameters with no variant type mapping, or already of that type, pass unchanged; a
        // failed conversion stops the event before any sink runs.
        if (!type || args[i].Type() == *type) continue;
        auto converted = args[i].ConvertTo(*type);
        if (!converted) return converted.GetError();
        args[i] = std::move(*converted);
    }

    // Sinks may disconnect themselves or others, connect new ones, or drop the last reference to
    // this object: work from a snapshot and keep the object alive.
    core::RefPtr<DispatchObject> keepAlive(KeepAliveTarget());
    std::vector<std::pair<std::uint32_t, std::shared_ptr<EventSink>>> sinks;
    for (const Connection& c : connections_)
        if (c.events) sinks.emplace_back(c.cookie, c.events);

    std::vector<core::Variant> work;
    for (const auto& [cookie, sink] : sinks) {
        // A sink that an earlier sink removed during this same raise is skipped.
        if (!Connected(cookie)) continue;
        // Each sink sees the by-value arguments as raised and the by-reference ones as the
        // previous sinks left them.
        work.assign(args.begin(), args.end());
        try {
            (*sink)(id, std::span<core::Variant>(work));
        } catch (...) {
            continue;  // errors in event handlers are ignored
        }
        // This runs only after a sink returns normally; a throwing sink's changes to by-reference
        // arguments are discarded.
        for (std::size_t i = 0; i < args.size(); ++i)
            if (event->params[i].byRef) args[i] = std::move(work[i]);
    }
    return {};
}

void DispatchObject::PropertyChanged(std::string_view name) {
    const MemberInfo* member = def_->Info().FindMember(name);
    // An unknown name is reported with kDispIdUnknown and the name as given; a known one is
    // reported with its declared spelling.
    const DispId id = member ? member->id : kDispIdUnknown;
    const std::string_view shown = member ? std::string_view(member->name) : name;
    core::RefPtr<DispatchObject> keepAlive(KeepAliveTarget());
    std::vector<std::pair<std::uint32_t, std::shared_ptr<PropertyChangedSink>>> sinks;
    for (const Connection& c : connections_)
        if (c.changes) sinks.emplace_back(c.cookie, c.changes);
    for (const auto& [cookie, sink] : sinks) {
        if (!Connected(cookie)) continue;
        try {
            (*sink)(id, shown);
        } catch (...) {
        }
    }
}

core::Error DispatchObject::InitNew() {
    try {
        InitProperties();
    } catch (const std::bad_alloc&) {
        return core::HostError(core::kErrOutOfMemory);
    } catch (...) {
        return core::HostError(core::kErrAutomation);
    }
    return {};
}

core::Error DispatchObject::LoadProperties(const PropertyBag& bag) {
    try {
        ReadProperties(bag);
    } catch (const std::bad_alloc&) {
        return core::HostError(core::kErrOutOfMemory);
    } catch (...) {
        return core::HostError(core::kErrAutomation);
    }
    return {};
}

core::Error DispatchObject::SaveProperties(PropertyBag& bag) {
    try {
        WriteProperties(bag);
    } catch (const std::bad_alloc&) {
        return core::HostError(core::kErrOutOfMemory);
    } catch (...) {
        return core::HostError(core::kErrAutomation);
    }
    return {};
}

void DispatchObject::ReadProperties(const PropertyBag& bag) {
    for (const MemberInfo& m : def_->Info().interface.members) {
        if (!m.persisted) continue;
        // The persisted default is passed on to the bag; when no value comes back, the member is
        // skipped.
        auto value = bag.ReadProperty(m.name, m.persistDefault);
        if (!value) continue;
        // Object values are assigned by Set where the member allows it and everything else by Let;
        // a failure on one property does not stop the rest.
        const InvokeKind kind =
            (m.canSet && value->IsObjectLike()) ? InvokeKind::PropertySet : InvokeKind::PropertyLet;
        (void)Invoke(m.id, kind, std::span<core::Variant>(&*value, 1));
    }
}

void DispatchObject::WriteProperties(PropertyBag& bag) {
    for (const MemberInfo& m : def_->Info().interface.members) {
        if (!m.persisted) continue;
        // Properties whose get fails are left out of the bag; write failures are ignored too.
        auto value = Invoke(m.id, InvokeKind::PropertyGet, {});
        if (!value) continue;
        (void)bag.WriteProperty(m.name, *value, m.persistDefault);
    }
}

}  // namespace ole
