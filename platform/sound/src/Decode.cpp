#include "Decode.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sound/Sound.h"

namespace sound::detail {

namespace {
constexpr int kMaxChannels = 64;
constexpr int kMaxRate = 1 << 20;
constexpr sf_count_t kChunkFrames = 4096;
}  // namespace

std::unique_ptr<Source> Source::FromMemory(const void* bytes, std::size_t size,
                                           std::vector<unsigned char> buffer) {
    if (!bytes || size < 4 || size > kMaxImageBytes) return nullptr;
    // Images from memory come from downloads: only the plain containers (WAV, AIFF, AU, FLAC).
    // libsndfile's Ogg reader leaks on damaged headers, and its other readers are not needed.
    bool known = false;
    for (const char* magic : {"RIFF", "RIFX", "RF64", "FORM", ".snd", "fLaC"})
        known = known || std::memcmp(bytes, magic, 4) == 0;
    if (!known) return nullptr;
    std::unique_ptr<Source> s(new Source);
    const auto* p = static_cast<const unsigned char*>(bytes);
    s->bytes_ = std::move(buffer);
    s->bytes_.assign(p, p + size);
    SF_VIRTUAL_IO io{&VLength, &VSeek, &VRead, &VWrite, &VTell};
    s->file_ = sf_open_virtual(&io, SFM_READ, &s->info_, s.get());
    if (!s->file_ || !s->Check()) return nullptr;
    return s;
}

std::unique_ptr<Source> Source::FromFile(const std::string& path) {
    // Opened without waiting and checked on what was opened: a name swapped for a FIFO after
    // any earlier look would otherwise block the open (and the caller) until a writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::unique_ptr<Source> s(new Source);
    s->fd_ = fd;
    struct stat& st = s->opened_;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > kMaxImageBytes)
        return nullptr;
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl < 0 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) return nullptr;
    // The descriptor stays ours: libsndfile closes it on no path, failed opens included.
    s->file_ = sf_open_fd(fd, SFM_READ, &s->info_, SF_FALSE);
    if (!s->file_ || !s->Check()) return nullptr;
    return s;
}

Source::~Source() {
    if (file_) sf_close(file_);
    if (fd_ >= 0) ::close(fd_);
}

std::vector<unsigned char> Source::TakeBuffer() {
    if (file_) sf_close(file_);
    file_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    bytes_.clear();
    return std::move(bytes_);
}

bool Source::Check() {
    if (info_.channels < 1 || info_.channels > kMaxChannels) return false;
    if (info_.samplerate < 1 || info_.samplerate > kMaxRate) return false;
    if (info_.frames <= 0) return false;
    // Some formats do not know their length; those are held to the limit while decoding.
    if (info_.frames != SF_COUNT_MAX &&
        static_cast<double>(info_.frames) / info_.samplerate > kMaxSeconds)
        return false;
    return true;
}

