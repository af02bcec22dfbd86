// The sound service: how long PlaySoundA with SND_ASYNC keeps its caller, for a one-second WAV
// image and for a theme name, and how soon the first sample of a sound reaches an open device.
// The device is SDL2's disk audio driver writing to /dev/null at the pace of a real device
// (LQ_BENCH_REAL_AUDIO=1 uses the machine's own output instead). Yardsticks: copying the image
// alone, and a bare SDL2 device seeing a flag set by the caller.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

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
        if (!std::getenv("LQ_BENCH_REAL_AUDIO")) {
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

void BM_PlaySoundAsync_WavImage(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    const auto& image = OneSecondWav();
    for (auto _ : state) {
        const win::BOOL ok = win::PlaySoundA(reinterpret_cast<const char*>(image.data()), 0,
                                             win::SND_ASYNC | win::SND_NODEFAULT | win::SND_MEMORY);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        sound::WaitUntilSettled();  // the decoding is not the caller's
        state.ResumeTiming();
    }
    state.counters["target_us"] = 100;
}

void BM_PlaySoundAsync_ThemeName(benchmark::State& state) {
    if (!OpenDevice(state)) return;
    for (auto _ : state) {
        const win::BOOL ok = win::PlaySoundA("MenuPopup", 0, win::SND_ASYNC | win::SND_NODEFAULT);
        if (!ok) {
            state.SkipWithError("MenuPopup not found");
            break;
        }
        state.PauseTiming();
        sound::WaitUntilSettled();
        state.ResumeTiming();
    }
    state.counters["target_us"] = 100;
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
        while (gSeen.load() == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        gRequested = 0;
        const auto seen = Clock::time_point(Clock::duration(gSeen.load()));
        state.SetIterationTime(std::chrono::duration<double>(seen - called).count());
    }
    SDL_CloseAudioDevice(dev);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const Setting gSetting;

}  // namespace

BENCHMARK(BM_PlaySoundAsync_WavImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaySoundAsync_ThemeName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Yardstick_CopyImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstSampleReachesTheDevice)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yardstick_BareSdlDevice)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
