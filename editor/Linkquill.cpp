#include "Linkquill.h"

#include <cstdint>
#include <span>

#include "forms/App.h"
#include "frmAbout.h"
#include "frmLinkquill.h"
#include "frmOptions.h"
#include "ole/Picture.h"

extern const std::span<const std::uint8_t> kLinkquillIcon;

namespace linkquill {

Linkquill::Linkquill()
    : main_(std::make_unique<frmLinkquill>(*this)),
      options_(std::make_unique<frmOptions>(*this)),
      about_(std::make_unique<frmAbout>()) {
    // Both windows carry the program's icon.
    if (auto icon = ole::Picture::Load(kLinkquillIcon)) {
        main_->SetIcon(*icon);
        options_->SetIcon(*icon);
    }
}

Linkquill::~Linkquill() {
    about_->Unload();
    options_->Unload();
    main_->Unload();
}

void Linkquill::Start() { main_->Show(); }

int Linkquill::Run() {
    Start();
    return forms::Run();
}

}  // namespace linkquill
