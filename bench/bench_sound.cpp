// The sound service: how long PlaySoundA with SND_ASYNC keeps its caller, for a one-second WAV
// image and for a theme name, and how soon the first sample of a sound reaches an open device.
// The device is SDL2's disk audio driver writing to /dev/null at the pace of a real device
// (SDL_AUDIODRIVER chooses another; LQ_BENCH_REAL_AUDIO=1 the machine's own output). Yardsticks:
// copying the image alone, and a bare SDL2 device seeing a flag set by the caller.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "SoundImage.h"
#include "registry/Registry.h"
#include "sound/Sound.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<unsigned char>& OneSecondWav() {
    static const auto image =
        soundtest::MakeSound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 44100, 0.25f);
    return image;
}

// A private registry and a theme with menu-popup, as a user's desktop would have them.
struct Setting {
    fs::path dir = fs::temp_directory_path() / ("lq-bench-sound-" + std::to_string(::getpid()));
    Setting() {
        fs::remove_all(dir);
        fs::create_directories(dir / "sys/sounds/freedesktop/stereo");
        fs::create_directories(dir / "home");
        soundtest::WriteFile((dir / "sys/sounds/freedesktop/stereo/menu-popup.oga").string(),
                             soundtest::MakeSound(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 22050,
                                                  0.25f, true));
        setenv("LQ_REGISTRY", (dir / "registry.db").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir / "sys").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "home").c_str(), 1);
        if (!std::getenv("LQ_BENCH_REAL_AUDIO") && !std::getenv("SDL_AUDIODRIVER")) {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        }
        registry::Reset();
    }
    ~Setting() { fs::remove_all(dir); }
};

bool OpenDevice(benchmark::State& state) {
    // A short sound opens the device; the runs then keep it open.
    const auto& image = OneSecondWav();
    if (!sound::PlaySoundMemory(image.data(), image.size(), win::SND_ASYNC | win::SND_NODEFAULT)) {
        state.SkipWithError("no audio device");
        return false;
    }
    sound::WaitUntilSettled();
    return true;
}

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Times the call alone (wall and the caller's CPU); between calls the worker finishes decoding,
// which is not the caller's. The count of runs is fixed: each one waits out a decode of some
// milliseconds, so runs counted from the call's few microseconds would take many minutes.
template <typename Call>
void TimeCalls(benchmark::State& state, Call call) {
    double cpu = 0;
    std::vector<double> walls;
    for (auto _ : state) {
        const double cpu0 = ThreadCpuSeconds();
        const auto t0 = Clock::now();
        const win::BOOL ok = call();
        const auto t1 = Clock::now();
        cpu += ThreadCpuSeconds() - cpu0;
        walls.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        state.SetIterationTime(walls.back() * 1e-6);
        if (!ok) {
            state.SkipWithError("the call failed");
            break;
        }
        if (!sound::WaitUntilSettled(std::chrono::seconds(5))) {
            state.SkipWithError("the service did not settle");
            break;
        }
    }
    state.counters["cpu_us"] =
        benchmark::Counter(cpu * 1e6 / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
    // The mean suffers most from the caller being preempted on a busy machine; the median less.
    if (!walls.empty()) {
        std::sort(walls.begin(), walls.end());
        state.counters["p50_us"] = walls[walls.size() / 2];
        state.counters["p90_us"] = walls[walls.size() * 9 / 10];
    }
    state.counters["target_us"] = 100;
}

void BM_PlaySoundAsync_WavImage(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    const auto& image = OneSecondWav();
    TimeCalls(state, [&] {
        return win::PlaySoundA(reinterpret_cast<const char*>(image.data()), 0,
                               win::SND_ASYNC | win::SND_NODEFAULT | win::SND_MEMORY);
    });
}

void BM_PlaySoundAsync_ThemeName(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    TimeCalls(state, [] { return win::PlaySoundA("MenuPopup", 0, win::SND_ASYNC | win::SND_NODEFAULT); });
}

// Yardstick: the copy of the image every SND_MEMORY call makes.
void BM_Yardstick_CopyImage(benchmark::State& state) {
    const auto& image = OneSecondWav();
    std::vector<unsigned char> copy;
    for (auto _ : state) {
        copy.assign(image.begin(), image.end());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

void BM_FirstSampleReachesTheDevice(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    const auto& image = OneSecondWav();
    for (auto _ : state) {
        const auto called = Clock::now();
        sound::PlaySoundMemory(image.data(), image.size(), win::SND_ASYNC | win::SND_NODEFAULT);
        std::optional<Clock::time_point> started;
        const auto limit = called + std::chrono::seconds(1);
        while (!(started = sound::CurrentSoundStarted()) || *started < called) {
            if (Clock::now() > limit) break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (!started || *started < called) {
            state.SkipWithError("the sound never reached the device");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(*started - called).count());
    }
    state.counters["target_ms"] = 30;
}

// Yardstick: a bare SDL2 device of the same buffer size seeing a flag the caller sets.
std::atomic<std::int64_t> gRequested{0}, gSeen{0};
void SDLCALL BareCallback(void*, Uint8* stream, int len) {
    std::memset(stream, 0, static_cast<std::size_t>(len));
    const std::int64_t r = gRequested.load();
    if (r != 0 && gSeen.load() == 0) gSeen = Clock::now().time_since_epoch().count();
}

void BM_Yardstick_BareSdlDevice(benchmark::State& state) {
    sound::SetOutput(nullptr);  // ours closes first
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        state.SkipWithError("no audio");
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &BareCallback;
    const SDL_AudioDeviceID dev =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!dev) {
        state.SkipWithError("no audio device");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_PauseAudioDevice(dev, 0);
    for (auto _ : state) {
        gSeen = 0;
        const auto called = Clock::now();
        gRequested = called.time_since_epoch().count();
        const auto limit = called + std::chrono::seconds(1);
        while (gSeen.load() == 0 && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        gRequested = 0;
        if (gSeen.load() == 0) {
            state.SkipWithError("the device never called back");
            break;
        }
        const auto seen = Clock::time_point(Clock::duration(gSeen.load()));
        state.SetIterationTime(std::chrono::duration<double>(seen - called).count());
    }
    SDL_CloseAudioDevice(dev);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const Setting gSetting;

}  // namespace

BENCHMARK(BM_PlaySoundAsync_WavImage)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySoundAsync_ThemeName)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Yardstick_CopyImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstSampleReachesTheDevice)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yardstick_BareSdlDevice)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
