#include "AboutBox.h"

#include <memory>

#include "frmAbout.h"

namespace support {

namespace {

// The library's one box, made with the first showing. OK unloads it and the next showing loads
// it again; unloaded, it holds no windows or drawing objects.
std::unique_ptr<frmAbout>& Box() {
    static std::unique_ptr<frmAbout> box;
    return box;
}

}  // namespace

std::string VersionText(const LibraryVersion& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
           std::to_string(v.revision);
}

void ShowAboutBox(const LibraryVersion& v) {
    std::unique_ptr<frmAbout>& box = Box();
    if (!box) box = std::make_unique<frmAbout>();
    if (box->Visible()) return;
    // Read by Form_Load; a box still loaded keeps what it showed.
    if (!box->Loaded()) box->SetVersion(v);
    box->Show(forms::vbModal);
}

}  // namespace support
