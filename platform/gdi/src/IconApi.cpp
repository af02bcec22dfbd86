// Icons and cursors: an AND mask with a colour image (or, for monochrome icons, an XOR mask),
// drawn as dest = (dest AND mask) XOR image, or alpha-blended when the image has alpha.
#include <algorithm>
#include <cstring>

#include "ClipList.h"
#include "DrawSupport.h"
#include "Rop.h"
#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"

namespace win {

using gdi::detail::Bitmap;
using gdi::detail::Icon;
using gdi::detail::PixelFormat;
using gdi::detail::Surface;

namespace {

// A mask bit from any bitmap: monochrome bitmaps and 1-bit DIBs by their bits (an icon's AND
// mask is raw bits whatever its colour table says), others by the nearer of black and white.
bool MaskBit(Bitmap& b, int x, int y) {
    // Only the upper bounds are checked, so callers pass non-negative coordinates. Points past the
    // right or bottom edge read as a clear bit.
    const Surface& s = b.Pixels();
    if (x >= s.width || y >= s.height) return false;
    std::uint32_t v;
    gdi::detail::FetchRow(s, x, y, 1, &v);
    // Mono fetches give all-ones or zero, and Index1 gives the raw index, so bit 0 serves for
    // both.
    if (s.format == PixelFormat::Mono || s.format == PixelFormat::Index1) return (v & 1u) != 0;
    return gdi::detail::NearerWhite(gdi::detail::PixelRgb(s, x, y));
}

// Hands ownership of the icon to the global table and returns its new handle.
HICON AddIcon(std::unique_ptr<Icon> icon) {
    return gdi::detail::State().icons.Add(std::move(icon));
}

// Wraps an icon's pixel vector as a Surface without copying it, so the surface is usable only
// while that vector lives. Mono stride is w because icon masks hold one byte per pixel, which
// matches how FetchRow reads Mono rows.
Surface IconSurface(PixelFormat format, int w, int h, const void* data) {
    Surface s;
    s.format = format;
    s.width = w;
    s.height = h;
    s.top = static_cast<std::uint8_t*>(const_cast<void*>(data));
    s.stride = format == PixelFormat::Mono ? w : w * 4;
    return s;
}

// Blends one 8-bit channel at shift with rounding. For example c = 200, d = 100 and a = 51 gives
// (10200 + 20400 + 127) / 255 = 120.
std::uint8_t Blend(std::uint32_t c, std::uint32_t d, int shift, std::uint32_t a) {
    const std::uint32_t cv = (c >> shift) & 0xFF, dv = (d >> shift) & 0xFF;
    return static_cast<std::uint8_t>((cv * a + dv * (255 - a) + 127) / 255);
}

// Straight-alpha blend of the colour image, stretched nearest, onto any surface.
void AlphaDraw(const gdi::detail::DeviceContext& dc, const Icon& icon, int x, int y, int cx,
               int cy) {
    // x and y are already device coordinates. Each clipped span is at most cx and at most the
    // surface width wide, which is why the row buffer is sized by their minimum.
    const Surface& s = dc.target->Pixels();
    const RECT whole{0, 0, s.width, s.height};
    const RECT target{x, y, gdi::detail::SaturateCoord(std::int64_t{x} + cx),
                      gdi::detail::SaturateCoord(std::int64_t{y} + cy)};
    int clipCount = 0;
    const RECT* clips = dc.ClipRects(&clipCount);
    if (!clips) {
        clips = &whole;
        clipCount = 1;
    }
    std::vector<std::uint32_t> row(static_cast<std::size_t>(std::min(cx, s.width)));
    gdi::detail::NearestCache cache;
    if (gdi::detail::IsIndexed(s.format)) cache.Reset(s.table, s.tableSize);
    gdi::detail::ClipList::ForEachNear(
        clips, static_cast<std::size_t>(clipCount), target, [&](const RECT& clip) {
            const RECT r =
                gdi::detail::IntersectRects(gdi::detail::IntersectRects(target, clip), whole);
            if (gdi::detail::RectEmpty(r)) return;
            const int n = r.right - r.left;
            for (int py = r.top; py < r.bottom; ++py) {
                // Nearest source row, computed in 64 bits to avoid overflow. For example a 16-row
                // icon drawn 32 high maps py - y = 5 to 80 / 32 = 2.
                const int sy = static_cast<int>(static_cast<long long>(py - y) * icon.height / cy);
                std::uint32_t* d = row.data();
                gdi::detail::FetchRow(s, r.left, py, n, d);
                // The destination is converted to RGB once per row so the blend works on colours
                // rather than native values.
                gdi::detail::NativeToRgb(s, d, n, 0, 0xFFFFFF);
                for (int i = 0; i < n; ++i) {
                    const int sx =
                        static_cast<int>(static_cast<long long>(r.left + i - x) * icon.width / cx);
                    const std::uint32_t src =
                        icon.color[static_cast<std::size_t>(sy) * icon.width + sx];
                    // Straight alpha: a = 0 keeps the destination and a = 255 takes the source
                    // colour.
                    const std::uint32_t a = src >> 24;
                    const std::uint32_t rgb =
                        (static_cast<std::uint32_t>(Blend(src, d[i], 16, a)) << 16) |
                        (Blend(src, d[i], 8, a) << 8) | Blend(src, d[i], 0, a);
                    // Back to native form. Mono takes the nearer of black and white, 24- and
                    // 32-bit surfaces store RGB directly, Bits16 truncates through its masks, and
                    // the indexed formats go through the cache.
                    switch (s.format) {
                        case PixelFormat::Mono:
                            d[i] = gdi::detail::NearerWhite(rgb) ? 0xFFFFFFFFu : 0u;
                            break;
                        case PixelFormat::Rgb32:
                        case PixelFormat::Bgr24:
                            d[i] = rgb;
                            break;
                        case PixelFormat::Bits16:
                            d[i] = gdi::detail::RgbToNearestNative(s, rgb);
                            break;
                        default:
                            d[i] = cache.Get(rgb);
                            break;
                    }
                }
                gdi::detail::StoreRow(s, r.left, py, n, d);
            }
        });
}

}  // namespace

// The mask bitmap must have pixels, and a colour handle, if given, must resolve. With colour, the
// size comes from the colour bitmap. Without colour, the mask is double height: the top half is
// the AND mask and the bottom half the XOR mask, so a 32x64 mask gives a 32x32 icon.
HICON CreateIconIndirect(const ICONINFO* info) {
    if (!info) return 0;
    Bitmap* mask = gdi::detail::LookupBitmap(info->hbmMask);
    Bitmap* color = info->hbmColor ? gdi::detail::LookupBitmap(info->hbmColor) : nullptr;
    if (!mask || !mask->HasPixels() || (info->hbmColor && (!color || !color->HasPixels())))
        return 0;
    const int w = color ? color->Width() : mask->Width();
    const int h = color ? color->Height() : mask->Height() / 2;
    if (w <= 0 || h <= 0) return 0;

    std::unique_ptr<Icon> icon = gdi::detail::State().iconPool.Take();
    icon->width = w;
    icon->height = h;
    icon->isIcon = info->fIcon != FALSE;
    icon->hotX = info->xHotspot;
    icon->hotY = info->yHotspot;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    icon->mask.resize(n);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            icon->mask[static_cast<std::size_t>(y) * w + x] = MaskBit(*mask, x, y) ? 0xFF : 0;
    }
    if (color) {
        icon->hasColor = true;
        icon->color.resize(n);
        const Surface& s = color->Pixels();
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = icon->color.data() + static_cast<std::size_t>(y) * w;
            gdi::detail::FetchRow(s, 0, y, w, row);
            // 32-bit images keep their alpha byte; others are opaque colours.
            if (s.format != PixelFormat::Rgb32) {
                // Non-32-bit images become RGB and have their top byte cleared, so they never
                // count as having alpha.
                gdi::detail::NativeToRgb(s, row, w, 0, 0xFFFFFF);
                for (int x = 0; x < w; ++x) row[x] &= 0xFFFFFFu;
            }
        }
        // Any non-zero alpha byte selects the alpha path in DrawIconEx. A 32-bit image whose alpha
        // is all zero is drawn through its masks instead.
        icon->hasAlpha = std::any_of(icon->color.begin(), icon->color.end(),
                                     [](std::uint32_t c) { return (c >> 24) != 0; });
    } else {
        // The XOR mask comes from the bottom half of the mask bitmap, rows y + h.
        icon->xorMask.resize(n);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                icon->xorMask[static_cast<std::size_t>(y) * w + x] =
                    MaskBit(*mask, x, y + h) ? 0xFF : 0;
            }
        }
    }
    return AddIcon(std::move(icon));
}

