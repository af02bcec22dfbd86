// The base of our component classes (controls, pictures, pages): dispatch through the class's
// ClassDef, events through connected sinks, and property-bag persistence. A class derives from
// it, builds its ClassDef once with ClassBuilder and hands it to this constructor:
//
//   class TransImg : public ole::DispatchObject {
//   public:
//       static const ole::ClassDef& Class();   // built once, see ole/ClassBuilder.h
//       TransImg() : DispatchObject(Class()) {}
//       ...
//   };
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "ole/ClassDef.h"
#include "ole/Dispatch.h"
#include "ole/Events.h"
#include "ole/PropertyBag.h"

namespace ole {

class DispatchObject : public Dispatch, public EventSource, public PersistPropertyBag {
  public:
    // The definition this object was made with (a derived class names its own Class()).
    const ClassDef& Definition() const { return *def_; }

    // Unknown: IUnknown, IDispatch and the class's default interface, the event source and
    // property-bag persistence.
    HRESULT QueryInterface(const Guid& iid, void** out) override;

    // Dispatch
    const ClassInfo* GetTypeInfo() const override { return &def_->Info(); }
    core::Result<DispId> GetIdOfName(std::string_view name) const override;
    core::Result<core::Variant> Invoke(DispId id, InvokeKind kind,
                                       std::span<core::Variant> args) override;

    // EventSource
    std::uint32_t Advise(EventSink sink) override;
    std::uint32_t AdvisePropertyChanged(PropertyChangedSink sink) override;
    core::Error Unadvise(std::uint32_t cookie) override;
    std::size_t ConnectionCount() const { return connections_.size(); }

    // PersistPropertyBag: run InitProperties, ReadProperties and WriteProperties below.
    core::Error InitNew() override;
    core::Error LoadProperties(const PropertyBag& bag) override;
    core::Error SaveProperties(PropertyBag& bag) override;

  protected:
    explicit DispatchObject(const ClassDef& def) : def_(&def) {}
    ~DispatchObject() override;

    // Raises an event through every connected sink. Arguments are converted to the declared
    // parameter types first (error 13/6 if they cannot be, 450 for a wrong count, 438 for an
    // unknown event; nothing is raised then). After the call, arguments declared by reference
    // hold what the sinks left in them. The object stays alive until the raise returns, even if
    // a sink releases it.
    core::Error RaiseEvent(DispId id, std::span<core::Variant> args = {});
    template <class... A>
    core::Error RaiseEvent(std::string_view name, A&&... args) {
        std::array<core::Variant, sizeof...(A)> values{core::Variant(std::forward<A>(args))...};
        return RaiseEvent(EventId(name), std::span<core::Variant>(values));
    }
    DispId EventId(std::string_view name) const;

    // Tells connected containers that a property changed (the host's PropertyChanged).
    void PropertyChanged(std::string_view name);

    // The host's InitProperties, ReadProperties and WriteProperties. By default the members
    // declared with Persist() are read and written in declaration order, each with its default;
    // a property that fails to read or apply is skipped.
    virtual void InitProperties() {}
    virtual void ReadProperties(const PropertyBag& bag);
    virtual void WriteProperties(PropertyBag& bag);

  private:
    struct Connection {
        std::uint32_t cookie = 0;
        std::shared_ptr<EventSink> events;
        std::shared_ptr<PropertyChangedSink> changes;
    };
    bool Connected(std::uint32_t cookie) const;
    DispatchObject* KeepAliveTarget();

    const ClassDef* def_;
    std::vector<Connection> connections_;
    std::uint32_t nextCookie_ = 1;
};

}  // namespace ole
