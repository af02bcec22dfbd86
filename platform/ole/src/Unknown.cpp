/*
 * Counts live Unknown objects in a process-wide atomic and ties each object to at most one module
 * counter, which the destructor balances.
 */
#include "ole/Unknown.h"

namespace ole {
namespace {
std::atomic<std::size_t> gLiveObjects{0};
}

Unknown::Unknown() {
    ++gLiveObjects;
}

Unknown::~Unknown() {
    if (module_) module_->RemoveObject();
    --gLiveObjects;
}

HRESULT Unknown::QueryInterface(const Guid& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == kIid) return Offer<Unknown>(this, out);
    return E_NOINTERFACE;
}

void Unknown::AttachModule(ModuleCounter* module) {
    // A second attach or a null module is ignored, keeping one AddObject for each RemoveObject.
    if (module_ || !module) return;
    module_ = module;
    module_->AddObject();
}

std::size_t LiveObjectCount() {
    return gLiveObjects;
}

}  // namespace ole
