// The test server library: the two test classes behind the four standard exports, plus two
// probes the tests read to see inside this library's own copy of the platform.
#include "TestClasses.h"
#include "ole/ComServer.h"
#include "registry/Registry.h"

namespace {

ole::ServerModule& Module() {
    static ole::ServerModule module(
        {ole::ServerClassOf<comtest::Counter>(), ole::ServerClassOf<comtest::Note>()});
    return module;
}

}  // namespace

LQ_DEFINE_SERVER_EXPORTS(Module())

LQ_COM_EXPORT long LqTestServerObjects() {
    return Module().Counter().Objects();
}
LQ_COM_EXPORT long LqTestServerOpenKeys() {
    return static_cast<long>(registry::OpenKeyCount());
}
