// lqsound: choose the sounds of the user's sound events (the menu sounds of the controls) and
// play a sound name or file as the programs would.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "sound/Sound.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: lqsound set EVENT FILE   play FILE for EVENT (e.g. MenuPopup, MenuCommand)\n"
                 "       lqsound silence EVENT    play nothing for EVENT\n"
                 "       lqsound clear EVENT      back to the sound theme for EVENT\n"
                 "       lqsound show EVENT       what EVENT is set to and the file it plays\n"
                 "       lqsound play NAME|FILE   play an event, a theme sound or a file\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string cmd = argv[1], name = argv[2];
    if (cmd == "set" && argc == 4) {
        if (!sound::SetEventSound(name, argv[3])) {
            std::fprintf(stderr, "lqsound: cannot store the sound of %s\n", name.c_str());
            return 1;
        }
        return 0;
    }
    if (argc != 3) return Usage();
    if (cmd == "silence" || cmd == "clear") {
        const bool ok = cmd == "silence" ? sound::SetEventSound(name, "") : sound::ClearEventSound(name);
        if (!ok) {
            std::fprintf(stderr, "lqsound: cannot change the sound of %s\n", name.c_str());
            return 1;
        }
        return 0;
    }
    if (cmd == "show") {
        const auto configured = sound::EventSound(name);
        std::printf("configured: %s\n", !configured ? "(no, the sound theme's)"
                                        : configured->empty() ? "(silent)" : configured->c_str());
        const auto file = sound::FindSoundFile(name, win::SND_NODEFAULT);
        std::printf("plays: %s\n", file ? file->c_str() : "(nothing)");
        std::printf("theme: %s\n", sound::SoundThemeName().c_str());
        return 0;
    }
    if (cmd == "play") {
        if (!sound::FindSoundFile(name, win::SND_NODEFAULT)) {
            std::fprintf(stderr, "lqsound: no sound for %s\n", name.c_str());
            return 1;
        }
        // Waits until the sound has been played.
        if (!win::PlaySoundA(name.c_str(), 0, win::SND_NODEFAULT)) {
            std::fprintf(stderr, "lqsound: %s cannot be played (no sound device, or unreadable)\n",
                         name.c_str());
            return 1;
        }
        // The device's last buffer is still to be heard; then it is closed properly.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        sound::SetOutput(nullptr);
        return 0;
    }
    return Usage();
}
