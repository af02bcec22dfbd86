// A new bitmap reads black whatever touches it first. The engine writes that black only when
// the pixels are first used, and not at all when a blit overwrites every pixel first, so each
// kind of first touch is tried here on memory that a freed bitmap left full of other bytes,
// and compared with the same touch on a bitmap painted black beforehand.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "BufferPool.h"
#include "GdiTestSupport.h"
#include "TextBackend.h"
#include "gdi/GdiPlatform.h"

namespace gditest {
namespace {

using NewBitmapTest = GdiTest;

constexpr int kW = 37, kH = 13;  // sizes no other test uses, so the pool's buffer is ours
// Also the background colour that BlitFrom gives its sources.
constexpr COLORREF kInk = RGB(200, 120, 40);

// Frees a w x h bitmap whose memory holds no zero byte, so the next bitmap of that size gets
// it back from the pool dirty.
void LeaveDirtyMemory(int w, int h, bool mono) {
    // Monochrome rows are padded to 16-bit words. For 37 pixels that is (37 + 15) / 16 = 3 words,
    // or 6 bytes a row, and 78 bytes for 13 rows. Colour uses 4 bytes a pixel, so 37 * 13 * 4 =
    // 1924 bytes.
    const std::size_t bytes = mono ? static_cast<std::size_t>((w + 15) / 16 * 2) * h
                                   : static_cast<std::size_t>(w) * h * 4;
    const std::vector<std::uint8_t> junk(bytes, mono ? 0xFF : 0xA5);
    // The bitmap is freed at once, so its buffer goes back to the pool still holding the junk
    // bytes.
    DeleteObject(CreateBitmap(w, h, 1, mono ? 1 : 32, junk.data()));
}

// A bitmap as CreateCompatibleBitmap or CreateBitmap make it, on dirty memory.
HBITMAP NewBitmap(bool mono) {
    LeaveDirtyMemory(kW, kH, mono);
    // The size must match LeaveDirtyMemory's, or the pool would not hand that dirty buffer back.
    if (mono) return CreateBitmap(kW, kH, 1, 1, nullptr);
    const HDC screen = GetDC(0);
    const HBITMAP b = CreateCompatibleBitmap(screen, kW, kH);
    // Only the bitmap's format is taken from the screen DC, so the DC is released straight away.
    ReleaseDC(0, screen);
    return b;
}

// A source with varied pixels, a third of them kInk (the background colour of the blits, so
// that colour to monochrome gives both values).
HBITMAP Picture(int w, int h, bool mono = false) {
    if (mono) {
        std::vector<std::uint8_t> bits(static_cast<std::size_t>((w + 15) / 16 * 2) * h);
        // i * 37, cut to a byte, gives a pattern of varied bits in the monochrome case.
        for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 37);
        return CreateBitmap(w, h, 1, 1, bits.data());
    }
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    // Each pixel whose index is a multiple of 3 is kInk, written as 0xRRGGBB. The others vary with
    // i % 71.
    for (int i = 0; i < w * h; ++i) px[i] = i % 3 ? 0x10203u * (i % 71) : 0xC87828u;
    return CreateBitmap(w, h, 1, 32, px.data());
}

HICON SmallIcon() {
    // Both MemDCs are gone once this returns; the icon keeps its own copies.
    MemDC mask(MonoFromRows({"1100", "0011", "1010"}));
    MemDC image(4, 3, kInk);
    ICONINFO ii;
    ii.fIcon = TRUE;
    ii.hbmMask = mask.bitmap();
    ii.hbmColor = image.bitmap();
    return CreateIconIndirect(&ii);
}

// Only the pixels are wanted, so the width and height it reports are dropped.
std::vector<std::uint32_t> ReadAll(HBITMAP b) {
    std::vector<std::uint32_t> rgb;
    int w = 0, h = 0;
    gdi::ReadBitmapRgb(b, &rgb, &w, &h);
    return rgb;
}

// A first touch: it draws on or reads the new bitmap (selected into `dc`) and returns what it
// read; the bitmap's pixels afterwards are compared as well.
struct Touch {
    const char* name;
    // Returns the values the touch read, or nothing if it only draws.
    std::function<std::vector<std::uint32_t>(HDC dc, HBITMAP bmp)> run;
};

std::vector<std::uint32_t> None() {
    return {};
}

std::vector<std::uint32_t> BlitFrom(HDC dc, int x, int y, int w, int h, int sw, int sh, DWORD rop,
                                    bool stretch = false, bool monoSource = false) {
    MemDC src(Picture(sw, sh, monoSource));
    // In a colour-to-monochrome blit, source pixels equal to the source's background colour become
    // 1 and all others 0. With kInk on a third of the pixels, both values appear.
    SetBkColor(src.dc(), kInk);
    SetTextColor(dc, RGB(1, 2, 3));  // monochrome sources draw in these on colour
    SetBkColor(dc, RGB(250, 251, 252));
    if (stretch) {
        StretchBlt(dc, x, y, w, h, src.dc(), 0, 0, sw, sh, rop);
    } else {
        BitBlt(dc, x, y, w, h, src.dc(), 0, 0, rop);
    }
    // Nothing is read here; the comparison relies on the pixels read back afterwards.
    return None();
}

std::vector<std::uint32_t> Fill(HDC dc, int x, int y, int w, int h, DWORD rop) {
    const HBRUSH brush = CreateSolidBrush(kInk);
    const HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, x, y, w, h, rop);
    // The brush is selected out before it is deleted, because the DC would otherwise still hold
    // it.
    SelectObject(dc, old);
    DeleteObject(brush);
    return None();
}

