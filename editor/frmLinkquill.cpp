#include "frmLinkquill.h"

#include <filesystem>
#include <limits>

#include "Linkquill.h"
#include "ShortcutFile.h"
#include "core/Files.h"
#include "core/Strings.h"
#include "forms/App.h"
#include "forms/FormFile.h"
#include "forms/MsgBox.h"
#include "forms/TextFile.h"
#include "frmAbout.h"
#include "frmOptions.h"
#include "shell/Paths.h"

namespace linkquill {

namespace {

constexpr const char* kTitle = "Oops!";
constexpr const char* kUrlFilter = "Internet Shortcuts|*.url";
constexpr int kOpenFlags = 4100;  // file must exist, hide read-only
constexpr int kSaveFlags = 6;     // overwrite prompt, hide read-only
// Shortcut and configuration files are a few short lines; anything much larger is not one, and
// is refused unread (a load failure) rather than read whole.
constexpr std::size_t kMaxSmallFileBytes = 64u << 10;
// The scheme label of a URL that a save writes as it stands.
constexpr const char* kAsIsCaption = "(as is)";

// The 16-bit working length, or an overflow error.
core::Result<std::int16_t> ToInt16(std::int64_t n) {
    if (n < std::numeric_limits<std::int16_t>::min() || n > std::numeric_limits<std::int16_t>::max())
        return core::Error(core::kErrOverflow, "Overflow");
    return static_cast<std::int16_t>(n);
}

// The window's form text, without the toolbar's buttons when they cannot be made.
std::string FormText(bool toolbar) {
    const std::string text(forms::FindFormText("frmLinkquill").value_or(""));
    if (toolbar) return text;
    auto root = forms::ParseFormFile(text);
    if (!root) return text;  // the form reports its own fault
    // The buttons are the window's only controls made by ProgID.
    std::erase_if(root->children, [](const forms::FormNode& node) { return !node.progId.empty(); });
    return forms::WriteFormFile(*root);
}

}  // namespace

frmLinkquill::frmLinkquill(Linkquill& app, bool toolbar)
    : Form(FromText{FormText(toolbar)}), app_(app) {
    mnuedit->Click = [this] { selectedit(); };
    mnusave->Click = [this] { selectsave(); };
    mnuoptions->Click = [this] { selectoptions(); };
    mnuwww->Click = [this] { selecttype(); };
    mnuftp->Click = [this] { selecttype(); };
    mnulinkquill->Click = [this] { app_.About().Show(forms::vbModal); };
    mnuexit->Click = [this] { quit(); };
    // Each button runs what its menu item runs.
    const std::pair<forms::OleControlHost*, void (frmLinkquill::*)()> buttons[] = {
        {FlatBttn1, &frmLinkquill::selectedit},    {FlatBttn2, &frmLinkquill::selectsave},
        {FlatBttn3, &frmLinkquill::selecttype},    {FlatBttn4, &frmLinkquill::selectoptions},
        {FlatBttn5, &frmLinkquill::quit},
    };
    for (const auto& [button, command] : buttons)
        if (button) button->On("Click", [this, command](auto) { (this->*command)(); });
}

void frmLinkquill::Form_Load() {
    SetIcon(app_.Icon());
    app_.About().Load();
    app_.Options().Load();
    configread();
}

void frmLinkquill::Form_Unload(int&) { quit(); }

void frmLinkquill::selectedit() {
    cdlload->SetCancelError(true);
    cdlload->SetDialogTitle("Edit Shortcut");
    cdlload->SetFileName("");
    cdlload->SetFilter(kUrlFilter);
    cdlload->SetFilterIndex(1);
    cdlload->SetFlags(kOpenFlags);
    const core::Error shown = cdlload->ShowOpen();
    if (shown.Number() == core::kErrCancel) shortcutpath.clear();
    shortcutpath = cdlload->FileName();
    fileload();
}

void frmLinkquill::selectsave() {
    if (txtName->Text().empty() || txtAddress->Text().empty()) {
        forms::MsgBox("You have not filled in all the information", forms::vbInformation, kTitle);
        return;
    }
    cdlsave->SetCancelError(true);
    cdlsave->SetDialogTitle("Save Shortcut");
    cdlsave->SetFileName(txtName->Text());
    cdlsave->SetFilter(kUrlFilter);
    cdlsave->SetFilterIndex(1);
    cdlsave->SetFlags(kSaveFlags);
    const core::Error shown = cdlsave->ShowSave();
    if (shown.Number() == core::kErrCancel) cdlsave->SetFileName("");
    shortcutpath = cdlsave->FileName();
    // A shortcut that could not be written is reported rather than lost without a word.
    if (filesave()) {
        forms::MsgBox("Sorry can not save that file", forms::vbExclamation, kTitle);
    }
}

void frmLinkquill::selecttype() {
    if (mnuwww->Checked()) {
        urlftp();
    } else {
        urlwww();
    }
}

void frmLinkquill::urlwww() {
    mnuwww->SetChecked(true);
    mnuftp->SetChecked(false);
    urlprefix.reset();
    showprefix();
}

void frmLinkquill::urlftp() {
    mnuwww->SetChecked(false);
    mnuftp->SetChecked(true);
    urlprefix.reset();
    showprefix();
}

void frmLinkquill::showprefix() {
    if (!urlprefix) {
        Label3->SetCaption(mnuwww->Checked() ? "http://" : " ftp://");
        return;
    }
    switch (SplitUrl(*urlprefix).kind) {
        case UrlParts::Http: Label3->SetCaption("http://"); break;
        case UrlParts::Https: Label3->SetCaption("https://"); break;
        case UrlParts::Ftp: Label3->SetCaption(" ftp://"); break;
        case UrlParts::Other: Label3->SetCaption(kAsIsCaption); break;
    }
}

void frmLinkquill::selectoptions() { app_.Options().Show(forms::vbModeless); }

void frmLinkquill::quit() {
    app_.About().Unload();
    app_.Options().Unload();
    forms::End();
}

core::Error frmLinkquill::filesave() {
    if (shortcutpath.empty()) return {};
    headerline = "[InternetShortcut]";
    const std::string url =
        (urlprefix ? *urlprefix : mnuwww->Checked() ? "http://" : "ftp://") + txtAddress->Text();
    // A character the code page lacks would become '?' and break the link.
    urlline = "URL=" + UrlForAnsi(url);
    // Over the shortcut that was loaded only the URL changes: icons, hot keys and the sections
    // of other programs stay as they are.
    if (const auto host = shell::ToHostPath(shortcutpath); host && IsLoadedFile(*host)) {
        if (auto bytes = core::ReadRegularFile(*host, kMaxSmallFileBytes)) {
            if (auto replaced = ReplaceShortcutUrl(*bytes, url))
                return core::WriteFileAtomically(*host, *replaced);
        }
    }
    auto out = forms::TextOutput::Open(shortcutpath);
    if (!out) return out.GetError();
    out->Print(headerline);
    out->Print(urlline);
    return out->Close();
}

void frmLinkquill::fileload() {
    if (shortcutpath.empty()) return;
    if (!LoadShortcut()) return;
    txtAddress->SetText("");
    txtName->SetText("");
    forms::MsgBox("Sorry can not load that file", forms::vbExclamation, kTitle);
}

bool frmLinkquill::IsLoadedFile(const std::string& hostPath) const {
    std::error_code ec;
    return !loadedfile.empty() && std::filesystem::equivalent(hostPath, loadedfile, ec) && !ec;
}

core::Error frmLinkquill::LoadShortcut() {
    auto length = ToInt16(core::Len(shortcutpath));
    if (!length) return length.GetError();
    urllength = *length;
    if (urllength == 0) return {};

    loadedfile.clear();
    if (urlprefix) {
        urlprefix.reset();
        showprefix();
    }
    const auto host = shell::ToHostPath(shortcutpath);
    if (!host) return core::Error(core::kErrPathNotFound, "Path not found");
    auto bytes = core::ReadRegularFile(*host, kMaxSmallFileBytes);
    if (!bytes) return bytes.GetError();

    // A file with a URL key in its [InternetShortcut] section, as every program writes one,
    // is read by its keys; the scheme stays what the file says.
    if (const auto keyed = FindShortcutUrl(*bytes)) {
        removepath();
        txtName->SetText(shortcutpath);
        // The box holds ANSI text: what the code page lacks is shown escaped.
        UrlParts parts = SplitUrl(UrlForAnsi(*keyed));
        if (parts.kind == UrlParts::Http || parts.kind == UrlParts::Https) urlwww();
        if (parts.kind == UrlParts::Ftp) urlftp();
        // An empty URL leaves the type to decide, as before.
        if (!keyed->empty()) urlprefix = parts.prefix;
        showprefix();
        txtAddress->SetText(parts.address);
        loadedfile = *host;
        return {};
    }

    forms::TextInput in = forms::TextInput::FromBytes(std::move(*bytes));
    std::string section, url;
    if (core::Error e = in.ReadField(&section)) return e;
    if (core::Error e = in.ReadField(&url)) return e;

    removepath();
    txtName->SetText(shortcutpath);
    txtAddress->SetText(url);

    // Drop "URL=", then the scheme the first letter names.
    length = ToInt16(core::Len(txtAddress->Text()) - 4);
    if (!length) return length.GetError();
    urllength = *length;
    auto rest = core::Right(txtAddress->Text(), urllength);
    if (!rest) return rest.GetError();
    txtAddress->SetText(*rest);

    const std::string first = *core::Left(txtAddress->Text(), 1);
    if (first == "h") {
        urllength = static_cast<std::int16_t>(urllength - 7);
        urlwww();
    }
    if (first == "f") {
        urllength = static_cast<std::int16_t>(urllength - 6);
        urlftp();
    }
    rest = core::Right(txtAddress->Text(), urllength);
    if (!rest) return rest.GetError();
    txtAddress->SetText(*rest);
    loadedfile = *host;
    return {};
}

void frmLinkquill::removepath() {
    // Everything after the last backslash; a path without one is kept whole.
    const std::size_t slash = shortcutpath.rfind('\\');
    if (slash != std::string::npos) shortcutpath = shortcutpath.substr(slash + 1);
}

void frmLinkquill::configread() {
    auto in = forms::TextInput::Open(kConfigPath, kMaxSmallFileBytes);
    if (!in) return;
    while (!in->Eof()) {
        if (in->ReadField(&defaultfolder)) return;
    }
    setoptions();
}

void frmLinkquill::setoptions() {
    frmOptions& options = app_.Options();
    if (defaultfolder == kFavouritesFolder) {
        options.optfavourite->SetValue(true);
        options.optdesk->SetValue(false);
        options.optuser->SetValue(false);
    } else if (defaultfolder == kDesktopFolder) {
        options.optfavourite->SetValue(false);
        options.optdesk->SetValue(true);
        options.optuser->SetValue(false);
    } else {
        options.txtUserpath->SetText(defaultfolder);
        options.optfavourite->SetValue(false);
        options.optdesk->SetValue(false);
        options.optuser->SetValue(true);
        // A folder of the user's own is where the dialogs start, as the fixed folders are.
        if (!defaultfolder.empty()) {
            cdlsave->SetInitDir(defaultfolder);
            cdlload->SetInitDir(defaultfolder);
        }
    }
}

void frmLinkquill::configpath() {
    frmOptions& options = app_.Options();
    if (options.optfavourite->Value()) defaultfolder = kFavouritesFolder;
    if (options.optdesk->Value()) defaultfolder = kDesktopFolder;
    if (options.optuser->Value()) defaultfolder = options.txtUserpath->Text();
    if (defaultfolder.empty()) defaultfolder = kFavouritesFolder;
}

core::Error frmLinkquill::configsave() {
    configpath();
    auto out = forms::TextOutput::Open(kConfigPath);
    if (!out) return out.GetError();
    out->WriteQuoted(defaultfolder);
    return out->Close();
}

}  // namespace linkquill
