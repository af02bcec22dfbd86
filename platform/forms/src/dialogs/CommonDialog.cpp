/*
 * Implements the CommonDialog control's Open and Save commands with a form built from ordinary
 * controls. Show copies the control's properties into options, runs FileDialogForm modally, reads
 * its accepted flag and result, then unloads it. The form is a view over FileDialogModel: control
 * events call the model, and Fill copies the files, folder rows, path and drive back into the
 * controls. The filling_ flag marks those programmatic updates so that the Click handlers of the
 * type and drive lists ignore them.
 */
#include "forms/CommonDialog.h"

#include <algorithm>

#include "forms/App.h"
#include "forms/CheckBox.h"
#include "forms/ComboBox.h"
#include "forms/CommandButton.h"
#include "forms/Form.h"
#include "forms/Label.h"
#include "forms/ListBox.h"
#include "forms/MsgBox.h"
#include "forms/TextBox.h"
#include "forms/Units.h"

namespace forms {

namespace {

// The layout below is written in pixels and converted to the twips that Move and the client size
// take.
int Tw(int pixels) { return PixelsToTwips(pixels); }

// The dialog window itself, laid out as the classic file dialogs: the file name over the list
// of files on the left, the folder path over the folder tree in the middle, the file types and
// the drives below them, OK and Cancel on the right.
class FileDialogForm : public Form {
public:
    FileDialogForm(const FileDialogModel::Options& options, const std::string& title)
        : model_(options) {
        const bool open = options.kind == FileDialogModel::Kind::Open;
        SetCaption(title.empty() ? (open ? "Open" : "Save As") : title);
        SetBorderStyle(vbFixedDialog);
        SetShowInTaskbar(false);
        SetMinButton(false);
        SetMaxButton(false);
        SetStartUpPosition(vbStartUpOwner);
        SetClientWidth(Tw(412));
        SetClientHeight(Tw(236));

        auto label = [this](const char* name, const char* caption, int x, int y, int w) {
            auto* l = Add<Label>(name);
            l->SetCaption(caption);
            l->Move(Tw(x), Tw(y), Tw(w), Tw(14));
            return l;
        };
        // Tab indexes are handed out in creation order, so each label's index comes just before
        // the control created after it.
        int tab = 0;
        label("lblFileName", "File &name:", 8, 8, 140)->SetTabIndex(tab++);
        txtFileName = Add<TextBox>("txtFileName");
        txtFileName->Move(Tw(8), Tw(24), Tw(140), Tw(21));
        txtFileName->SetTabIndex(tab++);
        lstFiles = Add<ListBox>("lstFiles");
        lstFiles->Move(Tw(8), Tw(50), Tw(140), Tw(128));
        lstFiles->SetTabIndex(tab++);

        label("lblFolders", "&Folders:", 160, 8, 140)->SetTabIndex(tab++);
        lblPath = label("lblPath", "", 160, 26, 140);
        // The path is shown verbatim, so an '&' in a folder name stays a character and does not
        // become an access key.
        lblPath->SetUseMnemonic(false);
        lblPath->SetTabIndex(tab++);
        lstFolders = Add<ListBox>("lstFolders");
        lstFolders->Move(Tw(160), Tw(50), Tw(140), Tw(128));
        lstFolders->SetTabIndex(tab++);

        label("lblType", open ? "List files of &type:" : "Save file as &type:", 8, 186, 140)
            ->SetTabIndex(tab++);
        cboType = Add<ComboBox>("cboType");
        cboType->Move(Tw(8), Tw(202), Tw(140), Tw(21));
        cboType->SetTabIndex(tab++);
        label("lblDrives", "Dri&ves:", 160, 186, 140)->SetTabIndex(tab++);
        cboDrive = Add<ComboBox>("cboDrive");
        cboDrive->Move(Tw(160), Tw(202), Tw(140), Tw(21));
        cboDrive->SetTabIndex(tab++);

        cmdOK = Add<CommandButton>("cmdOK");
        cmdOK->SetCaption("OK");
        cmdOK->Move(Tw(312), Tw(24), Tw(92), Tw(23));
        cmdOK->SetDefault(true);
        cmdOK->SetTabIndex(tab++);
        cmdCancel = Add<CommandButton>("cmdCancel");
        cmdCancel->SetCaption("Cancel");
        cmdCancel->Move(Tw(312), Tw(53), Tw(92), Tw(23));
        cmdCancel->SetCancel(true);
        cmdCancel->SetTabIndex(tab++);
        // Only Open dialogs show the read-only box, and only while OFN_HIDEREADONLY is clear;
        // OFN_READONLY sets its starting state.
        if (open && !(options.flags & OFN_HIDEREADONLY)) {
            auto* chk = Add<CheckBox>("chkReadOnly");
            chk->SetCaption("&Read only");
            chk->Move(Tw(312), Tw(150), Tw(92), Tw(20));
            chk->SetValue((options.flags & OFN_READONLY) ? vbChecked : vbUnchecked);
            chk->SetTabIndex(tab++);
        }

        for (const FileFilter& f : model_.Filters()) cboType->AddItem(f.description);
        // With no parsed filters the type list still shows one entry, selected at index 0,
        // matching the model's *.* pattern.
        if (model_.Filters().empty()) cboType->AddItem("All Files (*.*)");
        for (const std::string& d : FileDialogModel::Drives()) cboDrive->AddItem(d);
        cboType->SetListIndex(model_.Filters().empty() ? 0 : model_.FilterIndex());
        txtFileName->SetText(model_.InitialName());
        Fill();

        lstFiles->Click = [this] {
            // A single click only copies the name into the box; a double click accepts it.
            if (lstFiles->ListIndex() >= 0) txtFileName->SetText(lstFiles->Text());
        };
        lstFiles->DblClick = [this] {
            if (lstFiles->ListIndex() >= 0) Accept(lstFiles->Text());
        };
        lstFolders->DblClick = [this] { OpenFolderRow(); };
        cboType->Click = [this] {
            if (!filling_) {
                model_.SetFilterIndex(cboType->ListIndex());
                Fill();
            }
        };
        cboDrive->Click = [this] {
            if (filling_) return;
            // On failure the model keeps its folder, so after the message Fill puts the drive list
            // back on the current drive; a negative index is clamped to 0 for the message.
            if (!model_.SetDrive(cboDrive->ListIndex())) {
                MsgBox(FileDialogModel::Drives()[static_cast<std::size_t>(
                           std::max(0, cboDrive->ListIndex()))] +
                           "\nThe drive is not ready.",
                       vbExclamation, Caption());
            }
            Fill();
        };
        cmdOK->Click = [this] {
            // Enter in the folder list opens the folder rather than taking the name.
            if (lstFolders->HasFocus()) {
                OpenFolderRow();
                return;
            }
            Accept(txtFileName->Text());
        };
        // Cancel only hides the form, leaving accepted false for Show to read.
        cmdCancel->Click = [this] { Hide(); };
    }

