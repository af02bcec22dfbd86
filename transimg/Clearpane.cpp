// The control library's entry points: registration, class objects and unloading.
#include "General.h"
#include "TransImg.h"
#include "ole/ComServer.h"
#include "ole/ServerExports.h"

namespace {
ole::ServerModule& Module() {
    static ole::ServerModule module(
        {ole::ServerClassOf<clearpane::TransImg>(), ole::ServerClassOf<clearpane::General>()});
    return module;
}
}  // namespace

LQ_DEFINE_SERVER_EXPORTS(Module())
