// Logical fonts as handles. Turning them into glyphs is the text renderer's business.
#include "GdiState.h"
#include "gdi/Gdi.h"

namespace win {

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return 0;
    return gdi::detail::NewFont(*font);
}

}  // namespace win
