// Long form texts: a form whose one control holds many properties (each checked against the
// node's earlier keys), and the flat button's caption shortened to its width (the cut found
// from the prefixes' widths). Both should grow linearly with the text; the complexity fit
// printed at the end of each family says whether they do.
#include <benchmark/benchmark.h>

#include <string>

#include "forms/Font.h"
#include "forms/Form.h"
#include "forms/FormFile.h"
#include "gdi/Gdi.h"
#include "modFlatBttn.h"

namespace {

std::string FormWithProperties(std::int64_t n) {
    std::string text = "Form f {\n Label l {\n";
    for (std::int64_t i = 0; i < n; ++i) text += "  Unknown" + std::to_string(i) + " = 1\n";
    return text + " }\n}\n";
}

void BM_ParseUnknownProperties(benchmark::State& state) {
    const std::string text = FormWithProperties(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(forms::ParseFormFile(text).Ok());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseUnknownProperties)
    ->RangeMultiplier(2)->Range(25000, 200000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_LoadFormOfUnknownProperties(benchmark::State& state) {
    const std::string text = FormWithProperties(state.range(0));
    for (auto _ : state) {
        forms::Form form(forms::Form::FromText{text});
        benchmark::DoNotOptimize(form.LoadError().Ok());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadFormOfUnknownProperties)
    ->RangeMultiplier(2)->Range(25000, 200000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ShortenCaption(benchmark::State& state) {
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HFONT font = forms::CreateGdiFont(forms::Font{});
    const win::HGDIOBJ old = win::SelectObject(dc, font);
    const std::string caption(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        std::string s = caption;
        std::int16_t width = 30;
        hoverpad::ShortenCaption(dc, s, width);
        benchmark::DoNotOptimize(s);
    }
    state.SetComplexityN(state.range(0));
    win::SelectObject(dc, old);
    win::DeleteObject(font);
    win::DeleteDC(dc);
}
BENCHMARK(BM_ShortenCaption)
    ->RangeMultiplier(10)->Range(1000, 10000000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