std::shared_ptr<const Clip> Source::Decode(int rate) {
    if (!file_ || rate < 1) return nullptr;
    const int inChannels = std::min(info_.channels, 2);
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(inChannels), info_.samplerate,
                           AUDIO_F32SYS, 2, rate);
    if (!stream) return nullptr;
    auto clip = std::make_shared<Clip>();
    const double maxOut = kMaxSeconds * rate * 2.0;
    // The whole sound's room at once, when its header gives a length: no copies while it grows.
    // Only for short sounds, since a damaged header may claim any length up to the limit.
    if (info_.frames != SF_COUNT_MAX) {
        const double expect =
            std::ceil(static_cast<double>(info_.frames) * rate / info_.samplerate + 64) * 2.0;
        if (expect <= 10.0 * rate * 2.0) clip->samples.reserve(static_cast<std::size_t>(expect));
    }
    std::vector<float> in(static_cast<std::size_t>(kChunkFrames) * info_.channels);
    std::vector<float> mixed(static_cast<std::size_t>(kChunkFrames) * inChannels);
    sf_count_t total = 0;
    bool ok = true;
    auto drain = [&]() {
        const int avail = SDL_AudioStreamAvailable(stream);
        if (avail <= 0) return;
        const std::size_t old = clip->samples.size();
        if (old + static_cast<std::size_t>(avail) / sizeof(float) > maxOut) {
            ok = false;
            return;
        }
        clip->samples.resize(old + static_cast<std::size_t>(avail) / sizeof(float));
        const int got = SDL_AudioStreamGet(stream, clip->samples.data() + old, avail);
        clip->samples.resize(old + static_cast<std::size_t>(std::max(got, 0)) / sizeof(float));
    };
    for (;;) {
        const sf_count_t n = sf_readf_float(file_, in.data(), kChunkFrames);
        if (n <= 0) break;
        total += n;
        if (static_cast<double>(total) / info_.samplerate > kMaxSeconds) {
            ok = false;
            break;
        }
        // More than two channels: the front pair is what a stereo device plays.
        for (sf_count_t f = 0; f < n; ++f) {
            for (int c = 0; c < inChannels; ++c) {
                float v = in[static_cast<std::size_t>(f * info_.channels + c)];
                if (!std::isfinite(v)) v = 0.0f;
                mixed[static_cast<std::size_t>(f * inChannels + c)] = std::clamp(v, -1.0f, 1.0f);
            }
        }
        if (SDL_AudioStreamPut(stream, mixed.data(),
                               static_cast<int>(n * inChannels * sizeof(float))) != 0) {
            ok = false;
            break;
        }
        drain();
        if (!ok) break;
    }
    if (ok && sf_error(file_) != SF_ERR_NO_ERROR) ok = false;
    if (ok && total > 0) {
        // SDL 2.26's stream keeps the tail of its resampler's input back even when flushed;
        // silence after the end pushes it out and is cut off again below.
        const std::vector<float> pad(static_cast<std::size_t>(kChunkFrames) * inChannels, 0.0f);
        const sf_count_t padFrames = std::max<sf_count_t>(kChunkFrames / 4, info_.samplerate / 20);
        for (sf_count_t left = padFrames; ok && left > 0; left -= kChunkFrames) {
            const sf_count_t n = std::min(left, kChunkFrames);
            if (SDL_AudioStreamPut(stream, pad.data(), static_cast<int>(n * inChannels * sizeof(float))) != 0)
                ok = false;
        }
        SDL_AudioStreamFlush(stream);
        drain();
        const double want = std::ceil(static_cast<double>(total) * rate / info_.samplerate) * 2.0;
        if (clip->samples.size() > want) clip->samples.resize(static_cast<std::size_t>(want));
    }
    SDL_FreeAudioStream(stream);
    if (!ok || clip->samples.empty()) return nullptr;
    // Kept for long (cached files): a grown buffer is trimmed, a reserved one is about right.
    if (clip->samples.capacity() - clip->samples.size() > clip->samples.size() / 8)
        clip->samples.shrink_to_fit();
    clip->rate = rate;
    return clip;
}

sf_count_t Source::VLength(void* self) {
    return static_cast<sf_count_t>(static_cast<Source*>(self)->bytes_.size());
}

sf_count_t Source::VSeek(sf_count_t offset, int whence, void* self) {
    auto* s = static_cast<Source*>(self);
    const sf_count_t size = static_cast<sf_count_t>(s->bytes_.size());
    sf_count_t base = 0;
    if (whence == SEEK_CUR) base = s->pos_;
    else if (whence == SEEK_END) base = size;
    else if (whence != SEEK_SET) return -1;
    // Compared without overflow: offsets come from the data being read.
    if (offset > size - base || offset < -base) return -1;
    const sf_count_t to = base + offset;
    s->pos_ = to;
    return to;
}

sf_count_t Source::VRead(void* ptr, sf_count_t count, void* self) {
    auto* s = static_cast<Source*>(self);
    const sf_count_t size = static_cast<sf_count_t>(s->bytes_.size());
    if (count <= 0 || s->pos_ >= size) return 0;
    const sf_count_t n = std::min(count, size - s->pos_);
    std::memcpy(ptr, s->bytes_.data() + s->pos_, static_cast<std::size_t>(n));
    s->pos_ += n;
    return n;
}

sf_count_t Source::VWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t Source::VTell(void* self) { return static_cast<Source*>(self)->pos_; }

}  // namespace sound::detail