const std::vector<Touch>& Touches() {
    // Built once and shared by every run.
    static const std::vector<Touch> touches = {
        {"GetPixel",
         [](HDC dc, HBITMAP) { return std::vector<std::uint32_t>{GetPixel(dc, 5, 7)}; }},
        {"SetPixel",
         [](HDC dc, HBITMAP) {
             SetPixel(dc, 3, 4, kInk);
             return None();
         }},
        {"ReadBitmapRgb", [](HDC, HBITMAP b) { return ReadAll(b); }},
        {"GetPixelView",
         [](HDC, HBITMAP b) {
             gdi::PixelView v;
             std::vector<std::uint32_t> seen;
             if (gdi::GetPixelView(b, &v)) {
                 for (int y = 0; y < v.height; ++y)
                     for (int x = 0; x < v.width; ++x) seen.push_back(v.pixels[y * v.stride + x]);
             }
             return seen;
         }},
        {"GetDIBits",
         [](HDC dc, HBITMAP b) {
             BITMAPINFO info{};
             info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             info.bmiHeader.biWidth = kW;
             // A negative height asks for top-down rows.
             info.bmiHeader.biHeight = -kH;
             info.bmiHeader.biPlanes = 1;
             info.bmiHeader.biBitCount = 32;
             // Prefilled with a value other than black, so any row GetDIBits leaves unwritten
             // shows up as a difference.
             std::vector<std::uint32_t> bits(kW * kH, 0x77777777u);
             GetDIBits(dc, b, 0, kH, bits.data(), &info, DIB_RGB_COLORS);
             return bits;
         }},
        {"SetDIBits into one row",
         [](HDC dc, HBITMAP b) {
             BITMAPINFO info{};
             info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             info.bmiHeader.biWidth = kW;
             info.bmiHeader.biHeight = -1;
             info.bmiHeader.biPlanes = 1;
             info.bmiHeader.biBitCount = 32;
             // One kInk row. Every other row must still read black afterwards.
             const std::vector<std::uint32_t> row(kW, 0xC87828);
             SetDIBits(dc, b, 0, 1, row.data(), &info, DIB_RGB_COLORS);
             return None();
         }},
        {"pattern brush made from it",
         [](HDC, HBITMAP b) {
             // FillRect tiles the new bitmap over all of `out`, so any junk in it would come
             // through.
             MemDC out(kW, kH, RGB(255, 255, 255));
             const HBRUSH brush = CreatePatternBrush(b);
             const RECT r{0, 0, kW, kH};
             FillRect(out.dc(), &r, brush);
             DeleteObject(brush);
             return ReadAll(out.bitmap());
         }},
        {"source of a blit",
         [](HDC dc, HBITMAP) {
             MemDC out(kW, kH, RGB(255, 255, 255));
             BitBlt(out.dc(), 0, 0, kW, kH, dc, 0, 0, SRCCOPY);
             return ReadAll(out.bitmap());
         }},
        {"blit within itself",
         [](HDC dc, HBITMAP) {
             // The source and destination overlap, so the blit reads pixels it has not yet cleared
             // or written.
             BitBlt(dc, 5, 1, 20, 6, dc, 0, 0, SRCCOPY);
             return None();
         }},
        {"copy into a part",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 2, 3, 20, 6, 20, 6, SRCCOPY); }},
        {"copy over all from a smaller source",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 0, 0, kW, kH, kW - 4, kH - 3, SRCCOPY); }},
        {"copy over all, off by one",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 1, 0, kW, kH, kW, kH, SRCCOPY); }},
        {"copy over all through a clip",
         [](HDC dc, HBITMAP) {
             // The clip limits the write to 20 x 9, so the rest of the bitmap is never
             // overwritten.
             IntersectClipRect(dc, 0, 0, 20, 9);
             return BlitFrom(dc, 0, 0, kW, kH, kW, kH, SRCCOPY);
         }},
        {"copy over all, moved by the viewport",
         [](HDC dc, HBITMAP) {
             // The viewport shifts the blit by (2, 1), leaving the first two columns and the top
             // row unwritten.
             SetViewportOrgEx(dc, 2, 1, nullptr);
             return BlitFrom(dc, 0, 0, kW, kH, kW, kH, SRCCOPY);
         }},
        {"copy over all",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 0, 0, kW, kH, kW, kH, SRCCOPY); }},
        {"copy over more than all",
         [](HDC dc, HBITMAP) {
             // This rectangle covers the whole bitmap and spills past it on every side.
             return BlitFrom(dc, -2, -1, kW + 5, kH + 4, kW + 5, kH + 4, SRCCOPY);
         }},
        {"copy over all from monochrome",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 0, 0, kW, kH, kW, kH, SRCCOPY, false, true); }},
        {"AND over all from monochrome",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 0, 0, kW, kH, kW, kH, SRCAND, false, true); }},
        {"AND NOT over all from monochrome",
         [](HDC dc, HBITMAP) {
             // This raster operation, like AND, combines the source with the destination, so the
             // result depends on the starting pixels.
             return BlitFrom(dc, 0, 0, kW, kH, kW, kH, 0x00220326, false, true);
         }},
        {"OR over all",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 0, 0, kW, kH, kW, kH, SRCPAINT); }},
        {"XOR over all",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 0, 0, kW, kH, kW, kH, SRCINVERT); }},
        {"stretch over all",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 0, 0, kW, kH, 10, 4, SRCCOPY, true); }},
        {"stretch over all from a source half outside",
         [](HDC dc, HBITMAP) {
             MemDC src(Picture(kW, kH));
             // The source rectangle is twice the source bitmap's size on each axis, so half of it
             // lies outside.
             StretchBlt(dc, 0, 0, kW, kH, src.dc(), 0, 0, 2 * kW, 2 * kH, SRCCOPY);
             return None();
         }},
        {"stretch into a part",
         [](HDC dc, HBITMAP) { return BlitFrom(dc, 3, 2, 20, 8, 10, 4, SRCCOPY, true); }},
        {"pattern over all", [](HDC dc, HBITMAP) { return Fill(dc, 0, 0, kW, kH, PATCOPY); }},
        {"pattern into a part", [](HDC dc, HBITMAP) { return Fill(dc, 4, 4, 9, 3, PATCOPY); }},
        {"invert over all", [](HDC dc, HBITMAP) { return Fill(dc, 0, 0, kW, kH, DSTINVERT); }},
        {"pattern XOR over all", [](HDC dc, HBITMAP) { return Fill(dc, 0, 0, kW, kH, PATINVERT); }},
        {"FillRect",
         [](HDC dc, HBITMAP) {
             const RECT r{1, 1, 9, 5};
             FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
             return None();
         }},
        {"Rectangle",
         [](HDC dc, HBITMAP) {
             Rectangle(dc, 2, 2, 12, 9);
             return None();
         }},
        {"LineTo",
         [](HDC dc, HBITMAP) {
             const HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 30, 11);
             // R2_NOT inverts whatever lies under the second line, so its result depends on the
             // starting black.
             SetROP2(dc, R2_NOT);
             LineTo(dc, 0, 12);
             SelectObject(dc, old);
             return None();
         }},
        {"icon",
         [](HDC dc, HBITMAP) {
             const HICON icon = SmallIcon();
             DrawIconEx(dc, 3, 2, icon, 0, 0, 0, 0, DI_NORMAL);
             DestroyIcon(icon);
             return None();
         }},
        {"text coverage",
         [](HDC dc, HBITMAP) {
             const std::uint8_t coverage[2 * 3] = {255, 128, 0, 40, 200, 255};
             gdi::detail::DrawCoverage(dc, 4, 5, coverage, 3, 2, 3, kInk);
             return None();
         }},
        {"StretchDIBits into a part",
         [](HDC dc, HBITMAP) {
             BITMAPINFO info{};
             info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             info.bmiHeader.biWidth = 2;
             // A positive height means bottom-up rows. The 2 x 2 image is stretched to 6 x 4 at
             // (1, 1).
             info.bmiHeader.biHeight = 2;
             info.bmiHeader.biPlanes = 1;
             info.bmiHeader.biBitCount = 32;
             const std::uint32_t px[4] = {0xFFFFFF, 0x102030, 0xC87828, 0xFFFFFF};
             StretchDIBits(dc, 1, 1, 6, 4, 0, 0, 2, 2, px, &info, DIB_RGB_COLORS, SRCCOPY);
             return None();
         }},
        {"icon made from it",
         [](HDC, HBITMAP b) {
             ICONINFO ii;
             ii.fIcon = TRUE;
             // The new bitmap serves as the mask of a monochrome icon, so the icon reads its
             // pixels.
             ii.hbmMask = b;
             ii.hbmColor = 0;
             const HICON icon = CreateIconIndirect(&ii);
             std::vector<std::uint32_t> argb;
             int w = 0, h = 0;
             // The hot spot is not needed, so nullptr is passed.
             gdi::ReadIconArgb(icon, &argb, &w, &h, nullptr);
             DestroyIcon(icon);
             return argb;
         }},
    };
    return touches;
}

