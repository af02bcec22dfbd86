#include "Blitter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Bitmap.h"
#include "ClipList.h"
#include "DeviceContext.h"
#include "FastPaths.h"
#include "Rop.h"

namespace gdi::detail {
namespace {

bool gFastPaths = true;

// Row buffers reused by every blit, so a paint allocates nothing once warm. Never destroyed.
struct Scratch {
    std::vector<std::uint32_t> p, s, d, out, span;
    std::vector<std::uint8_t> patternBytes;
    std::vector<int> xmap, ymap;
    std::vector<std::uint8_t> snapshot;
    NearestCache nearest;
};

Scratch& Buffers() {
    static Scratch* scratch = new Scratch;
    return *scratch;
}

std::uint32_t* Ensure(std::vector<std::uint32_t>& v, std::size_t n) {
    if (v.size() < n) v.resize(n);
    return v.data();
}

// Turns source native values into destination native values.
class SourceConverter {
  public:
    SourceConverter(const Surface& src, const Surface& dst, const BlitOp& op)
        : src_(src), dst_(dst), op_(op) {
        copy_ = (src.format == PixelFormat::Mono && dst.format == PixelFormat::Mono) ||
                (IsColor(src.format) && IsColor(dst.format)) ||
                (src.format == dst.format && IsIndexed(src.format) &&
                 std::memcmp(src.table, dst.table, 256 * sizeof(std::uint32_t)) == 0) ||
                (src.format == dst.format && HasMasks(src.format) &&
                 std::memcmp(src.table, dst.table, 3 * sizeof(std::uint32_t)) == 0);
        if (!copy_ && IsIndexed(dst.format)) {
            cache_ = &Buffers().nearest;
            cache_->Reset(dst.table, dst.tableSize, dst.format != PixelFormat::Index1);
        }
    }

    void Apply(std::uint32_t* v, int n) {
        if (copy_) return;
        NativeToRgb(src_, v, n, op_.monoZero, op_.monoOne);
        switch (dst_.format) {
            case PixelFormat::Mono:
                if (op_.monoRule == MonoRule::SourceBackground) {
                    const std::uint32_t bk = op_.srcBackground & 0xFFFFFFu;
                    for (int i = 0; i < n; ++i) v[i] = (v[i] & 0xFFFFFFu) == bk ? 0xFFFFFFFFu : 0u;
                } else {
                    for (int i = 0; i < n; ++i)
                        v[i] = NearerWhite(v[i] & 0xFFFFFFu) ? 0xFFFFFFFFu : 0u;
                }
                break;
            case PixelFormat::Index1:
            case PixelFormat::Index4:
            case PixelFormat::Index8:
                for (int i = 0; i < n; ++i) v[i] = cache_->Get(v[i]);
                break;
            case PixelFormat::Bits16:
                for (int i = 0; i < n; ++i) v[i] = RgbToNearestNative(dst_, v[i]);
                break;
            case PixelFormat::Rgb32:
            case PixelFormat::Bgr24:
                break;
        }
    }

