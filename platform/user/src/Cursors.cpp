// System and custom cursors. System cursors are not drawing objects: they are shared handle
// values of their own kind that the driver maps to its native shapes. Custom cursors are icon
// objects of the drawing services.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Internal.h"

namespace user::detail {
namespace {

// Kind 30 in the handle layout is never used by a handle table.
constexpr std::uint32_t kSystemCursorKind = 30;

constexpr int kSystemCursors[] = {32512, 32513, 32514, 32515, 32516, 32642, 32643,
                                  32644, 32645, 32646, 32648, 32649, 32650, 32651};

}  // namespace

void ApplyCursor(win::HCURSOR cursor) {
    State& s = St();
    s.driver->SetCursor(s.cursorShowCount < 0 ? 0 : cursor);
}

}  // namespace user::detail

namespace user {

int SystemCursorId(win::HCURSOR cursor) {
    using core::HandleBits;
    if (HandleBits::Kind(cursor) != detail::kSystemCursorKind) return 0;
    const int id = static_cast<int>(HandleBits::Index(cursor));
    return std::find(std::begin(detail::kSystemCursors), std::end(detail::kSystemCursors), id) !=
                   std::end(detail::kSystemCursors)
               ? id
               : 0;
}

}  // namespace user

namespace win {

using namespace user::detail;

HCURSOR LoadCursorA(HINSTANCE instance, const char* name) {
    if (instance != 0 || !IS_INTRESOURCE(name)) return 0;  // no cursor resources here
    const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    if (std::find(std::begin(kSystemCursors), std::end(kSystemCursors), id) ==
        std::end(kSystemCursors)) {
        return 0;
    }
    return core::HandleBits::Make(kSystemCursorKind, 0, static_cast<std::uint32_t>(id));
}

HCURSOR SetCursor(HCURSOR cursor) {
    EnsureInit();
    State& s = St();
    const HCURSOR old = s.cursor;
    if (cursor == old) return old;
    s.cursor = cursor;
    ApplyCursor(cursor);
    return old;
}

HCURSOR GetCursor() {
    return St().cursor;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height,
                     const void* andPlane, const void* xorPlane) {
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andPlane || !xorPlane) {
        return 0;
    }
    // One monochrome mask twice the height: the AND plane above, the XOR plane below.
    const std::size_t rowBytes = static_cast<std::size_t>((width + 15) / 16 * 2);
    const std::size_t plane = rowBytes * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> bits(plane * 2);
    std::memcpy(bits.data(), andPlane, plane);
    std::memcpy(bits.data() + plane, xorPlane, plane);
    const HBITMAP mask = CreateBitmap(width, height * 2, 1, 1, bits.data());
    if (!mask) return 0;
    ICONINFO info;
    info.fIcon = FALSE;
    info.xHotspot = static_cast<DWORD>(std::clamp(xHotSpot, 0, width - 1));
    info.yHotspot = static_cast<DWORD>(std::clamp(yHotSpot, 0, height - 1));
    info.hbmMask = mask;
    info.hbmColor = 0;
    const HICON cursor = CreateIconIndirect(&info);
    DeleteObject(mask);
    return cursor;
}

BOOL DestroyCursor(HCURSOR cursor) {
    if (user::SystemCursorId(cursor)) return TRUE;  // shared; never destroyed
    if (St().cursor == cursor) SetCursor(0);
    return DestroyIcon(cursor);
}

int ShowCursor(BOOL show) {
    State& s = St();
    s.cursorShowCount += show ? 1 : -1;
    ApplyCursor(s.cursor);
    return s.cursorShowCount;
}

}  // namespace win
