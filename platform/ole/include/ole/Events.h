// Events, as a simplified connection point: a container connects a sink, a callable that
// receives the event's dispatch id and its arguments, and the object raises its events through
// every connected sink. Arguments the event declares by reference may be changed by a sink;
// the object sees the change when the raise returns. Sinks are called in the order they were
// connected; what a sink throws or reports is ignored, as the host ignores errors raised by
// event handlers.
//
// The same source also tells containers that a property changed (the host's PropertyChanged),
// so that a designer can mark the instance modified and refresh its property browser.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/Error.h"
#include "core/Variant.h"
#include "ole/TypeInfo.h"
#include "ole/Unknown.h"

namespace ole {

using EventSink = std::function<void(DispId event, std::span<core::Variant> args)>;
using PropertyChangedSink = std::function<void(DispId property, std::string_view name)>;

class EventSource : public virtual Unknown {
  public:
    // The identifier of the connection-point-container role.
    static constexpr Guid kIid = core::MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");

    // Connect a sink; the cookie (never 0) disconnects it again.
    virtual std::uint32_t Advise(EventSink sink) = 0;
    virtual std::uint32_t AdvisePropertyChanged(PropertyChangedSink sink) = 0;
    // Error 5 for a cookie that is not connected.
    virtual core::Error Unadvise(std::uint32_t cookie) = 0;
};

// A sink that hands each event to `handler` with its type information (name, parameters);
// events the class does not declare are dropped.
EventSink SinkByName(
    const ClassInfo& cls,
    std::function<void(const MemberInfo& event, std::span<core::Variant> args)> handler);

}  // namespace ole