  private:
    const Surface& src_;
    const Surface& dst_;
    const BlitOp& op_;
    bool copy_ = false;
    NearestCache* cache_ = nullptr;  // shared; one blit at a time
};

// A copy of the source rows [y, y + h) clipped to the source, for blits whose source and
// destination share memory in ways row ordering cannot untangle. Returns the first row copied.
int TakeSnapshot(const Surface& src, int y, int h, Surface* out) {
    const int y0 = std::max(0, y);
    const int y1 = static_cast<int>(std::min<std::int64_t>(src.height, std::int64_t{y} + h));
    *out = src;
    out->height = std::max(0, y1 - y0);
    const std::size_t rowBytes =
        static_cast<std::size_t>(src.stride < 0 ? -src.stride : src.stride);
    std::vector<std::uint8_t>& buffer = Buffers().snapshot;
    buffer.resize(rowBytes * static_cast<std::size_t>(std::max(1, out->height)));
    for (int r = 0; r < out->height; ++r) {
        std::memcpy(buffer.data() + rowBytes * r, src.Row(y0 + r), rowBytes);
    }
    out->top = buffer.data();
    out->stride = static_cast<std::ptrdiff_t>(rowBytes);
    return y0;
}

struct RowBuffers {
    std::uint32_t *p, *s, *d, *out;
};

RowBuffers PrepareRows(const BlitOp& op, int n) {
    Scratch& b = Buffers();
    RowBuffers r{Ensure(b.p, n), Ensure(b.s, n), Ensure(b.d, n), Ensure(b.out, n)};
    // Inputs the rop ignores still take part in its minterms; give them a defined value.
    if (!RopUsesPattern(op.rop)) std::fill_n(r.p, n, 0u);
    if (!op.src) std::fill_n(r.s, n, 0u);
    if (!RopUsesDest(op.rop)) std::fill_n(r.d, n, 0u);
    return r;
}

bool Masked(const BlitOp& op) {
    return RopUsesPattern(op.rop) && op.pattern->skip && op.pattern->width > 0;
}

// Puts the destination back where the pattern leaves it alone.
void ApplySkip(const Pattern& p, int x, int y, int n, const std::uint32_t* d, std::uint32_t* out) {
    int py = static_cast<int>((std::int64_t{y} - p.originY) % p.height);
    if (py < 0) py += p.height;
    int px = static_cast<int>((std::int64_t{x} - p.originX) % p.width);
    if (px < 0) px += p.width;
    const std::uint8_t* row = p.skip + static_cast<std::ptrdiff_t>(py) * p.width;
    for (int i = 0; i < n; ++i) {
        if (row[px]) out[i] = d[i];
        if (++px == p.width) px = 0;
    }
}

void GenericRect(const BlitOp& op, const win::RECT& r, int ox, int oy, bool bottomUp,
                 SourceConverter* conv) {
    const int n = r.right - r.left;
    const int h = r.bottom - r.top;
    const RowBuffers b = PrepareRows(op, n);
    const bool masked = Masked(op);
    const bool useP = RopUsesPattern(op.rop), useD = RopUsesDest(op.rop) || masked;
    for (int j = 0; j < h; ++j) {
        const int y = bottomUp ? r.bottom - 1 - j : r.top + j;
        if (useD) FetchRow(*op.dst, r.left, y, n, b.d);
        if (op.src) {
            FetchRow(*op.src, r.left + ox, y + oy, n, b.s);
            conv->Apply(b.s, n);
        }
        if (useP) PatternRow(*op.pattern, r.left, y, n, b.p);
        EvalRopRow(op.rop, b.p, b.s, b.d, b.out, n);
        if (masked) ApplySkip(*op.pattern, r.left, y, n, b.d, b.out);
        StoreRow(*op.dst, r.left, y, n, b.out);
    }
}

// The source column (row) of each visible destination column (row) of a stretch: x[i] for
// device x = left + i, y[j] for device y = top + j.
struct StretchMaps {
    const int* x;
    const int* y;
    int left, top;
};

void GenericStretchRect(const BlitOp& op, const win::RECT& r, const StretchMaps& maps,
                        SourceConverter& conv) {
    const int* xmap = maps.x;
    const int n = r.right - r.left;
    const int a = r.left - maps.left;
    const int sMin = std::min(xmap[a], xmap[a + n - 1]);
    const int sMax = std::max(xmap[a], xmap[a + n - 1]);
    const int spanN = sMax - sMin + 1;
    const RowBuffers b = PrepareRows(op, n);
    std::uint32_t* span = Ensure(Buffers().span, static_cast<std::size_t>(spanN));
    const bool masked = Masked(op);
    const bool useP = RopUsesPattern(op.rop), useD = RopUsesDest(op.rop) || masked;
    int cachedRow = -1;
    for (int y = r.top; y < r.bottom; ++y) {
        const int sy = maps.y[y - maps.top];
        if (sy != cachedRow) {
            FetchRow(*op.src, sMin, sy, spanN, span);
            conv.Apply(span, spanN);
            for (int i = 0; i < n; ++i) b.s[i] = span[xmap[a + i] - sMin];
            cachedRow = sy;
        }
        if (useD) FetchRow(*op.dst, r.left, y, n, b.d);
        if (useP) PatternRow(*op.pattern, r.left, y, n, b.p);
        EvalRopRow(op.rop, b.p, b.s, b.d, b.out, n);
        if (masked) ApplySkip(*op.pattern, r.left, y, n, b.d, b.out);
        StoreRow(*op.dst, r.left, y, n, b.out);
    }
}

// A rop of pattern and destination with a tiled pattern on a monochrome surface (a checker
// brush over a mask, say). Monochrome pixels are bytes of 0x00 or 0xFF and the rop is a
// two-input truth table, so each pattern row reduces to two rows of bytes, y (the result where
// the destination is 0) and z (what a destination of 1 flips): the result is y ^ (d & z),
// sixteen pixels at a time.
void MonoPatternRect(const BlitOp& op, const win::RECT& r) {
    const Pattern& pat = *op.pattern;
    const int n = r.right - r.left;
    const int rows = std::min(pat.height, r.bottom - r.top);
    std::vector<std::uint8_t>& bytes = Buffers().patternBytes;
    bytes.resize(2 * static_cast<std::size_t>(rows) * static_cast<std::size_t>(n));
    std::uint32_t* values = Ensure(Buffers().p, static_cast<std::size_t>(n));
    // Without a source, S is 0: the minterms P&D, P&~D, ~P&D and ~P&~D are bits 5, 4, 1, 0.
    auto bit = [&op](int k) -> std::uint8_t { return ((op.rop >> k) & 1u) ? 0xFF : 0x00; };
    const std::uint8_t pd = bit(5), pnd = bit(4), npd = bit(1), npnd = bit(0);
    for (int j = 0; j < rows; ++j) {
        PatternRow(pat, r.left, r.top + j, n, values);
        std::uint8_t* y = bytes.data() + static_cast<std::ptrdiff_t>(2 * j) * n;
        std::uint8_t* z = y + n;
        for (int i = 0; i < n; ++i) {
            const bool p = values[i] != 0;
            y[i] = p ? pnd : npnd;
            z[i] = static_cast<std::uint8_t>((p ? pd : npd) ^ y[i]);
        }
    }
    for (int row = r.top; row < r.bottom; ++row) {
        const std::uint8_t* __restrict y =
            bytes.data() + static_cast<std::ptrdiff_t>(2 * ((row - r.top) % rows)) * n;
        const std::uint8_t* __restrict z = y + n;
        std::uint8_t* __restrict d = op.dst->Row(row) + r.left;
        int i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= n; i += 16) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            const __m128i yv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
            const __m128i zv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(z + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                             _mm_xor_si128(yv, _mm_and_si128(dv, zv)));
        }
#endif
        for (; i < n; ++i) d[i] = static_cast<std::uint8_t>(y[i] ^ (d[i] & z[i]));
    }
}

