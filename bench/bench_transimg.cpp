// Full repaints of the transparent image control as a program sees them: libclearpane.so
// registered in a private registry, the control created by ProgID on a headless form, a 32 x 32
// picture stretched over it, and every repaint started through dispatch (MaskColor set to what
// it is), with and without the check pattern. The summary lines give what the pattern costs
// against a plain paint.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "core/Variant.h"
#include "display/Display.h"
#include "hosting/ControlHost.h"
#include "forms/Form.h"
#include "gdi/Gdi.h"
#include "ole/Picture.h"
#include "user/User.h"
#include "user/WindowSystem.h"

namespace {

using benchsupport::PrivateRegistry;
using core::Variant;

constexpr win::COLORREF kMask = 0xC0C0C0, kRed = 0x0000FF, kYellow = 0x00FFFF, kBlue = 0xFF0000;

// The mask colour all round a red square at [8, 24).
ole::PicturePtr SquarePicture() {
    const win::HDC screen = win::GetDC(0);
    const win::HBITMAP bitmap = win::CreateCompatibleBitmap(screen, 32, 32);
    win::ReleaseDC(0, screen);
    const win::HDC dc = win::CreateCompatibleDC(0);
    const win::HGDIOBJ old = win::SelectObject(dc, bitmap);
    auto fill = [dc](win::RECT r, win::COLORREF c) {
        const win::HBRUSH b = win::CreateSolidBrush(c);
        win::FillRect(dc, &r, b);
        win::DeleteObject(b);
    };
    fill({0, 0, 32, 32}, kMask);
    fill({8, 8, 24, 24}, kRed);
    win::SelectObject(dc, old);
    win::DeleteDC(dc);
    return ole::Picture::FromBitmap(bitmap, true);
}

// How the control is set up. With the pattern off, a check colour that is a system colour (the
// default) leaves the check pass out altogether, while an RGB one still has every pixel of that
// colour turned into the background, which costs almost as much as the pattern.
enum Look : int {
    kPlain = 0,   // pattern off, default check colour
    kOffRgb = 1,  // pattern off, check colour &HFF0000
    kChecks = 2,  // pattern on, check colour &HFF0000
};

// A yellow control stretching its picture, alone on a form large enough to show all of it.
std::string FormText(Look look) {
    return std::string(
               "Form frmBench {\n ClientWidth = 16500\n ClientHeight = 16500\n"
               " Control Img1 \"HalcyrixTransImg.TransImg\" {\n"
               "  Left = 0\n  Top = 0\n  Width = 480\n  Height = 480\n"
               "  BackColor = 0x00FFFF\n  AutoSize = false\n  Stretch = true\n"
               "  DrawCheckPattern = ") +
           (look == kChecks ? "true" : "false") +
           (look == kPlain ? "" : "\n  CheckColor = 0xFF0000") + "\n }\n}\n";
}

std::int32_t Point(ole::Dispatch* img, int x, int y) {
    auto v = img->Call("Point", {Variant(std::int32_t{x}), Variant(std::int32_t{y})});
    return v ? *v->ToInt32() : -99;
}

bool Repaint(ole::Dispatch* img) {
    return !img->Let("MaskColor", Variant(core::OleColor(kMask)));
}

// Cls leaves the control in its back colour; one repaint must bring back the far end of the
// stretched square and, with the pattern on, the checks in both far corners.
std::string CheckRepaintCoversAll(ole::Dispatch* img, int w, int h, bool checks) {
    struct Probe {
        int x, y;
        win::COLORREF painted;
    };
    const int sx = w * 23 / 32, sy = h * 23 / 32;  // inside the square's last row and column
    std::vector<Probe> probes{{0, 0, kYellow}, {sx, sy, kRed}};
    if (checks) {
        probes.push_back({w - 1, 0, (w - 1) % 2 ? kBlue : kYellow});
        probes.push_back({w - 2, h - 1, (w - 2 + h - 1) % 2 ? kBlue : kYellow});
        probes.push_back({w - 1, h - 1, (w - 1 + h - 1) % 2 ? kBlue : kYellow});
    }
    if (!img->Call("Cls")) return "Cls failed";
    for (const Probe& p : probes)
        if (Point(img, p.x, p.y) != static_cast<std::int32_t>(kYellow))
            return "Cls left (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    if (!Repaint(img)) return "setting MaskColor failed";
    for (const Probe& p : probes)
        if (Point(img, p.x, p.y) != static_cast<std::int32_t>(p.painted))
            return "the repaint missed (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return {};
}

// One control at w x h pixels, shown; null with the reason when it cannot be made.
struct Bench {
    std::unique_ptr<forms::Form> form;
    ole::Dispatch* img = nullptr;
    std::string error;

