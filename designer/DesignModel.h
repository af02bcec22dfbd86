// The form being designed: a real form whose controls run at design time (ambient UserMode
// false), and what the designer knows of each control to write the form file back.
//
// Controls by ProgID save themselves through WriteProperties (OleControlHost::SaveInto); the
// designer keeps the form-file node of every intrinsic control and of the form itself, and
// changes it as the user edits them. A deleted control leaves the form (its windows, its
// object and its name go); what undo puts back is made from the node it would have saved.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Error.h"
#include "forms/Form.h"
#include "forms/FormFile.h"
#include "hosting/ControlHost.h"

namespace designer {

struct DesignItem {
    forms::Control* control = nullptr;  // owned by the designed form
    forms::FormNode node;               // kind, name, class id; an intrinsic control's properties
    DesignItem* container = nullptr;    // the frame or picture box it lies in, or null
    bool deleted = false;
    // Saved with Visible = False: shown all the same at design time, so that it can be found.
    bool hidden = false;
    // While deleted: `control` is this copy, made from the saved node, on no form and with no
    // window or object, which undo puts on the form; and the controls that lay above it.
    std::unique_ptr<forms::Control> offForm;
    std::vector<DesignItem*> above;
    // The controls inside it that went with it; one deleted earlier on its own stays deleted
    // when it comes back.
    std::vector<DesignItem*> takenWith;

    forms::OleControlHost* Host() const { return dynamic_cast<forms::OleControlHost*>(control); }
};

// The designed form's window: its close box closes the designer, which asks about saving.
class DesignedForm : public forms::Form {
public:
    explicit DesignedForm(std::string_view text) : Form(FromText{text}) {}
    std::function<void()> closeRequested;
    std::function<void()> resized;
    std::function<void()> activated;
    bool allowUnload = false;

protected:
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Resize() override;
    // The form gives the focus back to its last control as it activates; the designer takes
    // it, so that keys never reach a control at design time.
    void Form_Activate() override {
        if (activated) activated();
    }
};

// The kinds of intrinsic control the toolbox offers, in its order.
const std::vector<std::string>& IntrinsicKinds();
// The ProgIDs of the control classes in the registry store (CLSID\{...}\Control), sorted.
std::vector<std::string> RegisteredControlClasses();

// What an undo step keeps of a control: all it would save (its properties and geometry) and
// the container it lies in. Its place in the form's order is kept with Order().
struct ControlState {
    DesignItem* item = nullptr;
    forms::FormNode node;  // without the controls inside it
    DesignItem* container = nullptr;
};

class DesignModel {
public:
    DesignModel() = default;
    ~DesignModel();
    DesignModel(const DesignModel&) = delete;
    DesignModel& operator=(const DesignModel&) = delete;

    // The text's form node, or why it is no form file; nothing changes either way.
    static core::Result<forms::FormNode> Parse(std::string_view text);
    // Builds the form from form-file text (the old one goes, unless the text is no form file). Problems in the text are kept in
    // Problems(); the form is built from whatever parsed.
    core::Error Build(std::string_view text);
    // The form unloaded and every item gone.
    void Clear();
    DesignedForm* Form() const { return form_.get(); }
    const std::vector<std::unique_ptr<DesignItem>>& Items() const { return items_; }
    const std::string& Problems() const { return problems_; }

    // The form file as it stands: the form's node, then every control not deleted, each
    // container with its controls inside; the form's menus as they were read.
    core::Result<std::string> Text();

    // A new control of a toolbox entry (an intrinsic kind or a ProgID), at a rectangle in
    // twips of `container` (null: the form). Its window and, by ProgID, its object exist at
    // once, new (InitProperties runs).
    DesignItem* Place(const std::string& classOrKind, DesignItem* container, int left, int top,
                      int width, int height);
    // Form-file text of these controls (and of the controls inside them) under a form node of
    // their own: what Copy puts on the clipboard.
    core::Result<std::string> TextOf(const std::vector<DesignItem*>& items);
    // The controls of such a text made anew on the form, each under a name not used yet,
    // moved by (dx, dy) twips; they load what the text holds as they would from a form file.
    // Returns the outermost controls made.
    core::Result<std::vector<DesignItem*>> Paste(std::string_view text, int dx, int dy);

