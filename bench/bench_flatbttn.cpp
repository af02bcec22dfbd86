// Hover to pixels: from a mouse move that enters a flat button to its raised border in the
// window's frame. Both control libraries are registered in a private registry and the button is
// created by ProgID on a headless form, its picture a TransImg it creates in turn. Each timed
// step is one move onto the button, the messages it brings handled and painted, and the window's
// surface presented (the frame a display shows); moving off again is not timed. The yardstick
// is the same move and frame over the bare form, beside the button.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "TestPictures.h"
#include "core/Variant.h"
#include "display/Display.h"
#include "display/HeadlessDriver.h"
#include "forms/Form.h"
#include "gdi/Gdi.h"
#include "gdi/GdiPlatform.h"
#include "hosting/ControlHost.h"
#include "ole/Picture.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace {

using benchsupport::PrivateRegistry;
using testsupport::SquarePicture;
using core::Variant;

display::HeadlessDriver* gScreen = nullptr;

constexpr const char* kForm =
    "Form frmBench {\n ClientWidth = 4500\n ClientHeight = 1500\n"
    " Control FlatBttn1 \"HalcyrixFlatBttn.FlatBttn\" {\n"
    "  Left = 120\n  Top = 0\n  Width = 540\n  Height = 540\n"
    "  Caption = \"Save\"\n  TextColor = 0x80000012\n }\n}\n";

// A shown form with one button: its normal and hover pictures differ, so entering swaps them.
struct Bench {
    std::unique_ptr<forms::Form> form;
    forms::OleControlHost* host = nullptr;
    std::string error;
    win::POINT inside{}, outside{}, corner{};

    Bench() : text_(kForm) {
        form = std::make_unique<forms::Form>(forms::Form::FromText{text_});
        if (form->LoadError()) {
            error = form->LoadError().Description();
            return;
        }
        host = form->Get<forms::OleControlHost>("FlatBttn1");
        form->Show();
        ole::Dispatch* button = host->Object();
        if (!button) {
            error = host->CreateError().Description();
            return;
        }
        if (button->Set("Picture", Variant(SquarePicture(0x0000FF))) ||
            button->Set("PictureOver", Variant(SquarePicture(0xFF0000)))) {
            error = "setting the pictures failed";
            return;
        }
        user::PumpPending();
        const win::RECT r = host->ScreenRect();
        inside = {r.left + 18, r.top + 18};
        outside = {r.right + 60, r.top + 18};
        corner = {r.left, r.top};
        // Check the looks once: flat off the button, raised on it.
        Leave();
        if (CornerPixel() != win::GetSysColor(win::COLOR_BTNFACE)) error = "not flat at rest";
        Enter();
        if (CornerPixel() != win::GetSysColor(win::COLOR_3DHIGHLIGHT)) error = "not raised";
        Leave();
    }
    ~Bench() {
        if (form) form->Unload();
        user::PumpPending();
    }
    // The button's top-left pixel in the form's presented surface.
    win::COLORREF CornerPixel() const {
        user::Surface s;
        gdi::PixelView view;
        if (!user::GetSurface(form->hWnd(), &s) || !gdi::GetPixelView(s.bitmap, &view))
            return win::CLR_INVALID;
        const int x = corner.x - s.windowRect.left, y = corner.y - s.windowRect.top;
        if (x < 0 || y < 0 || x >= view.width || y >= view.height) return win::CLR_INVALID;
        const std::uint32_t rgb = view.pixels[static_cast<std::ptrdiff_t>(y) * view.stride + x];
        return win::RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    void Enter() { MoveAndShow(inside); }
    void Leave() { MoveAndShow(outside); }
    static void MoveAndShow(win::POINT p) {
        gScreen->MoveMouse(p.x, p.y);
        user::PumpPending();
        user::FlushDisplay();
    }

private:
    std::string text_;
};

void HoverToPixels(benchmark::State& state) {
    Bench bench;
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    const win::COLORREF raised = win::GetSysColor(win::COLOR_3DHIGHLIGHT);
    for (auto _ : state) {
        bench.Leave();
        const auto start = std::chrono::steady_clock::now();
        bench.Enter();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (bench.CornerPixel() != raised) {
            state.SkipWithError("the border was not in the frame");
            break;
        }
    }
}
BENCHMARK(HoverToPixels)->Name("flatbttn/hover_to_pixels")->UseManualTime()->Unit(benchmark::kMicrosecond);

// The yardstick: the same move and frame over the form where no button is.
void BareMove(benchmark::State& state) {
    Bench bench;
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    const win::POINT a = bench.outside, b{bench.outside.x + 20, bench.outside.y};
    for (auto _ : state) {
        Bench::MoveAndShow(a);
        const auto start = std::chrono::steady_clock::now();
        Bench::MoveAndShow(b);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BareMove)->Name("baseline/move_over_the_form")->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    gScreen = display::InstallHeadless(640, 480);
    PrivateRegistry registry;
    if (!registry.Register({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY})) {
        std::fprintf(stderr, "cannot register the control libraries\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