// The touch on a bitmap painted black first, the way a bitmap was black before laziness.
std::vector<std::uint32_t> OnBlack(const Touch& t, bool mono) {
    MemDC m(NewBitmap(mono));
    // Painting every pixel first gives the black result that OnNew must match.
    PatBlt(m.dc(), 0, 0, kW, kH, BLACKNESS);
    std::vector<std::uint32_t> seen = t.run(m.dc(), m.bitmap());
    const std::vector<std::uint32_t> after = ReadAll(m.bitmap());
    // Values read during the touch come first, then every pixel of the bitmap afterwards.
    seen.insert(seen.end(), after.begin(), after.end());
    return seen;
}

std::vector<std::uint32_t> OnNew(const Touch& t, bool mono) {
    MemDC m(NewBitmap(mono));
    std::vector<std::uint32_t> seen = t.run(m.dc(), m.bitmap());
    const std::vector<std::uint32_t> after = ReadAll(m.bitmap());
    seen.insert(seen.end(), after.begin(), after.end());
    return seen;
}

TEST_F(NewBitmapTest, ThePoolHandsBackDirtyMemory) {
    // Otherwise the comparisons below would prove nothing.
    LeaveDirtyMemory(kW, kH, false);
    const std::size_t bytes = static_cast<std::size_t>(kW) * kH * 4;
    // Asking for the same byte count that LeaveDirtyMemory just freed gets that buffer back, still
    // holding 0xA5 at both ends.
    std::uint8_t* p = gdi::detail::BufferPool::AcquireUncleared(bytes);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0xA5);
    EXPECT_EQ(p[bytes - 1], 0xA5);
    // Returned to the pool so that later bitmaps of this size can reuse it.
    gdi::detail::BufferPool::Release(p, bytes);
}