    Bench(int w, int h, Look look) : text_(FormText(look)) {
        form = std::make_unique<forms::Form>(forms::Form::FromText{text_});
        if (form->LoadError()) {
            error = form->LoadError().Description();
            return;
        }
        auto* host = form->Get<forms::OleControlHost>("Img1");
        form->Show();
        img = host->Object();
        if (!img) {
            error = host->CreateError().Description();
            return;
        }
        if (img->Set("Picture", Variant(SquarePicture()))) error = "setting Picture failed";
        host->Move(0, 0, w * 15, h * 15);
        user::PumpPending();
        if (error.empty()) error = CheckRepaintCoversAll(img, w, h, look == kChecks);
    }
    ~Bench() {
        if (form) form->Unload();
        user::PumpPending();
    }

private:
    std::string text_;
};

void Repaints(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Bench bench(w, h, static_cast<Look>(state.range(2)));
    if (!bench.error.empty()) {
        state.SkipWithError(bench.error.c_str());
        return;
    }
    for (auto _ : state) {
        if (!Repaint(bench.img)) {
            state.SkipWithError("setting MaskColor failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

constexpr const char* kName = "transimg/repaint";
BENCHMARK(Repaints)
    ->Name(kName)
    ->ArgNames({"w", "h", "look"})
    ->ArgsProduct({{100}, {50}, {kPlain, kOffRgb, kChecks}})
    ->ArgsProduct({{1000}, {1000}, {kPlain, kOffRgb, kChecks}})
    ->Unit(benchmark::kMicrosecond);

// The console output, then what the check pattern costs at each size against the plain paint
// and against the pattern off with an RGB check colour, in real and in CPU time (the steadier
// of the two on a busy machine): the medians when the runs are repeated, the single run's times
// otherwise.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;
    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& r : reports) {
            if (r.error_occurred) continue;
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type == Run::RT_Aggregate && !median) continue;
            if (median || !times_.count(r.run_name.str()))
                times_[r.run_name.str()] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* size : {"w:100/h:50", "w:1000/h:1000"}) {
            const std::string base = std::string(kName) + "/" + size + "/look:";
            const auto on = times_.find(base + std::to_string(kChecks));
            if (on == times_.end()) continue;
            for (const auto& [look, what] : {std::pair{kPlain, "a plain repaint"},
                                             std::pair{kOffRgb, "off with an RGB check colour"}}) {
                const auto off = times_.find(base + std::to_string(look));
                if (off == times_.end()) continue;
                const auto [offReal, offCpu] = off->second;
                const auto [onReal, onCpu] = on->second;
                if (offReal <= 0 || offCpu <= 0) continue;
                GetOutputStream() << "check pattern at " << size << ": " << onReal / offReal << "x "
                                  << what << " in real time (" << onReal << " vs " << offReal
                                  << " us), " << onCpu / offCpu << "x in CPU time (" << onCpu
                                  << " vs " << offCpu << " us)\n";
            }
        }
    }

private:
    std::map<std::string, std::pair<double, double>> times_;  // real, CPU
};

// `--repaint-loop=N W H LOOK` repaints N times and exits: a fixed amount of work to profile.
int RepaintLoop(int count, int w, int h, Look look) {
    Bench bench(w, h, look);
    if (!bench.error.empty()) {
        std::fprintf(stderr, "%s\n", bench.error.c_str());
        return 1;
    }
    for (int i = 0; i < count; ++i)
        if (!Repaint(bench.img)) return 1;
    return 0;
}

double ThreadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// `--alternate=N W H` repaints a plain control and one with the check pattern in turn, N times
// each, and prints the quartiles of each one's CPU time and the ratio of the medians: on a
// busy machine, taking the two in turn sees them under the same load.
int Alternate(int count, int w, int h) {
    Bench plain(w, h, kPlain), checks(w, h, kChecks);
    for (const Bench* b : {&plain, &checks}) {
        if (!b->error.empty()) {
            std::fprintf(stderr, "%s\n", b->error.c_str());
            return 1;
        }
    }
    std::vector<double> times[2];
    for (int i = 0; i < count; ++i) {
        for (int k = 0; k < 2; ++k) {
            ole::Dispatch* img = (k == 0 ? plain : checks).img;
            const double start = ThreadCpuMicros();
            if (!Repaint(img)) return 1;
            times[k].push_back(ThreadCpuMicros() - start);
        }
    }
    double median[2];
    for (int k = 0; k < 2; ++k) {
        std::vector<double>& t = times[k];
        std::sort(t.begin(), t.end());
        median[k] = t[t.size() / 2];
        std::printf("%s %dx%d: CPU us quartiles %.0f %.0f %.0f\n", k ? "checks" : "plain ", w, h,
                    t[t.size() / 4], median[k], t[t.size() * 3 / 4]);
    }
    std::printf("check pattern at %dx%d: %.3fx a plain repaint (medians of %d taken in turn)\n", w,
                h, median[1] / median[0], count);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    display::InstallHeadless(1200, 1200);
    PrivateRegistry registry;
    if (!registry.Register(LQ_CLEARPANE_LIBRARY)) {
        std::fprintf(stderr, "cannot register %s\n", LQ_CLEARPANE_LIBRARY);
        return 1;
    }
    if (argc >= 2 && std::strncmp(argv[1], "--repaint-loop=", 15) == 0) {
        return RepaintLoop(std::atoi(argv[1] + 15), argc >= 3 ? std::atoi(argv[2]) : 1000,
                           argc >= 4 ? std::atoi(argv[3]) : 1000,
                           static_cast<Look>(argc >= 5 ? std::atoi(argv[4]) % 3 : 0));
    }
    if (argc >= 2 && std::strncmp(argv[1], "--alternate=", 12) == 0) {
        // The form shows 1100 x 1100 pixels.
        auto size = [&](int i) { return argc > i ? std::clamp(std::atoi(argv[i]), 1, 1100) : 1000; };
        return Alternate(std::max(1, std::atoi(argv[1] + 12)), size(2), size(3));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