    bool accepted = false;
    std::string result;
    TextBox* txtFileName;
    ListBox* lstFiles;
    Label* lblPath;
    ListBox* lstFolders;
    ComboBox* cboType;
    ComboBox* cboDrive;
    CommandButton* cmdOK;
    CommandButton* cmdCancel;

protected:
    void Form_Load() override {
        // The file name box starts with the focus, its text selected.
        txtFileName->SetSelStart(0);
        txtFileName->SetSelLength(static_cast<int>(txtFileName->Text().size()));
    }

private:
    // Rebuilds each list from the model. Row 0 is the drive root and open rows are the current
    // folder's chain; the last open row, the folder itself, ends up selected.
    void Fill() {
        filling_ = true;
        lstFiles->Clear();
        for (const std::string& f : model_.Files()) lstFiles->AddItem(f);
        lstFolders->Clear();
        int current = 0;
        const auto& rows = model_.FolderRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& row = rows[i];
            lstFolders->AddItem(row.label);
            const ListIcon icon = i == 0 ? ListIcon::Drive
                                  : row.open ? ListIcon::FolderOpen
                                             : ListIcon::FolderClosed;
            lstFolders->SetItemLook(static_cast<int>(i), icon, row.indent);
            if (row.open) current = static_cast<int>(i);
        }
        lstFolders->SetListIndex(current);
        lblPath->SetCaption(model_.Folder());
        cboDrive->SetListIndex(model_.DriveIndex());
        filling_ = false;
    }

    void OpenFolderRow() {
        const int i = lstFolders->ListIndex();
        const auto& rows = model_.FolderRows();
        // An empty or out-of-range selection is ignored, and a failed navigation leaves the lists
        // as they are.
        if (i < 0 || i >= static_cast<int>(rows.size())) return;
        if (model_.Navigate(rows[static_cast<std::size_t>(i)].path)) Fill();
    }

