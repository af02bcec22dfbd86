// The sound service: one worker thread decodes what PlaySoundA accepted and hands it to the
// device; the device's thread pulls samples through Render.
#include "sound/Sound.h"

#include <SDL.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "Decode.h"

namespace sound {

std::shared_ptr<Output> MakeSdlOutput();

namespace {

using Clock = std::chrono::steady_clock;
using detail::Clip;
using detail::Source;

// How long a device found missing is not asked for again.
constexpr auto kMissingRetry = std::chrono::seconds(5);

struct Request {
    std::uint64_t generation = 0;
    std::unique_ptr<Source> source;  // neither this nor clip: stop
    std::shared_ptr<const Clip> clip;
    std::string file;  // a file's decoded sound is kept for the next time
    bool loop = false;
    int rate = 0;
};

// Decoded sound files (theme and event sounds come again and again), by path, as long as the
// file's size and time stay and the device's rate does.
class ClipCache {
public:
    std::shared_ptr<const Clip> Find(const std::string& path, const struct stat& st, int rate) {
        std::lock_guard lk(mu_);
        for (const Entry& e : entries_)
            if (e.path == path && Same(e, st) && e.clip->rate == rate) return e.clip;
        return nullptr;
    }
    void Add(const std::string& path, std::shared_ptr<const Clip> clip) {
        struct stat st{};
        if (::stat(path.c_str(), &st) != 0) return;
        std::lock_guard lk(mu_);
        std::erase_if(entries_, [&](const Entry& e) { return e.path == path; });
        entries_.push_back({path, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, st.st_ino,
                            std::move(clip)});
        std::size_t bytes = 0;
        for (const Entry& e : entries_) bytes += e.clip->samples.size() * sizeof(float);
        while (entries_.size() > 1 && (entries_.size() > kEntries || bytes > kBytes)) {
            bytes -= entries_.front().clip->samples.size() * sizeof(float);
            entries_.erase(entries_.begin());
        }
    }

private:
    static constexpr std::size_t kEntries = 16, kBytes = 32u << 20;
    struct Entry {
        std::string path;
        off_t size;
        time_t sec;
        long nsec;
        ino_t ino;
        std::shared_ptr<const Clip> clip;
    };
    static bool Same(const Entry& e, const struct stat& st) {
        return e.size == st.st_size && e.sec == st.st_mtim.tv_sec &&
               e.nsec == st.st_mtim.tv_nsec && e.ino == st.st_ino;
    }
    std::mutex mu_;
    std::vector<Entry> entries_;
};

class Service {
public:
    static Service& Get() {
        static Service* service = new Service;  // lives until exit; its thread is detached
        return *service;
    }

    bool Play(std::unique_ptr<Source> source, win::DWORD flags) {
        Request r;
        r.source = std::move(source);
        return Play(std::move(r), flags);
    }
    // A sound file, decoded before or opened now.
    bool PlayFile(const std::string& path, win::DWORD flags);
    bool Play(Request r, win::DWORD flags);
    ClipCache clips;
    void Stop();
    void Render(float* out, std::size_t frames);
    void SetOutput(std::shared_ptr<Output> output);
    void SetIdle(std::chrono::milliseconds idle) {
        std::lock_guard lk(devMu_);
        idle_ = idle;
    }
    bool DeviceOpen() {
        std::lock_guard lk(devMu_);
        return open_;
    }
    bool WaitSettled(std::chrono::milliseconds timeout) {
        std::unique_lock lk(reqMu_);
        return settledCv_.wait_for(lk, timeout,
                                   [&] { return queue_.empty() && handled_ == accepted_; });
    }
    bool Playing() {
        std::lock_guard lk(mixMu_);
        return PlayingLocked();
    }
    std::optional<Clock::time_point> Started() {
        std::lock_guard lk(mixMu_);
        if (!clip_ || !started_) return std::nullopt;
        return startedAt_;
    }
    void ForgetMissing() {
        std::lock_guard lk(devMu_);
        missingSince_.reset();
    }

private:
    Service() { std::thread([this] { Run(); }).detach(); }
    bool PlayingLocked() const { return clip_ && (loop_ || pos_ < clip_->Frames()); }
    // Opens the device when it is closed; false when there is none.
    bool EnsureOpen(int& rate);
    std::uint64_t Enqueue(Request r);
    void Run();
    void Handle(Request& r);
    void CloseIfIdle();

    std::mutex reqMu_;
    std::condition_variable reqCv_, settledCv_;
    std::deque<Request> queue_;
    std::uint64_t accepted_ = 0, handled_ = 0;

    std::mutex devMu_;
    std::shared_ptr<Output> output_;
    bool open_ = false;
    int rate_ = 0;
    std::chrono::milliseconds idle_ = std::chrono::seconds(10);
    Clock::time_point lastUse_{};
    std::optional<Clock::time_point> missingSince_;

