// Asynchronous downloads for the host's property download service. Targets are URLs (http,
// https, ftp, file) or paths (Windows-style or plain). The work runs on worker threads; each
// completion is handed to the UI thread through a poster the window system supplies. Downloads
// are bounded in size and time and follow redirects only to http, https and ftp, so a download
// cannot hang the UI or pull in an unbounded amount of data. Paths and file URLs read regular
// files only: a FIFO, a device or a directory is refused before it is opened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Error.h"

namespace net {

// What the host reports when a download fails: the resource could not be found or fetched.
constexpr int kErrDownloadFailed = static_cast<int>(0x800C0005u);

struct Limits {
    std::size_t maxBytes = 32u << 20;
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 60'000;
    long maxRedirects = 5;
};

struct Response {
    core::Error error;                // 0 on success
    std::vector<std::uint8_t> bytes;  // the whole body
    std::shared_ptr<void> prepared;   // what the download's worker step made of it, if any
};

using Completion = std::function<void(Response)>;
// Runs on the download's worker thread after a successful fetch, before the completion is
// posted, for work that should not hold up the UI thread (decoding a picture). The download
// counts as outstanding meanwhile.
using WorkerStep = std::function<void(Response&)>;
// Runs a task on the UI thread, later; must be callable from any thread.
using UiPoster = std::function<void(std::function<void()>)>;

class DownloadService {
public:
    explicit DownloadService(UiPoster poster, int workers = 4);
    // Cancels what is outstanding and waits a moment for the workers; one that does not stop in
    // time is left to finish on its own. Completions not yet delivered are dropped.
    ~DownloadService();
    DownloadService(const DownloadService&) = delete;
    DownloadService& operator=(const DownloadService&) = delete;

    // Starts a download; `done` runs on the UI thread exactly once, unless the download is
    // cancelled first. Returns an id for Cancel.
    std::uint64_t Start(std::string target, Completion done, Limits limits = {},
                        WorkerStep step = {});
    void Cancel(std::uint64_t id);
    std::size_t Outstanding() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Whether a target can be fetched at all, decided without touching the network or the disk:
// a URL of an allowed scheme (http, https, ftp, file) or a path. Refused: any other scheme
// ("mailto:x", "gopher://host/") and a scheme without its "//" ("bogus:x", "http:host").
core::Error CheckTarget(const std::string& target);

// Fetches a target synchronously on the calling thread (the workers use this).
Response Fetch(const std::string& target, const Limits& limits,
               const std::function<bool()>& cancelled = {});

}  // namespace net
