// The designer's two speed targets, headless, with both control libraries registered in a
// private registry and the controls made by ProgID as the designer makes them:
//
// - F4 on a selected flat button to the property sheet's first frame (its pages made, the
//   selection read, painted and presented). Yardstick: an empty modal form of the same size
//   shown to its first frame.
// - Dragging a control on a form of 50 controls: each timed step is one mouse move (a grid
//   step, so the control really moves), everything it brings handled and painted, and the
//   window's surface presented; the mean gives frames per second. Yardstick: the same drag on
//   a form holding only the dragged control.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "Designer.h"
#include "display/Display.h"
#include "display/HeadlessDriver.h"
#include "forms/App.h"
#include "forms/CommandButton.h"
#include "hosting/AsyncRead.h"
#include "hosting/PropertySheet.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

display::HeadlessDriver* gScreen = nullptr;
fs::path gDir;

// A 32 x 32 24-bit BMP, silver round a red square, as form-file base64.
std::string PictureBlob() {
    std::string pixels;
    for (int y = 31; y >= 0; --y)
        for (int x = 0; x < 32; ++x)
            pixels += (x >= 8 && x < 24 && y >= 8 && y < 24) ? std::string("\x00\x00\xff", 3)
                                                           : std::string("\xc0\xc0\xc0", 3);
    std::string f = "BM";
    auto le = [&f](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    le(54 + static_cast<std::uint32_t>(pixels.size()), 4);
    le(0, 4);
    le(54, 4);
    le(40, 4);
    le(32, 4);
    le(32, 4);
    le(1, 2);
    le(24, 2);
    le(0, 4);
    le(static_cast<std::uint32_t>(pixels.size()), 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    f += pixels;
    forms::FormNode n;
    n.kind = "Form";
    n.name = "x";
    n.Set("P", core::ByteArray(f.begin(), f.end()));
    const std::string text = forms::WriteFormFile(n);
    const auto at = text.find("base64(");
    return text.substr(at, text.find(')', at) - at + 1);
}

std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = gDir / name;
    std::ofstream(p) << text;
    return p.string();
}

// Ten rows of five: image, flat button, command button, label, text box; the first image at
// (8, 8), 64 x 48 pixels, stretched over its picture.
std::string FiftyControls(int count) {
    const std::string picture = PictureBlob();
    std::string t = "Form frmFifty {\n ClientWidth = 9600\n ClientHeight = 9000\n";
    for (int i = 0; i < count; ++i) {
        const int left = 120 + (i % 5) * 1800, top = 120 + (i / 5) * 870;
        const std::string at = "Left = " + std::to_string(left) + " Top = " + std::to_string(top);
        switch (i % 5) {
            case 0:
                t += " Control TransImg" + std::to_string(i) + " \"HalcyrixTransImg.TransImg\" { " + at +
                     " Width = 960 Height = 720 AutoSize = false Stretch = true Picture = " + picture +
                     " }\n";
                break;
            case 1:
                t += " Control FlatBttn" + std::to_string(i) + " \"HalcyrixFlatBttn.FlatBttn\" { " + at +
                     " Width = 960 Height = 720 Caption = \"Button\" }\n";
                break;
            case 2:
                t += " CommandButton Command" + std::to_string(i) + " { " + at +
                     " Width = 1200 Height = 480 Caption = \"Command\" }\n";
                break;
            case 3:
                t += " Label Label" + std::to_string(i) + " { " + at +
                     " Width = 1200 Height = 480 Caption = \"A label\" }\n";
                break;
            default:
                t += " TextBox Text" + std::to_string(i) + " { " + at +
                     " Width = 1200 Height = 480 Text = \"Text\" }\n";
                break;
        }
    }
    return t + "}\n";
}

void Present() {
    user::PumpPending();
    user::FlushDisplay();
}

void PropertySheetToFirstFrame(benchmark::State& state) {
    designer::Designer d;
    const std::string path = Write("frmSheet.lqf",
                                   "Form frmSheet {\n Control FlatBttn1 \"HalcyrixFlatBttn.FlatBttn\" {"
                                   " Left = 240 Top = 240 Width = 960 Height = 720 Caption = \"Save\" }\n}\n");
    if (core::Error e = d.Open(path)) {
        state.SkipWithError(e.Description().c_str());
        return;
    }
    designer::DesignItem* button = d.Model().FindByName("FlatBttn1");
    if (!button || !button->Host()->Object()) {
        state.SkipWithError("no flat button");
        return;
    }
    d.Select({button});
    Present();
    std::size_t pages = 0;
    bool sheet = true;
    for (auto _ : state) {
        Clock::time_point end;
        forms::testing::ExpectModal([&](forms::Form& modal) {
            Present();
            end = Clock::now();
            auto* s = dynamic_cast<forms::PropertySheet*>(&modal);
            sheet = s != nullptr;
            if (s) pages = s->PageCount();
            modal.Unload();
        });
        const auto start = Clock::now();
        d.HandleKey(win::VK_F4, 0);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (!sheet) {
            state.SkipWithError("F4 showed no property sheet (does the class list pages?)");
            break;
        }
    }
    state.counters["pages"] = static_cast<double>(pages);
    d.Model().Clear();
    d.Unload();
    forms::detail::ShutdownDownloads();
}
BENCHMARK(PropertySheetToFirstFrame)
    ->Name("designer/property_sheet_of_a_flat_button_to_first_frame")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The yardstick: an empty modal form of the sheet's size (the pages' 6564 x 3528 twips and the
// buttons' row) shown to its first frame.
void EmptyModalToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        forms::Form form(forms::Form::FromText{
            "Form frmEmpty {\n Caption = \"Empty\"\n ClientWidth = 6960\n ClientHeight = 4560\n"
            " BorderStyle = 3\n CommandButton cmdOK { Caption = \"OK\" Left = 3000 Top = 4000"
            " Width = 1100 Height = 360 }\n}\n"});
        Clock::time_point end;
        forms::testing::ExpectModal([&](forms::Form& modal) {
            Present();
            end = Clock::now();
            modal.Unload();
        });
        const auto start = Clock::now();
        form.Show(forms::vbModal);
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(EmptyModalToFirstFrame)
    ->Name("baseline/empty_modal_form_to_first_frame")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void DragFrames(benchmark::State& state, int controls) {
    designer::Designer d;
    if (core::Error e = d.Open(Write("frmDrag" + std::to_string(controls) + ".lqf", FiftyControls(controls)))) {
        state.SkipWithError(e.Description().c_str());
        return;
    }
    if (static_cast<int>(d.Model().Items().size()) != controls) {
        state.SkipWithError("the form did not load every control");
        return;
    }
    Present();
    designer::DesignItem* dragged = d.Model().FindByName("TransImg0");
    const win::RECT r = d.ControlRect(dragged);
    win::POINT p{r.left + 20, r.top + 20};
    win::ClientToScreen(d.Designed()->ClientHwnd(), &p);
    gScreen->MoveMouse(p.x, p.y);
    gScreen->PressButton();
    double seconds = 0;
    int step = 0;
    for (auto _ : state) {
        // Eight pixels right and back: a grid step each time, so every frame moves it.
        const int dx = (step++ % 2 == 0) ? 8 : 0;
        const auto start = Clock::now();
        gScreen->MoveMouse(p.x + dx, p.y + 4);
        Present();
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(s);
        seconds += s;
    }
    gScreen->ReleaseButton();
    if (state.iterations() && d.UndoDepth() == 0) state.SkipWithError("the control did not move");
    state.counters["fps"] = seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
    d.Model().Clear();
    d.Unload();
    forms::detail::ShutdownDownloads();
}
BENCHMARK_CAPTURE(DragFrames, fifty, 50)
    ->Name("designer/drag_a_control_among_50")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DragFrames, one, 1)
    ->Name("baseline/drag_a_control_alone")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A frame holding `inside` controls (the rows above) dragged by its lower edge and let go,
