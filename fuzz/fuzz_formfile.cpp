// Form files from outside: parsing must fail cleanly or give a description whose written text
// parses and writes again to the same text (a type suffix is not written back: the property's
// declared type restores it); building a form from it must not crash whatever it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "forms/Form.h"
#include "forms/FormFile.h"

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
    return 0;
}
