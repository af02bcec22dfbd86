// The raster engine under a sequence of drawing calls with sizes and coordinates the fuzzer
// picks, biased to the ends of the int range and the engine's own limits. Every call must
// return; the blitter's buffers must stay the size of what can be seen, and every object made
// is deleted by the end.
//
// Input: byte 0 picks the destination's format; then ops, each an opcode byte followed by its
// arguments. A number is one byte: below 128 a small coordinate (byte - 32), then an entry of
// kEdges, and 0xFF takes the next four bytes as a little-endian int. Missing bytes read as 0.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Blitter.h"
#include "gdi/Gdi.h"

namespace {

using namespace win;

constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kMax = std::numeric_limits<int>::max();

// Int maps bytes 128 to 153 onto these 26 entries in order: byte 128 gives 0 and byte 137 gives
// kMin.
constexpr int kEdges[] = {0,          1,           -1,          2,           1 << 30,
                          -(1 << 30), (1 << 30) - 1, -(1 << 30) - 1, kMax,       kMin,
                          kMin + 1,   kMax - 1,    32767,       32768,       -32768,
                          65535,      1 << 24,     -(1 << 24),  1 << 16,     1000000,
                          1024,       1025,        -1025,       4096,        kMax / 2,
                          kMin / 2};

// Scratch a blit onto a 64 x 48 surface may need, with room to spare; a stretch that mapped
// every requested column would need gigabytes.
constexpr std::size_t kScratchLimit = 64u << 20;

// Reads the fuzzer's input front to back. Past the end, every read yields 0, so an op cut short
// still runs with zero arguments and never reads out of bounds.
class Reader {
  public:
    Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // Only the main loop asks this; inside an op, reads past the end quietly become zeros.
    bool More() const { return pos_ < size_; }
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // A number costs one byte unless it takes the raw form, which costs five.
    int Int() {
        const std::uint8_t k = Byte();
        // Byte 5 gives -27 and byte 127 gives 95, so the common case stays near the 64 x 48
        // target.
        if (k < 128) return static_cast<int>(k) - 32;
        // The unsigned subtraction keeps this branch to k from 128 to 153.
        if (k - 128u < std::size(kEdges)) return kEdges[k - 128];
        // Every byte from 154 up takes the next four bytes, low byte first. For example, 200
        // followed by 01 02 00 00 gives 0x0201, which is 513.
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return static_cast<int>(v);
    }
    // The length byte is taken modulo 48, so a string holds 0 to 47 arbitrary bytes, NULs
    // included. Its size is passed explicitly where it is drawn.
    std::string Text() {
        const std::size_t n = Byte() % 48;
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(Byte()));
        return s;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The fixed raster operations a blit can pick; Rop takes one byte modulo their count of 13.
constexpr DWORD kRops[] = {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, MERGECOPY,
                           PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, 0x00B8074A};

DWORD Rop(Reader& in) {
    return kRops[in.Byte() % std::size(kRops)];
}

// A DIB of the given layout filled from a byte, with a grey-ramp colour table.
struct Dib {
    BITMAPINFO info{};
    std::vector<std::uint8_t> bits;
};

// Width and height each run from 1 to 16, and an odd byte makes the rows top-down through a
// negative height. The bit depth is one of six. All 256 colour-table entries are written whatever
// the depth, and every pixel byte gets the same value.
void MakeDib(Reader& in, Dib* d) {
    static constexpr WORD kBits[] = {1, 4, 8, 16, 24, 32};
    BITMAPINFOHEADER& h = d->info.bmiHeader;
    h.biSize = sizeof h;
    h.biWidth = 1 + in.Byte() % 16;
    const int rows = 1 + in.Byte() % 16;
    h.biHeight = in.Byte() & 1 ? -rows : rows;
    h.biPlanes = 1;
    h.biBitCount = kBits[in.Byte() % std::size(kBits)];
    h.biCompression = BI_RGB;
    for (int i = 0; i < 256; ++i) {
        d->info.bmiColors[i] = {static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7), 0};
    }
    // Rows are padded to whole 32-bit words. Width 5 at 4 bits is 20 bits, rounded up to 4 bytes;
    // width 16 at 24 bits is 384 bits, or 48 bytes.
    const std::size_t stride = (static_cast<std::size_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    d->bits.assign(stride * rows, in.Byte());
}

// Run after every op, so the abort names the op that grew the blitter's scratch past 64 MiB.
void Check() {
    if (gdi::detail::ScratchBytes() > kScratchLimit) std::abort();
}

}  // namespace

// Fontconfig's configuration parser leaves a block unreachable while the font cache lives;
// the cache gives it back at exit, after the fuzzer's leak checks between inputs.
extern "C" const char* __lsan_default_suppressions() {
    // Matches any leak whose stack passes through that library.
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    // The snapshot is taken before anything is created. The inner scope ends only after every
    // object made here is deleted, so the comparison at the end sees only what leaked.
    const gdi::LiveCounts before = gdi::Live();
    {
        const HDC dst = CreateCompatibleDC(0);
        const HDC src = CreateCompatibleDC(0);
        HBITMAP target = 0;
        // The first byte picks the destination surface: a bitmap compatible with the memory DC, a
        // one-bit bitmap, or a DIB section.
        switch (in.Byte() % 3) {
            case 0:
                target = CreateCompatibleBitmap(dst, 64, 48);
                break;
            case 1:
                target = CreateBitmap(64, 48, 1, 1, nullptr);
                break;
            default: {
                Dib d;
                MakeDib(in, &d);
                // The fuzzer's own width and height are overwritten, so this target is always 64 x
                // 48. It is always bottom-up, since the height is set positive whatever MakeDib
                // chose.
                d.info.bmiHeader.biWidth = 64;
                d.info.bmiHeader.biHeight = 48;
                target = CreateDIBSection(dst, &d.info, DIB_RGB_COLORS, nullptr, 0, 0);
                break;
            }
        }
        // A fixed 16 x 16 source, also the icon's colour and the pattern brush's bitmap, so it
        // must outlive both.
        const HBITMAP source = CreateCompatibleBitmap(dst, 16, 16);
        const HGDIOBJ oldTarget = SelectObject(dst, target);
        const HGDIOBJ oldSource = SelectObject(src, source);
        // The gradient gives every source pixel a different colour, so raster operations and
        // stretches act on varied data.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) SetPixelV(src, x, y, RGB(x * 16, y * 16, x ^ y));
        // The DC's own pen, brush and font are kept to be reselected before the fuzzer's objects
        // are deleted, so none is deleted while still selected.
        const HGDIOBJ oldPen = GetCurrentObject(dst, OBJ_PEN);
        const HGDIOBJ oldBrush = GetCurrentObject(dst, OBJ_BRUSH);
        const HGDIOBJ oldFont = GetCurrentObject(dst, OBJ_FONT);
        HPEN pen = 0;
        HBRUSH brush = 0;
        HFONT font = 0;
        // Stays 0 if icon creation fails; cleanup only destroys a nonzero handle.
        HICON icon = 0;
        {
            ICONINFO ii{};
            ii.hbmMask = CreateBitmap(4, 4, 1, 1, nullptr);
            ii.hbmColor = source;
            icon = CreateIconIndirect(&ii);
            // The mask is deleted right away, since CreateIconIndirect copies the bitmaps it is
            // given. The colour bitmap is left alone because source is still in use.
            DeleteObject(ii.hbmMask);
        }

        // Runs at most 64 ops per input and stops early once the input is used up, so one input
        // cannot run without bound.
        for (int steps = 0; in.More() && steps < 64; ++steps) {
            // Opcodes 0 to 22 have their own cases; 23 falls to the default.
            switch (in.Byte() % 24) {
                case 0: {
                    const int x = in.Int(), y = in.Int(), w = in.Int(), h = in.Int();
                    // An odd byte blits the destination onto itself, so source and destination
                    // overlap in the same surface.
                    BitBlt(dst, x, y, w, h, in.Byte() & 1 ? dst : src, in.Int(), in.Int(), Rop(in));
                    break;
                }
                case 1: {
                    const int x = in.Int(), y = in.Int(), w = in.Int(), h = in.Int();
                    const int xs = in.Int(), ys = in.Int(), ws = in.Int(), hs = in.Int();
                    // Source and destination sizes come independently from the edge values, so
                    // scaling ratios can be extreme. This is the case Check's scratch limit is
                    // meant for.
                    StretchBlt(dst, x, y, w, h, in.Byte() & 1 ? dst : src, xs, ys, ws, hs, Rop(in));
                    break;
                }
                case 2: {
                    Dib d;
                    // A fresh small DIB for each call, so its bits are always exactly as large as
                    // its header says.
                    MakeDib(in, &d);
                    const int x = in.Int(), y = in.Int(), w = in.Int(), h = in.Int();
                    const int xs = in.Int(), ys = in.Int(), ws = in.Int(), hs = in.Int();
                    StretchDIBits(dst, x, y, w, h, xs, ys, ws, hs, d.bits.data(), &d.info,
                                  DIB_RGB_COLORS, Rop(in));
                    break;
                }
                case 3: {
                    const int x = in.Int(), y = in.Int(), w = in.Int(), h = in.Int();
                    PatBlt(dst, x, y, w, h, Rop(in));
                    break;
                }
                case 4: {
                    const int l = in.Int(), t = in.Int(), r = in.Int(), b = in.Int();
                    Rectangle(dst, l, t, r, b);
                    break;
                }
                case 5: {
                    RECT r;
                    r.left = in.Int();
                    r.top = in.Int();
                    r.right = in.Int();
                    r.bottom = in.Int();
                    if (in.Byte() & 1) {
                        // Before any brush has been made, a system colour index plus one is passed
                        // in place of a brush handle, as FillRect accepts.
                        FillRect(dst, &r, brush ? brush : static_cast<HBRUSH>(COLOR_WINDOW + 1));
                    } else {
                        FrameRect(dst, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
                    }
                    break;
                }
                case 6: {
                    const int x0 = in.Int(), y0 = in.Int();
                    MoveToEx(dst, x0, y0, nullptr);
                    const int x1 = in.Int(), y1 = in.Int();
                    LineTo(dst, x1, y1);
                    break;
                }
                case 7: {
                    POINT pts[16];
                    // From 2 to 16 points, which always fits the array of 16.
                    const int n = 2 + in.Byte() % 15;
                    for (int i = 0; i < n; ++i) {
                        pts[i].x = in.Int();
                        pts[i].y = in.Int();
                    }
                    Polyline(dst, pts, n);
                    break;
                }
                case 8: {
                    // Styles 0 to 6, with a width from Int that may be zero, negative or huge.
                    const int style = in.Byte() % 7;
                    const HPEN p = CreatePen(style, in.Int(), RGB(in.Byte(), 0, 255));
                    // The new pen is selected before the previous one is deleted, so the DC never
                    // holds a deleted pen. A failed creation leaves the old pen in place.
                    if (p) {
                        SelectObject(dst, p);
                        if (pen) DeleteObject(pen);
                        pen = p;
                    }
                    break;
                }
                case 9: {
                    const int height = in.Int(), width = in.Int();
                    // Weights run from 0 to 1020 in steps of 4.
                    const int weight = in.Byte() * 4;
                    const HFONT f = CreateFontA(height, width, 0, 0, weight, in.Byte() & 1,
                                                in.Byte() & 1, in.Byte() & 1, ANSI_CHARSET, 0, 0,
                                                0, 0, in.Byte() & 1 ? "Arial" : "Courier New");
                    if (f) {
                        SelectObject(dst, f);
                        if (font) DeleteObject(font);
                        font = f;
                    }
                    break;
                }
                case 10: {
                    RECT r;
                    r.left = in.Int();
                    r.top = in.Int();
                    r.right = in.Int();
                    r.bottom = in.Int();
                    // Two bytes give the low 16 bits of the DrawText flags, so any combination of
                    // those flags can occur.
                    UINT format = in.Byte();
                    format |= static_cast<UINT>(in.Byte()) << 8;
                    std::string text = in.Text();
                    // Up to 255 × 64 = 16320 line breaks or tabs can be added, to stress line and
                    // tab layout.
                    if (in.Byte() & 1) text.append(in.Byte() * 64u, in.Byte() & 1 ? '\n' : '\t');
                    DrawTextA(dst, text.data(), static_cast<int>(text.size()), &r, format);
                    break;
                }
                case 11: {
                    const int x = in.Int(), y = in.Int();
                    const std::string text = in.Text();
                    TextOutA(dst, x, y, text.data(), static_cast<int>(text.size()));
                    SIZE s;
                    // The measured size is discarded; the call only runs the measuring path on the
                    // current font.
                    GetTextExtentPoint32A(dst, text.data(), static_cast<int>(text.size()), &s);
                    break;
                }
                case 12: {
                    const int x = in.Int(), y = in.Int();
                    // The origin persists across later ops, so it shifts every coordinate they
                    // pass, possibly to the ends of the int range.
                    SetViewportOrgEx(dst, x, y, nullptr);
                    break;
                }
                case 13: {
                    const int l = in.Int(), t = in.Int(), r = in.Int(), b = in.Int();
                    if (in.Byte() & 1) {
                        IntersectClipRect(dst, l, t, r, b);
                    } else {
                        ExcludeClipRect(dst, l, t, r, b);
                    }
                    break;
                }
                case 14: {
                    const int l = in.Int(), t = in.Int(), r = in.Int(), b = in.Int();
                    const HRGN a = CreateRectRgn(l, t, r, b);
                    const int l2 = in.Int(), t2 = in.Int(), r2 = in.Int(), b2 = in.Int();
                    const HRGN c = CreateRectRgn(l2, t2, r2, b2);
                    // Combine modes 1 to 5 span AND, OR, XOR, DIFF and COPY.
                    CombineRgn(a, a, c, 1 + in.Byte() % 5);
                    const int dx = in.Int(), dy = in.Int();
                    OffsetRgn(a, dx, dy);
                    RECT box;
                    GetRgnBox(a, &box);
                    if (in.Byte() & 1) {
                        // The clip keeps its own copy of the region, so both regions can be
                        // deleted right after.
                        ExtSelectClipRgn(dst, a, 1 + in.Byte() % 5);
                    } else {
                        FillRgn(dst, a, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
                    }
                    DeleteObject(a);
                    DeleteObject(c);
                    break;
                }
                case 15:
                    SelectClipRgn(dst, 0);
                    break;
                case 16: {
                    const int w = in.Int(), h = in.Int();
                    HBITMAP b = 0;
                    // A bitmap of the fuzzer's size is made and at once deleted without being
                    // selected, to test the size checks at creation.
                    switch (in.Byte() % 3) {
                        case 0:
                            b = CreateCompatibleBitmap(dst, w, h);
                            break;
                        case 1:
                            b = CreateBitmap(w, h, 1, in.Byte() & 1 ? 1 : 32, nullptr);
                            break;
                        default: {
                            Dib d;
                            MakeDib(in, &d);
                            d.info.bmiHeader.biWidth = w;
                            d.info.bmiHeader.biHeight = h;
                            b = CreateDIBSection(dst, &d.info, DIB_RGB_COLORS, nullptr, 0, 0);
                            break;
                        }
                    }
                    if (b) DeleteObject(b);
                    break;
                }
                case 17: {
                    // Rows of the target to and from a buffer of the layout the fuzzer picks;
                    // the buffer is as large as the layout says, when that is small enough.
                    Dib d;
                    MakeDib(in, &d);
                    d.info.bmiHeader.biWidth = in.Int();
                    d.info.bmiHeader.biHeight = in.Int();
                    // Negative values turn into huge unsigned counts. For example, -1 becomes
                    // 4294967295.
                    const UINT start = static_cast<UINT>(in.Int());
                    const UINT lines = static_cast<UINT>(in.Int());
                    const std::int64_t w = d.info.bmiHeader.biWidth;
                    const std::int64_t h = d.info.bmiHeader.biHeight;
                    // The arithmetic is done in 64 bits so that a huge width times the bit depth
                    // cannot overflow.
                    const std::int64_t stride = (w * d.info.bmiHeader.biBitCount + 31) / 32 * 4;
                    const std::int64_t rows = h < 0 ? -h : h;
                    void* bits = nullptr;
                    std::vector<std::uint8_t> buffer;
                    // A buffer is made only for a positive width and at most 1 MiB in all. For
                    // example, width 1000 at 32 bits gives a stride of 4000 bytes, and 200 rows
                    // need 800000 bytes, so a buffer is made. Otherwise null bits are passed.
                    if (w > 0 && w <= 32767 && rows <= 32767 && stride * rows <= (1 << 20)) {
                        buffer.assign(static_cast<std::size_t>(stride * rows), 0x5A);
                        bits = buffer.data();
                    }
                    if (in.Byte() & 1) {
                        SetDIBits(dst, target, start, lines, bits, &d.info, DIB_RGB_COLORS);
                    } else {
                        GetDIBits(dst, target, start, lines, bits, &d.info, DIB_RGB_COLORS);
                    }
                    break;
                }
                case 18: {
                    const int x = in.Int(), y = in.Int(), cx = in.Int(), cy = in.Int();
                    DrawIconEx(dst, x, y, icon, cx, cy, 0, 0, DI_NORMAL);
                    break;
                }
                case 19: {
                    const int x = in.Int(), y = in.Int();
                    SetPixelV(dst, x, y, RGB(in.Byte(), in.Byte(), in.Byte()));
                    GetPixel(dst, x, y);
                    break;
                }
                case 20: {
                    // An odd byte tiles the source bitmap; an even one picks hatch style 0 to 5.
                    // The brush is swapped like the pen, so the selected brush is never deleted.
                    const HBRUSH b = in.Byte() & 1 ? CreatePatternBrush(source)
                                                   : CreateHatchBrush(in.Byte() % 6, RGB(9, 9, 9));
                    if (b) {
                        SelectObject(dst, b);
                        if (brush) DeleteObject(brush);
                        brush = b;
                    }
                    const int x = in.Int(), y = in.Int();
                    SetBrushOrgEx(dst, x, y, nullptr);
                    break;
                }
                case 21: {
                    // A region cut into many small pieces by a run of combines, then filled,
                    // tested and drawn through as the clip.
                    const int count = 1 + in.Byte() * 16;
                    const int step = 1 + in.Byte() % 4, side = 1 + in.Byte() % 3;
                    const int across = 1 + in.Byte() % 64;
                    const std::int64_t x0 = in.Int(), y0 = in.Int();
                    const int mode = 1 + in.Byte() % 4;
                    auto at = [](std::int64_t v) {
                        // Cell corners are worked out in 64 bits and clamped, so positions near
                        // kMax saturate instead of wrapping.
                        return static_cast<int>(std::clamp<std::int64_t>(v, kMin, kMax));
                    };
                    // The region starts as a rectangle from the origin to a corner the fuzzer
                    // picks, which may be empty or inverted.
                    const HRGN grown = CreateRectRgn(0, 0, in.Int(), in.Int());
                    for (int i = 0; i < count; ++i) {
                        // Cells are laid out in rows of `across`. With across 3 and step 2, cell 4
                        // sits at x0+2, y0+2.
                        const std::int64_t x = x0 + std::int64_t{i % across} * step;
                        const std::int64_t y = y0 + std::int64_t{i / across} * step;
                        const HRGN cell = CreateRectRgn(at(x), at(y), at(x + side), at(y + side));
                        // Every seventh combine uses XOR whatever mode was picked, which cuts
                        // holes and keeps the piece count growing. The picked mode runs from 1 to
                        // 4.
                        CombineRgn(grown, grown, cell, i % 7 == 6 ? RGN_XOR : mode);
                        DeleteObject(cell);
                    }
                    PtInRegion(grown, in.Int(), in.Int());
                    if (in.Byte() & 1) OffsetRgn(grown, in.Int(), in.Int());
                    FillRgn(dst, grown, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
                    PaintRgn(dst, grown);
                    ExtSelectClipRgn(dst, grown, 1 + in.Byte() % 5);
                    // The blit runs through the many-piece clip just selected.
                    BitBlt(dst, in.Int(), in.Int(), in.Int(), in.Int(), src, 0, 0, Rop(in));
                    DeleteObject(grown);
                    break;
                }
                case 22: {
                    // A long figure in a wide pen: a zigzag of many segments between two
                    // places the fuzzer picks, each point moved a little.
                    const int count = 2 + in.Byte() * 64;
                    const int ax = in.Int(), ay = in.Int(), bx = in.Int(), by = in.Int();
                    const int spread = 1 + in.Byte() % 32;
                    const HPEN p = CreatePen(PS_SOLID, in.Int(), RGB(in.Byte(), 90, 9));
                    std::vector<POINT> pts(static_cast<std::size_t>(count));
                    std::uint32_t seed = in.Byte();
                    for (int i = 0; i < count; ++i) {
                        // A linear congruential step seeded from one byte gives a fixed jitter per
                        // input, so a crash can be replayed.
                        seed = seed * 1664525u + 1013904223u;
                        const int j = static_cast<int>((seed >> 8) % static_cast<unsigned>(spread));
                        // Points alternate between the two ends, each moved j from 0 to spread-1.
                        // x only grows and y only shrinks, so one clamp each keeps them in range.
                        const std::int64_t x = std::int64_t{i % 2 ? bx : ax} + j;
                        const std::int64_t y = std::int64_t{i % 2 ? by : ay} - j;
                        pts[i] = {static_cast<LONG>(std::min<std::int64_t>(x, kMax)),
                                  static_cast<LONG>(std::max<std::int64_t>(y, kMin))};
                    }
                    if (p) {
                        // The old pen is put back before this pen is deleted, and the fuzzer's
                        // long-lived pen is left as it was.
                        const HGDIOBJ old = SelectObject(dst, p);
                        Polyline(dst, pts.data(), count);
                        SelectObject(dst, old);
                        DeleteObject(p);
                    }
                    break;
                }
                default:
                    SetBkMode(dst, in.Byte() & 1 ? OPAQUE : TRANSPARENT);
                    // ROP2 codes 1 to 16 cover every mix mode for later lines and fills.
                    SetROP2(dst, 1 + in.Byte() % 16);
                    break;
            }
            Check();
        }

        // Everything is reselected first and then deleted: pens, brushes and fonts, then the
        // bitmaps the DCs held, then the DCs themselves.
        SelectObject(dst, oldPen);
        SelectObject(dst, oldBrush);
        SelectObject(dst, oldFont);
        if (pen) DeleteObject(pen);
        if (brush) DeleteObject(brush);
        if (font) DeleteObject(font);
        if (icon) DestroyIcon(icon);
        SelectObject(dst, oldTarget);
        SelectObject(src, oldSource);
        if (target) DeleteObject(target);
        DeleteObject(source);
        DeleteDC(dst);
        DeleteDC(src);
    }
    // Any pen, brush, region, bitmap or DC that an op created but did not delete shows up here as
    // a count difference.
    if (!(gdi::Live() == before)) std::abort();  // a handle leaked
    return 0;
}
