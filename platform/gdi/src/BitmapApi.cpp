// Creating bitmaps: screen-compatible, monochrome and DIB sections.
#include <algorithm>
#include <cstring>

#include "GdiState.h"
#include "gdi/Gdi.h"

namespace win {

using gdi::detail::Bitmap;
using gdi::detail::BitmapLayout;
using gdi::detail::PixelFormat;

namespace {

// Packs an RGBQUAD into 0x00RRGGBB and drops rgbReserved, so blue 0x10, green 0x20 and red 0x30
// give 0x00302010.
std::uint32_t QuadRgb(const RGBQUAD& q) {
    return (static_cast<std::uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
}

}  // namespace

// The new bitmap copies the kind of bitmap held by a memory DC. A monochrome bitmap gives a
// monochrome one, and a DIB section gives another DIB with the same format, depth, row order and
// table. Anything else, including window and screen DCs, gives a 32-bit screen-compatible bitmap.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    const gdi::detail::DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc) return 0;
    const Bitmap* current = dc->target;
    BitmapLayout layout{PixelFormat::Rgb32, width, height, 32, false, false, true};
    if (dc->kind == gdi::detail::DcKind::Memory && current) {
        if (current->Format() == PixelFormat::Mono) {
            // A memory DC holding a monochrome bitmap makes monochrome bitmaps, as the original
            // does with the default 1 x 1 bitmap of a new memory DC.
            layout = {PixelFormat::Mono, width, height, 1, false, false, true};
        } else if (current->dib) {
            layout = {current->Format(),  width, height,
                    current->bitsPixel, true,  current->BottomUp()};
        }
    }
    Bitmap* b = nullptr;
    const HBITMAP h = gdi::detail::NewBitmap(layout, &b);
    // Only the DIB branch sets layout.dib, so current is non-null here. Indexed and mask formats
    // take the source's colour table or masks, and its table size.
    if (h && layout.dib &&
        (gdi::detail::IsIndexed(layout.format) || gdi::detail::HasMasks(layout.format))) {
        std::memcpy(b->table, current->table, sizeof b->table);
        b->SetTableSize(current->tableSize);
    }
    return h;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    // Only single-plane bitmaps of 1, 24 or 32 bits are accepted, and 24-bit input is stored as
    // 32-bit pixels.
    if (planes != 1) return 0;
    BitmapLayout layout;
    if (bitsPerPixel == 1) {
        layout = {PixelFormat::Mono, width, height, 1, false, false, true};
    } else if (bitsPerPixel == 24 || bitsPerPixel == 32) {
        layout = {PixelFormat::Rgb32, width, height, 32, false, false, true};
    } else {
        return 0;
    }
    Bitmap* b = nullptr;
    const HBITMAP h = gdi::detail::NewBitmap(layout, &b);
    // Without bits, the bitmap stays owed black until its pixels are first used.
    if (!h || !bits) return h;
    b->ForgiveZero();  // the rows below cover every pixel (no padding inside the bitmap)
    // ForgiveZero has to come before Pixels(), or Pixels() would clear memory that the loop
    // overwrites anyway.
    const gdi::detail::Surface& pixels = b->Pixels();
    // Rows of the caller's data are padded to 16 bits.
    const auto* in = static_cast<const std::uint8_t*>(bits);
    // The bits in a row are rounded up to a multiple of 16, then turned into bytes. Width 3 at 24
    // bits gives (72 + 15) / 16 * 2 = 10 bytes, one of them padding.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16 * 2;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = in + rowBytes * static_cast<std::size_t>(y);
        std::uint8_t* dst = pixels.Row(y);
        if (bitsPerPixel == 1) {
            // Monochrome pixels are stored one per byte, 0xFF for a set bit and 0x00 for a clear
            // one. The leftmost pixel is the high bit of each source byte.
            for (int x = 0; x < width; ++x)
                dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFF : 0x00;
        } else if (bitsPerPixel == 32) {
            std::memcpy(dst, src, static_cast<std::size_t>(width) * 4);
        } else {
            auto* d32 = reinterpret_cast<std::uint32_t*>(dst);
            // Source triples are blue, green, red, so each word comes out as 0x00RRGGBB with a
            // zero high byte.
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = src + 3 * x;
                d32[x] = p[0] | (static_cast<std::uint32_t>(p[1]) << 8) |
                         (static_cast<std::uint32_t>(p[2]) << 16);
            }
        }
    }
    return h;
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    (void)offset;
    // *bits is cleared first, so every failure path leaves it null.
    if (bits) *bits = nullptr;
    if (!info || section) return 0;
    const BITMAPINFOHEADER& hdr = info->bmiHeader;
    // A biHeight of 0x80000000 is refused because it has no positive value to use as the row
    // count.
    if (hdr.biSize < 40 || hdr.biPlanes != 1 || hdr.biWidth <= 0 || hdr.biHeight == 0 ||
        hdr.biHeight == static_cast<LONG>(0x80000000u)) {
        return 0;
    }
    PixelFormat format;
    switch (hdr.biBitCount) {
        case 1:
            format = PixelFormat::Index1;
            break;
        case 4:
            format = PixelFormat::Index4;
            break;
        case 8:
            format = PixelFormat::Index8;
            break;
        case 24:
            format = PixelFormat::Bgr24;
            break;
        case 32:
            format = PixelFormat::Rgb32;
            break;
        case 16:
            format = PixelFormat::Bits16;
            break;
        default:
            return 0;
    }
    const auto* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
    std::uint32_t masks16[3] = {gdi::detail::kMasks555[0], gdi::detail::kMasks555[1],
                                gdi::detail::kMasks555[2]};
    // 16-bit BI_RGB keeps the 5-5-5 defaults. BI_BITFIELDS reads three masks from where the colour
    // table would sit.
    if (hdr.biCompression == BI_BITFIELDS && hdr.biBitCount == 32) {
        // Only the layout every 32-bit DIB uses: 8 bits each of red, green and blue.
        if (masks[0] != 0xFF0000u || masks[1] != 0xFF00u || masks[2] != 0xFFu) return 0;
    } else if (hdr.biCompression == BI_BITFIELDS && hdr.biBitCount == 16) {
        for (int k = 0; k < 3; ++k) masks16[k] = masks[k];
        if (!gdi::detail::ValidMasks16(masks16)) return 0;
    } else if (hdr.biCompression != BI_RGB) {
        return 0;
    }
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return 0;

    // Only indexed formats have a table. It holds up to 1 << biBitCount entries, all of them when
    // biClrUsed is 0, so 8 bits with biClrUsed 300 gives 256.
    const int maxColors = gdi::detail::IsIndexed(format) ? 1 << hdr.biBitCount : 0;
    const int colors = maxColors == 0 ? 0
                       : hdr.biClrUsed == 0
                           ? maxColors
                           : static_cast<int>(std::min<DWORD>(hdr.biClrUsed, maxColors));
    const gdi::detail::Palette* pal = nullptr;
    // DIB_PAL_COLORS entries are WORD indexes into the palette selected into hdc, so that DC and
    // its palette must both exist.
    if (colors > 0 && usage == DIB_PAL_COLORS) {
        const gdi::detail::DeviceContext* dc = gdi::detail::LookupDC(hdc);
        pal = dc ? gdi::detail::LookupPalette(dc->st.palette) : nullptr;
        if (!pal) return 0;
    }

    // A positive biHeight means bottom-up rows. A negative one means top-down rows with the same
    // count.
    const int height = hdr.biHeight < 0 ? -hdr.biHeight : hdr.biHeight;
    Bitmap* b = nullptr;
    const HBITMAP h = gdi::detail::NewBitmap(
        {format, hdr.biWidth, height, hdr.biBitCount, true, hdr.biHeight > 0}, &b);
    if (!h) return 0;
    // The table is zeroed so entries past the header's colour count read as black.
    std::memset(b->table, 0, sizeof b->table);
    for (int i = 0; i < colors; ++i) {
        if (pal) {
            const WORD index = reinterpret_cast<const WORD*>(info->bmiColors)[i];
            // An index past the palette's count falls back to entry 0.
            const PALETTEENTRY& e = pal->entries[index < pal->count ? index : 0];
            b->table[i] = (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
        } else {
            b->table[i] = QuadRgb(info->bmiColors[i]);
        }
    }
    if (colors > 0) b->SetTableSize(colors);
    // 16-bit formats keep their masks in the first three table slots. SetTableSize(0) still points
    // the surface at them because the format has masks.
    if (format == PixelFormat::Bits16) {
        for (int k = 0; k < 3; ++k) b->table[k] = masks16[k];
        b->SetTableSize(0);
    }
    // DibBits settles any owed zeroes before it hands out the memory.
    if (bits) *bits = b->DibBits();
    return h;
}

