// The control library's entry points: registration, class objects and unloading.
#include "FlatBttn.h"
#include "Pages.h"
#include "ole/ComServer.h"
#include "ole/ServerExports.h"

namespace {
ole::ServerModule& Module() {
    static ole::ServerModule module({ole::ServerClassOf<hoverpad::FlatBttn>(),
                                      ole::ServerClassOf<hoverpad::pagGeneral>(),
                                      ole::ServerClassOf<hoverpad::pagURLs>()});
    return module;
}
}  // namespace

LQ_DEFINE_SERVER_EXPORTS(Module())
