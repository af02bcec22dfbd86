// Text drawing after the first use of a font: the glyph and font caches should make a repeated
// TextOutA cost little more than blending its coverage.
#include <benchmark/benchmark.h>

#include <cstring>

#include "gdi/Gdi.h"

namespace {

using namespace win;

// Draws into a 640 x 120, 32-bit memory bitmap cleared to white, with the requested font selected
// and a transparent background mode, so each call only lays down glyph coverage.
struct Canvas {
    Canvas(const char* face, int height) {
        dc = CreateCompatibleDC(0);
        bitmap = CreateBitmap(640, 120, 1, 32, nullptr);
        oldBitmap = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 640, 120, WHITENESS);
        font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
        oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
    }
    // Puts back the original font and bitmap before deleting them, so nothing is deleted while
    // still selected into the DC.
    ~Canvas() {
        SelectObject(dc, oldFont);
        DeleteObject(font);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap;
    HFONT font;
    HGDIOBJ oldFont;
};

constexpr const char* kCaption = "Open the shortcut's target folder";

void BM_TextOutRepeated(benchmark::State& state) {
    // A negative height asks for the character height in pixels, so Arg(11) and Arg(24) draw 11-
    // and 24-pixel glyphs.
    Canvas c("MS Sans Serif", static_cast<int>(-state.range(0)));
    const int n = static_cast<int>(std::strlen(kCaption));
    for (auto _ : state) benchmark::DoNotOptimize(TextOutA(c.dc, 4, 4, kCaption, n));
    // Items are characters, so the rate reads as characters drawn per second.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TextOutRepeated)->Arg(11)->Arg(24);

void BM_GetTextExtent(benchmark::State& state) {
    Canvas c("Arial", -13);
    const int n = static_cast<int>(std::strlen(kCaption));
    SIZE size;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetTextExtentPoint32A(c.dc, kCaption, n, &size));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_GetTextExtent);

void BM_DrawTextWrapped(benchmark::State& state) {
    Canvas c("Tahoma", -11);
    const char* text =
        "A longer description that wraps over a few lines of a property page, &with a prefix.";
    for (auto _ : state) {
        // Rebuilt each run so every call wraps within the same 196-pixel width.
        RECT r{4, 4, 200, 116};
        // A length of -1 measures the text up to its terminator, and without DT_NOPREFIX the
        // ampersand underlines the following letter.
        benchmark::DoNotOptimize(DrawTextA(c.dc, text, -1, &r, DT_WORDBREAK | DT_CENTER));
    }
}
BENCHMARK(BM_DrawTextWrapped);

}  // namespace

BENCHMARK_MAIN();