TEST_F(NewBitmapTest, EveryFirstTouchSeesBlack) {
    for (bool mono : {false, true}) {
        for (const Touch& t : Touches()) {
            // OnBlack and OnNew each call NewBitmap, so each one starts on freshly dirtied memory.
            const std::vector<std::uint32_t> expected = OnBlack(t, mono);
            EXPECT_EQ(OnNew(t, mono), expected) << t.name << (mono ? " (monochrome)" : "");
        }
    }
}

TEST_F(NewBitmapTest, NewBitmapsAreBlackWhenRead) {
    for (bool mono : {false, true}) {
        MemDC m(NewBitmap(mono));
        EXPECT_EQ(GetPixel(m.dc(), kW - 1, kH - 1), 0u) << mono;
        EXPECT_EQ(ReadAll(m.bitmap()), std::vector<std::uint32_t>(kW * kH, 0u)) << mono;
    }
    // A bitmap made compatible with a monochrome memory DC is monochrome, and black too.
    LeaveDirtyMemory(kW, kH, true);
    const HDC memory = CreateCompatibleDC(0);
    // A memory DC made from 0 holds a 1 x 1 monochrome bitmap, so a bitmap made compatible with it
    // is monochrome.
    MemDC m(CreateCompatibleBitmap(memory, kW, kH));
    DeleteDC(memory);
    EXPECT_EQ(m.Pixels(), std::vector<COLORREF>(kW * kH, 0u));
}

