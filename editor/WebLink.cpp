/*
 * Defines the in-process WebLink class and its registration. Class builds the definition once,
 * mapping OpenAddress to kDispIdWebLinkOpen. OpenAddress hands the address, converted to ANSI, to
 * ShellExecuteA. WebLinkRegistration registers the class when made and revokes it when destroyed.
 */
#include "WebLink.h"

#include "core/Ansi.h"
#include "ole/ClassBuilder.h"
#include "ole/ClassRegistry.h"
#include "shell/Shell.h"
#include "user/Styles.h"

namespace linkquill {

const ole::ClassDef& WebLink::Class() {
    static const ole::ClassDef def = ole::ClassBuilder<WebLink>("WebLink")
                                         .Help("Opens an address in the system's handler")
                                         .Clsid(kClsidWebLink)
                                         .ProgId(kWebLinkProgId)
                                         .Interface("_WebLink", kIidWebLink)
                                         .Method("OpenAddress", &WebLink::OpenAddress, {"Address"})
                                         .Id(kDispIdWebLinkOpen)
                                         .Build();
    return def;
}

void WebLink::OpenAddress(const std::string& address) {
    // A failure code (no handler, a refused address) is not reported: the caller uses no result.
    win::ShellExecuteA(0, "open", core::Utf8ToAnsi(address).c_str(), nullptr, nullptr,
                       win::SW_SHOWNORMAL);
}

// The cookie from RegisterClass is what the destructor passes to RevokeClass.
WebLinkRegistration::WebLinkRegistration() : cookie_(ole::RegisterClass<WebLink>()) {}

WebLinkRegistration::~WebLinkRegistration() {
    ole::RevokeClass(cookie_);
}

}  // namespace linkquill
