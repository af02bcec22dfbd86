/*
 * Keeps a live form, built from form-file text, next to one DesignItem per control, so that
 * controls can be edited at design time and the file written back. Build parses the text, loads a
 * DesignedForm from it, and TakeNodes pairs each loaded control with its node by name. Place,
 * Paste, Rename, Reparent and Put all make controls through MakeAtDesignTime, then AddMade or
 * Remake puts them on the form. The order of items_ is the form's order, with each container ahead
 * of the controls in it, and SetOrder replays that order as stacking. Delete swaps a control for
 * an off-form copy that Restore brings back, and Text and TextOf walk items_ through FileNode to
 * produce text.
 */
#include "DesignModel.h"

#include <algorithm>
#include <cctype>

#include "forms/ControlKinds.h"
#include "forms/ControlTree.h"
#include "ole/Picture.h"
#include "registry/Registry.h"
#include "user/User.h"

namespace designer {

// ---- The designed form's window --------------------------------------------------------------

void DesignedForm::Form_QueryUnload(int& cancel, int unloadMode) {
    (void)unloadMode;
    // Clear sets allowUnload just before it unloads, so only that unload goes through; any other,
    // the close box included, is cancelled below.
    if (allowUnload) return;
    // The designer decides: it asks about unsaved changes and closes both windows.
    cancel = 1;
    // The callback is optional; with none set, the close is simply refused.
    if (closeRequested) closeRequested();
}

void DesignedForm::Form_Resize() {
    if (resized) resized();
}

// ---- Toolbox classes -------------------------------------------------------------------------

const std::vector<std::string>& IntrinsicKinds() {
    // Built on the first call and returned by reference; Place tests membership by exact,
    // case-sensitive comparison with these strings.
    static const std::vector<std::string> kinds = {
        "Label",    "TextBox", "Frame",    "CommandButton", "CheckBox",
        "OptionButton", "ListBox", "ComboBox", "PictureBox", "Image"};
    return kinds;
}

namespace {

// Reads the unnamed default value of key\subKey as text; a key that cannot be opened, or a failed
// query, yields an empty string, which callers treat as absent.
std::string ReadDefault(win::HKEY key, const char* subKey) {
    win::HKEY sub = 0;
    if (win::RegOpenKeyExA(key, subKey, 0, win::KEY_READ, &sub) != 0) return {};
    char buf[512];
    // One byte is held back so that a terminator always fits, even when the stored data fills the
    // buffer without one.
    win::DWORD size = sizeof buf - 1;
    win::DWORD type = 0;
    std::string out;
    if (win::RegQueryValueExA(sub, "", nullptr, &type, reinterpret_cast<win::BYTE*>(buf), &size) ==
        0) {
        // Terminates at the returned byte count, clamped to the last slot; a value that already
        // ends in a terminator just gets a second one.
        buf[std::min<win::DWORD>(size, sizeof buf - 1)] = 0;
        out = buf;
    }
    win::RegCloseKey(sub);
    return out;
}

// Only tests that the key opens for reading; the handle is closed at once.
bool HasSubKey(win::HKEY key, const std::string& subKey) {
    win::HKEY sub = 0;
    if (win::RegOpenKeyExA(key, subKey.c_str(), 0, win::KEY_READ, &sub) != 0) return false;
    win::RegCloseKey(sub);
    return true;
}

}  // namespace

// Walks every CLSID subkey, keeps those that have a Control subkey, and collects the default value
// of their ProgID subkey.
std::vector<std::string> RegisteredControlClasses() {
    std::vector<std::string> out;
    win::HKEY clsids = 0;
    if (win::RegOpenKeyExA(win::HKEY_CLASSES_ROOT, "CLSID", 0, win::KEY_READ, &clsids) != 0)
        return out;
    // Enumeration stops at the first non-zero result, which covers running out of subkeys as well
    // as any error.
    for (win::DWORD i = 0;; ++i) {
        char name[256];
        // chars is in and out: the buffer size going in, and the name's length without terminator
        // coming out, which builds the string.
        win::DWORD chars = sizeof name;
        if (win::RegEnumKeyExA(clsids, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != 0)
            break;
        const std::string clsid(name, chars);
        if (!HasSubKey(clsids, clsid + "\\Control")) continue;
        std::string progId = ReadDefault(clsids, (clsid + "\\ProgID").c_str());
        // A class with no ProgID, or an empty one, is skipped, since the toolbox names its entries
        // by ProgID.
        if (!progId.empty()) out.push_back(std::move(progId));
    }
    win::RegCloseKey(clsids);
    // Sorting and then unique removes duplicates; for example, two CLSIDs sharing one ProgID give
    // a single entry.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// ---- The model -------------------------------------------------------------------------------

core::Variant FileValue(const core::Variant& value) {
    // A picture becomes its saved bytes; a picture variant holding no object becomes an empty byte
    // array rather than the variant itself.
    if (value.Type() == core::VarType::Picture) {
        auto picture = value.ObjectAs<ole::Picture>();
        if (!picture) return core::ByteArray{};
        return core::ByteArray(picture->Save());
    }
    return value;
}

DesignModel::~DesignModel() { Clear(); }

// Items go before the form is unloaded; their control pointers refer into the form, and deleted
// items' off-form copies are destroyed with them.
void DesignModel::Clear() {
    items_.clear();
    if (form_) {
        // Without this, Form_QueryUnload would cancel the unload and call closeRequested.
        form_->allowUnload = true;
        form_->Unload();
        form_.reset();
    }
    // Resetting root_ drops the form's properties and menus; problems_ goes too, so a cleared
    // model reports none.
    root_ = {};
    problems_.clear();
}

// Accepts only a file whose top node's kind is Form, compared without case; a parse error passes
// through unchanged.
core::Result<forms::FormNode> DesignModel::Parse(std::string_view text) {
    auto parsed = forms::ParseFormFile(text);
    if (!parsed) return parsed.GetError();
    if (!forms::EqualsNoCase(parsed->kind, "Form"))
        return core::Error(forms::kErrBadFileFormat, "the file describes a " + parsed->kind);
    return parsed;
}

// Parse runs before Clear, so text that is no form file leaves the current form and items in
// place.
core::Error DesignModel::Build(std::string_view text) {
    auto parsed = Parse(text);
    if (!parsed) return parsed.GetError();
    Clear();
    root_ = std::move(*parsed);
    // The form loads from the same text, apart from root_; TakeNodes then matches its controls to
    // nodes by name.
    form_ = std::make_unique<DesignedForm>(text);
    // A load error does not fail Build: its description becomes problems_, and whatever loaded is
    // used.
    problems_ = form_->LoadError() ? form_->LoadError().Description() : std::string();
    TakeNodes(root_, nullptr);
    // The form's own node keeps its properties and menus; the controls are the items'.
    std::erase_if(root_.children, [](const forms::FormNode& n) {
        return !forms::EqualsNoCase(n.kind, "Menu");
    });
    return {};
}

// Depth-first: a node's item is pushed before its children's, so items_ lists each container ahead
// of the controls inside it.
void DesignModel::TakeNodes(const forms::FormNode& node, DesignItem* container) {
    for (const forms::FormNode& child : node.children) {
        if (forms::EqualsNoCase(child.kind, "Menu")) continue;
        forms::Control* c = form_->FindControl(child.name);
        // A node with no loaded control gets no item, and its children are skipped as well; a
        // control already adopted is not adopted twice.
        if (!c || Find(c)) continue;
        // The item's node holds only the control's own data; its children get their own items
        // through the recursion.
        forms::FormNode own = child;
        own.children.clear();
        Adopt(c, own, container);
        // items_.back() is the item Adopt has just pushed.
        TakeNodes(child, items_.back().get());
    }
}

// Returns null when CreateControl cannot make the kind. UserMode is set false before the
// properties are applied, and property errors are ignored by the empty callback.
std::unique_ptr<forms::Control> DesignModel::MakeAtDesignTime(const forms::FormNode& node) {
    std::unique_ptr<forms::Control> made = forms::CreateControl(node);
    if (!made) return nullptr;
    if (auto* host = dynamic_cast<forms::OleControlHost*>(made.get())) host->SetUserMode(false);
    forms::ApplyNodeProperties(*made, node, [](const std::string&) {});
    return made;
}

// The item is adopted before AddControl takes ownership; the item's pointer stays valid because
// the control object itself moves to the form.
DesignItem* DesignModel::AddMade(const forms::FormNode& node, DesignItem* container) {
    std::unique_ptr<forms::Control> made = MakeAtDesignTime(node);
    if (!made) return nullptr;
    Adopt(made.get(), node, container);
    DesignItem* item = items_.back().get();
    // With the form loaded the window, and the object with its InitProperties, come now.
    form_->AddControl(std::move(made), container ? container->control : nullptr);
    return item;
}

void DesignModel::Adopt(forms::Control* control, const forms::FormNode& node,
                        DesignItem* container) {
    // Controls by ProgID run at design time; their objects are made with the windows. Their
    // node keeps what the file said, written back only if the object cannot be made.
    if (auto* host = dynamic_cast<forms::OleControlHost*>(control)) host->SetUserMode(false);
    // Adopt always appends, so a new item lies last in the form's order.
    auto item = std::make_unique<DesignItem>();
    item->control = control;
    item->node = node;
    item->container = container;
    ShowAtDesignTime(*item);
    items_.push_back(std::move(item));
}

void DesignModel::ShowAtDesignTime(DesignItem& item) {
    // Records the file's Visible before forcing it on; a control loaded with Visible False gets
    // hidden set to true and still shows.
    item.hidden = !item.control->Visible();
    if (item.hidden) item.control->SetVisible(true);
}

// Matches by control pointer, deleted items included, since a deleted item's control is its
// off-form copy.
DesignItem* DesignModel::Find(const forms::Control* control) const {
    for (const auto& i : items_)
        if (i->control == control) return i.get();
    return nullptr;
}

// Skips deleted items and ignores case, so a name held by a deleted item is not found.
DesignItem* DesignModel::FindByName(std::string_view name) const {
    for (const auto& i : items_)
        if (!i->deleted && forms::EqualsNoCase(i->node.name, name)) return i.get();
    return nullptr;
}

// Numbers start at 1: with base Command and Command1 taken, the result is Command2. A name counts
// as used when the form has such a control or a live item has it, ignoring case.
std::string DesignModel::UniqueName(const std::string& base) const {
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        // A deleted control's name is free: undo takes back what took it before it returns.
        bool used = form_ && form_->FindControl(name);
        for (const auto& i : items_)
            used = used || (!i->deleted && forms::EqualsNoCase(i->node.name, name));
        if (!used) return name;
    }
}

// Returns null with no form loaded, or when the control cannot be made.
DesignItem* DesignModel::Place(const std::string& classOrKind, DesignItem* container, int left,
                               int top, int width, int height) {
    if (!form_) return nullptr;
    // Exact, case-sensitive comparison; anything that is no toolbox kind is taken as a ProgID.
    const bool intrinsic = std::any_of(IntrinsicKinds().begin(), IntrinsicKinds().end(),
                                       [&](const std::string& k) { return k == classOrKind; });
    forms::FormNode node;
    std::string base;
    if (intrinsic) {
        node.kind = classOrKind;
        static const std::pair<const char*, const char*> kBase[] = {
            {"Label", "Label"},       {"TextBox", "Text"},       {"Frame", "Frame"},
            {"CommandButton", "Command"}, {"CheckBox", "Check"}, {"OptionButton", "Option"},
            {"ListBox", "List"},      {"ComboBox", "Combo"},     {"PictureBox", "Picture"},
            {"Image", "Image"}};
        // Defaults to the kind itself, then the table gives the shorter base; for example,
        // CommandButton names its controls Command1, Command2.
        base = classOrKind;
        for (const auto& [k, b] : kBase)
            if (classOrKind == k) base = b;
    } else {
        node.kind = "Control";
        node.progId = classOrKind;
        // "HalcyrixFlatBttn.FlatBttn" names its controls FlatBttn1, FlatBttn2, ...
        const std::size_t dot = classOrKind.rfind('.');
        // The part after the last dot names the controls; a ProgID with no dot is used whole.
        base = dot == std::string::npos ? classOrKind : classOrKind.substr(dot + 1);
    }
    // The name is chosen first so that Text or Caption can repeat it.
    node.name = UniqueName(base);
    node.Set("Left", left);
    node.Set("Top", top);
    node.Set("Width", width);
    node.Set("Height", height);
    // TextBox and ComboBox show their name as Text; ListBox, PictureBox and Image get neither;
    // every other intrinsic kind shows it as Caption.
    if (intrinsic) {
        if (classOrKind == "TextBox") node.Set("Text", node.name);
        else if (classOrKind == "ComboBox") node.Set("Text", node.name);
        else if (classOrKind != "ListBox" && classOrKind != "PictureBox" && classOrKind != "Image")
            node.Set("Caption", node.name);
    }
    return AddMade(node, container);
}

core::Error DesignModel::Rename(DesignItem* item, const std::string& name) {
    if (!item || !form_) return core::Error(core::kErrInvalidPropertyValue);
    // Only an exactly equal name returns at once; a change in letter case alone goes on and
    // remakes the control.
    if (forms::EqualsNoCase(name, item->node.name) && name == item->node.name) return {};
    // An identifier here is 1 to 40 characters: a letter, then letters, digits or underscores. For
    // example, 2Cmd and Cmd-1 both fail.
    const bool identifier =
        !name.empty() && name.size() <= 40 && std::isalpha(static_cast<unsigned char>(name[0])) &&
        std::all_of(name.begin(), name.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    if (!identifier) return core::Error(core::kErrInvalidPropertyValue, "invalid name " + name);
    // A change of case alone skips the taken check, since the only match would be the item itself.
    const bool sameLetters = forms::EqualsNoCase(name, item->node.name);
    if (!sameLetters) {
        bool taken = false;
        for (const auto& i : items_)
            taken = taken || (!i->deleted && forms::EqualsNoCase(i->node.name, name));
        if (taken) return core::Error(core::kErrInvalidPropertyValue, "a control is named " + name);
    }
    // The control is made again from what it would save now, under the new name.
    forms::FormNode node = CurrentNode(item);
    node.name = name;
    return Remake(item, std::move(node));
}

// Intrinsic nodes are kept current as their properties change, so only ProgID hosts are asked to
// save.
forms::FormNode DesignModel::CurrentNode(DesignItem* item) {
    forms::FormNode node = item->node;
    node.children.clear();
    if (auto* host = item->Host()) {
        // A control whose class cannot be made keeps what the file said of it.
        forms::FormNode saved = node;
        if (!host->SaveInto(saved)) node = std::move(saved);
        // Shown at design time, it saves as it runs.
        if (item->hidden) node.Set("Visible", false);
    }
    return node;
}

// On failure nothing has changed: the item keeps its old control and node.
core::Error DesignModel::Remake(DesignItem* item, forms::FormNode node) {
    std::unique_ptr<forms::Control> made = MakeAtDesignTime(node);
    if (!made) return core::Error(core::kErrInvalidPropertyValue, "cannot make " + node.name);
    forms::Control* const old = item->control;
    // The item points at the new control before its children are remade, so each child's
    // AddControl places it inside the new one.
    item->control = made.get();
    item->node = std::move(node);
    ShowAtDesignTime(*item);
    form_->AddControl(std::move(made), item->container ? item->container->control : nullptr);
    // What lay in the old control lies in the new one; a deleted control comes over when it
    // is restored.
    for (const auto& i : items_)
        if (i->container == item && !i->deleted) (void)Remake(i.get(), CurrentNode(i.get()));
    // Emptied, the old one goes with its windows and object, and its name is free again. One
    // still holding a control that could not be made again stays, hidden, with it.
    if (old->Children().empty()) {
        (void)form_->RemoveControl(old);
    } else {
        if (auto* host = dynamic_cast<forms::OleControlHost*>(old)) host->ReleaseObject();
        old->SetVisible(false);
    }
    return {};
}

// Walks the container chain upward from item; a null container is never matched, so Inside(x,
// nullptr) is false.
bool DesignModel::Inside(const DesignItem* item, const DesignItem* container) {
    for (const DesignItem* c = item; c; c = c->container)
        if (c == container) return true;
    return false;
}

// Inside(container, item) rejects moving a control into itself or into anything it holds, such as
// a frame into a picture box inside it.
core::Error DesignModel::Reparent(DesignItem* item, DesignItem* container, int left, int top) {
    if (!item || !form_ || item->deleted) return core::Error(core::kErrInvalidPropertyValue);
    if (container && (container->deleted || !container->control->IsContainer() ||
                      Inside(container, item)))
        return core::Error(core::kErrInvalidPropertyValue,
                           item->node.name + " cannot go into " + container->node.name);
    forms::FormNode node = CurrentNode(item);
    node.Set("Left", left);
    node.Set("Top", top);
    // The old container is put back if the remake fails, so the item is unchanged on error.
    DesignItem* const was = item->container;
    item->container = container;
    if (core::Error e = Remake(item, std::move(node))) {
        item->container = was;
        return e;
    }
    // Moves the item and everything inside it to the end of items_, keeping their relative order;
    // every other item keeps its order.
    std::stable_partition(items_.begin(), items_.end(),
                          [item](const auto& i) { return !Inside(i.get(), item); });
    return {};
}

// Captures the node the control would save now and its container, for Put to bring back later.
ControlState DesignModel::StateOf(DesignItem* item) {
    return {item, CurrentNode(item), item->container};
}

core::Error DesignModel::Put(const ControlState& state) {
    DesignItem* const item = state.item;
    if (!item || item->deleted || !form_) return core::Error(core::kErrInvalidPropertyValue);
    // Nothing is remade when the container and the saved node already match, so no new control is
    // made needlessly.
    if (item->container == state.container && CurrentNode(item) == state.node) return {};
    DesignItem* const was = item->container;
    item->container = state.container;
    if (core::Error e = Remake(item, state.node)) {
        item->container = was;
        return e;
    }
    return {};
}

// A snapshot of the item pointers in items_ order, deleted items included.
std::vector<DesignItem*> DesignModel::Order() const {
    std::vector<DesignItem*> order;
    for (const auto& i : items_) order.push_back(i.get());
    return order;
}

// Pointers not in items_ are ignored; the moved-from slots are left null and skipped below.
void DesignModel::SetOrder(const std::vector<DesignItem*>& order) {
    std::vector<std::unique_ptr<DesignItem>> sorted;
    sorted.reserve(items_.size());
    for (DesignItem* want : order) {
        auto at = std::find_if(items_.begin(), items_.end(),
                               [want](const auto& i) { return i.get() == want; });
        // A pointer listed twice is taken once: its slot is null after the move, so the second
        // search fails.
        if (at != items_.end()) sorted.push_back(std::move(*at));
    }
    // Controls made since keep their order after those.
    for (auto& i : items_)
        if (i) sorted.push_back(std::move(i));
    items_ = std::move(sorted);
    // Each live control gets ZOrder(0) in list order, so the stacking follows items_; deleted
    // items' off-form copies are skipped.
    for (const auto& i : items_)
        if (!i->deleted) i->control->ZOrder(0);
    // What came out from under another control is shown now, not at the next repaint.
    if (const win::HWND client = form_ ? form_->ClientHwnd() : 0)
        win::RedrawWindow(client, nullptr, 0,
                          win::RDW_INVALIDATE | win::RDW_ERASE | win::RDW_ALLCHILDREN);
}

void DesignModel::Restack(DesignItem* item, bool front) {
    if (!item || item->deleted || !form_) return;
    std::vector<DesignItem*> block, rest;
    // block is the item with everything inside it, in order; rest is every other item.
    for (const auto& i : items_) (Inside(i.get(), item) ? block : rest).push_back(i.get());
    DesignItem* const container = item->container;
    // A container's controls follow it in the order, so they stay between it and what follows.
    auto sibling = [container](const DesignItem* i) {
        return i != container && Inside(i, container);
    };
    // at starts just after the container in rest (0 for the form), since a container's controls
    // follow it.
    std::ptrdiff_t at = 0;
    if (container)
        at = std::find(rest.begin(), rest.end(), container) - rest.begin() + 1;
    // With rest [F, A, B, X], A and B inside frame F, and item C in F: to the front, at moves past
    // the last sibling B to 3, giving [F, A, B, C, X]; for the form as container, at is the end.
    if (front) {
        if (!container) at = static_cast<std::ptrdiff_t>(rest.size());
        for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(rest.size()) - 1; k >= at; --k)
            if (sibling(rest[k])) {
                at = k + 1;
                break;
            }
    } else {
        // To the back, at is the first sibling after the container, or just after the container if
        // there is none; in the example, at is 1, giving [F, C, A, B, X].
        for (std::ptrdiff_t k = at; k < static_cast<std::ptrdiff_t>(rest.size()); ++k)
            if (sibling(rest[k])) {
                at = k;
                break;
            }
    }
    rest.insert(rest.begin() + at, block.begin(), block.end());
    SetOrder(rest);
}

// Children go first, depth-first, and are listed in takenWith; ones already deleted are not
// listed, so they stay deleted when this comes back.
void DesignModel::Delete(DesignItem* item) {
    if (!item || item->deleted || !form_) return;
    item->takenWith.clear();
    for (const auto& i : items_) {
        if (i->container != item || i->deleted) continue;
        Delete(i.get());
        item->takenWith.push_back(i.get());
    }
    // What it would save now is what it comes back with, and where it lay among its siblings.
    forms::FormNode node = CurrentNode(item);
    // The copy is made before removal from what the control saves now; it is what Restore puts
    // back.
    std::unique_ptr<forms::Control> copy = MakeAtDesignTime(node);
    if (!copy) {
        // Cannot happen for a kind made before; kept on the form, hidden, as it was.
        item->deleted = true;
        item->control->SetVisible(false);
        return;
    }
    item->above.clear();
    // above lists the items of the siblings after this control in its parent's children, which
    // Restore brings forward again.
    if (const forms::Control* parent = item->control->Parent()) {
        const auto& siblings = parent->Children();
        auto at = std::find(siblings.begin(), siblings.end(), item->control);
        if (at != siblings.end())
            for (++at; at != siblings.end(); ++at)
                if (DesignItem* i = Find(*at)) item->above.push_back(i);
    }
    item->deleted = true;
    item->node = std::move(node);
    (void)form_->RemoveControl(item->control);
    // The copy stays hidden and off the form, owned by offForm, while control points at it so that
    // Find still matches the item.
    copy->SetVisible(false);
    item->control = copy.get();
    item->offForm = std::move(copy);
}

void DesignModel::Restore(DesignItem* item) {
    if (!item || !item->deleted || !form_) return;
    // Deleted in one step with its container: the container comes back first, and this with it
    // if it went with it.
    if (item->container && item->container->deleted) Restore(item->container);
    // Restoring the container may already have restored this item through its takenWith, so the
    // flag is checked again.
    if (!item->deleted) return;
    item->deleted = false;
    if (item->offForm) {
        // Into its container as it is now (one renamed or moved meanwhile was made again).
        item->offForm->SetVisible(true);
        forms::Control* const holder = item->container ? item->container->control : nullptr;
        form_->AddControl(std::move(item->offForm), holder);
        // Taken in, it has its container's font; its node's values (its own font) over that.
        if (!item->Host()) {
            forms::ApplyNodeProperties(*item->control, item->node, [](const std::string&) {});
            item->control->SetVisible(true);
        }
        // Made last, it lies on top: what lay above it goes above it again, in its order.
        const forms::Control* parent = item->control->Parent();
        const std::vector<forms::Control*> siblings =
            parent ? parent->Children() : std::vector<forms::Control*>{};
        // Each sibling listed in above gets ZOrder(0) in the parent's present order, so they lie
        // above the restored control again, keeping their order.
        for (forms::Control* c : siblings) {
            const DesignItem* i = Find(c);
            if (i && std::find(item->above.begin(), item->above.end(), i) != item->above.end())
                c->ZOrder(0);
        }
        item->above.clear();
    } else {
        // No off-form copy means Delete kept the hidden control on the form, so it only has to be
        // shown.
        item->control->SetVisible(true);
    }
    // The list is moved out and cleared, then each child is restored; a child deleted on its own
    // earlier is not in it and stays deleted.
    const std::vector<DesignItem*> taken = std::move(item->takenWith);
    item->takenWith.clear();
    for (DesignItem* i : taken) Restore(i);
}

// The node records the geometry the control reports after the move, not the numbers asked for, so
// any adjustment by the control is what the file keeps.
void DesignModel::Move(DesignItem* item, int left, int top, int width, int height) {
    if (!item) return;
    item->control->Move(left, top, width, height);
    {
        item->node.Set("Left", item->control->Left());
        item->node.Set("Top", item->control->Top());
        item->node.Set("Width", item->control->Width());
        item->node.Set("Height", item->control->Height());
    }
}

namespace {

// Names the host itself answers for, compared without case; for a ProgID control every other name
// goes to its object.
bool IsExtender(std::string_view name) {
    static const char* const kNames[] = {"Name", "Left", "Top", "Width", "Height",
                                         "Visible", "TabIndex", "TabStop", "Tag", "ToolTipText"};
    for (const char* n : kNames)
        if (forms::EqualsNoCase(n, name)) return true;
    return false;
}

}  // namespace

core::Error DesignModel::SetProperty(DesignItem* item, const std::string& name,
                                     const core::Variant& value) {
    // For the form, the property is set, then written to root_ as the form reads it back, with
    // pictures as bytes; the passed value is used only when it cannot be read back.
    if (!item) {
        if (!form_) return core::HostError(core::kErrNotSupported);
        if (core::Error e = form_->SetProperty(name, value)) return e;
        core::Variant now;
        root_.Set(name, form_->GetProperty(name, &now) ? FileValue(now) : value);
        return {};
    }
    if (forms::EqualsNoCase(name, "Visible")) {
        // Kept for the file; the control stays on the screen.
        auto shown = value.ToBool();
        // A value that does not convert to a Boolean is an invalid property value.
        if (!shown) return core::Error(core::kErrInvalidPropertyValue);
        // Its hatching goes or comes with a repaint.
        if (item->hidden == *shown) item->control->Refresh();
        // Only intrinsic nodes record Visible here; for a hidden ProgID control, CurrentNode adds
        // Visible False when it saves.
        item->hidden = !*shown;
        if (!item->Host()) item->node.Set("Visible", *shown);
        return {};
    }
    // For a ProgID control, extender names go to the host and all others straight to the object:
    // object values by Set, the rest by Let. Nothing is recorded in the node, since the object
    // saves itself.
    if (auto* host = item->Host()) {
        if (IsExtender(name)) return host->SetProperty(name, value);
        ole::Dispatch* object = host->Object();
        // With no object (its class could not be made), the host's creation error is returned.
        if (!object) return host->CreateError();
        if (value.IsObjectLike()) return object->Set(name, value);
        return object->Let(name, value);
    }
    // The node keeps the value the control reports back after setting, so a value the control
    // adjusts is saved as adjusted.
    if (core::Error e = item->control->SetProperty(name, value)) return e;
    core::Variant now;
    item->node.Set(name, item->control->GetProperty(name, &now) ? FileValue(now) : value);
    return {};
}

core::Result<core::Variant> DesignModel::GetProperty(DesignItem* item,
                                                     const std::string& name) const {
    core::Variant v;
    if (!item) {
        if (form_ && form_->GetProperty(name, &v)) return v;
        return core::HostError(core::kErrNotSupported);
    }
    // Visible answers from hidden, not from the control, since every control shows at design time.
    if (forms::EqualsNoCase(name, "Visible")) return core::Variant(!item->hidden);
    if (auto* host = item->Host()) {
        if (IsExtender(name)) {
            if (host->GetProperty(name, &v)) return v;
            return core::HostError(core::kErrNotSupported);
        }
        ole::Dispatch* object = host->Object();
        if (!object) return host->CreateError();
        return object->Get(name);
    }
    if (item->control->GetProperty(name, &v)) return v;
    return core::HostError(core::kErrNotSupported);
}

// Recursive: children are the live items whose container is this item, taken in items_ order.
forms::FormNode DesignModel::FileNode(DesignItem* item) {
    forms::FormNode node = CurrentNode(item);
    for (const auto& i : items_)
        if (i->container == item && !i->deleted) node.children.push_back(FileNode(i.get()));
    return node;
}

// Top-level live controls come first in items_ order, each holding its contents, then root_'s
// remaining children, which Build reduced to menus.
core::Result<std::string> DesignModel::Text() {
    forms::FormNode out = root_;
    out.children.clear();
    for (const auto& i : items_)
        if (!i->container && !i->deleted) out.children.push_back(FileNode(i.get()));
    for (const forms::FormNode& n : root_.children) out.children.push_back(n);
    return forms::WriteFormFile(out);
}

core::Result<std::string> DesignModel::TextOf(const std::vector<DesignItem*>& items) {
    forms::FormNode out;
    out.kind = "Form";
    out.name = "lqdesignClipboard";
    auto chosen = [&](const DesignItem* i) {
        return std::find(items.begin(), items.end(), i) != items.end();
    };
    // In the form's order; a control inside another one copied comes with it.
    for (const auto& i : items_) {
        if (i->deleted || !chosen(i.get())) continue;
        bool inside = false;
        // A chosen item with a chosen ancestor is skipped, since the ancestor's FileNode already
        // holds it; copying a frame together with its button writes the button once.
        for (const DesignItem* c = i->container; c && !inside; c = c->container) inside = chosen(c);
        if (!inside) out.children.push_back(FileNode(i.get()));
    }
    return forms::WriteFormFile(out);
}

DesignItem* DesignModel::MakeFromNode(forms::FormNode node, DesignItem* container) {
    std::vector<forms::FormNode> inside = std::move(node.children);
    node.children.clear();
    // "Command12" becomes the first free "CommandN".
    std::string base = node.name;
    while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back()))) base.pop_back();
    // A name that is empty or only digits falls back to the kind, or to Control for a ProgID node.
    if (base.empty()) base = node.progId.empty() ? node.kind : "Control";
    node.name = UniqueName(base);
    // When the control cannot be made, null is returned and none of its contents are made.
    DesignItem* item = AddMade(node, container);
    if (!item) return nullptr;
    // Children are made inside the new item; menus are skipped, and a child that cannot be made is
    // dropped without stopping the rest.
    for (forms::FormNode& child : inside)
        if (!forms::EqualsNoCase(child.kind, "Menu")) MakeFromNode(std::move(child), item);
    return item;
}

