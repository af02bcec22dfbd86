// Building controls from form-file nodes: one builder for a form's controls and for a user
// control's constituents.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "forms/Control.h"
#include "forms/FormFile.h"

namespace forms {

struct ControlTreeHooks {
    // The control of that name already built, or null.
    std::function<Control*(std::string_view name)> find;
    // Takes a new control into `container` (null: the top of the tree) and keeps it.
    std::function<Control*(std::unique_ptr<Control> control, Control* container)> add;
    // Something in the text is wrong; building goes on.
    std::function<void(const std::string& what)> note;
};

// Makes every control node below `node` (kinds through CreateControl), with its properties and
// its own children, into `container`. Menu nodes are left to the caller at the top, and are an
// error inside a control.
void BuildControlTree(const FormNode& node, Control* container, const ControlTreeHooks& hooks);

// Sets the node's properties on `target`; each failure is noted with its line.
void ApplyNodeProperties(PropertyObject& target, const FormNode& node,
                         const std::function<void(const std::string& what)>& note);

}  // namespace forms
