// The open and save dialogs, as a control placed on a form (it shows nothing there). Set the
// properties, call ShowOpen or ShowSave, and read FileName back:
//
//   cdlload->SetCancelError(true);
//   cdlload->SetFilter("Internet Shortcuts|*.url");
//   cdlload->SetFlags(forms::OFN_FILEMUSTEXIST | forms::OFN_HIDEREADONLY);
//   core::Error e = cdlload->ShowOpen();      // 32755 when cancelled with CancelError on
//   if (!e) path = cdlload->FileName();       // "C:\windows\desktop\Example.url"
//
// The dialog browses drives C: and Z: and their folders, lists the files the filter picks,
// starts with the file-name box focused, and takes a full path typed there as it stands.
// Paths are Windows-style (shell/Paths.h maps them to the host).
#pragma once

#include "core/Error.h"
#include "forms/Control.h"
#include "forms/FileDialogModel.h"

namespace forms {

class CommonDialog : public Control {
public:
    explicit CommonDialog(std::string name);
    const char* Kind() const override { return "CommonDialog"; }

    bool CancelError() const { return cancelError_; }
    void SetCancelError(bool on) { cancelError_ = on; }
    const std::string& DialogTitle() const { return dialogTitle_; }
    void SetDialogTitle(const std::string& title) { dialogTitle_ = title; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }
    std::string FileTitle() const;  // the name after the last backslash
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int index) { filterIndex_ = index; }
    int Flags() const { return flags_; }
    void SetFlags(int flags) { flags_ = flags; }
    const std::string& InitDir() const { return initDir_; }
    void SetInitDir(const std::string& dir) { initDir_ = dir; }
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& ext) { defaultExt_ = ext; }

    // Modal. Error 32755 ("Cancel was selected.") when the user cancels with CancelError on;
    // otherwise a cancel leaves FileName as it was and returns no error.
    core::Error ShowOpen();
    core::Error ShowSave();

    bool IsWindowless() const override { return true; }
    bool Focusable() const override { return false; }

protected:
    void ResetState() override;

private:
    core::Error Show(FileDialogModel::Kind kind);

    bool cancelError_ = false;
    std::string dialogTitle_;
    std::string fileName_;
    std::string filter_;
    int filterIndex_ = 0;
    int flags_ = 0;
    std::string initDir_;
    std::string defaultExt_;
};

}  // namespace forms