// Builds new bitmaps from the icon's stored pixels on every call. The mask is double height when
// there is no colour image, mirroring CreateIconIndirect. The byte-per-pixel memcpy matches the
// one-byte-per-pixel Mono row layout.
BOOL GetIconInfo(HICON handle, ICONINFO* info) {
    const Icon* icon = gdi::detail::LookupIcon(handle);
    if (!icon || !info) return FALSE;
    const int w = icon->width, h = icon->height;
    Bitmap* mask = nullptr;
    const HBITMAP hMask = gdi::detail::NewBitmap(
        {PixelFormat::Mono, w, icon->hasColor ? h : 2 * h, 1, false, false}, &mask);
    if (!hMask) return FALSE;
    const Surface& maskPixels = mask->Pixels();
    for (int y = 0; y < h; ++y) {
        std::memcpy(maskPixels.Row(y), icon->mask.data() + static_cast<std::size_t>(y) * w, w);
        if (!icon->hasColor) {
            std::memcpy(maskPixels.Row(y + h),
                        icon->xorMask.data() + static_cast<std::size_t>(y) * w, w);
        }
    }
    HBITMAP hColor = 0;
    if (icon->hasColor) {
        Bitmap* color = nullptr;
        hColor = gdi::detail::NewBitmap({PixelFormat::Rgb32, w, h, 32, false, false}, &color);
        // The mask bitmap made above is deleted when the colour bitmap cannot be created, so a
        // failed call leaves no new handle behind.
        if (!hColor) {
            DeleteObject(hMask);
            return FALSE;
        }
        for (int y = 0; y < h; ++y) {
            std::memcpy(color->Pixels().Row(y),
                        icon->color.data() + static_cast<std::size_t>(y) * w,
                        static_cast<std::size_t>(w) * 4);
        }
    }
    info->fIcon = icon->isIcon ? TRUE : FALSE;
    info->xHotspot = icon->hotX;
    info->yHotspot = icon->hotY;
    info->hbmMask = hMask;
    info->hbmColor = hColor;
    return TRUE;
}

