// Transparent and disabled painting of a 32 x 32 picture, against the fastest equivalent
// composition with pixman (an x8r8g8b8 source through an a8 mask of the opaque pixels, nearest
// filter) and a plain copy as a floor.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "PaintEffects.h"
#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"

using namespace win;

namespace {

// Side of the square source picture; the GDI canvases, the pixman images and the memcpy floor all
// use it.
constexpr int kSrc = 32;
constexpr COLORREF kMask = RGB(255, 0, 255);

// A disc of radius 14 around (16, 16) in a colour gradient, with kMask outside it. For example,
// (16, 16) gives RGB(128, 128, 128), while (0, 0) has 16² + 16² = 512 ≥ 196 and so gives kMask.
// The largest channel, 31 * 8 = 248, stays within a byte.
COLORREF SourcePixel(int x, int y) {
    const int dx = x - 16, dy = y - 16;
    return dx * dx + dy * dy < 14 * 14 ? RGB(x * 8, y * 8, 128) : kMask;
}

// A memory DC with a screen-compatible bitmap selected into it, filled with SetPixelV in the
// constructor so that the filling stays outside the timed loops. The non-picture pattern matches
// PixmanPaint's dest_, so both benchmarks start from the same pixels.
struct Canvas {
    HDC dc = 0;
    HBITMAP bmp = 0;
    HGDIOBJ old = 0;
    Canvas(int w, int h, bool picture) {
        const HDC screen = GetDC(0);
        bmp = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(0, screen);
        dc = CreateCompatibleDC(0);
        old = SelectObject(dc, bmp);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixelV(dc, x, y, picture ? SourcePixel(x, y) : RGB(x & 255, y & 255, 77));
    }
    ~Canvas() {
        // The original object goes back into the DC before the DC and bitmap are deleted, because
        // GDI does not delete a bitmap that is still selected into a DC.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

void TransparentDC(benchmark::State& state) {
    // The destination is w x h and the source is always kSrc x kSrc; each Args pair below becomes
    // one run.
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    clearpane::PaintEffects painter;
    Canvas src(kSrc, kSrc, true);
    Canvas dest(w, h, false);
    for (auto _ : state) {
        painter.PaintTransparentDC(dest.dc, 0, 0, kSrc, kSrc, src.dc, 0, 0, w, h, kMask, 0);
        // Without this, writes to the destination could be treated as dead and the paint timed as
        // nothing.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(TransparentDC)
    ->Args({32, 32})
    ->Args({100, 50})
    ->Args({256, 256})
    ->Name("ours/transparent");

void DisabledDC(benchmark::State& state) {
    clearpane::PaintEffects painter;
    Canvas src(kSrc, kSrc, true);
    Canvas dest(kSrc, kSrc, false);
    for (auto _ : state) {
        painter.PaintDisabledDC(dest.dc, 0, 0, kSrc, kSrc, src.dc, 0, 0, kSrc, kSrc, kMask,
                                0x80000014, 0x80000010, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DisabledDC)->Args({32, 32})->Name("ours/disabled");

// The same picture composed by pixman: an x8r8g8b8 source through an a8 mask of its opaque
// pixels onto a w x h destination, scaled with the nearest filter when w x h is not 32 x 32.
class PixmanPaint {
  public:
    // Converts each COLORREF, whose red is in the low byte, to x8r8g8b8 with red in bits 16-23.
    // The mask is 0 where the pixel is kMask and 0xFF elsewhere.
    PixmanPaint(int w, int h) : w_(w), h_(h), src_(kSrc * kSrc), dest_(w * h), mask_(kSrc * kSrc) {
        for (int y = 0; y < kSrc; ++y)
            for (int x = 0; x < kSrc; ++x) {
                const COLORREF c = SourcePixel(x, y);
                src_[y * kSrc + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                mask_[y * kSrc + x] = c == kMask ? 0 : 0xFF;
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) dest_[y * w + x] = ((x & 255) << 16) | ((y & 255) << 8) | 77;
        // The images only point into the vectors, so the vectors must outlive them; the destructor
        // unrefs the images before the members are destroyed. The a8 stride of kSrc bytes works
        // because 32 is a multiple of 4.
        srcImage_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, kSrc, kSrc, src_.data(), kSrc * 4);
        maskImage_ = pixman_image_create_bits(
            PIXMAN_a8, kSrc, kSrc, reinterpret_cast<std::uint32_t*>(mask_.data()), kSrc);
        destImage_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, dest_.data(), w * 4);
        if (w != kSrc || h != kSrc) {
            pixman_transform_t t;
            // pixman maps destination coordinates to source coordinates, so the scale is kSrc / w.
            // For example, with w = 100 the scale is 0.32, and destination x 50 reads source x 16.
            pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kSrc) / w),
                                        pixman_double_to_fixed(double(kSrc) / h));
            pixman_image_set_transform(srcImage_, &t);
            pixman_image_set_transform(maskImage_, &t);
        }
        pixman_image_set_filter(srcImage_, PIXMAN_FILTER_NEAREST, nullptr, 0);
        pixman_image_set_filter(maskImage_, PIXMAN_FILTER_NEAREST, nullptr, 0);
    }
    ~PixmanPaint() {
        pixman_image_unref(srcImage_);
        pixman_image_unref(maskImage_);
        pixman_image_unref(destImage_);
    }
    PixmanPaint(const PixmanPaint&) = delete;
    PixmanPaint& operator=(const PixmanPaint&) = delete;

    void Paint() {
        // The x8 source counts as opaque, so OVER through a 0 or 0xFF mask copies the disc and
        // leaves the other destination pixels as they were.
        pixman_image_composite32(PIXMAN_OP_OVER, srcImage_, maskImage_, destImage_, 0, 0, 0, 0, 0,
                                 0, w_, h_);
    }

  private:
    int w_, h_;
    std::vector<std::uint32_t> src_, dest_;
    std::vector<std::uint8_t> mask_;
    pixman_image_t* srcImage_ = nullptr;
    pixman_image_t* maskImage_ = nullptr;
    pixman_image_t* destImage_ = nullptr;
};

void Pixman(benchmark::State& state) {
    PixmanPaint paint(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        paint.Paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Pixman)->Args({32, 32})->Args({100, 50})->Args({256, 256})->Name("pixman/transparent");

void Memcpy(benchmark::State& state) {
    // 4096 bytes, one 32 x 32 picture of 32-bit pixels, copied as the floor.
    std::vector<std::uint32_t> a(kSrc * kSrc, 1), b(kSrc * kSrc);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memcpy)->Name("memcpy/32x32");

// `--paint-loop=N [W H]` paints N times and exits, `--pixman-loop=N [W H]` composes N times
// with pixman: a fixed amount of work for instruction counters such as callgrind, which a
// timed benchmark loop cannot give.
int PixmanLoop(int count, int w, int h) {
    PixmanPaint paint(w, h);
    for (int i = 0; i < count; ++i) paint.Paint();
    return 0;
}

int PaintLoop(int count, int w, int h) {
    clearpane::PaintEffects painter;
    Canvas src(kSrc, kSrc, true);
    Canvas dest(w, h, false);
    for (int i = 0; i < count; ++i)
        painter.PaintTransparentDC(dest.dc, 0, 0, kSrc, kSrc, src.dc, 0, 0, w, h, kMask, 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // These modes are checked before benchmark::Initialize, so their flags never reach the
    // benchmark's argument parser. 13 and 14 are the lengths of the two prefixes.
    if (argc >= 2 && std::strncmp(argv[1], "--paint-loop=", 13) == 0) {
        // W and H are taken only when both are given; otherwise the size is 32 x 32. A count that
        // atoi cannot read becomes 0, so nothing is painted.
        const int w = argc >= 4 ? std::atoi(argv[2]) : kSrc;
        const int h = argc >= 4 ? std::atoi(argv[3]) : kSrc;
        return PaintLoop(std::atoi(argv[1] + 13), w, h);
    }
    if (argc >= 2 && std::strncmp(argv[1], "--pixman-loop=", 14) == 0) {
        const int w = argc >= 4 ? std::atoi(argv[2]) : kSrc;
        const int h = argc >= 4 ? std::atoi(argv[3]) : kSrc;
        return PixmanLoop(std::atoi(argv[1] + 14), w, h);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
