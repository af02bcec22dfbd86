// The host's standard property pages, made by the names classes list them under.
#pragma once

#include <functional>
#include <string>

#include "core/RefPtr.h"
#include "ole/Unknown.h"

namespace forms {

// Hands `add` the name and maker of each standard page (StandardColor, StandardPicture).
void RegisterHostPropertyPages(
    const std::function<void(std::string, std::function<core::RefPtr<ole::Unknown>()>)>& add);

}  // namespace forms