// Unknown handles fail. A removed icon goes back to the pool for reuse by later creations.
BOOL DestroyIcon(HICON icon) {
    auto& s = gdi::detail::State();
    std::unique_ptr<Icon> removed = s.icons.Remove(icon);
    if (!removed) return FALSE;
    s.iconPool.Give(std::move(removed));
    return TRUE;
}

// The whole Icon, pixel vectors included, is assigned into a pooled object, so the copy has its
// own handle and data.
HICON CopyIcon(HICON handle) {
    const Icon* icon = gdi::detail::LookupIcon(handle);
    if (!icon) return 0;
    std::unique_ptr<Icon> copy = gdi::detail::State().iconPool.Take();
    *copy = *icon;
    return AddIcon(std::move(copy));
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    // Draws at the system icon size with both mask and image.
    return DrawIconEx(hdc, x, y, icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0,
                      0, DI_NORMAL);
}

// step and flicker are ignored. At least one DI_NORMAL bit is required, negative sizes fail, and a
// zero size means the icon's own width or height.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON handle, int cx, int cy, UINT step, HBRUSH flicker,
                UINT flags) {
    (void)step;
    (void)flicker;
    gdi::detail::DeviceContext* dc = nullptr;
    const Bitmap* target = gdi::detail::DCTarget(hdc, &dc);
    const Icon* icon = gdi::detail::LookupIcon(handle);
    if (!target || !icon || !(flags & DI_NORMAL) || cx < 0 || cy < 0) return FALSE;
    if (cx == 0) cx = icon->width;
    if (cy == 0) cy = icon->height;
    const int dx = dc->DeviceX(x), dy = dc->DeviceY(y);

    // The alpha path is taken only when both DI_MASK and DI_IMAGE are set, and it ignores the AND
    // mask.
    if (icon->hasAlpha && (flags & DI_NORMAL) == DI_NORMAL) {
        AlphaDraw(*dc, *icon, dx, dy, cx, cy);
        return TRUE;
    }
    const Surface mask =
        IconSurface(PixelFormat::Mono, icon->width, icon->height, icon->mask.data());
    const Surface image =
        icon->hasColor
            ? IconSurface(PixelFormat::Rgb32, icon->width, icon->height, icon->color.data())
            : IconSurface(PixelFormat::Mono, icon->width, icon->height, icon->xorMask.data());
    // The operation starts from the DC's blit settings and stretches the icon's full size to cx by
    // cy at the device position.
    gdi::detail::BlitOp op = gdi::detail::DcBlit(*dc);
    op.dx = dx;
    op.dy = dy;
    op.dw = cx;
    op.dh = cy;
    op.sw = icon->width;
    op.sh = icon->height;
    // An icon draws the same whatever the DC's colours: masks are black and white, and an
    // image going to a monochrome surface takes the nearer of the two.
    op.monoZero = 0x000000;
    op.monoOne = 0xFFFFFF;
    op.monoRule = gdi::detail::MonoRule::Nearest;
    // The AND pass must come before the XOR pass to give (dest AND mask) XOR image. With only
    // DI_IMAGE set, the image is copied instead of XORed.
    if (flags & DI_MASK) {
        op.src = &mask;
        op.rop = gdi::detail::RopTable(SRCAND);
        gdi::detail::Blit(op);
    }
    if (flags & DI_IMAGE) {
        op.src = &image;
        op.rop = gdi::detail::RopTable((flags & DI_MASK) ? SRCINVERT : SRCCOPY);
        gdi::detail::Blit(op);
    }
    return TRUE;
}

}  // namespace win

