// Start-up of Linkquill to its first painted frame, and its peak resident memory, beside a bare
// SDL2 window that opens and paints once, in the same run.
//
// Each run starts the program as a user does (with LQ_FIRST_FRAME_PROBE set it shows its window
// with its five toolbar buttons, made by ProgID from libhoverpad.so and libclearpane.so, paints
// it once, prints "first frame" and leaves). The time is from starting the process to that
// line; the memory is the process's peak resident set. Real windows go to an Xvfb server of the
// benchmark's own. The yardstick is this program run with --bare-sdl-window: SDL2 alone,
// opening a window of the same size and painting it once. The counters give the medians and
// their ratios (Linkquill over the bare window).
//
//   bench_startup [--linkquill=path] [benchmark options]
#include <benchmark/benchmark.h>
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The main window's client area with its menu bar, in pixels.
constexpr int kWindowWidth = 273, kWindowHeight = 141;

std::string g_linkquill = LQ_LINKQUILL;
std::string g_self;
std::string g_display;  // ":N" of our Xvfb, empty when it could not start
pid_t g_xvfb = 0;
fs::path g_home;

struct Run {
    double ms = 0;
    double peakMiB = 0;
    std::string error;
};

// Starts `argv` with `env` and times it until it prints "first frame".
Run Measure(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    Run run;
    int out[2];
    if (pipe(out) != 0) return {0, 0, "pipe"};
    const fs::path errPath = g_home / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {0, 0, std::string("cannot start ") + args[0] + ": " + std::strerror(spawned)};
    }
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    const auto end = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.ms = std::chrono::duration<double, std::milli>(end - start).count();
    run.peakMiB = usage.ru_maxrss / 1024.0;
    std::ifstream errFile(errPath);
    const std::string said{std::istreambuf_iterator<char>(errFile), {}};
    if (line != "first frame" || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        run.error = argv[0] + " did not paint its first frame: " + said;
    else if (said.find("without the toolbar") != std::string::npos)
        run.error = "linkquill ran without its toolbar: " + said;
    return run;
}

std::vector<std::string> Environment(bool sdl) {
    std::vector<std::string> env;
    auto ours = [](const std::string& var) {
        for (const char* set : {"DISPLAY=", "WAYLAND_DISPLAY=", "LQ_", "HOME=", "XDG_"})
            if (var.rfind(set, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!ours(*e)) env.emplace_back(*e);
    const std::string home = g_home.string();
    env.push_back("HOME=" + home);
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back("LQ_DRIVE_C=" + home + "/c");
    env.push_back("LQ_REGISTRY=" + home + "/registry.db");
    env.push_back("LQ_FIRST_FRAME_PROBE=1");
    if (sdl) {
        env.push_back("LQ_DISPLAY=sdl");
        env.push_back("DISPLAY=" + g_display);
    } else {
        env.push_back("LQ_DISPLAY=headless");
    }
    return env;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Linkquill and the bare window in turns, so that both see the same load on the machine.
void LinkquillBesideBareWindow(benchmark::State& state, bool sdl, bool firstStart) {
    if (sdl && g_display.empty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const std::vector<std::string> env = Environment(sdl);
    const std::vector<std::string> program{g_linkquill};
    const std::vector<std::string> bare{g_self, "--bare-sdl-window"};
    // A first start registers the control libraries; afterwards they are found registered.
    if (Run warm = Measure(program, env); !warm.error.empty()) {
        state.SkipWithError(warm.error.c_str());
        return;
    }
    std::vector<double> ms, peaks, bareMs, barePeaks;
    for (auto _ : state) {
        if (firstStart) fs::remove(g_home / "registry.db");
        const Run run = Measure(program, env);
        if (!run.error.empty()) {
            state.SkipWithError(run.error.c_str());
            return;
        }
        state.SetIterationTime(run.ms / 1000.0);
        ms.push_back(run.ms);
        peaks.push_back(run.peakMiB);
        if (sdl) {
            const Run yardstick = Measure(bare, env);
            if (!yardstick.error.empty()) {
                state.SkipWithError(yardstick.error.c_str());
                return;
            }
            bareMs.push_back(yardstick.ms);
            barePeaks.push_back(yardstick.peakMiB);
        }
    }
    state.counters["median_ms"] = Median(ms);
    state.counters["peak_MiB"] = *std::max_element(peaks.begin(), peaks.end());
    if (sdl) {
        state.counters["bare_ms"] = Median(bareMs);
        state.counters["bare_peak_MiB"] = *std::max_element(barePeaks.begin(), barePeaks.end());
        state.counters["x_bare_time"] = Median(ms) / Median(bareMs);
        state.counters["x_bare_peak"] = state.counters["peak_MiB"] / state.counters["bare_peak_MiB"];
    }
}

void BM_LinkquillFirstFrame_SdlUnderXvfb(benchmark::State& state) {
    LinkquillBesideBareWindow(state, true, false);
}
void BM_LinkquillFirstFrame_SdlUnderXvfb_FirstStart(benchmark::State& state) {
    LinkquillBesideBareWindow(state, true, true);
}
void BM_LinkquillFirstFrame_Headless(benchmark::State& state) {
    LinkquillBesideBareWindow(state, false, false);
}
BENCHMARK(BM_LinkquillFirstFrame_SdlUnderXvfb)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK(BM_LinkquillFirstFrame_SdlUnderXvfb_FirstStart)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LinkquillFirstFrame_Headless)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The yardstick: SDL2 alone opens a window of the main window's size and paints it once.
int BareSdlWindow() {
    // The program's own presentation path: a window surface without SDL's OpenGL probe (which
    // alone maps a GL driver of some 90 MiB under Xvfb).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Linkquill", SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, kWindowWidth, kWindowHeight,
                                          SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 192, 192, 192));
    SDL_UpdateWindowSurface(window);
    std::printf("first frame\n");
    std::fflush(stdout);
    _exit(0);  // as the probe leaves: at once
}

void StartXvfb() {
    for (int n = 91; n < 120; ++n) {
        if (fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        const std::string display = ":" + std::to_string(n);
        std::vector<std::string> argv{"Xvfb", display, "-screen", "0", "1024x768x24",
                                      "-nolisten", "tcp"};
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return;
        for (int i = 0; i < 100; ++i) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
                g_xvfb = pid;
                g_display = display;
                return;
            }
            usleep(50000);
        }
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bare-sdl-window") == 0) return BareSdlWindow();
        if (std::strncmp(argv[i], "--linkquill=", 12) == 0) g_linkquill = argv[i] + 12;
        else rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    g_home = fs::temp_directory_path() / ("lq-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(g_home / "c");
    StartXvfb();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_xvfb) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(g_home, ec);
    std::printf("targets: under 60 ms to the first frame and under 20 MiB; aim for 1.3x the bare "
                "window or less\n");
    return 0;
}
