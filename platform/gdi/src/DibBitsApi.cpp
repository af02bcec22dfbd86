// Rows of bitmaps to and from callers' buffers in a DIB layout, and drawing such a buffer.
#include <algorithm>
#include <cstring>

#include "DrawSupport.h"
#include "Rop.h"
#include "gdi/Gdi.h"

namespace win {

using gdi::detail::Bitmap;
using gdi::detail::PixelFormat;
using gdi::detail::Surface;

namespace {

// A caller's DIB described as a surface: the layout from the header, the colours from the
// table (or, with DIB_PAL_COLORS, the DC's palette).
struct DibLayout {
    // Indices, words and colours are read and written in this format; FormatOf sets it from the
    // header's bit count.
    PixelFormat format = PixelFormat::Rgb32;
    int width = 0;
    int height = 0;
    bool bottomUp = false;
    // Bytes a row, padded to a multiple of four: 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12
    // bytes.
    std::size_t stride = 0;
    // Entries of `table` in use for indexed formats; it stays 0 when ReadLayout is told to skip
    // the table.
    int colors = 0;
    // Indexed formats keep 0xRRGGBB colours here, and 16-bit formats keep their three channel
    // masks in the first three entries.
    std::uint32_t table[256] = {};
};

// Maps a DIB bit count to the surface format that stores it; any other count, 0 included, is
// refused.
bool FormatOf(WORD bits, PixelFormat* f) {
    switch (bits) {
        case 1:
            *f = PixelFormat::Index1;
            return true;
        case 4:
            *f = PixelFormat::Index4;
            return true;
        case 8:
            *f = PixelFormat::Index8;
            return true;
        case 24:
            *f = PixelFormat::Bgr24;
            return true;
        case 32:
            *f = PixelFormat::Rgb32;
            return true;
        case 16:
            *f = PixelFormat::Bits16;
            return true;
        default:
            return false;
    }
}

// Checks a caller's header and fills `out`. It returns false for a null info, a width outside
// 1..32767, a height of 0 or beyond ±32767, an unknown bit count or an unsupported compression.
// When `withTable` is true and the format is indexed, it also reads the colour table.
bool ReadLayout(const BITMAPINFO* info, bool withTable, UINT usage, HDC hdc, DibLayout* out) {
    if (!info) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight < -32767 ||
        h.biHeight > 32767 || !FormatOf(h.biBitCount, &out->format)) {
        return false;
    }
    if (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) return false;
    // With BI_BITFIELDS the first three colour slots hold channel masks, not colours.
    const auto* masks = reinterpret_cast<const DWORD*>(info->bmiColors);
    // Any other 32-bit masks are refused, so 32-bit bits are always read in Rgb32's one layout.
    if (h.biCompression == BI_BITFIELDS && h.biBitCount == 32 &&
        (masks[0] != 0xFF0000u || masks[1] != 0xFF00u || masks[2] != 0xFFu)) {
        return false;
    }
    if (h.biCompression == BI_BITFIELDS && h.biBitCount != 32 && h.biBitCount != 16) return false;
    // A 16-bit layout keeps its masks in the table: the caller's with BI_BITFIELDS, the default
    // five-bit masks with BI_RGB. ValidMasks16 then accepts or refuses them.
    if (h.biBitCount == 16) {
        for (int k = 0; k < 3; ++k) {
            out->table[k] = h.biCompression == BI_BITFIELDS ? masks[k] : gdi::detail::kMasks555[k];
        }
        if (!gdi::detail::ValidMasks16(out->table)) return false;
    }
    out->width = h.biWidth;
    // A positive height means the rows are stored bottom-up; a negative one means top-down with
    // the same row count.
    out->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    out->bottomUp = h.biHeight > 0;
    out->stride = (static_cast<std::size_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    if (!gdi::detail::IsIndexed(out->format) || !withTable) return true;
    const int max = 1 << h.biBitCount;
    // With no count given, all 1 << bits entries are read (16 for 4 bits). A larger count is cut
    // down, so 300 at 8 bits reads 256.
    out->colors = h.biClrUsed == 0 ? max : static_cast<int>(std::min<DWORD>(h.biClrUsed, max));
    const gdi::detail::Palette* pal = nullptr;
    // With DIB_PAL_COLORS the table holds WORD indices into the DC's selected palette, so a DC
    // with no palette found makes the whole layout fail.
    if (usage == DIB_PAL_COLORS) {
        const gdi::detail::DeviceContext* dc = gdi::detail::LookupDC(hdc);
        pal = dc ? gdi::detail::LookupPalette(dc->st.palette) : nullptr;
        if (!pal) return false;
    }
    for (int i = 0; i < out->colors; ++i) {
        if (pal) {
            const WORD index = reinterpret_cast<const WORD*>(info->bmiColors)[i];
            // An index past the palette's end falls back to entry 0.
            const PALETTEENTRY& e = pal->entries[index < pal->count ? index : 0];
            out->table[i] =
                (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
        } else {
            const RGBQUAD& q = info->bmiColors[i];
            out->table[i] =
                (static_cast<std::uint32_t>(q.rgbRed) << 16) | (q.rgbGreen << 8) | q.rgbBlue;
        }
    }
    return true;
}

// One row of a caller's buffer as a surface.
Surface RowSurface(const DibLayout& l, const void* row) {
    Surface s;
    s.format = l.format;
    s.width = l.width;
    s.height = 1;
    // The const is cast away so one Surface type serves both reading (SetDIBits) and writing
    // (GetDIBits). The stride only matters for the single row.
    s.top = static_cast<std::uint8_t*>(const_cast<void*>(row));
    s.stride = static_cast<std::ptrdiff_t>(l.stride);
    s.table = l.table;
    s.tableSize = l.colors;
    return s;
}

// The colour table GetDIBits hands out for an indexed format.
int OutputTable(const Bitmap& b, PixelFormat f, int bits, std::uint32_t* table) {
    // The count returned is always 1 << bits, even when the bitmap's own table is shorter; the
    // unused entries stay 0 from the fill below.
    const int count = 1 << bits;
    std::fill_n(table, 256, 0u);
    // A DIB already in the requested format hands out its own table, so its indices can be copied
    // through unchanged.
    if (b.Format() == f && b.dib) {
        std::copy_n(b.table, b.tableSize, table);
        return count;
    }
    // Otherwise there is a fixed table: black and white for 1 bit, 16 of the static colours
    // (picked by kVga) for 4 bits, and the halftone palette for 8 bits.
    if (bits == 1) {
        table[1] = 0xFFFFFF;
    } else if (bits == 4) {
        static const int kVga[16] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16, 17, 18, 19};
        for (int i = 0; i < 16; ++i) {
            const PALETTEENTRY& e = gdi::detail::kStaticColors[kVga[i]];
            table[i] = (static_cast<std::uint32_t>(e.peRed) << 16) | (e.peGreen << 8) | e.peBlue;
        }
    } else {
        PALETTEENTRY entries[256];
        gdi::detail::HalftoneEntries(entries);
        for (int i = 0; i < 256; ++i) {
            table[i] = (static_cast<std::uint32_t>(entries[i].peRed) << 16) |
                       (entries[i].peGreen << 8) | entries[i].peBlue;
        }
    }
    return count;
}

// Converts native values of `from` into native values of `to`: indices and words pass
// unchanged between equal formats, everything else goes through colour to the nearest value.
void ConvertRow(const Surface& from, const Surface& to, std::uint32_t* v, int n,
                gdi::detail::NearestCache& cache) {
    // The comparison covers the part of the table that defines the values: 256 colours for indexed
    // formats, 3 masks for masked ones, nothing otherwise.
    const int tableEntries = gdi::detail::IsIndexed(from.format) ? 256
                             : gdi::detail::HasMasks(from.format) ? 3
                                                                  : 0;
    const bool same = from.format == to.format &&
                      std::equal(from.table, from.table + tableEntries, to.table);
    // Same format with the same table: the native values already mean the same thing in `to`, so
    // `v` is left as it is.
    if (same) return;
    gdi::detail::NativeToRgb(from, v, n, 0, 0xFFFFFF);
    for (int i = 0; i < n; ++i) {
        // Anything above the low 24 bits of the converted value is dropped before the nearest
        // value is chosen.
        const std::uint32_t rgb = v[i] & 0xFFFFFFu;
        switch (to.format) {
            case PixelFormat::Mono:
                // A monochrome destination stores all ones or all zeros, depending on which of
                // white and black is nearer.
                v[i] = gdi::detail::NearerWhite(rgb) ? 0xFFFFFFFFu : 0u;
                break;
            case PixelFormat::Rgb32:
            case PixelFormat::Bgr24:
                v[i] = rgb;
                break;
            case PixelFormat::Bits16:
                v[i] = gdi::detail::RgbToNearestNative(to, rgb);
                break;
            default:
                // Indexed destinations take the nearest table entry through the cache that the
                // caller reset to `to`'s table.
                v[i] = cache.Get(rgb);
                break;
        }
    }
}

}  // namespace

// It works in two modes. With biBitCount 0 it only fills the header from the bitmap. Otherwise it
// fills the colour table for the requested format and, when `bits` is given, copies up to
// `scanLines` rows from `startScan` on, converted to that format.
int GetDIBits(HDC hdc, HBITMAP bmp, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
              UINT usage) {
    (void)hdc;
    (void)usage;
    Bitmap* b = gdi::detail::LookupBitmap(bmp);
    if (!b || !info || !b->HasPixels()) return 0;
    const Surface& s = b->Pixels();
    BITMAPINFOHEADER& h = info->bmiHeader;
    // Query mode: nothing is read from the caller's header, and the bitmap's pixels are not
    // touched.
    if (h.biBitCount == 0) {
        h.biWidth = s.width;
        // A DIB whose rows go down in memory is reported top-down (negative height); anything else
        // is reported bottom-up.
        h.biHeight = (b->dib && s.stride > 0) ? -s.height : s.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(b->bitsPixel);
        h.biCompression = BI_RGB;
        // Padded rows times height: width 10 at 24 bits is (240 + 31) / 32 * 4 = 32 bytes a row,
        // so 5 rows give 160.
        h.biSizeImage = static_cast<DWORD>((static_cast<std::size_t>(s.width) * b->bitsPixel + 31) /
                                           32 * 4 * s.height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        if (gdi::detail::HasMasks(s.format) &&
            !std::equal(s.table, s.table + 3, gdi::detail::kMasks555)) {
            // Masks other than five bits a channel are part of the layout.
            h.biCompression = BI_BITFIELDS;
            auto* masks = reinterpret_cast<DWORD*>(info->bmiColors);
            for (int k = 0; k < 3; ++k) masks[k] = s.table[k];
        }
        return s.height;
    }
    DibLayout l;
    // The layout is read without a table, because the table is produced here, not taken from the
    // caller.
    if (!ReadLayout(info, false, DIB_RGB_COLORS, 0, &l)) return 0;
    h.biSizeImage = static_cast<DWORD>(l.stride * l.height);
    if (h.biCompression == BI_BITFIELDS && h.biBitCount == 16) {
        // The caller's masks say how to lay the pixels out; hand them back.
        auto* masks = reinterpret_cast<DWORD*>(info->bmiColors);
        for (int k = 0; k < 3; ++k) masks[k] = l.table[k];
    }
    if (gdi::detail::IsIndexed(l.format)) {
        // For indexed output the table handed out is also the one rows are matched against, so
        // written indices agree with the written colours.
        l.colors = OutputTable(*b, l.format, h.biBitCount, l.table);
        for (int i = 0; i < l.colors; ++i) {
            info->bmiColors[i].rgbRed = static_cast<BYTE>(l.table[i] >> 16);
            info->bmiColors[i].rgbGreen = static_cast<BYTE>(l.table[i] >> 8);
            info->bmiColors[i].rgbBlue = static_cast<BYTE>(l.table[i]);
            info->bmiColors[i].rgbReserved = 0;
        }
        // 0 means a full table of 1 << bits entries.
        h.biClrUsed = 0;
    }
    // With no buffer the call still fills the header and table, and reports the full height.
    if (!bits) return l.height;
    if (startScan >= static_cast<UINT>(l.height)) return 0;
    // Rows past the end are cut off: height 10, startScan 8 and scanLines 5 copy 2 rows.
    const int lines = static_cast<int>(std::min<UINT>(scanLines, l.height - startScan));
    gdi::detail::NearestCache cache;
    if (gdi::detail::IsIndexed(l.format))
        cache.Reset(l.table, l.colors, l.format != PixelFormat::Index1);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(l.width));
    for (int k = 0; k < lines; ++k) {
        const int r = static_cast<int>(startScan) + k;  // DIB row: from the bottom when bottom-up
        // With bottom-up output, buffer row 0 is the bitmap's last row: height 100 and r = 0 give
        // y = 99.
        const int y = l.bottomUp ? l.height - 1 - r : r;
        void* out = static_cast<std::uint8_t*>(bits) + l.stride * static_cast<std::size_t>(k);
        const Surface dst = RowSurface(l, out);
        // The row is zeroed first, so rows outside the bitmap and columns past its width are
        // written as value 0.
        std::fill(row.begin(), row.end(), 0u);
        const int n = std::min(l.width, s.width);
        if (y >= 0 && y < s.height) {
            gdi::detail::FetchRow(s, 0, y, n, row.data());
            ConvertRow(s, dst, row.data(), n, cache);
        }
        // The whole output row is stored, padding pixels included, so every requested row of
        // `bits` is written.
        gdi::detail::StoreRow(dst, 0, 0, l.width, row.data());
    }
    return lines;
}

// Writes rows from the caller's buffer into the bitmap, converted into the bitmap's own format.
// The colour table comes from the info, or from the DC's palette with DIB_PAL_COLORS.
int SetDIBits(HDC hdc, HBITMAP bmp, UINT startScan, UINT scanLines, const void* bits,
              const BITMAPINFO* info, UINT usage) {
    Bitmap* b = gdi::detail::LookupBitmap(bmp);
    DibLayout l;
    if (!b || !bits || !b->HasPixels() || !ReadLayout(info, true, usage, hdc, &l)) return 0;
    const Surface& s = b->Pixels();
    if (startScan >= static_cast<UINT>(l.height)) return 0;
    // The return value counts every row in range, including rows skipped below because they fall
    // outside the bitmap.
    const int lines = static_cast<int>(std::min<UINT>(scanLines, l.height - startScan));
    gdi::detail::NearestCache cache;
    // The cache matches colours to the bitmap's own table, since ConvertRow writes the bitmap's
    // values here.
    if (gdi::detail::IsIndexed(s.format))
        cache.Reset(s.table, s.tableSize, s.format != PixelFormat::Index1);
    // Only the columns both widths share are copied; the rest of each bitmap row is left as it
    // was.
    const int n = std::min(l.width, s.width);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(n));
    for (int k = 0; k < lines; ++k) {
        const int r = static_cast<int>(startScan) + k;
        const int y = l.bottomUp ? l.height - 1 - r : r;
        if (y < 0 || y >= s.height) continue;
        const Surface src = RowSurface(
            l, static_cast<const std::uint8_t*>(bits) + l.stride * static_cast<std::size_t>(k));
        gdi::detail::FetchRow(src, 0, 0, n, row.data());
        ConvertRow(src, s, row.data(), n, cache);
        gdi::detail::StoreRow(s, 0, y, n, row.data());
    }
    return lines;
}

