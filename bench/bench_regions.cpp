// Regions cut into many small pieces, and drawing through them, beside pixman's regions (the
// same banded rectangles) doing the same combines; long figures in wide pens that cover part
// of their rows (pixman has no stroker to set beside them).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "gdi/Gdi.h"

namespace {

using namespace win;

// The cells of a checkerboard of side x side one-pixel cells, row by row or shuffled.
std::vector<POINT> Cells(int side, bool shuffled) {
    std::vector<POINT> cells;
    for (int y = 0; y < side; ++y)
        for (int x = y & 1; x < side; x += 2) cells.push_back({x, y});
    std::uint32_t seed = 3;
    for (std::size_t i = cells.size(); shuffled && i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(cells[i - 1], cells[(seed >> 8) % i]);
    }
    return cells;
}

// The checkerboard ORed in one CombineRgn a cell.
HRGN Checkerboard(int side, bool shuffled = false) {
    const HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    for (const POINT& c : Cells(side, shuffled)) {
        const HRGN cell = CreateRectRgn(c.x, c.y, c.x + 1, c.y + 1);
        CombineRgn(rgn, rgn, cell, RGN_OR);
        DeleteObject(cell);
    }
    return rgn;
}

void BM_CheckerboardByCells(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const HRGN rgn = Checkerboard(side, state.range(1) != 0);
        benchmark::DoNotOptimize(rgn);
        DeleteObject(rgn);
    }
    state.counters["cells"] = side * side / 2;
}
// Second argument 1: the cells in a shuffled order.
BENCHMARK(BM_CheckerboardByCells)
    ->Args({64, 0})
    ->Args({128, 0})
    ->Args({256, 0})
    ->Args({1024, 0})
    ->Args({256, 1})
    ->Unit(benchmark::kMillisecond);

void BM_CheckerboardByCellsPixman(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::vector<POINT> cells = Cells(side, state.range(1) != 0);
    for (auto _ : state) {
        pixman_region32_t rgn;
        pixman_region32_init(&rgn);
        for (const POINT& c : cells) pixman_region32_union_rect(&rgn, &rgn, c.x, c.y, 1, 1);
        benchmark::DoNotOptimize(&rgn);
        pixman_region32_fini(&rgn);
    }
}
BENCHMARK(BM_CheckerboardByCellsPixman)
    ->Args({64, 0})
    ->Args({128, 0})
    ->Args({256, 0})
    ->Args({256, 1})
    ->Unit(benchmark::kMillisecond);

// The checkerboard as the clip, and itself filled through it, then PtInRegion over its box.
void BM_FillAndTestThroughCheckerboard(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const HRGN rgn = Checkerboard(side);
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bmp = CreateBitmap(side, side, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(dc, bmp);
    SelectClipRgn(dc, rgn);
    const HBRUSH brush = CreateSolidBrush(RGB(200, 30, 40));
    for (auto _ : state) {
        FillRgn(dc, rgn, brush);
        int in = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) in += PtInRegion(rgn, x, y);
        benchmark::DoNotOptimize(in);
    }
    DeleteObject(brush);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DeleteObject(rgn);
}
BENCHMARK(BM_FillAndTestThroughCheckerboard)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

// pixman's part of the same: the region intersected with the clip, then every point tested.
void BM_FillAndTestThroughCheckerboardPixman(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    pixman_region32_t rgn;
    pixman_region32_init(&rgn);
    for (int y = 0; y < side; ++y)
        for (int x = y & 1; x < side; x += 2) pixman_region32_union_rect(&rgn, &rgn, x, y, 1, 1);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
    for (auto _ : state) {
        pixman_region32_t both;
        pixman_region32_init(&both);
        pixman_region32_intersect(&both, &rgn, &rgn);
        int n = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(&both, &n);
        for (int i = 0; i < n; ++i)
            for (int y = boxes[i].y1; y < boxes[i].y2; ++y)
                for (int x = boxes[i].x1; x < boxes[i].x2; ++x)
                    pixels[static_cast<std::size_t>(y) * side + x] = 0xC81E28;
        pixman_region32_fini(&both);
        int in = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) in += pixman_region32_contains_point(&rgn, x, y, nullptr);
        benchmark::DoNotOptimize(in);
        benchmark::DoNotOptimize(pixels.data());
    }
    pixman_region32_fini(&rgn);
}
BENCHMARK(BM_FillAndTestThroughCheckerboardPixman)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);

// A zigzag of steep segments, each moved a little, in a pen 2200 wide that covers the left
// 900 of 1024 columns: every row is partly covered and meets every segment.
void BM_WideZigzagPartlyCovered(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bmp = CreateBitmap(1024, 768, 1, 32, nullptr);
    const HGDIOBJ oldBitmap = SelectObject(dc, bmp);
    const HPEN pen = CreatePen(PS_SOLID, 2200, RGB(200, 30, 40));
    const HGDIOBJ oldPen = SelectObject(dc, pen);
    std::vector<POINT> pts(static_cast<std::size_t>(count));
    std::uint32_t seed = 1;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const LONG j = static_cast<LONG>((seed >> 8) % 16);
        pts[i] = {-200 + j, i % 2 ? 767 + j : -j};
    }
    for (auto _ : state) Polyline(dc, pts.data(), count);
    state.counters["segments"] = count - 1;
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldBitmap);
    DeleteObject(bmp);
    DeleteDC(dc);
}
BENCHMARK(BM_WideZigzagPartlyCovered)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
