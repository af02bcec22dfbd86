// The sound service: PlaySoundA and the user's sound events. Sounds are decoded with libsndfile
// and played through SDL2's audio output, which is opened by the first sound and closed again
// after a while without one. Every call returns at once (unless it asks to wait); a sound that
// starts cuts off the one playing. A call that fails (no device, unreadable data, no sound
// found) returns FALSE and leaves the sound that is playing alone.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "core/WinTypes.h"

namespace win {

using HMODULE = HANDLE;

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_PURGE = 0x0040;
constexpr DWORD SND_NOWAIT = 0x2000;
constexpr DWORD SND_ALIAS = 0x10000;
constexpr DWORD SND_FILENAME = 0x20000;
constexpr DWORD SND_RESOURCE = 0x40004;

// pszSound is a system sound name (a configured event, else the sound theme's sound, else a
// file name), a file name with SND_FILENAME, an event or theme name only with SND_ALIAS, or with
// SND_MEMORY a complete RIFF WAVE image whose length its header gives. Null or SND_PURGE stops
// the sound that is playing. Without SND_NODEFAULT a name that is not found plays the default
// sound. Without SND_ASYNC the call waits until the sound has ended. Resources of modules are
// not supported (FALSE).
BOOL PlaySoundA(const char* pszSound, HMODULE hmod, DWORD fdwSound);

}  // namespace win

namespace sound {

// The same as PlaySoundA with SND_MEMORY, for an image of known size (downloaded data whose
// header cannot be trusted for its length). WAV, AIFF, AU and FLAC images are accepted. The
// bytes are copied during the call.
bool PlaySoundMemory(const void* bytes, std::size_t size, win::DWORD flags);

// Decodes an image as a sound played from memory would be, at `rate`, and plays nothing: the
// frames it would last, or nothing when it is refused.
std::optional<std::size_t> DecodeImage(const void* bytes, std::size_t size, int rate);

// The largest sound image accepted, and the longest sound (longer ones are refused).
constexpr std::size_t kMaxImageBytes = 64u << 20;
constexpr double kMaxSeconds = 120.0;

// ---- The user's sound events, kept in the registry under HKEY_CURRENT_USER at
// "AppEvents\Schemes\Apps\.Default\<event>\.Current" (default value: the file, a Windows-style or
// host path; empty for an event that is to stay silent).
constexpr const char* kEventsKey = "AppEvents\\Schemes\\Apps\\.Default";
bool SetEventSound(const std::string& event, const std::string& file);
bool ClearEventSound(const std::string& event);
// The configured file of an event ("" for a silenced one); nothing when none is configured.
std::optional<std::string> EventSound(const std::string& event);

// The host file a name would play (the lookup PlaySoundA makes for the flags), or nothing.
std::optional<std::string> FindSoundFile(const std::string& name, win::DWORD flags);
// The sound theme in use: gtk-sound-theme-name in the user's GTK settings, else "freedesktop".
std::string SoundThemeName();

// ---- The output. The service renders interleaved float stereo at the device's rate through
// Render, which the device calls from its own thread.
class Output {
public:
    virtual ~Output() = default;
    // Opens the device; sets the rate it runs at. False when there is no device.
    virtual bool Open(int& rate) = 0;
    virtual void Close() = 0;
};
void Render(float* stereo, std::size_t frames);

// A device of our own for tests and tools: it records nothing by itself; Pull renders as the
// device would, on the caller's thread. The service opens and closes it on its own thread.
class CaptureOutput final : public Output {
public:
    explicit CaptureOutput(int rate = 48000) : rate_(rate) {}
    bool Open(int& rate) override;
    void Close() override;
    void SetPresent(bool present) { present_ = present; }
    bool IsOpen() const { return open_; }
    int Opens() const { return opens_; }
    std::unique_ptr<float[]> Pull(std::size_t frames);

private:
    int rate_;
    std::atomic<bool> present_{true};
    std::atomic<bool> open_{false};
    std::atomic<int> opens_{0};
};

// Replaces the output (null: SDL2's). Stops the sound that plays and closes the old output.
// False when the old output is stuck opening or closing (it stays).
bool SetOutput(std::shared_ptr<Output> output);
// How long the device stays open without a sound (default 10 seconds).
void SetIdleClose(std::chrono::milliseconds idle);
bool DeviceOpen();
// Waits until every sound started so far has been decoded and handed to the device (or
// refused). False on time-out.
bool WaitUntilSettled(std::chrono::milliseconds timeout = std::chrono::seconds(5));
// True while a sound is playing (not yet rendered to its end, or looping).
bool IsPlaying();
// When the device took the first frame of the sound playing now (for measurements).
std::optional<std::chrono::steady_clock::time_point> CurrentSoundStarted();
// Forgets a device found missing, so the next sound tries again at once (tests).
void ForgetMissingDevice();

}  // namespace sound
