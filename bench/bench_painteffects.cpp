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

constexpr int kSrc = 32;
constexpr COLORREF kMask = RGB(255, 0, 255);

COLORREF SourcePixel(int x, int y) {
    const int dx = x - 16, dy = y - 16;
    return dx * dx + dy * dy < 14 * 14 ? RGB(x * 8, y * 8, 128) : kMask;
}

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
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
};

void TransparentDC(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    clearpane::PaintEffects painter;
    Canvas src(kSrc, kSrc, true);
    Canvas dest(w, h, false);
    for (auto _ : state) {
        painter.PaintTransparentDC(dest.dc, 0, 0, kSrc, kSrc, src.dc, 0, 0, w, h, kMask, 0);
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

void Pixman(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<std::uint32_t> srcPixels(kSrc * kSrc), destPixels(w * h);
    std::vector<std::uint8_t> maskBytes(kSrc * kSrc);
    for (int y = 0; y < kSrc; ++y)
        for (int x = 0; x < kSrc; ++x) {
            const COLORREF c = SourcePixel(x, y);
            srcPixels[y * kSrc + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            maskBytes[y * kSrc + x] = c == kMask ? 0 : 0xFF;
        }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            destPixels[y * w + x] = ((x & 255) << 16) | ((y & 255) << 8) | 77;
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kSrc, kSrc, srcPixels.data(), kSrc * 4);
    pixman_image_t* mask = pixman_image_create_bits(
        PIXMAN_a8, kSrc, kSrc, reinterpret_cast<std::uint32_t*>(maskBytes.data()), kSrc);
    pixman_image_t* dest =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, destPixels.data(), w * 4);
    if (w != kSrc || h != kSrc) {
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(kSrc) / w),
                                    pixman_double_to_fixed(double(kSrc) / h));
        pixman_image_set_transform(src, &t);
        pixman_image_set_transform(mask, &t);
    }
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    pixman_image_set_filter(mask, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dest, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(mask);
    pixman_image_unref(dest);
}
BENCHMARK(Pixman)->Args({32, 32})->Args({100, 50})->Args({256, 256})->Name("pixman/transparent");

void Memcpy(benchmark::State& state) {
    std::vector<std::uint32_t> a(kSrc * kSrc, 1), b(kSrc * kSrc);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(Memcpy)->Name("memcpy/32x32");

// `--paint-loop=N [W H]` paints N times and exits: a fixed amount of work for instruction
// counters such as callgrind, which a timed benchmark loop cannot give.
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
    if (argc >= 2 && std::strncmp(argv[1], "--paint-loop=", 13) == 0) {
        const int w = argc >= 4 ? std::atoi(argv[2]) : kSrc;
        const int h = argc >= 4 ? std::atoi(argv[3]) : kSrc;
        return PaintLoop(std::atoi(argv[1] + 13), w, h);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
