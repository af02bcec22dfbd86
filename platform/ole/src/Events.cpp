#include "ole/Events.h"

namespace ole {

EventSink SinkByName(
    const ClassInfo& cls,
    std::function<void(const MemberInfo& event, std::span<core::Variant> args)> handler) {
    // The sink may outlive the caller's ClassInfo reference only as long as the class itself
    // lives, which for a ClassDef built once is the life of the library.
    const ClassInfo* info = &cls;
    return [info, handler = std::move(handler)](DispId id, std::span<core::Variant> args) {
        if (const MemberInfo* event = info->FindEvent(id)) handler(*event, args);
    };
}

}  // namespace ole
