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
// How long a caller waits for a closed device to open before its sound is given up.
constexpr auto kOpenWait = std::chrono::seconds(2);
// How long a synchronous caller waits for its sound to be decoded and handed over.
constexpr auto kHandOverWait = std::chrono::seconds(10);
// A device that takes no samples for this long while a sound plays has failed (unplugged,
// suspended, stuck): waiting for it ends and it is closed.
constexpr auto kStall = std::chrono::seconds(2);
// Image memory kept for the next sound from memory, up to this size.
constexpr std::size_t kSpareBytes = 4u << 20;

struct Request {
    std::uint64_t generation = 0;
    std::unique_ptr<Source> source;  // neither this nor clip: stop
    std::shared_ptr<const Clip> clip;
    std::string file;  // a file's decoded sound is kept for the next time
    bool loop = false;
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
    // `st` is the file the clip was decoded from, as it was opened: the name may have been
    // given to another file since.
    void Add(const std::string& path, const struct stat& st, std::shared_ptr<const Clip> clip) {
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

// Callers check and copy a sound, queue it and return; the worker thread alone opens, feeds
// and closes the device, so a device that is slow to open or stops taking samples holds up no
// caller for longer than the bounds above.
class Service {
public:
    static Service& Get() {
        static Service* service = new Service;  // lives until exit; its thread is detached
        return *service;
    }

    // A sound file, decoded before or opened now.
    bool PlayFile(const std::string& path, win::DWORD flags);
    bool PlayMemory(const void* bytes, std::size_t size, win::DWORD flags);
    bool Play(Request r, win::DWORD flags);
    void Stop();
    void Render(float* out, std::size_t frames);
    bool SetOutput(std::shared_ptr<Output> output);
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
    ClipCache clips;

private:
    Service() { std::thread([this] { Run(); }).detach(); }
    bool PlayingLocked() const { return clip_ && (loop_ || pos_ < clip_->Frames()); }
    std::uint64_t Enqueue(Request r);
    bool WaitForEnd(std::uint64_t g);
    void Run();
    void Handle(Request& r);
    // Opens the device when it is closed (worker only); false when there is none.
    bool OpenDevice(int& rate);
    void CloseDevice();
    void Maintain();

    std::mutex reqMu_;
    std::condition_variable reqCv_, settledCv_;
    std::deque<Request> queue_;
    // abandoned_: the newest request a caller gave up waiting for; it must not start late.
    std::uint64_t accepted_ = 0, handled_ = 0, abandoned_ = 0;
    std::uint64_t decided_ = 0;  // the newest request the device was opened (or not) for
    bool decidedOpen_ = false;
    std::vector<unsigned char> spare_;

    // Held while the device is opened or closed (the worker, SetOutput); callers never take it.
    std::timed_mutex opMu_;
    std::mutex devMu_;
    std::shared_ptr<Output> output_;
    bool open_ = false;
    int rate_ = 0;
    std::chrono::milliseconds idle_ = std::chrono::seconds(10);
    Clock::time_point lastUse_{};
    std::optional<Clock::time_point> missingSince_;
    std::optional<Clock::time_point> openingSince_;  // while the worker is in Output::Open

    std::mutex mixMu_;
    std::shared_ptr<const Clip> clip_;
    std::size_t pos_ = 0;
    bool loop_ = false;
    bool started_ = false;
    Clock::time_point startedAt_{};
    Clock::time_point handedOver_{};
    Clock::time_point lastRender_{};
    std::uint64_t rendered_ = 0;  // frames of sound the device has taken, ever
    std::uint64_t playingGeneration_ = 0;
};

std::uint64_t Service::Enqueue(Request r) {
    std::uint64_t g = 0;
    {
        std::lock_guard lk(reqMu_);
        r.generation = g = ++accepted_;
        queue_.push_back(std::move(r));
    }
    reqCv_.notify_one();  // outside the lock: the worker need not wait for it at once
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
    }
    r.file = path;
    return Play(std::move(r), flags);
}

bool Service::PlayMemory(const void* bytes, std::size_t size, win::DWORD flags) {
    std::vector<unsigned char> buffer;
    {
        std::lock_guard lk(reqMu_);
        buffer.swap(spare_);
    }
    Request r;
    r.source = Source::FromMemory(bytes, size, std::move(buffer));
    if (!r.source) return false;
    return Play(std::move(r), flags);
}

bool Service::Play(Request r, win::DWORD flags) {
    if ((flags & win::SND_LOOP) && !(flags & win::SND_ASYNC)) return false;
    if ((flags & win::SND_NOSTOP) && Playing()) return false;
    bool open = false;
    {
        std::lock_guard lk(devMu_);
        const auto now = Clock::now();
        open = open_;
        if (!open && missingSince_ && now - *missingSince_ < kMissingRetry) return false;
        // A device that has been opening for so long is not waited for again.
        if (!open && openingSince_ && now - *openingSince_ >= kOpenWait) return false;
        lastUse_ = now;
    }
    r.loop = (flags & win::SND_LOOP) != 0;
    const std::uint64_t g = Enqueue(std::move(r));
    if (!open) {
        // The worker opens the device; whether there is one is this call's answer.
        std::unique_lock lk(reqMu_);
        if (!settledCv_.wait_for(lk, kOpenWait, [&] { return decided_ >= g || handled_ >= g; })) {
            abandoned_ = std::max(abandoned_, g);
            return false;
        }
        if (decided_ >= g && !decidedOpen_) return false;
    }
    if (flags & win::SND_ASYNC) return true;
    return WaitForEnd(g);
}

// Waits until the sound of request g has been handed over and has ended, been cut off, or its
// device has closed or stopped taking samples. False when it never started or the device failed.
bool Service::WaitForEnd(std::uint64_t g) {
    {
        std::unique_lock lk(reqMu_);
        if (!settledCv_.wait_for(lk, kHandOverWait, [&] { return handled_ >= g; })) {
            abandoned_ = std::max(abandoned_, g);
            return false;
        }
    }
    std::uint64_t seen = 0;
    Clock::time_point progressAt = Clock::now(), deadline{};
    for (bool first = true;; first = false) {
        const auto now = Clock::now();
        {
            std::lock_guard lk(mixMu_);
            if (playingGeneration_ < g) return false;  // refused, or its device went away
            if (playingGeneration_ > g) return true;   // cut off by a later call
            if (!clip_) return false;                   // dropped with its device
            if (!PlayingLocked()) return true;
            if (first) {
                // No working device plays a sound much slower than its rate.
                const std::size_t left = clip_->Frames() - std::min(pos_, clip_->Frames());
                deadline = now + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(
                                         static_cast<double>(left) / std::max(clip_->rate, 1))) +
                           kStall;
                seen = rendered_;
            }
            if (rendered_ != seen) {
                seen = rendered_;
                progressAt = now;
            }
        }
        if (now - progressAt > kStall || now > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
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
        if (!batch.empty()) {
            // Only the newest request matters: the older ones would be cut off at once.
            Request& last = batch.back();
            Handle(last);
            const std::uint64_t g = last.generation;
            std::vector<unsigned char> buffer;
            if (last.source) buffer = last.source->TakeBuffer();
            batch.clear();
            {
                std::lock_guard lk(reqMu_);
                handled_ = std::max(handled_, g);
                if (buffer.capacity() <= kSpareBytes && buffer.capacity() > spare_.capacity())
                    spare_.swap(buffer);
            }
            settledCv_.notify_all();
        }
        Maintain();
    }
}

bool Service::OpenDevice(int& rate) {
    std::lock_guard op(opMu_);
    std::shared_ptr<Output> output;
    {
        std::lock_guard lk(devMu_);
        if (open_) {
            rate = rate_;
            return true;
        }
        if (missingSince_ && Clock::now() - *missingSince_ < kMissingRetry) return false;
        if (!output_) output_ = MakeSdlOutput();
        output = output_;
        openingSince_ = Clock::now();
    }
    int r = 0;
    bool ok = output->Open(r);
    if (ok && r < 1) {
        output->Close();
        ok = false;
    }
    std::lock_guard lk(devMu_);
    openingSince_.reset();
    lastUse_ = Clock::now();
    if (!ok) {
        missingSince_ = Clock::now();
        return false;
    }
    missingSince_.reset();
    open_ = true;
    rate_ = rate = r;
    return true;
}

void Service::CloseDevice() {
    std::lock_guard op(opMu_);
    std::shared_ptr<Output> output;
    std::shared_ptr<const Clip> old;
    {
        std::lock_guard lk(devMu_);
        if (!open_) return;
        open_ = false;
        output = output_;
        std::lock_guard mk(mixMu_);
        old.swap(clip_);
    }
    output->Close();
}

void Service::Handle(Request& r) {
    std::shared_ptr<const Clip> old;
    if (!r.source && !r.clip) {
        std::lock_guard lk(mixMu_);
        old.swap(clip_);
        playingGeneration_ = r.generation;
        return;
    }
    int rate = 0;
    const bool open = OpenDevice(rate);
    {
        std::lock_guard lk(reqMu_);
        decided_ = std::max(decided_, r.generation);
        decidedOpen_ = open;
    }
    settledCv_.notify_all();
    if (!open) return;
    std::shared_ptr<const Clip> clip = r.clip;
    if (clip && clip->rate != rate) {
        // Decoded for a device that has since closed and opened at another rate.
        clip.reset();
        if (!r.file.empty()) r.source = Source::FromFile(r.file);
        if (!r.source) return;
    }
    if (!clip) {
        clip = r.source->Decode(rate);
        if (!clip) return;  // damaged after all: what plays goes on
        if (!r.file.empty()) clips.Add(r.file, r.source->Opened(), clip);
    }
    {
        std::lock_guard lk(reqMu_);
        if (r.generation <= abandoned_) return;  // its caller has given up on it
    }
    {
        std::lock_guard lk(devMu_);
        if (!open_ || rate_ != rate) return;  // the device went away meanwhile
        lastUse_ = Clock::now();
    }
    std::lock_guard lk(mixMu_);
    old.swap(clip_);
    clip_ = std::move(clip);
    pos_ = 0;
    loop_ = r.loop;
    started_ = false;
    handedOver_ = Clock::now();
    playingGeneration_ = r.generation;
}

void Service::Maintain() {
    std::shared_ptr<const Clip> old;
    std::shared_ptr<Output> output;
    {
        std::lock_guard dk(devMu_);
        if (!open_) return;
        const auto now = Clock::now();
        {
            std::lock_guard mk(mixMu_);
            if (PlayingLocked()) {
                if (now - std::max(lastRender_, handedOver_) < kStall) {
                    lastUse_ = now;
                    return;
                }
                // The device has stopped taking samples: closed below, and opened afresh by
                // the next sound.
            } else {
                old.swap(clip_);  // ended: its memory goes now
                if (now - lastUse_ < idle_) return;
                std::lock_guard rk(reqMu_);
                if (!queue_.empty()) return;
            }
        }
    }
    CloseDevice();
}

void Service::Render(float* out, std::size_t frames) {
    std::lock_guard lk(mixMu_);
    std::size_t done = 0;
    lastRender_ = Clock::now();
    if (clip_ && clip_->Frames() > 0) {
        const std::size_t total = clip_->Frames();
        while (done < frames && (pos_ < total || loop_)) {
            if (pos_ >= total) pos_ = 0;
            const std::size_t n = std::min(frames - done, total - pos_);
            if (!started_) {
                started_ = true;
                startedAt_ = lastRender_;
            }
            std::memcpy(out + done * 2, clip_->samples.data() + pos_ * 2, n * 2 * sizeof(float));
            pos_ += n;
            done += n;
        }
    }
    rendered_ += frames;
    std::fill(out + done * 2, out + frames * 2, 0.0f);
}

bool Service::SetOutput(std::shared_ptr<Output> output) {
    WaitSettled(std::chrono::seconds(5));
    // A device that hangs while opening or closing keeps its output.
    std::unique_lock op(opMu_, std::chrono::seconds(5));
    if (!op.owns_lock()) return false;
    std::shared_ptr<const Clip> old;
    std::shared_ptr<Output> closing;
    {
        std::lock_guard dk(devMu_);
        {
            std::lock_guard mk(mixMu_);
            old.swap(clip_);
        }
        if (open_) closing = output_;
        open_ = false;
        missingSince_.reset();
        output_ = std::move(output);
    }
    if (closing) closing->Close();
    return true;
}

}  // namespace

void Render(float* stereo, std::size_t frames) { Service::Get().Render(stereo, frames); }

bool SetOutput(std::shared_ptr<Output> output) {
    return Service::Get().SetOutput(std::move(output));
}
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
    return Service::Get().PlayMemory(bytes, size, flags);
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
    if (!pszSound || (fdwSound & SND_PURGE)) {
        sound::Service::Get().Stop();
        return TRUE;
    }
    if ((fdwSound & SND_RESOURCE) == SND_RESOURCE) return FALSE;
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
        return sound::Service::Get().PlayMemory(p, size, fdwSound) ? TRUE : FALSE;
    }
    const auto file = sound::FindSoundFile(pszSound, fdwSound);
    if (!file) return FALSE;
    return sound::Service::Get().PlayFile(*file, fdwSound) ? TRUE : FALSE;
}

}  // namespace win