namespace gdi {

// Flattens an icon to one ARGB value per pixel with fully opaque or fully clear alpha, unless the
// icon has its own alpha, which is copied as is. A clear mask bit gives the opaque image colour,
// which is white or black for monochrome icons.
bool ReadIconArgb(win::HICON handle, std::vector<std::uint32_t>* out, int* width, int* height,
                  win::POINT* hotSpot) {
    const detail::Icon* icon = detail::LookupIcon(handle);
    if (!icon || !out) return false;
    const std::size_t n = static_cast<std::size_t>(icon->width) * icon->height;
    out->resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (icon->hasAlpha) {
            (*out)[i] = icon->color[i];
        } else if (icon->mask[i]) {
            // Transparent, or (with a set image bit) the inverted screen, which a cursor image
            // cannot show: drawn as opaque black there.
            const bool image =
                icon->hasColor ? (icon->color[i] & 0xFFFFFFu) != 0 : icon->xorMask[i] != 0;
            (*out)[i] = image ? 0xFF000000u : 0u;
        } else {
            const std::uint32_t rgb =
                icon->hasColor ? icon->color[i] & 0xFFFFFFu : (icon->xorMask[i] ? 0xFFFFFFu : 0u);
            (*out)[i] = 0xFF000000u | rgb;
        }
    }
    // Each size and hotspot output is optional.
    if (width) *width = icon->width;
    if (height) *height = icon->height;
    if (hotSpot)
        *hotSpot = {static_cast<win::LONG>(icon->hotX), static_cast<win::LONG>(icon->hotY)};
    return true;
}

}  // namespace gdi
