// Our stand-in for the outside hyperlink control WebLink (class "WeblinkOCX.WebLink"): one
// method that opens an address with the system's handler for its scheme. The program registers
// the class in-process, so no registry entry is needed; the about window creates it by ProgID
// and calls the method by dispatch id, as it would call the real control.
#pragma once

#include <cstdint>
#include <string>

#include "core/Guid.h"
#include "ole/ClassDef.h"
#include "ole/DispatchObject.h"

namespace linkquill {

constexpr core::Guid kClsidWebLink = core::MakeGuid("{41ACE25E-ACE3-4ED9-A9BC-A8BC4F0061A7}");
constexpr core::Guid kIidWebLink = core::MakeGuid("{DB519A1E-75D7-4D08-BF3E-CF7F05B7F214}");
constexpr const char* kWebLinkProgId = "WeblinkOCX.WebLink";
// The member that opens an address.
constexpr ole::DispId kDispIdWebLinkOpen = 0x60030017;

class WebLink : public ole::DispatchObject {
  public:
    static const ole::ClassDef& Class();
    WebLink() : DispatchObject(Class()) {}

    // Opens a web, ftp, mail or file address; what the handler does with it is its own affair.
    void OpenAddress(const std::string& address);
};

// Makes the class creatable by its ProgID for as long as the object lives.
class WebLinkRegistration {
  public:
    WebLinkRegistration();
    ~WebLinkRegistration();
    WebLinkRegistration(const WebLinkRegistration&) = delete;
    WebLinkRegistration& operator=(const WebLinkRegistration&) = delete;

  private:
    std::uint32_t cookie_ = 0;
};

}  // namespace linkquill