// MERGECOPY (pattern AND source) of a colour source onto a monochrome surface with a tiled
// pattern: the comparison with the source background with the pattern's rows of bytes ANDed in
// before each row is stored (a check pattern over what matches a colour, in one pass).
void ColorToMonoPatternRect(const BlitOp& op, const win::RECT& r, int ox, int oy, FastFn toMono) {
    const Pattern& pat = *op.pattern;
    const int n = r.right - r.left;
    const int rows = std::min(pat.height, r.bottom - r.top);
    std::vector<std::uint8_t>& bytes = Buffers().patternBytes;
    bytes.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(n));
    // One period of each row, then copies of what is done so far: a wide surface done in
    // bands would otherwise spend as long on the pattern as on the pixels.
    const int period = pat.width > 0 && pat.values ? std::min(pat.width, n) : 1;
    std::uint32_t* values = Ensure(Buffers().p, static_cast<std::size_t>(period));
    for (int j = 0; j < rows; ++j) {
        PatternRow(pat, r.left, r.top + j, period, values);
        std::uint8_t* row = bytes.data() + static_cast<std::ptrdiff_t>(j) * n;
        for (int i = 0; i < period; ++i) row[i] = values[i] ? 0xFF : 0x00;
        for (int done = period; done < n;) {
            const int k = std::min(done, n - done);
            std::memcpy(row + done, row, static_cast<std::size_t>(k));
            done += k;
        }
    }
    FastRect f;
    f.dst = op.dst;
    f.src = op.src;
    f.x = r.left;
    f.y = r.top;
    f.w = n;
    f.h = r.bottom - r.top;
    f.sx = r.left + ox;
    f.sy = r.top + oy;
    f.srcBackground = op.srcBackground;
    f.andRows = bytes.data();
    f.andRowCount = rows;
    toMono(f);
}