    // A name not used yet: base followed by the first free number.
    std::string UniqueName(const std::string& base) const;

    DesignItem* Find(const forms::Control* control) const;
    DesignItem* FindByName(std::string_view name) const;

    // A control's name is fixed once it is made, so a renamed control is made again under the
    // new name from what it would save, in the same place among the others; the old one leaves
    // the form. A renamed frame's controls are made again inside the new frame. Error 380 for a
    // name that is no identifier or is taken.
    core::Error Rename(DesignItem* item, const std::string& name);

    // Moves a control, with what lies in it, into another frame or picture box (null: onto the
    // form) at (left, top) twips of it. A control's container is fixed once it is made, so it
    // is made again there from what it would save, as a rename does; it goes last in the
    // form's order, above what the container holds. Error 380 for a container that is no
    // container, is deleted, or is the control itself or lies in it.
    core::Error Reparent(DesignItem* item, DesignItem* container, int left, int top);
    // The form's order of its controls (the file's order, and which lies above which), and
    // that order brought back, each container's controls stacked by it again.
    std::vector<DesignItem*> Order() const;
    void SetOrder(const std::vector<DesignItem*>& order);
    // The control, with what lies in it, above (front) or under (back) every other control
    // of its container: in the form's order, so in the file, in hit-testing and on the screen.
    void Restack(DesignItem* item, bool front);
    // Whether `item` is `container` or lies in it, however deep.
    static bool Inside(const DesignItem* item, const DesignItem* container);

    ControlState StateOf(DesignItem* item);
    // The control as the state has it: made again from the state's node in the state's
    // container, unless it is so already. A control made again lies on top of its container's
    // controls until SetOrder puts the form's order back.
    core::Error Put(const ControlState& state);

    // Deleting takes the control (and what lies in it) off the form, keeping what it would
    // save; restoring makes it again from that, in its place among its container's controls.
    void Delete(DesignItem* item);
    void Restore(DesignItem* item);

    // Geometry in twips, kept in the item's node too.
    void Move(DesignItem* item, int left, int top, int width, int height);
    // A property of the form (item null) or of a control, by name.
    core::Error SetProperty(DesignItem* item, const std::string& name, const core::Variant& value);
    core::Result<core::Variant> GetProperty(DesignItem* item, const std::string& name) const;

    forms::FormNode& RootNode() { return root_; }

private:
    // A control made from its node, running at design time, its properties set.
    static std::unique_ptr<forms::Control> MakeAtDesignTime(const forms::FormNode& node);
    // A control the file hides is shown at design time; the item keeps that it is hidden.
    static void ShowAtDesignTime(DesignItem& item);
    // The item's node as it would save now (a control by ProgID writes itself), without the
    // controls inside it.
    forms::FormNode CurrentNode(DesignItem* item);
    // The item's control made again from `node` in its container; the old one leaves the
    // form. The controls inside it are made again in the new one.
    core::Error Remake(DesignItem* item, forms::FormNode node);
    // Makes the node's control and adds it to the form as a new item; null when it cannot be made.
    DesignItem* AddMade(const forms::FormNode& node, DesignItem* container);
    void Adopt(forms::Control* control, const forms::FormNode& node, DesignItem* container);
    void TakeNodes(const forms::FormNode& node, DesignItem* container);
    // The item's node as the form file would hold it, the controls inside it added.
    forms::FormNode FileNode(DesignItem* item);
    DesignItem* MakeFromNode(forms::FormNode node, DesignItem* container);

    std::unique_ptr<DesignedForm> form_;
    std::vector<std::unique_ptr<DesignItem>> items_;
    forms::FormNode root_;            // the form's own node: its properties and menus
    std::string problems_;
};

// The value a form file keeps for a property value read from a control: pictures as their
// bytes, everything else as it is.
core::Variant FileValue(const core::Variant& value);

}  // namespace designer
