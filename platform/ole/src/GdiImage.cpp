/*
 * Converts between decoded pixel images and GDI bitmaps and icons, in both directions. Building
 * turns a DecodedImage or DecodedIcon into a bitmap, a 32-bit DIB section or an icon handle, and
 * BitmapHolder deletes intermediate handles on every early return. Reading back fills DecodedImage
 * and DecodedIcon from existing handles and makes pixels opaque when the source carries no alpha.
 */
#include "GdiImage.h"

#include <cstring>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"

namespace ole::detail {
namespace {

// Deletes a bitmap handle at scope exit.
struct BitmapHolder {
    win::HBITMAP handle = 0;
    ~BitmapHolder() {
        if (handle) win::DeleteObject(handle);
    }
    // Hands the handle to the caller, so the destructor no longer deletes it.
    win::HBITMAP Release() {
        const win::HBITMAP h = handle;
        handle = 0;
        return h;
    }
};

// Rows of a monochrome bitmap for CreateBitmap: padded to 16 bits, top row first, 1 = white.
std::vector<std::uint8_t> PackMask(const std::vector<std::uint8_t>& mask, int width, int height) {
    // Each row rounds up to whole 16-bit words: width 17 gives 32 bits, a stride of 4 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) + 15) / 16 * 2;
    std::vector<std::uint8_t> bits(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[static_cast<std::size_t>(y) * width + x])
                bits[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    return bits;
}

// A 32-bit top-down DIB section with the words copied in as they are (alpha included).
win::HBITMAP CreateColorDib(const DecodedImage& image, bool keepAlpha) {
    win::BITMAPINFO info{};
    info.bmiHeader.biWidth = image.width;
    // A negative height makes the DIB top-down, matching DecodedImage's row order, so words copy
    // straight across.
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = win::BI_RGB;
    void* bits = nullptr;
    const win::HBITMAP dib = win::CreateDIBSection(0, &info, win::DIB_RGB_COLORS, &bits, 0, 0);
    if (!dib || !bits) {
        if (dib) win::DeleteObject(dib);
        return 0;
    }
    auto* dst = static_cast<std::uint32_t*>(bits);
    // Without per-pixel alpha, the top byte of each word is cleared.
    const std::uint32_t keep = keepAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (std::size_t i = 0; i < image.argb.size(); ++i) dst[i] = image.argb[i] & keep;
    return dib;
}

}  // namespace

win::HBITMAP CreateBitmapFromImage(const DecodedImage& image) {
    BitmapHolder bmp{win::CreateBitmap(image.width, image.height, 1, 32, nullptr)};
    gdi::PixelView view;
    // If the pixel view does not match the image size exactly, the holder deletes the bitmap and 0
    // is returned.
    if (!bmp.handle || !gdi::GetPixelView(bmp.handle, &view) || view.width != image.width ||
        view.height != image.height)
        return 0;
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t* src = image.Row(y);
        // Rows are addressed through the view's stride, which may differ from the image width, and
        // each pixel loses its alpha byte.
        std::uint32_t* dst = view.pixels + static_cast<std::size_t>(y) * view.stride;
        for (int x = 0; x < image.width; ++x) dst[x] = src[x] & 0x00FFFFFFu;
    }
    return bmp.Release();
}

PixelAllocator BitmapMemory() {
    return {&gdi::AllocateBitmapMemory, &gdi::FreeBitmapMemory};
}

void DropAlpha(DecodedImage* image) {
    for (std::uint32_t& p : image->argb) p &= 0x00FFFFFFu;
}

win::HBITMAP TakeBitmapFromImage(DecodedImage* image) {
    // Only pixels already in bitmap memory can be handed over without copying; any other buffer
    // goes through CreateBitmapFromImage.
    if (!(image->argb.Allocator() == BitmapMemory())) return CreateBitmapFromImage(*image);
    const std::size_t bytes = image->argb.size() * sizeof(std::uint32_t);
    const win::HBITMAP bmp =
        gdi::CreateBitmapOnMemory(image->width, image->height, image->argb.data(), bytes);
    // The image gives up its buffer only once the bitmap exists, so on failure it still owns it.
    if (bmp) image->argb.Release();
    return bmp;
}

win::HICON CreateIconFromImage(const DecodedIcon& icon) {
    const DecodedImage& image = icon.image;
    const std::vector<std::uint8_t> maskBits = PackMask(icon.mask, image.width, image.height);
    BitmapHolder mask{win::CreateBitmap(image.width, image.height, 1, 1, maskBits.data())};
    BitmapHolder color{CreateColorDib(image, icon.hasAlpha)};
    // If either bitmap failed, the holders delete the other one.
    if (!mask.handle || !color.handle) return 0;
    win::ICONINFO info;
    // A cursor is built with fIcon false, so the hot spot set below takes effect.
    info.fIcon = icon.isCursor ? win::FALSE : win::TRUE;
    info.xHotspot = static_cast<win::DWORD>(icon.hotSpotX);
    info.yHotspot = static_cast<win::DWORD>(icon.hotSpotY);
    info.hbmMask = mask.handle;
    info.hbmColor = color.handle;
    return win::CreateIconIndirect(&info);  // copies both bitmaps
}

bool ReadBitmapImage(win::HBITMAP bitmap, DecodedImage* out) {
    std::vector<std::uint32_t> rgb;
    int w = 0, h = 0;
    out->argb.SetCounted(false);  // read back to be saved, which must not fail for the budget
    if (!gdi::ReadBitmapRgb(bitmap, &rgb, &w, &h) || !out->Allocate(w, h)) return false;
    if (rgb.size() != out->argb.size()) return false;
    // The read pixels carry no alpha, so each one is made opaque.
    for (std::size_t i = 0; i < rgb.size(); ++i) out->argb[i] = 0xFF000000u | rgb[i];
    return true;
}

bool ReadIconImage(win::HICON icon, DecodedIcon* out) {
    win::ICONINFO info;
    if (!win::GetIconInfo(icon, &info)) return false;
    // GetIconInfo gives the caller both bitmaps, and the holders delete them on every return.
    BitmapHolder mask{info.hbmMask};
    BitmapHolder color{info.hbmColor};

    std::vector<std::uint32_t> maskRgb;
    int w = 0, maskH = 0;
    if (!gdi::ReadBitmapRgb(mask.handle, &maskRgb, &w, &maskH)) return false;
    // A monochrome icon has no colour bitmap: its mask is twice as high, AND over XOR.
    const int h = color.handle ? maskH : maskH / 2;
    out->image.argb.SetCounted(false);
    if (!out->image.Allocate(w, h)) return false;
    const std::size_t n = out->image.argb.size();
    out->mask.resize(n);
    // Any nonzero colour in the mask counts as transparent.
    for (std::size_t i = 0; i < n; ++i) out->mask[i] = (maskRgb[i] & 0xFFFFFF) ? 1 : 0;

    out->hasAlpha = false;
    if (!color.handle) {
        for (std::size_t i = 0; i < n; ++i)
            out->image.argb[i] = (maskRgb[n + i] & 0xFFFFFF) ? 0xFFFFFFFFu : 0xFF000000u;
    } else {
        gdi::PixelView view;
        if (gdi::GetPixelView(color.handle, &view) && view.width == w && view.height == h) {
            for (int y = 0; y < h; ++y)
                std::memcpy(out->image.Row(y),
                            view.pixels + static_cast<std::size_t>(y) * view.stride,
                            sizeof(std::uint32_t) * w);
            // Pixels copied from the view keep their alpha; if every alpha byte is zero, the image
            // counts as having none.
            out->hasAlpha = out->image.AnyAlpha();
        } else {
            std::vector<std::uint32_t> rgb;
            int cw = 0, ch = 0;
            if (!gdi::ReadBitmapRgb(color.handle, &rgb, &cw, &ch) || cw != w || ch != h)
                return false;
            // This fallback leaves hasAlpha false, so these pixels are made opaque just below.
            std::memcpy(out->image.argb.data(), rgb.data(), sizeof(std::uint32_t) * n);
        }
        if (!out->hasAlpha) {
            for (std::uint32_t& p : out->image.argb) p |= 0xFF000000u;
        }
    }
    out->isCursor = !info.fIcon;
    // Icons report a hot spot of 0,0; only cursors keep theirs.
    out->hotSpotX = out->isCursor ? static_cast<int>(info.xHotspot) : 0;
    out->hotSpotY = out->isCursor ? static_cast<int>(info.yHotspot) : 0;
    return true;
}

}  // namespace ole::detail
