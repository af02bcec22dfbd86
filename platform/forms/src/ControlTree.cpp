/*
 * Turns the child nodes of a parsed form file into controls, through hooks that look names up,
 * adopt new controls and report problems. Each child is checked, made by kind, adopted into its
 * container, given the file's property values and then filled with its own children by recursion.
 * A problem is reported and that node is skipped, so building goes on.
 */
#include "forms/ControlTree.h"

#include "forms/ControlKinds.h"

namespace forms {

// Each failed property is reported with its node, key, file line and error text, and the loop goes
// on, so one bad value never stops the rest being applied.
void ApplyNodeProperties(PropertyObject& target, const FormNode& node,
                         const std::function<void(const std::string& what)>& note) {
    for (const auto& [key, value] : node.properties) {
        const core::Error e = target.SetProperty(key, value);
        if (e)
            note(node.name + "." + key + " (line " + std::to_string(node.line) +
                 "): " + e.Description());
    }
}

void BuildControlTree(const FormNode& node, Control* container, const ControlTreeHooks& hooks) {
    for (const FormNode& child : node.children) {
        // Menu nodes are never made here. One inside a control is only reported, because a null
        // container means the form itself.
        if (EqualsNoCase(child.kind, "Menu")) {
            if (container)
                hooks.note("menu " + child.name + " inside control " + container->Name());
            continue;
        }
        // Names are unique across the whole form, so a duplicate is dropped together with every
        // node beneath it.
        if (hooks.find(child.name)) {
            hooks.note("two controls are named " + child.name);
            continue;
        }
        std::unique_ptr<Control> made = CreateControl(child);
        if (!made) {
            hooks.note("unknown control kind " + child.kind + " for " + child.name + " (line " +
                       std::to_string(child.line) + ")");
            continue;
        }
        // Adopted first and only then given its values, so properties are set on a control already
        // placed in its container.
        Control* c = hooks.add(std::move(made), container);
        ApplyNodeProperties(*c, child, hooks.note);
        if (!child.children.empty()) {
            if (c->IsContainer())
                BuildControlTree(child, c, hooks);
            else
                hooks.note(child.name + " cannot hold controls");
        }
    }
}

}  // namespace forms
