// Making controls by the kind a form file names: the intrinsic kinds, kinds a library
// registers, and controls by ProgID, which the component-hosting module makes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/Control.h"
#include "forms/FormFile.h"

namespace forms {

using ControlMaker = std::function<std::unique_ptr<Control>(const FormNode& node)>;
void RegisterControlKind(std::string kind, ControlMaker maker);
// The maker of every node that names a class id, whatever its kind says.
void RegisterProgIdControls(ControlMaker maker);

// A control for the node; null for a kind nobody makes (or a class id while no module makes
// controls by ProgID).
std::unique_ptr<Control> CreateControl(const FormNode& node);

}  // namespace forms
