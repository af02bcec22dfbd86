/*
 * Tests the sound module's PlaySoundA and sound:: functions against a CaptureOutput device whose
 * samples the tests pull directly. SetUp gives each test its own temp tree for the registry
 * database, XDG data and config directories and drive C. It resets the registry and installs the
 * capture device. TearDown stops any sound and checks that every registry key was closed. Play and
 * PlayImage wait until the player settles, so Level can pull samples knowing the sound has begun.
 * A process-wide open() override lets one test rename a FIFO over a sound file just as it is
 * opened. Tests that could block run under a Watchdog.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdarg.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SoundImage.h"
#include "Watchdog.h"
#include "registry/Registry.h"
#include "sound/Sound.h"

namespace {
// Declared here so the open() override can call it; defined in the anonymous namespace below.
void SwapIfArmed(const char* path);
}  // namespace

// Every open in the process comes here first (libsndfile's and the sound service's among them).
extern "C" int open(const char* path, int flags, ...) {
    // The mode is read only when the flags say one was passed; reading a missing variadic argument
    // is undefined. O_TMPFILE includes the O_DIRECTORY bits, hence the equality test.
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {  // the two that take a mode
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    // The swap runs before the real open, so the open finds the FIFO under the sound file's name.
    SwapIfArmed(path);
    // The raw openat syscall is used because calling libc's open here would come straight back
    // into this function.
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace {
namespace fs = std::filesystem;
using namespace win;
using soundtest::MakeSound;
using soundtest::MakeWav;
using soundtest::WriteFile;

// The rate CaptureOutput is built with. Images at this rate play frame for frame, so the frame
// counts below carry over directly.
constexpr int kRate = 48000;

// Fault injection for the moment between looking at a file and opening it (see the test below).
std::mutex g_swapMu;
// Guarded by g_swapMu, because open() can be called from the player's threads as well as the
// test's.
std::string g_swapName, g_swapFifo;
bool g_swapDone = false;
void ArmSwap(const std::string& name, const std::string& fifo) {
    std::lock_guard lk(g_swapMu);
    g_swapName = name;
    g_swapFifo = fifo;
    g_swapDone = false;
}
bool SwapDone() {
    std::lock_guard lk(g_swapMu);
    return g_swapDone;
}
void SwapIfArmed(const char* path) {
    std::lock_guard lk(g_swapMu);
    // Matches only the exact path text that was armed, and only once, since the name is cleared
    // after the first match.
    if (!path || g_swapName.empty() || g_swapName != path) return;
    // rename puts the FIFO in place of the regular file in one step. g_swapDone records whether it
    // succeeded.
    g_swapDone = ::rename(g_swapFifo.c_str(), g_swapName.c_str()) == 0;
    g_swapName.clear();
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name in the path keeps each test's tree separate within one process.
        dir_ = fs::temp_directory_path() /
               ("lq-sound-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        for (const char* d : {"data/sounds", "sys/sounds", "config", "c"})
            fs::create_directories(dir_ / d);
        setenv("LQ_REGISTRY", (dir_ / "registry.db").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (dir_ / "sys").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        setenv("LQ_DRIVE_C", (dir_ / "c").c_str(), 1);
        // Called after LQ_REGISTRY is set, so the registry starts empty in this test's database.
        registry::Reset();
        out_ = std::make_shared<sound::CaptureOutput>(kRate);
        sound::SetOutput(out_);
        // Ten seconds keeps the device open for the length of a test unless the test shortens it.
        sound::SetIdleClose(std::chrono::seconds(10));
    }
    void TearDown() override {
        // Stops any sound before the device is removed from under it.
        PlaySoundA(nullptr, 0, 0);
        sound::SetOutput(nullptr);
        // Every registry key the code opened during the test must have been closed.
        EXPECT_EQ(registry::OpenKeyCount(), 0u);
        registry::Reset();
        fs::remove_all(dir_);
    }

    bool PlayImage(const std::vector<unsigned char>& bytes, DWORD flags = SND_ASYNC | SND_NODEFAULT) {
        const bool ok = sound::PlaySoundMemory(bytes.data(), bytes.size(), flags);
        // Waits even when the call failed, so that a failed call's work cannot leak into the next
        // Level.
        EXPECT_TRUE(sound::WaitUntilSettled());
        return ok;
    }
    bool Play(const char* name, DWORD flags = SND_ASYNC | SND_NODEFAULT) {
        const BOOL ok = PlaySoundA(name, 0, flags);
        EXPECT_TRUE(sound::WaitUntilSettled());
        return ok != FALSE;
    }
    // The mean of |sample| over frames [from, to) of the next `frames` the device takes.
    float Level(std::size_t frames, std::size_t from, std::size_t to) {
        // Pull returns interleaved stereo, two floats per frame, so frames [from, to) are samples
        // [2*from, 2*to). Example: Level(24000, 6000, 18000) pulls half a second and averages the
        // 24000 samples of its middle 12000 frames.
        auto s = out_->Pull(frames);
        double sum = 0;
        for (std::size_t i = from * 2; i < to * 2; ++i) sum += std::fabs(s[i]);
        return static_cast<float>(sum / static_cast<double>((to - from) * 2));
    }
    // 480 frames is 10 ms at kRate.
    float Level(std::size_t frames = 480) { return Level(frames, 0, frames); }
    // Writes bytes at dir_/rel, creating folders as needed, and returns the host path.
    std::string Theme(const std::string& rel, const std::vector<unsigned char>& bytes) {
        const fs::path p = dir_ / rel;
        fs::create_directories(p.parent_path());
        WriteFile(p.string(), bytes);
        return p.string();
    }

    fs::path dir_;
    std::shared_ptr<sound::CaptureOutput> out_;
};

TEST_F(SoundTest, AWavImagePlaysAndTheNextSoundCutsItOff) {
    // The device must not open until there is a sound to play.
    EXPECT_EQ(out_->Opens(), 0) << "the device opens only for a sound";
    ASSERT_TRUE(PlayImage(MakeWav(kRate, kRate, 0.25f)));
    EXPECT_EQ(out_->Opens(), 1);
    auto first = out_->Pull(480);
    // 480 frames give 960 samples, both channels of each frame.
    for (int i = 0; i < 960; ++i) ASSERT_NEAR(first[i], 0.25f, 1e-3) << i;

    // An 8 kHz sound is resampled to the device: 800 frames last 4800 device frames.
    ASSERT_TRUE(PlayImage(MakeWav(8000, 800, 0.5f)));
    // Frames 200 to 4600 skip the resampler's start and end. Past 4900 the 4800 resampled frames
    // are over, so only silence is left.
    auto second = out_->Pull(6000);
    for (int i = 200; i < 4600; ++i) {
        ASSERT_NEAR(std::fabs(second[2 * i]), 0.5f, 0.01f) << i;
        ASSERT_EQ(second[2 * i], second[2 * i + 1]) << "mono plays on both sides";
    }
    for (int i = 4900; i < 6000; ++i) ASSERT_EQ(second[2 * i], 0.0f) << "it has ended at " << i;
    EXPECT_FALSE(sound::IsPlaying());
}

TEST_F(SoundTest, EveryCodingRateAndChannelCountDecodes) {
    struct Case {
        const char* what;
        int format, channels, rate;
        float tolerance;
    };
    const Case cases[] = {
        {"wav u8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 22050, 0.02f},
        {"wav 16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 0.01f},
        {"wav 24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 96000, 0.01f},
        {"wav 32", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 11025, 0.01f},
        {"wav float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 16000, 0.01f},
        {"wav double", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2, 48000, 0.01f},
        {"wav mu-law", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 8000, 0.03f},
        {"wav a-law", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1, 8000, 0.03f},
        {"wav ima adpcm", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 22050, 0.06f},
        {"wav ms adpcm", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 22050, 0.06f},
        {"wav 6 channels", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6, 44100, 0.01f},
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, 44100, 0.01f},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100, 0.01f},
        {"au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, 44100, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // rate / 2 frames is half a second at the image's own rate, which is 24000 frames once
        // resampled to kRate.
        const auto image = MakeSound(c.format, c.channels, c.rate, c.rate / 2, 0.5f);
        ASSERT_FALSE(image.empty());
        ASSERT_TRUE(PlayImage(image));
        // Half a second; the middle of it is away from the coder's start-up.
        EXPECT_NEAR(Level(24000, 6000, 18000), 0.5f, c.tolerance);
    }
}

TEST_F(SoundTest, FailuresReturnFalseAndLeaveThePlayingSoundAlone) {
    ASSERT_TRUE(PlayImage(MakeWav(kRate, kRate, 0.25f)));
    const auto good = MakeWav(kRate, 4800, 0.5f);
    std::vector<unsigned char> garbage(4096);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 7919 >> 3);
    auto noData = MakeWav(kRate, 0, 0.5f);
    // At 1 frame per second, 200 frames last 200 seconds.
    auto tooLong = MakeWav(1, 200, 0.5f);  // 200 seconds
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    // Ogg Vorbis is refused from memory, although the theme test below plays an .oga file.
    const Case cases[] = {
        {"empty", {}},
        {"riff header only", std::vector<unsigned char>(good.begin(), good.begin() + 12)},
        {"truncated format chunk", std::vector<unsigned char>(good.begin(), good.begin() + 30)},
        {"garbage", garbage},
        {"no samples", noData},
        {"too long", tooLong},
        {"ogg from memory", MakeSound(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 8000, 4000, 0.5f, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(PlayImage(c.bytes));
        // After each refused image the quarter-level sound started first is still playing.
        EXPECT_NEAR(Level(), 0.25f, 1e-3) << "the playing sound goes on";
    }
    // Through PlaySoundA: data that is no RIFF image, names and files that are not there.
    EXPECT_FALSE(Play(reinterpret_cast<const char*>(garbage.data()), SND_ASYNC | SND_MEMORY));
    EXPECT_FALSE(Play("NoSuchEventAnywhere"));
    EXPECT_FALSE(Play("C:\\no\\such.wav", SND_ASYNC | SND_NODEFAULT | SND_FILENAME));
    // A resource sound is refused.
    EXPECT_FALSE(Play("x", SND_ASYNC | SND_RESOURCE));
    EXPECT_NEAR(Level(), 0.25f, 1e-3);
}

TEST_F(SoundTest, PlaySoundAReadsAMemoryImageByItsRiffLength) {
    auto image = MakeWav(kRate, 4800, 0.25f);
    // PlaySoundA gets no length with SND_MEMORY, so it must take the image's end from the RIFF
    // header. The 64 trailing bytes must not play.
    image.resize(image.size() + 64, 0xAB);  // what follows the image is not read as sound
    ASSERT_TRUE(Play(reinterpret_cast<const char*>(image.data()), SND_ASYNC | SND_NODEFAULT | SND_MEMORY));
    auto s = out_->Pull(6000);
    for (int i = 0; i < 4800; ++i) ASSERT_NEAR(s[2 * i], 0.25f, 1e-3) << i;
    // Silence after frame 4800 shows the trailing bytes were not read as sound.
    for (int i = 4800; i < 6000; ++i) ASSERT_EQ(s[2 * i], 0.0f) << i;
}

TEST_F(SoundTest, MemoryBytesMayBeReleasedRightAfterTheCall) {
    auto image = std::make_unique<std::vector<unsigned char>>(MakeWav(kRate, kRate, 0.25f));
    ASSERT_TRUE(sound::PlaySoundMemory(image->data(), image->size(), SND_ASYNC | SND_NODEFAULT));
    // The buffer is overwritten and freed right after the call. The level check below passes only
    // if playback never reads the caller's bytes again.
    std::fill(image->begin(), image->end(), 0x55);
    image.reset();
    ASSERT_TRUE(sound::WaitUntilSettled());
    EXPECT_NEAR(Level(), 0.25f, 1e-3);
}

TEST_F(SoundTest, NullAndPurgeStopTheSound) {
    for (DWORD how : {DWORD{0}, SND_PURGE}) {
        ASSERT_TRUE(PlayImage(MakeWav(kRate, kRate, 0.25f)));
        EXPECT_NEAR(Level(), 0.25f, 1e-3);
        // Stopping takes a null name with no flags, or an empty name with SND_PURGE.
        EXPECT_TRUE(Play(how ? "" : nullptr, how));
        EXPECT_EQ(Level(), 0.0f);
        EXPECT_FALSE(sound::IsPlaying());
    }
}

TEST_F(SoundTest, ConfiguredEventWinsOverTheThemeAndClearingFallsBack) {
    // The theme's menu-popup plays at 0.125 and the configured file at 0.75, so Level tells which
    // one played.
    Theme("sys/sounds/freedesktop/stereo/menu-popup.wav", MakeWav(kRate, kRate, 0.125f));
    Theme("c/sounds/pop.wav", MakeWav(kRate, kRate, 0.75f));

    ASSERT_TRUE(Play("MenuPopup"));
    EXPECT_NEAR(Level(), 0.125f, 1e-3) << "the theme's menu-popup";

    // The upper-case name must find c/sounds/pop.wav through drive C.
    ASSERT_TRUE(sound::SetEventSound("MenuPopup", "C:\\Sounds\\POP.WAV"));
    ASSERT_TRUE(Play("MenuPopup"));
    EXPECT_NEAR(Level(), 0.75f, 1e-3) << "the configured file, through drive C";

    // Configured silent: nothing plays, and the theme is not asked.
    ASSERT_TRUE(sound::SetEventSound("MenuPopup", ""));
    // An empty configured sound plays nothing and returns false.
    EXPECT_FALSE(Play("MenuPopup"));

    ASSERT_TRUE(sound::ClearEventSound("MenuPopup"));
    // After clearing, no configured entry is left for the event, so the theme is asked again.
    EXPECT_FALSE(sound::EventSound("MenuPopup"));
    ASSERT_TRUE(Play("MenuPopup"));
    EXPECT_NEAR(Level(), 0.125f, 1e-3);
}

TEST_F(SoundTest, TheUsersThemeIsFoundThroughInheritance) {
    fs::create_directories(dir_ / "config/gtk-3.0");
    // Spaces around "=" in the gtk-sound-theme-name line must still be read.
    std::ofstream(dir_ / "config/gtk-3.0/settings.ini")
        << "[Settings]\ngtk-theme-name=Adwaita\ngtk-sound-theme-name = mine\n";
    EXPECT_EQ(sound::SoundThemeName(), "mine");
    fs::create_directories(dir_ / "data/sounds/mine");
    std::ofstream(dir_ / "data/sounds/mine/index.theme")
        << "[Sound Theme]\nName=Mine\nInherits=base\nDirectories=stereo\n\n[stereo]\nOutputProfile=stereo\n";
    // An empty menu-popup.disabled in the user's theme turns that sound off.
    Theme("data/sounds/mine/stereo/menu-popup.disabled", {});
    Theme("sys/sounds/base/stereo/menu-popup.wav", MakeWav(kRate, kRate, 0.5f));
    const std::string click = Theme("sys/sounds/base/stereo/menu-click.oga",
                                    MakeSound(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 22050, 0.5f, true));

    // MenuCommand is expected to resolve to the parent theme's menu-click.oga.
    EXPECT_EQ(sound::FindSoundFile("MenuCommand", SND_NODEFAULT), click);
    ASSERT_TRUE(Play("MenuCommand"));
    // Vorbis changes the square wave's exact values, hence the wide tolerance.
    EXPECT_NEAR(Level(24000, 6000, 18000), 0.5f, 0.1f) << "the Vorbis sound of the parent theme";

    // The user's theme turns menu-popup off, so the parent's is not played.
    EXPECT_FALSE(Play("MenuPopup"));
    EXPECT_EQ(Level(), 0.0f);
}

// A sound file's name given to a FIFO (with no writer) between the look at it and the open.
// The open is where the name changes: the next open of g_swapName in this process first moves
// the FIFO g_swapFifo over it. An open that waited for a writer would stop the watchdog.
TEST_F(SoundTest, ASoundFileSwappedForAFifoBeforeItsOpenIsRefusedWithoutWaiting) {
    const fs::path name = dir_ / "c/swap.wav", fifo = dir_ / "c/fifo";
    WriteFile(name.string(), MakeWav(kRate, kRate, 0.25f));
    // The FIFO is created beside the sound file; it has no writer.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    {
        testsupport::Watchdog watchdog(std::chrono::seconds(30), "playing a file swapped for a FIFO");
        // Armed just before the call, so the first open of this path inside Play makes the swap.
        ArmSwap(name.string(), fifo.string());
        EXPECT_FALSE(Play(name.c_str(), SND_ASYNC | SND_NODEFAULT | SND_FILENAME));
        // The swap happens only inside the open() override, so this proves the file was opened.
        EXPECT_TRUE(SwapDone()) << "the file was never opened";
    }
    struct stat st{};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    // The FIFO still stands under the sound file's name after the refused play.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The settings a name is looked up through (the GTK settings naming the theme, the theme's
// index) are files a FIFO may stand in for: read without waiting, they count as missing.
TEST_F(SoundTest, FifosInPlaceOfTheSettingsFilesAreSkippedWithoutWaiting) {
    fs::create_directories(dir_ / "config/gtk-3.0");
    fs::create_directories(dir_ / "sys/sounds/freedesktop");
    // FIFOs replace both the GTK settings file and the theme index.
    for (const char* fifo : {"config/gtk-3.0/settings.ini", "sys/sounds/freedesktop/index.theme"})
        ASSERT_EQ(mkfifo((dir_ / fifo).c_str(), 0644), 0) << fifo;
    Theme("sys/sounds/freedesktop/stereo/menu-popup.wav", MakeWav(kRate, kRate, 0.125f));
    testsupport::Watchdog watchdog(std::chrono::seconds(30), "a sound lookup past FIFOs");
    // With the settings file unreadable, the theme name is freedesktop.
    EXPECT_EQ(sound::SoundThemeName(), "freedesktop");
    ASSERT_TRUE(Play("MenuPopup"));
    EXPECT_NEAR(Level(), 0.125f, 1e-3);
}

TEST_F(SoundTest, WithoutNoDefaultAnUnknownNamePlaysTheDefaultSound) {
    Theme("sys/sounds/freedesktop/stereo/bell.oga",
          MakeSound(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 48000, 24000, 0.5f, true));
    // With SND_NODEFAULT an unknown name fails. Without it the theme's bell plays.
    EXPECT_FALSE(Play("NoSuchEvent", SND_ASYNC | SND_NODEFAULT));
    ASSERT_TRUE(Play("NoSuchEvent", SND_ASYNC));
    // The bell is a Vorbis square wave, so only a lower bound on its level is checked.
    EXPECT_GT(Level(), 0.3f);
}

TEST_F(SoundTest, FileNamesGoThroughTheDriveMapping) {
    Theme("c/media/ding.wav", MakeWav(kRate, kRate, 0.25f));
    const std::string host = (dir_ / "c/media/ding.wav").string();
    // The second name differs in letter case and has no .wav, yet is still found. The third is the
    // host path itself.
    for (const std::string& name : {std::string("C:\\media\\ding.wav"), std::string("c:\\MEDIA\\DING"), host}) {
        SCOPED_TRACE(name);
        // Stops the previous sound, so that each Level measures only this name's sound.
        PlaySoundA(nullptr, 0, 0);
        ASSERT_TRUE(Play(name.c_str(), SND_ASYNC | SND_NODEFAULT | SND_FILENAME));
        EXPECT_NEAR(Level(), 0.25f, 1e-3);
    }
    // Without SND_FILENAME a name that is no event or theme sound is tried as a file; with
    // SND_ALIAS it is not.
    PlaySoundA(nullptr, 0, 0);
    EXPECT_TRUE(Play("C:\\media\\ding.wav"));
    PlaySoundA(nullptr, 0, 0);
    EXPECT_FALSE(Play("C:\\media\\ding.wav", SND_ASYNC | SND_NODEFAULT | SND_ALIAS));
}

TEST_F(SoundTest, NoDeviceIsAnOrdinaryCase) {
    // The capture device now reports no device.
    out_->SetPresent(false);
    EXPECT_FALSE(PlayImage(MakeWav(kRate, kRate, 0.25f)));
    EXPECT_FALSE(sound::DeviceOpen());
    EXPECT_TRUE(Play(nullptr, 0)) << "stopping with nothing open is fine";
    out_->SetPresent(true);
    // Called before the device is tried again, once it is present once more.
    sound::ForgetMissingDevice();
    EXPECT_TRUE(PlayImage(MakeWav(kRate, kRate, 0.25f)));
    EXPECT_NEAR(Level(), 0.25f, 1e-3);
}

TEST_F(SoundTest, AnAbsentSoundServerIsNoDeviceAndSaysNothing) {
    // Both sound-server addresses name paths that do not exist.
    setenv("PULSE_SERVER", (dir_ / "no-pulse").c_str(), 1);
    setenv("PIPEWIRE_REMOTE", (dir_ / "no-pipewire").c_str(), 1);
    const auto image = MakeWav(kRate, 480, 0.25f);
    for (const char* driver : {"pulseaudio", "pipewire"}) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        // SetOutput(nullptr) puts back the real SDL output, which must open the chosen driver
        // afresh.
        ASSERT_TRUE(sound::SetOutput(nullptr));
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(sound::PlaySoundMemory(image.data(), image.size(), SND_ASYNC | SND_NODEFAULT));
        EXPECT_FALSE(PlaySoundA(reinterpret_cast<const char*>(image.data()), 0, SND_MEMORY | SND_NODEFAULT));
        // Nothing may be printed to stderr when the server is absent.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(sound::DeviceOpen());
    }
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("PULSE_SERVER");
    unsetenv("PIPEWIRE_REMOTE");
}

TEST_F(SoundTest, TheDeviceClosesAfterIdleTimeAndOpensAgain) {
    sound::SetIdleClose(std::chrono::milliseconds(50));
    ASSERT_TRUE(PlayImage(MakeWav(kRate, 480, 0.25f)));
    EXPECT_TRUE(out_->IsOpen());
    // 960 frames pull past the sound's 480-frame end.
    out_->Pull(960);  // to its end
    // Polls for up to 400 × 10 ms, four seconds, for the 50 ms idle close.
    for (int i = 0; i < 400 && sound::DeviceOpen(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sound::DeviceOpen());
    EXPECT_FALSE(out_->IsOpen());
    ASSERT_TRUE(PlayImage(MakeWav(kRate, 480, 0.25f)));
    EXPECT_EQ(out_->Opens(), 2);
    EXPECT_NEAR(Level(), 0.25f, 1e-3);
}

TEST_F(SoundTest, ASynchronousSoundEndsWhenItsDeviceStopsTakingSamples) {
    // Nobody pulls: the device has stopped (unplugged, suspended). The call still returns.
    const auto image = MakeWav(kRate, 4800, 0.25f);
    // Without SND_ASYNC the call waits for playback, yet it must still return, with false, when
    // nothing takes samples.
    EXPECT_FALSE(sound::PlaySoundMemory(image.data(), image.size(), SND_NODEFAULT));
    // The stopped device is closed, and the next sound opens it afresh.
    for (int i = 0; i < 500 && sound::DeviceOpen(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(sound::DeviceOpen());
    EXPECT_FALSE(out_->IsOpen());

    // A device that takes its samples: the call returns once the sound has been played.
    std::atomic<bool> done{false};
    std::atomic<std::size_t> loud{0};
    std::thread device([&] {
        while (!done) {
            auto s = out_->Pull(480);
            // Counts samples at the sound's level: 4800 frames × 2 channels must all be counted.
            for (int i = 0; i < 960; ++i) loud += std::fabs(s[i] - 0.25f) < 1e-3;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    EXPECT_TRUE(sound::PlaySoundMemory(image.data(), image.size(), SND_NODEFAULT));
    // The call has returned after the sound ended.
    EXPECT_FALSE(sound::IsPlaying());
    EXPECT_EQ(loud.load(), 2u * 4800);
    done = true;
    device.join();
    // The device was closed after the stall and opened again for this sound.
    EXPECT_EQ(out_->Opens(), 2);
}

// A device whose opening hangs until the test lets it go.
class HangingOutput final : public sound::Output {
public:
    // Blocks on the condition until Release, then reports kRate as its rate.
    bool Open(int& rate) override {
        std::unique_lock lk(mu_);
        cv_.wait(lk, [&] { return released_; });
        rate = kRate;
        return true;
    }
    void Close() override {}
    void Release() {
        std::lock_guard lk(mu_);
        released_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool released_ = false;
};

TEST_F(SoundTest, ADeviceThatNeverOpensDoesNotHoldTheCaller) {
    auto hanging = std::make_shared<HangingOutput>();
    ASSERT_TRUE(sound::SetOutput(hanging));
    const auto image = MakeWav(kRate, kRate, 0.25f);
    // Neither the asynchronous nor the waiting call may block on the hung open; both return false.
    EXPECT_FALSE(sound::PlaySoundMemory(image.data(), image.size(), SND_ASYNC | SND_NODEFAULT));
    EXPECT_FALSE(sound::PlaySoundMemory(image.data(), image.size(), SND_NODEFAULT));
    EXPECT_FALSE(sound::DeviceOpen());

    // Opened at last: the sounds given up on do not start late, the next one plays.
    hanging->Release();
    ASSERT_TRUE(sound::WaitUntilSettled());
    EXPECT_TRUE(sound::DeviceOpen());
    // The two abandoned sounds must not start once the device finally opens.
    EXPECT_FALSE(sound::IsPlaying());
    EXPECT_TRUE(PlayImage(image));
    auto s = std::make_unique<float[]>(960);
    // Renders 480 frames, 960 interleaved floats, straight from the player into the buffer.
    sound::Render(s.get(), 480);
    EXPECT_NEAR(s[100], 0.25f, 1e-3);
}

TEST_F(SoundTest, LoopRepeatsUntilTheNextCallAndNoStopKeepsTheSound) {
    ASSERT_TRUE(PlayImage(MakeWav(kRate, 100, 0.25f), SND_ASYNC | SND_LOOP));
    // 1000 frames span ten repeats of the 100-frame loop.
    EXPECT_NEAR(Level(1000), 0.25f, 1e-3);
    // With SND_NOSTOP the new sound is refused while the loop plays, and the loop goes on.
    EXPECT_FALSE(PlayImage(MakeWav(kRate, 100, 0.5f), SND_ASYNC | SND_NOSTOP));
    EXPECT_NEAR(Level(1000), 0.25f, 1e-3);
    // A waiting call with SND_LOOP would never return, so it is refused.
    EXPECT_FALSE(PlayImage(MakeWav(kRate, 100, 0.5f), SND_LOOP)) << "a loop cannot be waited for";
}

TEST_F(SoundTest, PlaysThroughSdlsDiskAudioDriver) {
    const std::string raw = (dir_ / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    // SDL's disk driver writes the device's output to SDL_DISKAUDIOFILE, with a 1 ms delay between
    // buffers.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    sound::SetOutput(nullptr);
    const auto image = MakeWav(kRate, 2400, 0.25f);
    // Waits until the sound has gone to the device.
    EXPECT_TRUE(sound::PlaySoundMemory(image.data(), image.size(), SND_NODEFAULT));
    // Switching outputs closes SDL's device, so the file is complete before it is read.
    sound::SetOutput(out_);  // closes SDL's device
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> written;
    float f;
    while (in.read(reinterpret_cast<char*>(&f), sizeof f)) written.push_back(f);
    std::size_t loud = 0;
    for (float v : written) loud += std::fabs(v - 0.25f) < 1e-3;
    // At least 90% of 2 × 2400 samples, 4320, must carry the sound's level.
    EXPECT_GE(loud, 2u * 2400 * 9 / 10) << written.size() << " samples written";
}

}  // namespace
