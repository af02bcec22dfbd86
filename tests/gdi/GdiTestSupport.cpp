/*
 * Test helpers: MemDC selects a bitmap into a memory DC and, on destruction, restores the DC's
 * original bitmap before deleting both, so fixture counts balance. Pixels and Raw read the bitmap
 * itself rather than through the DC. MonoFromRows packs text rows into a 1-bit bitmap, MakeDib
 * builds a DIB section from a colour table, and Fnv chains an FNV-1a hash.
 */
#include "GdiTestSupport.h"

namespace gditest {

MemDC::MemDC(int w, int h, COLORREF fill) {
    const HDC screen = GetDC(0);
    bmp_ = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(0, screen);
    dc_ = CreateCompatibleDC(0);
    // The DC's default bitmap is kept so the destructor can reselect it.
    old_ = SelectObject(dc_, bmp_);
    Fill(fill);
}

MemDC::MemDC(HBITMAP bitmap) : dc_(CreateCompatibleDC(0)), bmp_(bitmap) {
    old_ = SelectObject(dc_, bmp_);
}

MemDC MemDC::Mono(int w, int h, bool white) {
    MemDC m(CreateBitmap(w, h, 1, 1, nullptr));
    if (white) PatBlt(m.dc(), 0, 0, w, h, WHITENESS);
    return m;
}

MemDC::MemDC(MemDC&& other) noexcept : dc_(other.dc_), bmp_(other.bmp_), old_(other.old_) {
    // Nulling the source makes its destructor return at the !dc_ check, so each handle is freed
    // once.
    other.dc_ = 0;
    other.bmp_ = 0;
    other.old_ = 0;
}

MemDC::~MemDC() {
    if (!dc_) return;
    // The bitmap must be deselected first, since DeleteObject refuses a selected bitmap and it
    // would stay alive.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
    DeleteObject(bmp_);
}

std::vector<COLORREF> MemDC::Pixels() const {
    std::vector<std::uint32_t> rgb;
    int w = 0, h = 0;
    gdi::ReadBitmapRgb(bmp_, &rgb, &w, &h);
    std::vector<COLORREF> out(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // The words come as 0x00RRGGBB while COLORREF keeps red lowest, so 0x00102030 becomes
        // RGB(0x10, 0x20, 0x30).
        out[i] = RGB(rgb[i] >> 16 & 0xFF, rgb[i] >> 8 & 0xFF, rgb[i] & 0xFF);
    }
    return out;
}

COLORREF MemDC::Raw(int x, int y) const {
    BITMAP bm;
    GetObjectA(bmp_, sizeof bm, &bm);
    // The whole bitmap is converted on each call; in a 4-wide bitmap, (1, 2) is entry 9.
    return Pixels()[static_cast<std::size_t>(y) * bm.bmWidth + x];
}

void MemDC::Fill(COLORREF c) const {
    BITMAP bm;
    GetObjectA(bmp_, sizeof bm, &bm);
    const HBRUSH b = CreateSolidBrush(c);
    const RECT r{0, 0, bm.bmWidth, bm.bmHeight};
    FillRect(dc_, &r, b);
    DeleteObject(b);
}

HBITMAP MonoFromRows(const std::vector<std::string>& rows) {
    const int h = static_cast<int>(rows.size());
    const int w = h ? static_cast<int>(rows[0].size()) : 0;
    // Rows are padded to 16-bit words: w = 17 gives (17 + 15) / 16 * 2 = 4 bytes.
    const int stride = (w + 15) / 16 * 2;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel is the high bit, so x = 9 sets 0x40 in byte 1; any other
            // character leaves 0.
            if (rows[y][x] == '1')
                bits[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return CreateBitmap(w, h, 1, 1, bits.data());
}

HBITMAP MakeDib(int width, int height, int bits, const std::vector<COLORREF>& table,
                void** bitsOut) {
    BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = static_cast<WORD>(bits);
    info.bmiHeader.biClrUsed = static_cast<DWORD>(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        info.bmiColors[i].rgbRed = static_cast<BYTE>(GetRValue(table[i]));
        info.bmiColors[i].rgbGreen = static_cast<BYTE>(GetGValue(table[i]));
        info.bmiColors[i].rgbBlue = static_cast<BYTE>(GetBValue(table[i]));
    }
    void* local = nullptr;
    // A null bitsOut still creates the section, with its pointer written to a discarded local.
    return CreateDIBSection(0, &info, DIB_RGB_COLORS, bitsOut ? bitsOut : &local, 0, 0);
}

std::uint64_t Fnv(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        // The 64-bit FNV prime, applied after the XOR as FNV-1a does; callers pass the previous h
        // to chain buffers.
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace gditest
