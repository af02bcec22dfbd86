// Control kinds beyond the intrinsic ones: a library registers a maker for a kind name (and
// later, for controls created by ProgID, the node's class id tells it what to make).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/Control.h"
#include "forms/FormFile.h"

namespace forms {

using ControlMaker = std::function<std::unique_ptr<Control>(const FormNode& node)>;
void RegisterControlKind(std::string kind, ControlMaker maker);

}  // namespace forms
