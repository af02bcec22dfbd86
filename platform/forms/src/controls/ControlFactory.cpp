/*
 * Builds a control from a form node. A node with a ProgID goes to the single ProgID maker. Any
 * other node is matched by kind, without regard to case, first against the built-in table and then
 * against kinds registered at run time. No match, or a missing ProgID maker, gives nullptr.
 */
#include "forms/ControlKinds.h"

#include <map>

#include "forms/CheckBox.h"
#include "forms/ComboBox.h"
#include "forms/CommandButton.h"
#include "forms/CommonDialog.h"
#include "forms/Frame.h"
#include "forms/Image.h"
#include "forms/Label.h"
#include "forms/Line.h"
#include "forms/ListBox.h"
#include "forms/OptionButton.h"
#include "forms/PictureBox.h"
#include "forms/TextBox.h"

namespace forms {

namespace {

std::map<std::string, ControlMaker>& Registered() {
    // The map is created on first use, so registration works from any point after startup.
    static std::map<std::string, ControlMaker> makers;
    return makers;
}

ControlMaker& ByProgId() {
    static ControlMaker maker;
    return maker;
}

template <class T>
std::unique_ptr<Control> Make(const FormNode& node) {
    return std::make_unique<T>(node.name);
}

}  // namespace

void RegisterControlKind(std::string kind, ControlMaker maker) {
    // Registering the same key again replaces the earlier maker.
    Registered()[std::move(kind)] = std::move(maker);
}

void RegisterProgIdControls(ControlMaker maker) { ByProgId() = std::move(maker); }

std::unique_ptr<Control> CreateControl(const FormNode& node) {
    // A node with a class id is a control created by ProgID, whatever its kind says.
    if (!node.progId.empty()) return ByProgId() ? ByProgId()(node) : nullptr;
    using Maker = std::unique_ptr<Control> (*)(const FormNode&);
    static const std::pair<const char*, Maker> kIntrinsic[] = {
        {"Label", Make<Label>},           {"TextBox", Make<TextBox>},
        {"Frame", Make<Frame>},           {"OptionButton", Make<OptionButton>},
        {"CheckBox", Make<CheckBox>},     {"CommandButton", Make<CommandButton>},
        {"Image", Make<Image>},           {"PictureBox", Make<PictureBox>},
        {"Line", Make<Line>},             {"ListBox", Make<ListBox>},
        {"ComboBox", Make<ComboBox>},     {"CommonDialog", Make<CommonDialog>},
    };
    for (const auto& [kind, make] : kIntrinsic)
        if (EqualsNoCase(kind, node.kind)) return make(node);
    // Built-in kinds are tried first, so a registered kind with a built-in name is never used. Map
    // keys themselves are case-sensitive, so "Foo" and "foo" can both be registered, and the one
    // that comes first in map order wins.
    for (const auto& [kind, make] : Registered())
        if (EqualsNoCase(kind, node.kind)) return make(node);
    return nullptr;
}

}  // namespace forms
