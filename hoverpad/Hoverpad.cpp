// The control library's entry points: registration, class objects and unloading.
#include "FlatBttn.h"
#include "ole/ComServer.h"
#include "ole/ServerExports.h"

namespace {
ole::ServerModule& Module() {
    static ole::ServerModule module({ole::ServerClassOf<hoverpad::FlatBttn>()});
    return module;
}
}  // namespace

LQ_DEFINE_SERVER_EXPORTS(Module())