    void Accept(const std::string& typed) {
        // Outcomes that end the dialog return at once. The rest fall through so that the name box
        // gets the focus back with its text selected for retyping.
        const FileDialogModel::Outcome o = model_.Accept(typed);
        switch (o.kind) {
            case FileDialogModel::Outcome::Nothing:
                return;
            case FileDialogModel::Outcome::Navigated:
                // After entering a folder, the folder name that was typed is cleared.
                txtFileName->SetText("");
                Fill();
                break;
            case FileDialogModel::Outcome::Refiltered:
                Fill();
                break;
            case FileDialogModel::Outcome::Message:
                MsgBox(o.message, vbExclamation, Caption());
                break;
            case FileDialogModel::Outcome::ConfirmOverwrite:
                if (MsgBox(o.message, vbYesNo | vbExclamation, Caption()) == vbYes) {
                    Finish(o.path);
                    return;
                }
                break;
            case FileDialogModel::Outcome::Done:
                Finish(o.path);
                return;
        }
        // Skipped once the form is no longer loaded.
        if (!Loaded()) return;
        txtFileName->SetFocus();
        txtFileName->SetSelStart(0);
        txtFileName->SetSelLength(static_cast<int>(txtFileName->Text().size()));
    }

    // accepted and result are what Show reads once the modal Show returns.
    void Finish(const std::string& path) {
        accepted = true;
        result = path;
        Hide();
    }

    FileDialogModel model_;
    bool filling_ = false;
};

}  // namespace

CommonDialog::CommonDialog(std::string name) : Control(std::move(name)) {
    Prop<CommonDialog>("CancelError", &CommonDialog::CancelError, &CommonDialog::SetCancelError);
    Prop<CommonDialog>("DialogTitle", &CommonDialog::DialogTitle, &CommonDialog::SetDialogTitle);
    Prop<CommonDialog>("FileName", &CommonDialog::FileName, &CommonDialog::SetFileName);
    Prop<CommonDialog>("Filter", &CommonDialog::Filter, &CommonDialog::SetFilter);
    Prop<CommonDialog>("FilterIndex", &CommonDialog::FilterIndex, &CommonDialog::SetFilterIndex);
    Prop<CommonDialog>("Flags", &CommonDialog::Flags, &CommonDialog::SetFlags);
    Prop<CommonDialog>("InitDir", &CommonDialog::InitDir, &CommonDialog::SetInitDir);
    Prop<CommonDialog>("DefaultExt", &CommonDialog::DefaultExt, &CommonDialog::SetDefaultExt);
    ReadOnlyProp("FileTitle", [this] { return FileTitle(); });
    ResetState();
}

void CommonDialog::ResetState() {
    Control::ResetState();
    // The control itself is invisible at run time and takes no tab stop; it exists only to open
    // the dialog.
    SetVisible(false);
    SetTabStop(false);
    cancelError_ = false;
    dialogTitle_.clear();
    fileName_.clear();
    filter_.clear();
    filterIndex_ = 0;
    flags_ = 0;
    initDir_.clear();
    defaultExt_.clear();
}

// Returns the part after the last slash or backslash: "C:\docs\a.txt" gives "a.txt", and a name
// with neither comes back whole.
std::string CommonDialog::FileTitle() const {
    const std::size_t slash = fileName_.find_last_of("\\/");
    return slash == std::string::npos ? fileName_ : fileName_.substr(slash + 1);
}

core::Error CommonDialog::ShowOpen() { return Show(FileDialogModel::Kind::Open); }
core::Error CommonDialog::ShowSave() { return Show(FileDialogModel::Kind::Save); }

core::Error CommonDialog::Show(FileDialogModel::Kind kind) {
    FileDialogModel::Options options;
    options.kind = kind;
    options.initDir = initDir_;
    options.fileName = fileName_;
    options.filter = filter_;
    options.filterIndex = filterIndex_;
    options.flags = flags_;
    bool accepted = false;
    std::string result;
    {
        FileDialogForm dialog(options, dialogTitle_);
        // The owner is the control's form only while that form is loaded; otherwise the dialog has
        // none.
        dialog.Show(vbModal, GetForm() && GetForm()->Loaded() ? GetForm() : nullptr);
        accepted = dialog.accepted;
        result = dialog.result;
        // The results are copied out before Unload, and the form itself is destroyed at the end of
        // the block.
        dialog.Unload();
    }
    if (!accepted) {
        // Cancel is an error only when CancelError is set; otherwise no error is returned and
        // FileName is left unchanged.
        if (cancelError_) return core::Error(core::kErrCancel, "Cancel was selected.");
        return {};
    }
    // A default extension joins a name that has none.
    if (!defaultExt_.empty()) {
        // With no separator, npos + 1 wraps to 0 and the whole result is the title.
        // "C:\docs\notes" with DefaultExt "txt" or ".txt" becomes "C:\docs\notes.txt"; "notes.md"
        // is kept as it is.
        const std::string title = result.substr(result.find_last_of("\\/") + 1);
        if (title.find('.') == std::string::npos)
            result += (defaultExt_[0] == '.' ? "" : ".") + defaultExt_;
    }
    fileName_ = result;
    return {};
}

}  // namespace forms