// handled, painted and presented: with `into`, its corner lands in a second frame below, so the
// frame and everything in it are made again there; without, it only moves on the form (the
// yardstick). Each drop is undone, untimed, before the next. The iterations are fixed: every
// drop and undo leaves the controls it replaced hidden on the form until it is built again.
void DropAFrame(benchmark::State& state, int inside, bool into) {
    std::string t = FiftyControls(inside);
    // fraA round the rows at (8, 8) 600 x 253 pixels; fraB below it at (8, 280).
    std::string rows = t.substr(t.find(" Control"));
    rows = rows.substr(0, rows.rfind('}'));
    t = "Form frmDrop {\n ClientWidth = 9600\n ClientHeight = 9000\n"
        " Frame fraA { Caption = \"A\" Left = 120 Top = 120 Width = 9000 Height = 3800\n" +
        rows + " }\n Frame fraB { Caption = \"B\" Left = 120 Top = 4200 Width = 9360 Height = 4680 }\n}\n";
    designer::Designer d;
    if (core::Error e = d.Open(Write("frmDrop" + std::to_string(inside) + ".lqf", t))) {
        state.SkipWithError(e.Description().c_str());
        return;
    }
    designer::DesignItem* fraA = d.Model().FindByName("fraA");
    designer::DesignItem* fraB = d.Model().FindByName("fraB");
    if (!fraA || !fraB || static_cast<int>(d.Model().Items().size()) != inside + 2) {
        state.SkipWithError("the form did not load every control");
        return;
    }
    Present();
    win::POINT p{300, 250};
    win::ClientToScreen(d.Designed()->ClientHwnd(), &p);
    const int dy = into ? 280 : 8;
    for (auto _ : state) {
        const auto start = Clock::now();
        gScreen->MoveMouse(p.x, p.y);
        gScreen->PressButton();
        gScreen->MoveMouse(p.x + 8, p.y + dy / 2);
        gScreen->MoveMouse(p.x + 16, p.y + dy);
        gScreen->ReleaseButton();
        Present();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if ((fraA->container == fraB) != into) {
            state.SkipWithError(into ? "the frame did not go into the other" : "the frame left the form");
            break;
        }
        d.Undo();
        Present();
    }
    d.Model().Clear();
    d.Unload();
    forms::detail::ShutdownDownloads();
}
BENCHMARK_CAPTURE(DropAFrame, into, 20, true)
    ->Name("designer/drop_a_frame_of_20_into_another")
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DropAFrame, moved, 20, false)
    ->Name("baseline/drag_a_frame_of_20_on_the_form")
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    gScreen = display::InstallHeadless(1280, 1024);
    benchsupport::PrivateRegistry registry;
    if (!registry.Register({LQ_CLEARPANE_LIBRARY, LQ_HOVERPAD_LIBRARY})) return 1;
    gDir = registry.Dir();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