// Nearest-neighbour SRCCOPY between 32-bit surfaces: a gather per new source row, a row copy
// for every repeated one.
void FastStretchCopy32(const BlitOp& op, const win::RECT& r, const StretchMaps& maps) {
    const int n = r.right - r.left;
    const int* __restrict map = maps.x + (r.left - maps.left);
    const std::uint32_t* previous = nullptr;
    int previousRow = -1;
    for (int y = r.top; y < r.bottom; ++y) {
        const int sy = maps.y[y - maps.top];
        std::uint32_t* __restrict d = reinterpret_cast<std::uint32_t*>(op.dst->Row(y)) + r.left;
        if (sy == previousRow) {
            std::memcpy(d, previous, static_cast<std::size_t>(n) * 4);
        } else {
            const std::uint32_t* __restrict s =
                reinterpret_cast<const std::uint32_t*>(op.src->Row(sy));
            for (int i = 0; i < n; ++i) d[i] = s[map[i]];
        }
        previous = d;
        previousRow = sy;
    }
}

// The source index of destination columns (or rows) [from, to) of a nearest-neighbour stretch
// of sn source positions from s over dn destination ones: map[k] for from + k. Only the visible
// positions get an entry, so a huge destination costs no more than the surface. [*first, *last)
// are those whose source lies inside [0, limit); the map is monotonic, so they are contiguous.
void BuildMap(std::vector<int>& map, std::int64_t from, std::int64_t to, int dn, int s, int sn,
              bool mirror, int limit, std::int64_t* first, std::int64_t* last) {
    map.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from)));
    *first = to;
    *last = from;
    for (std::int64_t i = from; i < to; ++i) {
        // i and sn are below 2^31, so the product fits; s + sn may pass the range of an int.
        const std::int64_t q = i * sn / dn;
        const std::int64_t v = mirror ? std::int64_t{s} + sn - 1 - q : s + q;
        map[static_cast<std::size_t>(i - from)] = static_cast<int>(std::clamp<std::int64_t>(v, -1, limit));
        if (v >= 0 && v < limit) {
            *first = std::min(*first, i);
            *last = i + 1;
        }
    }
}

// The part of [pos, pos + size) inside [lo, hi), as offsets from pos.
void VisiblePart(int pos, int size, std::int64_t lo, std::int64_t hi, std::int64_t* from,
                 std::int64_t* to) {
    *from = std::max<std::int64_t>(0, lo - pos);
    *to = std::max(*from, std::min<std::int64_t>(size, hi - pos));
}

// True when a 1:1 blit stores every pixel of its destination without reading any: a rop
// without the destination, one clip rectangle and a source (if any) that cover it all.
bool OverwritesAll(const BlitOp& op, const win::RECT* clips, int clipCount) {
    const Surface& dst = *op.dst;
    const win::RECT whole{0, 0, dst.width, dst.height};
    auto covers = [&](const win::RECT& r) {
        return r.left <= 0 && r.top <= 0 && r.right >= whole.right && r.bottom >= whole.bottom;
    };
    if (RopUsesDest(op.rop) || Masked(op) || clipCount != 1 || !covers(clips[0])) return false;
    if (!covers({op.dx, op.dy, op.dx + op.dw, op.dy + op.dh})) return false;
    if (!op.src) return true;
    const int ox = op.sx - op.dx, oy = op.sy - op.dy;
    return ox >= 0 && oy >= 0 && whole.right + ox <= op.src->width &&
           whole.bottom + oy <= op.src->height;
}

}  // namespace

void SetFastPathsEnabled(bool on) {
    gFastPaths = on;
}
bool FastPathsEnabled() {
    return gFastPaths;
}

std::size_t ScratchBytes() {
    const Scratch& b = Buffers();
    std::size_t bytes = 0;
    for (const auto* v : {&b.p, &b.s, &b.d, &b.out, &b.span})
        bytes += v->capacity() * sizeof(std::uint32_t);
    bytes += (b.xmap.capacity() + b.ymap.capacity()) * sizeof(int);
    bytes += b.patternBytes.capacity() + b.snapshot.capacity();
    return bytes;
}

