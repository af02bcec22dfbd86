// The services the window system and display backends use beyond the ordinary calls.
#include "ClipList.h"
#include "GdiState.h"
#include "Selection.h"
#include "gdi/GdiPlatform.h"

namespace gdi {

// Does nothing when the screen bitmap handle no longer resolves; otherwise gives the screen new
// Rgb32 pixels of the requested size.
void SetScreenSize(int width, int height) {
    detail::Bitmap* screen = detail::LookupBitmap(detail::State().screenBitmap);
    if (!screen) return;
    detail::AllocatePixels(*screen, {detail::PixelFormat::Rgb32, width, height, 32, false, false});
}

win::HBITMAP ScreenBitmap() {
    return detail::State().screenBitmap;
}

void SetWindowDCProvider(WindowDCGetter get, WindowDCReleaser release) {
    detail::GdiState& s = detail::State();
    s.windowDC = get;
    s.releaseWindowDC = release;
}

// Only Rgb32 bitmaps can back a surface DC, and a negative clip count is refused. A null clip
// leaves the DC without a base clip; a clip list that cannot be built deletes the new DC, so a
// failed call leaves no handle behind.
win::HDC CreateSurfaceDC(win::HBITMAP surface, win::POINT origin, const win::RECT* clip,
                         int clipCount) {
    const detail::Bitmap* b = detail::LookupBitmap(surface);
    if (!b || b->Format() != detail::PixelFormat::Rgb32 || clipCount < 0) return 0;
    const win::HDC h = detail::NewDC(detail::DcKind::Surface, surface);
    detail::DeviceContext* dc = detail::LookupDC(h);
    if (!dc) return 0;
    dc->origin = origin;
    if (clip) {
        dc->hasBaseClip = true;
        if (!detail::ClipList::FromRects(clip, static_cast<std::size_t>(clipCount),
                                         &dc->baseClip)) {
            win::DeleteDC(h);
            return 0;
        }
    }
    return h;
}

bool GetPixelView(win::HBITMAP bitmap, PixelView* view) {
    detail::Bitmap* b = detail::LookupBitmap(bitmap);
    // Only Rgb32 bitmaps with pixels qualify, since the view exposes them as 32-bit words. The
    // stride is turned from bytes into words and keeps its sign, so a bottom-up bitmap with rows
    // 1600 bytes apart gives -400.
    if (!b || !view || b->Format() != detail::PixelFormat::Rgb32 || !b->HasPixels()) return false;
    const detail::Surface& s = b->Pixels();  // the caller may keep the pointer
    view->pixels = reinterpret_cast<std::uint32_t*>(s.top);
    view->width = s.width;
    view->height = s.height;
    view->stride = static_cast<int>(s.stride / 4);
    return true;
}

bool ReadBitmapRgb(win::HBITMAP bitmap, std::vector<std::uint32_t>* out, int* width, int* height) {
    detail::Bitmap* b = detail::LookupBitmap(bitmap);
    // Works for any pixel format: each row is fetched as native values and converted in place,
    // with monochrome 0 as black and 1 as white; the output is width times height words, top row
    // first.
    if (!b || !out || !b->HasPixels()) return false;
    const detail::Surface& s = b->Pixels();
    out->resize(static_cast<std::size_t>(s.width) * s.height);
    for (int y = 0; y < s.height; ++y) {
        std::uint32_t* row = out->data() + static_cast<std::size_t>(y) * s.width;
        detail::FetchRow(s, 0, y, s.width, row);
        detail::NativeToRgb(s, row, s.width, 0, 0xFFFFFF);
        // Drops the high byte, so the alpha a 32-bit DIB carries never reaches callers.
        for (int x = 0; x < s.width; ++x) row[x] &= 0xFFFFFFu;
    }
    if (width) *width = s.width;
    if (height) *height = s.height;
    return true;
}

win::HBITMAP DCBitmap(win::HDC hdc) {
    const detail::DeviceContext* dc = detail::LookupDC(hdc);
    return dc ? dc->st.bitmap : 0;
}

bool GetDCOrigin(win::HDC hdc, win::POINT* origin) {
    const detail::DeviceContext* dc = detail::LookupDC(hdc);
    if (!dc || !origin) return false;
    *origin = dc->origin;
    return true;
}

}  // namespace gdi
