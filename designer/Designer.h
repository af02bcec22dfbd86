// lqdesign: a form designer. Its own window holds the toolbox and the property list; the form
// being designed is a window of its own beside it, with its controls running at design time.
//
// The toolbox offers the intrinsic controls and the control classes registered in the
// registry store. With a class chosen, dragging on the form draws a new control; with the
// pointer, a click selects (Ctrl or Shift adds or removes), a drag moves the selection (into
// the frame or picture box its top-left corner is dropped on, or out onto the form), the
// handles resize it, and a drag over the empty form selects what it touches. Keys on the form:
// arrows move by a grid step (Ctrl: a pixel), Shift+arrows size, Delete deletes, F4 opens the
// property sheet, Ctrl+Z undoes, Ctrl+Y redoes, Ctrl+C and Ctrl+V copy and paste controls,
// Ctrl+S saves, Ctrl+A selects all, Tab steps through the controls, Escape selects the form.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DesignModel.h"
#include "DesignSurface.h"
#include "PropertyList.h"
#include "forms/ComboBox.h"
#include "forms/Form.h"
#include "forms/ListBox.h"
#include "forms/Menu.h"
#include "forms/TextBox.h"

namespace designer {

class Designer : public forms::Form {
public:
    // The grid controls snap to when moved, drawn or sized with the mouse.
    static constexpr int kGridTwips = 120;

    Designer();
    ~Designer() override;

    // Opens a form file, or a new form saved there later when the file does not exist (the
    // title says so until then). The designer's window is shown and the form beside it. A
    // file that is no form file changes nothing.
    core::Error Open(const std::string& path);
    core::Error Save();
    // ".lqf" is added to a name without an extension.
    core::Error SaveAs(const std::string& path);
    const std::string& Path() const { return path_; }
    // The form differs from its file.
    bool Dirty();
    // Asks about unsaved changes ("Save changes to ...?"): false when the user cancels or the
    // save fails.
    bool ConfirmClose();

    DesignModel& Model() { return model_; }
    DesignedForm* Designed() const { return model_.Form(); }
    DesignSurface& Surface() { return surface_; }

    // ---- Toolbox ----
    forms::ListBox* lstToolbox = Get<forms::ListBox>("lstToolbox");
    // "" for the pointer.
    void ChooseTool(const std::string& classOrKind);
    const std::string& Tool() const { return tool_; }

    // ---- Selection and editing ----
    const std::vector<DesignItem*>& Selection() const { return selection_; }
    void Select(std::vector<DesignItem*> items);
    // A control's rectangle in the designed form's client pixels.
    win::RECT ControlRect(const DesignItem* item) const;
    DesignItem* ItemAt(win::POINT clientPt) const;
    void DeleteSelection();
    // The selection above (front) or under every other control of its container: one step.
    void Restack(bool front);
    void MoveSelection(int dxTwips, int dyTwips);
    void SizeSelection(int dwTwips, int dhTwips);
    bool Undo();
    bool Redo();
    std::size_t UndoDepth() const { return undo_.size(); }
    std::size_t RedoDepth() const { return redo_.size(); }
    // The selection onto the clipboard as form-file text; pasted a grid step down and right,
    // under new names, as the form file would make them.
    void Copy();
    void Paste();
    void ShowPropertySheet();
    // Dots at every grid step on the designed form's back, under its controls; the designer
    // alone draws them, so they are neither saved nor seen in lqhost.
    void SetGrid(bool on);
    bool Grid() const { return grid_; }
    // The keys of the designed form (and F4, Ctrl+S, Ctrl+Z from the designer's window).
    bool HandleKey(win::UINT vk, int shift);

    // ---- Property list ----
    PropertyList* Properties() const { return list_; }
    forms::TextBox* txtValue = Get<forms::TextBox>("txtValue");
    // The form and each control by name, in the form's order; choosing one selects it.
    forms::ComboBox* cboControls = Get<forms::ComboBox>("cboControls");
    // Sets a property of the selection (or of the form) from text, as typed into the list.
    core::Error EditProperty(const std::string& name, const std::string& text);
    void BeginEdit(int row);
    void RefreshProperties();

