#include "FastPaths.h"

#include <algorithm>
#include <cstring>

#include "Rop.h"

namespace gdi::detail {
namespace {

inline std::uint32_t* Row32(const Surface& s, int x, int y) {
    return reinterpret_cast<std::uint32_t*>(s.Row(y)) + x;
}
inline std::uint8_t* Row8(const Surface& s, int x, int y) { return s.Row(y) + x; }

inline int RowAt(const FastRect& f, int j) { return f.bottomUp ? f.h - 1 - j : j; }

void Copy32(const FastRect& f) {
    const std::size_t bytes = static_cast<std::size_t>(f.w) * 4;
    for (int j = 0; j < f.h; ++j) {
        const int r = RowAt(f, j);
        std::memmove(Row32(*f.dst, f.x, f.y + r), Row32(*f.src, f.sx, f.sy + r), bytes);
    }
}

void CopyMono(const FastRect& f) {
    for (int j = 0; j < f.h; ++j) {
        const int r = RowAt(f, j);
        std::memmove(Row8(*f.dst, f.x, f.y + r), Row8(*f.src, f.sx, f.sy + r),
                     static_cast<std::size_t>(f.w));
    }
}

void ColorToMono(const FastRect& f) {
    const std::uint32_t bk = f.srcBackground & 0xFFFFFFu;
    const int w = f.w;
    for (int j = 0; j < f.h; ++j) {
        const std::uint32_t* __restrict s = Row32(*f.src, f.sx, f.sy + j);
        std::uint8_t* __restrict d = Row8(*f.dst, f.x, f.y + j);
        for (int i = 0; i < w; ++i) d[i] = (s[i] & 0xFFFFFFu) == bk ? 0xFF : 0x00;
    }
}

enum class Op { Copy, And, Or, AndNot, Xor };

template <Op op>
inline std::uint32_t Apply(std::uint32_t d, std::uint32_t s) {
    if constexpr (op == Op::Copy) return s;
    if constexpr (op == Op::And) return d & s;
    if constexpr (op == Op::Or) return d | s;
    if constexpr (op == Op::AndNot) return d & ~s;
    if constexpr (op == Op::Xor) return d ^ s;
    return d;
}

template <Op op>
void MonoToColor(const FastRect& f) {
    const std::uint32_t zero = f.monoZero, one = f.monoOne;
    const int w = f.w;
    for (int j = 0; j < f.h; ++j) {
        const std::uint8_t* __restrict m = Row8(*f.src, f.sx, f.sy + j);
        std::uint32_t* __restrict d = Row32(*f.dst, f.x, f.y + j);
        for (int i = 0; i < w; ++i) {
            // Monochrome bytes are 0x00 or 0xFF; sign extension makes a whole-word mask.
            const std::uint32_t mask =
                static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(m[i])));
            d[i] = Apply<op>(d[i], (one & mask) | (zero & ~mask));
        }
    }
}

template <Op op>
void ColorToColor(const FastRect& f) {
    const int w = f.w;
    for (int j = 0; j < f.h; ++j) {
        const std::uint32_t* __restrict s = Row32(*f.src, f.sx, f.sy + j);
        std::uint32_t* __restrict d = Row32(*f.dst, f.x, f.y + j);
        for (int i = 0; i < w; ++i) d[i] = Apply<op>(d[i], s[i]);
    }
}

void FillColor(const FastRect& f) {
    for (int j = 0; j < f.h; ++j) std::fill_n(Row32(*f.dst, f.x, f.y + j), f.w, f.solid);
}

void FillMono(const FastRect& f) {
    const int byte = (f.solid & 1u) ? 0xFF : 0x00;
    for (int j = 0; j < f.h; ++j) std::memset(Row8(*f.dst, f.x, f.y + j), byte, static_cast<std::size_t>(f.w));
}

constexpr std::uint8_t kNoSource = 0xFF;

struct Entry {
    std::uint8_t rop;
    std::uint8_t src;  // a PixelFormat, or kNoSource
    PixelFormat dst;
    bool overlapSafe;
    FastFn fn;
};

constexpr std::uint8_t F(PixelFormat f) { return static_cast<std::uint8_t>(f); }

constexpr Entry kEntries[] = {
    {0xCC, F(PixelFormat::Rgb32), PixelFormat::Rgb32, true, Copy32},
    {0xCC, F(PixelFormat::Mono), PixelFormat::Mono, true, CopyMono},
    {0xCC, F(PixelFormat::Rgb32), PixelFormat::Mono, false, ColorToMono},
    {0xCC, F(PixelFormat::Mono), PixelFormat::Rgb32, false, MonoToColor<Op::Copy>},
    {0x88, F(PixelFormat::Mono), PixelFormat::Rgb32, false, MonoToColor<Op::And>},
    {0xEE, F(PixelFormat::Mono), PixelFormat::Rgb32, false, MonoToColor<Op::Or>},
    {0x22, F(PixelFormat::Mono), PixelFormat::Rgb32, false, MonoToColor<Op::AndNot>},
    {0x66, F(PixelFormat::Mono), PixelFormat::Rgb32, false, MonoToColor<Op::Xor>},
    {0x88, F(PixelFormat::Rgb32), PixelFormat::Rgb32, false, ColorToColor<Op::And>},
    {0xEE, F(PixelFormat::Rgb32), PixelFormat::Rgb32, false, ColorToColor<Op::Or>},
    {0x66, F(PixelFormat::Rgb32), PixelFormat::Rgb32, false, ColorToColor<Op::Xor>},
    {0xF0, kNoSource, PixelFormat::Rgb32, true, FillColor},
    {0xF0, kNoSource, PixelFormat::Mono, true, FillMono},
};

}  // namespace

FastFn FindFastPath(std::uint8_t rop, const Surface* src, const Surface& dst, bool solidPattern,
                    bool byBackground, bool overlapping) {
    if (RopUsesPattern(rop) && !solidPattern) return nullptr;
    const std::uint8_t srcKey = src ? F(src->format) : kNoSource;
    if (src && src->format == PixelFormat::Rgb32 && dst.format == PixelFormat::Mono && !byBackground) {
        return nullptr;
    }
    for (const Entry& e : kEntries) {
        if (e.rop == rop && e.src == srcKey && e.dst == dst.format) {
            return (overlapping && !e.overlapSafe) ? nullptr : e.fn;
        }
    }
    return nullptr;
}

}  // namespace gdi::detail