// Draws part of a caller's DIB onto the DC through a rop, scaled from the source rectangle to the
// destination rectangle. A negative width or height in either rectangle mirrors the image on that
// axis.
int StretchDIBits(HDC hdc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                  int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    gdi::detail::DeviceContext* dc = nullptr;
    Bitmap* target = gdi::detail::DCTarget(hdc, &dc);
    DibLayout l;
    if (!target || !bits || !ReadLayout(info, true, usage, hdc, &l)) return 0;
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) return 0;
    // The lines copied, negative when the source is read upside down.
    const int lines = hSrc;
    Surface src;
    src.format = l.format;
    src.width = l.width;
    src.height = l.height;
    auto* base = static_cast<std::uint8_t*>(const_cast<void*>(bits));
    // The surface is laid over the caller's buffer: for bottom-up data `top` points at the last
    // row in memory and the stride is negative, so surface row 0 is always the image's top.
    if (l.bottomUp) {
        src.top = base + l.stride * static_cast<std::size_t>(l.height - 1);
        src.stride = -static_cast<std::ptrdiff_t>(l.stride);
    } else {
        src.top = base;
        src.stride = static_cast<std::ptrdiff_t>(l.stride);
    }
    src.table = l.table;
    src.tableSize = l.colors;

    bool mirrorX = false, mirrorY = false;
    // Normalised in 64 bits; what leaves the range of an int draws nothing.
    auto normalise = [](int& pos, int& size, bool& mirror) {
        // A negative size covers the pixels from pos back: pos 10, size -4 becomes pos 7, size 4.
        // Each flip toggles the mirror, so negative sizes on both rectangles cancel out.
        if (size < 0) {
            const std::int64_t start = std::int64_t{pos} + size + 1;
            if (size == INT32_MIN || start < INT32_MIN) return false;
            pos = static_cast<int>(start);
            size = -size;
            mirror = !mirror;
        }
        return true;
    };
    if (!normalise(xDest, wDest, mirrorX) || !normalise(yDest, hDest, mirrorY) ||
        !normalise(xSrc, wSrc, mirrorX) || !normalise(ySrc, hSrc, mirrorY))
        return 0;
    // Source rows of a bottom-up DIB count from its bottom edge.
    if (l.bottomUp)
        ySrc = gdi::detail::SaturateCoord(std::int64_t{l.height} - ySrc - std::int64_t{hSrc});

    gdi::detail::BlitOp op = gdi::detail::DcBlit(*dc);
    // Only the destination is mapped through the DC's coordinates; source coordinates are pixels
    // of the DIB.
    op.dx = dc->DeviceX(xDest);
    op.dy = dc->DeviceY(yDest);
    op.dw = wDest;
    op.dh = hDest;
    op.src = &src;
    op.sx = xSrc;
    op.sy = ySrc;
    op.sw = wSrc;
    op.sh = hSrc;
    op.mirrorX = mirrorX;
    op.mirrorY = mirrorY;
    op.rop = gdi::detail::RopTable(rop);
    op.monoRule = gdi::detail::MonoRule::Nearest;
    gdi::detail::Pattern pattern;
    if (gdi::detail::RopUsesPattern(op.rop)) {
        const gdi::detail::Brush* brush = gdi::detail::LookupBrush(dc->st.brush);
        if (brush && gdi::detail::MakePattern(*dc, *brush, target->Shape(), &pattern)) {
            op.pattern = &pattern;
        }
        // A rop that needs a pattern when no pattern can be made draws nothing, yet still reports
        // the lines.
        if (!op.pattern) return lines;
    }
    gdi::detail::Blit(op);
    return lines;
}

}  // namespace win
