// The user's audio output through SDL2. The audio subsystem is started when the device opens
// and stopped when it closes, so a program that plays nothing never touches it.
#include <SDL.h>
#include <dlfcn.h>

#include "sound/Sound.h"

namespace sound {

namespace {

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA's library reports every failed open on standard error; a missing
// device is an ordinary case here, so its reports are turned off (SDL loads it; we only look).
void QuietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(&SilentAlsaError);
    dlclose(alsa);
}

class SdlOutput final : public Output {
public:
    ~SdlOutput() override { Close(); }

    bool Open(int& rate) override {
        if (device_) return false;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        QuietAlsa();
        SDL_AudioSpec want{}, have{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512;  // about 10 ms: a click is heard when it is made
        want.callback = &Callback;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (device_ == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        rate = have.freq;
        SDL_PauseAudioDevice(device_, 0);
        return true;
    }

    void Close() override {
        if (!device_) return;
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    static void SDLCALL Callback(void*, Uint8* stream, int len) {
        Render(reinterpret_cast<float*>(stream),
               static_cast<std::size_t>(len) / (2 * sizeof(float)));
    }

    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::shared_ptr<Output> MakeSdlOutput() { return std::make_shared<SdlOutput>(); }

}  // namespace sound
