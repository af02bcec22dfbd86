// The text form of property bags: parse hostile text; whatever parses must write back to text
// that parses to the same entries and writes to the same text again (one canonical form).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ole/PropertyBag.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto bag = ole::PropertyBag::FromText(text);
    if (!bag) {
        if (bag.GetError().Number() != 321) std::abort();  // every refusal is a format error
        return 0;
    }
    auto written = bag->ToText();
    if (!written) return 0;  // a value that has no text form (a non-finite number cannot parse)
    auto again = ole::PropertyBag::FromText(*written);
    if (!again || again->Size() != bag->Size()) std::abort();
    for (std::size_t i = 0; i < bag->Size(); ++i) {
        const auto& a = bag->Entries()[i];
        const auto& b = again->Entries()[i];
        if (a.key != b.key || a.picture != b.picture || !(a.value == b.value)) std::abort();
    }
    auto rewritten = again->ToText();
    if (!rewritten || *rewritten != *written) std::abort();
    return 0;
}