void PatternRow(const Pattern& p, int x, int y, int n, std::uint32_t* out) {
    if (p.width <= 0 || p.height <= 0 || !p.values) {
        std::fill_n(out, n, p.solid);
        return;
    }
    int py = static_cast<int>((std::int64_t{y} - p.originY) % p.height);
    if (py < 0) py += p.height;
    int px = static_cast<int>((std::int64_t{x} - p.originX) % p.width);
    if (px < 0) px += p.width;
    const std::uint32_t* row = p.values + static_cast<std::ptrdiff_t>(py) * p.width;
    for (int i = 0; i < n; ++i) {
        out[i] = row[px];
        if (++px == p.width) px = 0;
    }
}

namespace {

// The blits a paint makes most: 1:1, no clip, inside both surfaces, no shared memory, a solid
// brush if any, and a kernel for them. They go straight to the kernel; false leaves the blit
// to the general set-up below, which gives the same result.
bool ExpressBlit(const BlitOp& op) {
    const Surface& dst = *op.dst;
    if (op.dx < 0 || op.dy < 0 || op.dw > dst.width - op.dx || op.dh > dst.height - op.dy)
        return false;
    const bool useS = RopUsesSource(op.rop);
    const Surface* src = nullptr;
    if (useS) {
        src = op.src;
        if (!src || !src->top || op.sw != op.dw || op.sh != op.dh || op.sx < 0 || op.sy < 0 ||
            op.sw > src->width - op.sx || op.sh > src->height - op.sy || src->top == dst.top)
            return false;
    }
    std::uint32_t solid = 0;
    if (RopUsesPattern(op.rop)) {
        if (!op.pattern || op.pattern->width > 0) return false;
        solid = op.pattern->solid;
    }
    const FastFn fast =
        FindFastPath(op.rop, src, dst, true, op.monoRule == MonoRule::SourceBackground, false);
    if (!fast) return false;
    if (op.dstBitmap && op.dstBitmap->OwesZero()) {
        const bool all = op.dx == 0 && op.dy == 0 && op.dw == dst.width && op.dh == dst.height;
        if (all && !RopUsesDest(op.rop) && op.dstBitmap->IsSurface(op.dst)) {
            op.dstBitmap->ForgiveZero();
        } else {
            op.dstBitmap->PayZero();
        }
    }
    FastRect f;
    f.dst = &dst;
    f.src = src;
    f.x = op.dx;
    f.y = op.dy;
    f.w = op.dw;
    f.h = op.dh;
    f.sx = op.sx;
    f.sy = op.sy;
    f.srcBackground = op.srcBackground;
    f.monoZero = op.monoZero;
    f.monoOne = op.monoOne;
    f.solid = solid;
    fast(f);
    return true;
}

}  // namespace

namespace {

bool WithinLimits(int pos, int size) {
    // In 64 bits: the room left from -kCoordLimit is 2 * kCoordLimit, past the range of an int.
    return pos >= -kCoordLimit && pos <= kCoordLimit && std::int64_t{size} <= kCoordLimit - std::int64_t{pos};
}

}  // namespace

bool QuickBlit(const DeviceContext& d, int dx, int dy, int w, int h, const DeviceContext* s,
               int sx, int sy, std::uint8_t rop) {
    if (!gFastPaths || d.st.hasClip || d.hasBaseClip || RopUsesPattern(rop)) return false;
    Bitmap& target = *d.target;
    const Surface& dst = target.UnsettledPixels();
    if (dx < 0 || dy < 0 || w > dst.width - dx || h > dst.height - dy || !dst.top) return false;
    const Surface* src = nullptr;
    if (s) {
        if (!s->target || !s->target->HasPixels()) return false;
        src = &s->target->Pixels();
        if (sx < 0 || sy < 0 || w > src->width - sx || h > src->height - sy || src->top == dst.top)
            return false;
    }
    const FastFn fast = FindFastPath(rop, src, dst, true, true, false);
    if (!fast) return false;
    if (target.OwesZero()) {
        const bool all = dx == 0 && dy == 0 && w == dst.width && h == dst.height;
        if (all && !RopUsesDest(rop))
            target.ForgiveZero();
        else
            target.PayZero();
    }
    FastRect f;
    f.dst = &dst;
    f.src = src;
    f.x = dx;
    f.y = dy;
    f.w = w;
    f.h = h;
    f.sx = sx;
    f.sy = sy;
    // The colours only convert between formats; a copy or a rop within one format skips them.
    if (src && src->format != dst.format) {
        f.srcBackground = s->ResolveColor(s->st.bkColor);
        f.monoZero = d.ResolveColor(d.st.textColor);
        f.monoOne = d.ResolveColor(d.st.bkColor);
    }
    fast(f);
    return true;
}

