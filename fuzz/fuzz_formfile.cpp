// Form files from outside: parsing must fail cleanly or give a description whose written text
// parses and writes again to the same text (a type suffix is not written back: the property's
// declared type restores it); building a form from it must not crash whatever it holds, and
// neither must showing and painting it (the controls' geometry is worked out from the file's
// values when they paint).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "display/Display.h"
#include "forms/Form.h"
#include "forms/FormFile.h"
#include "user/WindowSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    display::InstallHeadless(640, 480);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = forms::ParseFormFile(text);
    if (!parsed.Ok()) return 0;
    const std::string written = forms::WriteFormFile(*parsed);
    auto again = forms::ParseFormFile(written);
    if (!again.Ok() || forms::WriteFormFile(*again) != written) std::abort();
    // Controls, menus and properties are made without any window.
    forms::Form form(forms::Form::FromText{text});
    (void)form.LoadError();
    // Then shown, painted headless and unloaded.
    form.Show();
    user::PumpPending();
    form.Unload();
    user::PumpPending();
    return 0;
}