core::Result<std::vector<DesignItem*>> DesignModel::Paste(std::string_view text, int dx, int dy) {
    if (!form_) return core::Error(core::kErrInvalidPropertyValue, "no form to paste on");
    auto parsed = forms::ParseFormFile(text);
    if (!parsed) return parsed.GetError();
    std::vector<DesignItem*> made;
    for (forms::FormNode& node : parsed->children) {
        if (forms::EqualsNoCase(node.kind, "Menu")) continue;
        // Offsets a node's Left or Top by the given twips; a missing or non-numeric value counts
        // as 0, so an absent Left with dx 120 becomes 120.
        auto at = [&](const char* key, int by) {
            const core::Variant* v = node.Find(key);
            const auto n = v ? v->ToInt32() : core::Result<std::int32_t>(0);
            node.Set(key, (n ? *n : 0) + by);
        };
        at("Left", dx);
        at("Top", dy);
        // A kind this program does not know is passed over, as a form file's would be.
        if (DesignItem* item = MakeFromNode(std::move(node), nullptr)) made.push_back(item);
    }
    // Fails when nothing could be made, including text that holds only menus or no children at
    // all.
    if (made.empty()) return core::Error(forms::kErrBadFileFormat, "no controls to paste");
    return made;
}

}  // namespace designer