void Blit(const BlitOp& op) {
    if (!op.dst || !op.dst->top || op.dw <= 0 || op.dh <= 0) return;
    const bool useS = RopUsesSource(op.rop);
    // A stretch works out its edges in 64 bits and maps only what is visible, so it takes
    // rectangles anywhere in the int range; any other blit stays within kCoordLimit.
    const bool stretch =
        useS && op.src && (op.sw != op.dw || op.sh != op.dh || op.mirrorX || op.mirrorY);
    if (!stretch) {
        if (!WithinLimits(op.dx, op.dw) || !WithinLimits(op.dy, op.dh)) return;
        if (op.src && useS && (!WithinLimits(op.sx, op.sw) || !WithinLimits(op.sy, op.sh)))
            return;
    }
    if (gFastPaths && !op.clip && !op.mirrorX && !op.mirrorY && ExpressBlit(op)) return;
    if (!useS && op.src) {
        BlitOp withoutSource = op;
        withoutSource.src = nullptr;
        return Blit(withoutSource);
    }
    if (useS && (!op.src || !op.src->top || op.sw <= 0 || op.sh <= 0)) return;
    if (RopUsesPattern(op.rop) && !op.pattern) return;

    // The blit is read straight from `op`: a copy of it here would stall on the stores that
    // just filled it in.
    const Surface& dst = *op.dst;
    const win::RECT whole{0, 0, dst.width, dst.height};
    const win::RECT* clips = op.clip ? op.clip : &whole;
    const int clipCount = op.clip ? op.clipCount : 1;

    // A new bitmap's black, owed until now: written, unless every pixel is about to be.
    if (op.dstBitmap && op.dstBitmap->OwesZero()) {
        if (!stretch && op.dstBitmap->IsSurface(op.dst) && OverwritesAll(op, clips, clipCount)) {
            op.dstBitmap->ForgiveZero();
        } else {
            op.dstBitmap->PayZero();
        }
    }

    const bool overlap = useS && op.src->top == dst.top;
    if (overlap && (stretch || clipCount > 1)) {
        Surface snapshot;
        BlitOp fromCopy = op;
        fromCopy.sy -= TakeSnapshot(*op.src, op.sy, op.sh, &snapshot);
        if (snapshot.height == 0) return;
        fromCopy.src = &snapshot;
        return Blit(fromCopy);
    }

    const bool solid = !RopUsesPattern(op.rop) || op.pattern->width <= 0;
    if (!stretch) {
        const int ox = useS ? op.sx - op.dx : 0;
        const int oy = useS ? op.sy - op.dy : 0;
        const FastFn fast = gFastPaths
                                ? FindFastPath(op.rop, op.src, dst, solid,
                                               op.monoRule == MonoRule::SourceBackground, overlap)
                                : nullptr;
        const win::RECT target{op.dx, op.dy, op.dx + op.dw, op.dy + op.dh};
        // Only the clip rectangles near the target are looked at: a clip of many small
        // rectangles costs a small blit little.
        const std::size_t nearCount = static_cast<std::size_t>(clipCount);
        auto clipped = [&](const win::RECT& clip) {
            const win::RECT r = IntersectRects(IntersectRects(target, clip), whole);
            return useS ? IntersectRects(r, {-ox, -oy, op.src->width - ox, op.src->height - oy})
                        : r;
        };
        const bool bottomUp = overlap && oy < 0;
        if (fast) {
            ClipList::ForEachNear(clips, nearCount, target, [&](const win::RECT& clip) {
                const win::RECT r = clipped(clip);
                if (RectEmpty(r)) return;
                FastRect f;
                f.dst = &dst;
                f.src = op.src;
                f.x = r.left;
                f.y = r.top;
                f.w = r.right - r.left;
                f.h = r.bottom - r.top;
                f.sx = r.left + ox;
                f.sy = r.top + oy;
                f.bottomUp = bottomUp;
                f.srcBackground = op.srcBackground;
                f.monoZero = op.monoZero;
                f.monoOne = op.monoOne;
                f.solid = op.pattern ? op.pattern->solid : 0;
                fast(f);
            });
            return;
        }
        if (gFastPaths && useS && op.rop == 0xC0 && !solid && !op.pattern->skip && !overlap &&
            dst.format == PixelFormat::Mono && op.src->format == PixelFormat::Rgb32 &&
            op.monoRule == MonoRule::SourceBackground) {
            if (const FastFn toMono = FindFastPath(0xCC, op.src, dst, true, true, false)) {
                ClipList::ForEachNear(clips, nearCount, target, [&](const win::RECT& clip) {
                    const win::RECT r = clipped(clip);
                    if (!RectEmpty(r)) ColorToMonoPatternRect(op, r, ox, oy, toMono);
                });
                return;
            }
        }
        if (gFastPaths && !useS && !solid && !op.pattern->skip && dst.format == PixelFormat::Mono) {
            ClipList::ForEachNear(clips, nearCount, target, [&](const win::RECT& clip) {
                const win::RECT r = clipped(clip);
                if (!RectEmpty(r)) MonoPatternRect(op, r);
            });
            return;
        }
        SourceConverter conv(useS ? *op.src : dst, dst, op);
        ClipList::ForEachNear(clips, nearCount, target, [&](const win::RECT& clip) {
            const win::RECT r = clipped(clip);
            if (!RectEmpty(r)) GenericRect(op, r, ox, oy, bottomUp, &conv);
        });
        return;
    }

    // Map only the destination columns and rows the surface and the clip let through.
    if (clipCount <= 0) return;
    win::RECT reach = clips[0];
    for (int c = 1; c < clipCount; ++c) {
        reach = {std::min(reach.left, clips[c].left), std::min(reach.top, clips[c].top),
                 std::max(reach.right, clips[c].right), std::max(reach.bottom, clips[c].bottom)};
    }
    reach = IntersectRects(reach, whole);
    Scratch& b = Buffers();
    std::int64_t fromX, toX, fromY, toY, x0, x1, y0, y1;
    VisiblePart(op.dx, op.dw, reach.left, reach.right, &fromX, &toX);
    VisiblePart(op.dy, op.dh, reach.top, reach.bottom, &fromY, &toY);
    if (fromX >= toX || fromY >= toY) return;
    BuildMap(b.xmap, fromX, toX, op.dw, op.sx, op.sw, op.mirrorX, op.src->width, &x0, &x1);
    BuildMap(b.ymap, fromY, toY, op.dh, op.sy, op.sh, op.mirrorY, op.src->height, &y0, &y1);
    if (x0 >= x1 || y0 >= y1) return;
    const StretchMaps maps{b.xmap.data(), b.ymap.data(), static_cast<int>(op.dx + fromX),
                           static_cast<int>(op.dy + fromY)};
    const win::RECT valid{static_cast<int>(op.dx + x0), static_cast<int>(op.dy + y0),
                          static_cast<int>(op.dx + x1), static_cast<int>(op.dy + y1)};
    const bool fastCopy = gFastPaths && op.rop == 0xCC && op.src->format == PixelFormat::Rgb32 &&
                          dst.format == PixelFormat::Rgb32;
    SourceConverter conv(*op.src, dst, op);
    ClipList::ForEachNear(
        clips, static_cast<std::size_t>(clipCount), valid, [&](const win::RECT& clip) {
            const win::RECT r = IntersectRects(IntersectRects(valid, clip), whole);
            if (RectEmpty(r)) return;
            if (fastCopy) {
                FastStretchCopy32(op, r, maps);
            } else {
                GenericStretchRect(op, r, maps, conv);
            }
        });
}

}  // namespace gdi::detail