// Both table calls work on the DIB selected into the DC and copy at most tableSize - start
// entries. For example, size 16, start 10 and count 20 moves 6.
UINT SetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
    const gdi::detail::DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc || !dc->target || !colors) return 0;
    Bitmap& b = *dc->target;
    if (!b.dib || b.tableSize == 0 || start >= static_cast<UINT>(b.tableSize)) return 0;
    const UINT n = std::min(count, static_cast<UINT>(b.tableSize) - start);
    for (UINT i = 0; i < n; ++i) b.table[start + i] = QuadRgb(colors[i]);
    return n;
}

UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
    const gdi::detail::DeviceContext* dc = gdi::detail::LookupDC(hdc);
    if (!dc || !dc->target || !colors) return 0;
    const Bitmap& b = *dc->target;
    if (!b.dib || b.tableSize == 0 || start >= static_cast<UINT>(b.tableSize)) return 0;
    const UINT n = std::min(count, static_cast<UINT>(b.tableSize) - start);
    for (UINT i = 0; i < n; ++i) {
        const std::uint32_t c = b.table[start + i];
        colors[i].rgbRed = static_cast<BYTE>(c >> 16);
        colors[i].rgbGreen = static_cast<BYTE>(c >> 8);
        colors[i].rgbBlue = static_cast<BYTE>(c);
        colors[i].rgbReserved = 0;
    }
    return n;
}

}  // namespace win