    std::mutex mixMu_;
    std::shared_ptr<const Clip> clip_;
    std::size_t pos_ = 0;
    bool loop_ = false;
    bool started_ = false;
    Clock::time_point startedAt_{};
    std::uint64_t playingGeneration_ = 0;
};

bool Service::EnsureOpen(int& rate) {
    std::lock_guard lk(devMu_);
    lastUse_ = Clock::now();
    if (open_) {
        rate = rate_;
        return true;
    }
    if (missingSince_ && Clock::now() - *missingSince_ < kMissingRetry) return false;
    if (!output_) output_ = MakeSdlOutput();
    int r = 0;
    if (!output_->Open(r) || r < 1) {
        missingSince_ = Clock::now();
        return false;
    }
    missingSince_.reset();
    open_ = true;
    rate_ = rate = r;
    return true;
}

std::uint64_t Service::Enqueue(Request r) {
    std::lock_guard lk(reqMu_);
    r.generation = ++accepted_;
    const std::uint64_t g = r.generation;
    queue_.push_back(std::move(r));
    reqCv_.notify_one();
    return g;
}

bool Service::PlayFile(const std::string& path, win::DWORD flags) {
    struct stat st{};
    if (::stat(path.c_str(), &st) != 0) return false;
    Request r;
    int rate = 0;
    {
        std::lock_guard lk(devMu_);
        rate = open_ ? rate_ : 0;
    }
    if (rate) r.clip = clips.Find(path, st, rate);
    if (!r.clip) {
        r.source = Source::FromFile(path);
        if (!r.source) return false;
        r.file = path;
    }
    return Play(std::move(r), flags);
}

bool Service::Play(Request r, win::DWORD flags) {
    if ((flags & win::SND_LOOP) && !(flags & win::SND_ASYNC)) return false;
    if ((flags & win::SND_NOSTOP) && Playing()) return false;
    int rate = 0;
    if (!EnsureOpen(rate)) return false;
    if (r.clip && r.clip->rate != rate) return false;  // the device changed under the cache
    r.loop = (flags & win::SND_LOOP) != 0;
    r.rate = rate;
    const std::uint64_t g = Enqueue(std::move(r));
    if (flags & win::SND_ASYNC) return true;
    // Waits until this sound has been handed over and has ended or been replaced.
    {
        std::unique_lock lk(reqMu_);
        settledCv_.wait(lk, [&] { return handled_ >= g; });
    }
    for (;;) {
        {
            std::lock_guard lk(mixMu_);
            if (playingGeneration_ != g || !PlayingLocked()) break;
        }
        {
            std::lock_guard lk(devMu_);
            if (!open_) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Service::Stop() {
    {
        std::lock_guard lk(devMu_);
        if (!open_) return;
        lastUse_ = Clock::now();
    }
    Enqueue(Request{});
}

void Service::Run() {
    for (;;) {
        std::deque<Request> batch;
        {
            std::unique_lock lk(reqMu_);
            reqCv_.wait_for(lk, std::chrono::milliseconds(250), [&] { return !queue_.empty(); });
            batch.swap(queue_);
        }
        if (batch.empty()) {
            CloseIfIdle();
            continue;
        }
        // Only the newest request matters: the older ones would be cut off at once.
        Request& last = batch.back();
        Handle(last);
        const std::uint64_t g = last.generation;
        batch.clear();
        {
            std::lock_guard lk(reqMu_);
            handled_ = std::max(handled_, g);
        }
        settledCv_.notify_all();
    }
}

void Service::Handle(Request& r) {
    std::shared_ptr<const Clip> old;
    if (!r.source && !r.clip) {
        std::lock_guard lk(mixMu_);
        old.swap(clip_);
        playingGeneration_ = r.generation;
        return;
    }
    std::shared_ptr<const Clip> clip = r.clip;
    if (!clip) {
        clip = r.source->Decode(r.rate);
        r.source.reset();
        if (!clip) return;  // damaged after all: what plays goes on
        if (!r.file.empty()) clips.Add(r.file, clip);
    }
    {
        std::lock_guard lk(devMu_);
        if (!open_ || rate_ != r.rate) return;  // the device went away meanwhile
        lastUse_ = Clock::now();
    }
    std::lock_guard lk(mixMu_);
    old.swap(clip_);
    clip_ = std::move(clip);
    pos_ = 0;
    loop_ = r.loop;
    started_ = false;
    playingGeneration_ = r.generation;
}

void Service::CloseIfIdle() {
    std::shared_ptr<const Clip> old;
    std::lock_guard dk(devMu_);
    if (!open_) return;
    {
        std::lock_guard mk(mixMu_);
        if (PlayingLocked()) {
            lastUse_ = Clock::now();
            return;
        }
        old.swap(clip_);  // ended: its memory goes now
    }
    if (Clock::now() - lastUse_ < idle_) return;
    {
        std::lock_guard rk(reqMu_);
        if (!queue_.empty()) return;
    }
    output_->Close();
    open_ = false;
}

void Service::Render(float* out, std::size_t frames) {
    std::lock_guard lk(mixMu_);
    std::size_t done = 0;
    if (clip_ && clip_->Frames() > 0) {
        const std::size_t total = clip_->Frames();
        while (done < frames && (pos_ < total || loop_)) {
            if (pos_ >= total) pos_ = 0;
            const std::size_t n = std::min(frames - done, total - pos_);
            if (!started_) {
                started_ = true;
                startedAt_ = Clock::now();
            }
            std::memcpy(out + done * 2, clip_->samples.data() + pos_ * 2, n * 2 * sizeof(float));
            pos_ += n;
            done += n;
        }
    }
    std::fill(out + done * 2, out + frames * 2, 0.0f);
}

void Service::SetOutput(std::shared_ptr<Output> output) {
    WaitSettled(std::chrono::seconds(5));
    std::shared_ptr<const Clip> old;
    std::lock_guard dk(devMu_);
    {
        std::lock_guard mk(mixMu_);
        old.swap(clip_);
    }
    if (open_ && output_) output_->Close();
    open_ = false;
    missingSince_.reset();
    output_ = std::move(output);
}

}  // namespace

void Render(float* stereo, std::size_t frames) { Service::Get().Render(stereo, frames); }

void SetOutput(std::shared_ptr<Output> output) { Service::Get().SetOutput(std::move(output)); }
void SetIdleClose(std::chrono::milliseconds idle) { Service::Get().SetIdle(idle); }
bool DeviceOpen() { return Service::Get().DeviceOpen(); }
bool WaitUntilSettled(std::chrono::milliseconds timeout) {
    return Service::Get().WaitSettled(timeout);
}
bool IsPlaying() { return Service::Get().Playing(); }
std::optional<std::chrono::steady_clock::time_point> CurrentSoundStarted() {
    return Service::Get().Started();
}
void ForgetMissingDevice() { Service::Get().ForgetMissing(); }

bool PlaySoundMemory(const void* bytes, std::size_t size, win::DWORD flags) {
    auto source = Source::FromMemory(bytes, size);
    if (!source) return false;
    return Service::Get().Play(std::move(source), flags);
}

std::optional<std::size_t> DecodeImage(const void* bytes, std::size_t size, int rate) {
    auto source = Source::FromMemory(bytes, size);
    if (!source) return std::nullopt;
    auto clip = source->Decode(rate);
    if (!clip) return std::nullopt;
    return clip->Frames();
}

bool CaptureOutput::Open(int& rate) {
    if (!present_) return false;
    open_ = true;
    ++opens_;
    rate = rate_;
    return true;
}

void CaptureOutput::Close() { open_ = false; }

std::unique_ptr<float[]> CaptureOutput::Pull(std::size_t frames) {
    auto out = std::make_unique<float[]>(frames * 2);
    if (open_) sound::Render(out.get(), frames);
    else std::fill(out.get(), out.get() + frames * 2, 0.0f);
    return out;
}

}  // namespace sound

namespace win {

BOOL PlaySoundA(const char* pszSound, HMODULE hmod, DWORD fdwSound) {
    (void)hmod;
    using sound::detail::Source;
    if (!pszSound || (fdwSound & SND_PURGE)) {
        sound::Service::Get().Stop();
        return TRUE;
    }
    if ((fdwSound & SND_RESOURCE) == SND_RESOURCE) return FALSE;
    std::unique_ptr<Source> source;
    if (fdwSound & SND_MEMORY) {
        // A RIFF image says how long it is; nothing else can be read safely.
        const auto* p = reinterpret_cast<const unsigned char*>(pszSound);
        if (std::memcmp(p, "RIFF", 4) != 0) return FALSE;
        const std::uint32_t riffSize = static_cast<std::uint32_t>(p[4]) |
                                       static_cast<std::uint32_t>(p[5]) << 8 |
                                       static_cast<std::uint32_t>(p[6]) << 16 |
                                       static_cast<std::uint32_t>(p[7]) << 24;
        const std::size_t size = static_cast<std::size_t>(riffSize) + 8;
        if (size > sound::kMaxImageBytes) return FALSE;
        source = Source::FromMemory(p, size);
    } else {
        const auto file = sound::FindSoundFile(pszSound, fdwSound);
        if (!file) return FALSE;
        return sound::Service::Get().PlayFile(*file, fdwSound) ? TRUE : FALSE;
    }
    if (!source) return FALSE;
    return sound::Service::Get().Play(std::move(source), fdwSound) ? TRUE : FALSE;
}

}  // namespace win