    forms::Menu* mnuOpen = GetMenu("mnuOpen");
    forms::Menu* mnuSave = GetMenu("mnuSave");
    forms::Menu* mnuSaveAs = GetMenu("mnuSaveAs");
    forms::Menu* mnuExit = GetMenu("mnuExit");
    forms::Menu* mnuUndo = GetMenu("mnuUndo");
    forms::Menu* mnuRedo = GetMenu("mnuRedo");
    forms::Menu* mnuCopy = GetMenu("mnuCopy");
    forms::Menu* mnuPaste = GetMenu("mnuPaste");
    forms::Menu* mnuDelete = GetMenu("mnuDelete");
    forms::Menu* mnuSelectAll = GetMenu("mnuSelectAll");
    forms::Menu* mnuProperties = GetMenu("mnuProperties");
    forms::Menu* mnuGrid = GetMenu("mnuGrid");

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Unload(int& cancel) override;
    void Form_Resize() override;
    void Form_KeyDown(int& keyCode, int shift) override;

private:
    enum class Drag { None, Move, Resize, Draw, Lasso };
    struct Geometry {
        DesignItem* item;
        DesignItem* container;  // the frame or picture box it lies in, or null
        int left, top, width, height;
    };

    core::Error Build(const std::string& text);
    void ShowDesigned();
    void FillToolbox();
    // Wide enough for its longest entry; the property column moves over.
    void WidenToolbox();
    void UpdateHandles();
    void PaintGrid(win::HDC hdc, const win::RECT& area);
    // Over the controls: hidden ones hatched, ones that draw nothing outlined.
    void PaintMarks(win::HDC hdc);
    bool DrawsNothing(DesignItem* item) const;
    void FillControlList();
    void UpdateTitle();
    void UpdateMenus();
    // An edit done: how to take it back and how to do it again.
    void Changed(std::string what, std::function<void()> undo, std::function<void()> redo);
    // An edit of these controls done: undo puts each back whole as it was, redo as it is now.
    void ChangedStates(std::string what, std::vector<ControlState> before,
                       std::vector<ControlState> after, std::vector<DesignItem*> order);
    void AfterStep();
    static bool SameGeometry(const std::vector<Geometry>& a, const std::vector<Geometry>& b);
    std::vector<Geometry> SelectionGeometry() const;
    // The selected controls that move themselves: not those lying in a selected container,
    // which they move with.
    std::vector<Geometry> MovingGeometry() const;
    // Each control back in its container at its place (made again there if it has left it).
    void RestoreGeometry(const std::vector<Geometry>& before);
    // A container's client origin in the designed form's client pixels (null: the form's).
    win::POINT Origin(const DesignItem* container) const;
    // The innermost frame or picture box whose client area shows `pt`, leaving out the moving
    // controls and what lies in them; null for the form.
    DesignItem* DropTarget(win::POINT pt, const std::vector<Geometry>& moving) const;
    // After a drag: each moved control whose top-left corner lies in another container's client
    // area goes into it where it lies on the screen (the first into each container snapped to
    // the grid there, the others keeping their distance). True when any changed container.
    bool Drop(const std::vector<Geometry>& moving);
    // During a drag, the client area of the container the first moving control would go into
    // outlined, and the moving controls (none while it would stay where it is).
    void ShowDropTarget();

    void Press(win::POINT pt, int shift);
    void DragTo(win::POINT pt, int shift);
    void Release(win::POINT pt, int shift);
    void HandlePressed(int which);
    void ContextMenu(win::POINT pt);
    void MenuChosen(int index);
    void PlaceDrawn(const win::RECT& rect);
    void CommitEdit();
    void CancelEdit();
    // The open form's folder as the dialogs take it (empty without a file).
    std::string FormFolder() const;
    void OpenDialog();
    void SaveAsDialog();

    DesignModel model_;
    DesignSurface surface_;
    PropertyList* list_ = nullptr;
    std::string path_;
    std::string savedText_;  // the text the file holds, for Dirty()
    bool newFile_ = false;   // the file does not exist yet: Save creates it
    std::string tool_;
    std::vector<DesignItem*> selection_;
    struct UndoStep {
        std::string what;
        std::function<void()> undo;
        std::function<void()> redo;
    };
    std::vector<UndoStep> undo_;
    std::vector<UndoStep> redo_;

    Drag drag_ = Drag::None;
    win::POINT dragStart_{};
    bool dragMoved_ = false;
    int handle_ = 0;
    std::vector<Geometry> dragBefore_;
    std::vector<std::string> menuActions_;
    int editRow_ = -1;
    std::string editName_;
    bool committing_ = false;
    bool closing_ = false;
    bool grid_ = true;
    bool fillingList_ = false;
};

// How the property list shows a value, and reads one typed back for a declared type.
std::string FormatValue(const core::Variant& value, const ole::MemberInfo* member,
                        const ole::EnumInfo* enumeration);
core::Result<core::Variant> ParseValue(const std::string& text, const ole::MemberInfo* member,
                                       const ole::EnumInfo* enumeration);

}  // namespace designer
