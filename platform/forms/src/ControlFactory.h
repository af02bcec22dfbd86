// Making controls by the kind a form file names.
#pragma once

#include <memory>

#include "forms/Control.h"
#include "forms/FormFile.h"

namespace forms {

// An intrinsic control of the node's kind, or a control some library registered for it; null
// for a kind nobody makes.
std::unique_ptr<Control> CreateControl(const FormNode& node);

}  // namespace forms