std::string FileBytes(const std::string& path) {
    std::string bytes;
    // A file that cannot be opened gives an empty string. The check that `written` is not empty
    // stops two empty strings from passing as equal.
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
    }
    return bytes;
}

TEST_F(NewBitmapTest, SavedAsPngItIsBlack) {
    // The process id in the name keeps test runs that happen at the same time from sharing files.
    const std::string base =
        (std::filesystem::temp_directory_path() / ("lq_new_bitmap_" + std::to_string(::getpid())))
            .string();
    const std::string fresh = base + "_new.png", black = base + "_black.png";
    {
        MemDC m(NewBitmap(false));
        ASSERT_TRUE(gdi::SaveBitmapPng(m.bitmap(), fresh.c_str()));  // its first touch
    }
    {
        MemDC m(NewBitmap(false));
        PatBlt(m.dc(), 0, 0, kW, kH, BLACKNESS);
        ASSERT_TRUE(gdi::SaveBitmapPng(m.bitmap(), black.c_str()));
    }
    const std::string written = FileBytes(fresh);
    EXPECT_FALSE(written.empty());
    // The two files must match byte for byte.
    EXPECT_EQ(written, FileBytes(black));
    std::remove(fresh.c_str());
    std::remove(black.c_str());
}

TEST_F(NewBitmapTest, DibSectionBitsAreZeroAtOnce) {
    // The caller holds the bits from the start, so they cannot wait for a first touch: a DIB
    // section and a bitmap made compatible with a DC holding one are cleared when made.
    LeaveDirtyMemory(kW, kH, false);
    void* bits = nullptr;
    // The negative height makes a top-down section, and `bits` receives the pointer to its pixels.
    MemDC dib(MakeDib(kW, -kH, 32, {}, &bits));
    ASSERT_NE(bits, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    // Every byte must be zero, which is 37 * 13 * 4 = 1924 zeros.
    EXPECT_EQ(std::count(bytes, bytes + kW * kH * 4, 0), kW * kH * 4);

    LeaveDirtyMemory(kW, kH, false);
    // Made compatible with a DC holding a DIB section, this bitmap exposes bmBits, so its memory
    // must be cleared when it is made.
    MemDC compatible(CreateCompatibleBitmap(dib.dc(), kW, kH));
    BITMAP bm;
    ASSERT_EQ(GetObjectA(compatible.bitmap(), sizeof bm, &bm), static_cast<int>(sizeof bm));
    ASSERT_NE(bm.bmBits, nullptr);
    bytes = static_cast<const std::uint8_t*>(bm.bmBits);
    EXPECT_EQ(std::count(bytes, bytes + kW * kH * 4, 0), kW * kH * 4);
}

}  // namespace
}  // namespace gditest
