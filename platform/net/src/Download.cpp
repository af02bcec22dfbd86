#include "net/Download.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "core/Strings.h"
#include "shell/Paths.h"

namespace net {

namespace {

// libcurl and the TLS, Kerberos and LDAP libraries behind it are loaded with the first download,
// so a program that never downloads starts without them.
struct Curl {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    bool ok = false;
};

const Curl& TheCurl() {
    static const Curl curl = [] {
        Curl c{};
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return c;
        auto sym = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        c.ok = sym(c.global_init, "curl_global_init") && sym(c.easy_init, "curl_easy_init") &&
               sym(c.easy_setopt, "curl_easy_setopt") && sym(c.easy_perform, "curl_easy_perform") &&
               sym(c.easy_cleanup, "curl_easy_cleanup") &&
               sym(c.easy_strerror, "curl_easy_strerror");
        if (c.ok) c.ok = c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        return c;  // the library stays loaded for the life of the process
    }();
    return curl;
}

core::Error Failed(std::string why) { return core::Error(kErrDownloadFailed, std::move(why)); }

// Whether `name` can be a URL's scheme: two characters or more (one would be a drive letter)
// of letters, digits, '+', '-' and '.'.
bool IsSchemeName(std::string_view name) {
    if (name.size() < 2) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

bool HasScheme(const std::string& target, std::string* scheme) {
    const std::size_t colon = target.find("://");
    if (colon == std::string::npos || !IsSchemeName(std::string_view(target).substr(0, colon)))
        return false;  // "c:\..." is a path
    scheme->clear();
    for (std::size_t i = 0; i < colon; ++i)
        *scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(target[i])));
    return true;
}

// Reads a local file. Only regular files: a FIFO, a device or a directory could block the
// worker in open or read for ever, so the kind is checked before opening, the open itself never
// waits (O_NONBLOCK), and the kind is checked again on what was opened in case the name was
// swapped meanwhile. Reading stops between chunks once the download is abandoned.
Response ReadHostFile(const std::string& host, const std::string& target, const Limits& limits,
                      const std::function<bool()>& cancelled) {
    Response r;
    struct stat st{};
    if (::stat(host.c_str(), &st) != 0) {
        r.error = core::Error(core::kErrFileNotFound, "File not found: " + target);
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        r.error = Failed("Not a regular file: " + target);
        return r;
    }
    const int fd = ::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.error = Failed("Cannot open " + target + ": " + std::strerror(errno));
        return r;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.error = Failed("Not a regular file: " + target);
        return r;
    }
    if (static_cast<std::uint64_t>(st.st_size) > limits.maxBytes) {
        r.error = Failed("File too large: " + target);
        return r;
    }
    r.bytes.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t chunk[64 * 1024];
    for (;;) {
        if (cancelled && cancelled()) {
            r.bytes.clear();
            r.error = Failed("Download abandoned: " + target);
            return r;
        }
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            r.bytes.clear();
            r.error = Failed("Cannot read " + target + ": " + std::strerror(errno));
            return r;
        }
        if (r.bytes.size() + static_cast<std::size_t>(n) > limits.maxBytes) {  // grew meanwhile
            r.bytes.clear();
            r.error = Failed("File too large: " + target);
            return r;
        }
        r.bytes.insert(r.bytes.end(), chunk, chunk + n);
    }
    return r;
}

Response ReadPath(const std::string& target, const Limits& limits, const std::function<bool()>& cancelled) {
    const auto host = shell::ToHostPath(target);
    if (!host) {
        Response r;
        r.error = core::Error(core::kErrFileNotFound, "File not found: " + target);
        return r;
    }
    return ReadHostFile(*host, target, limits, cancelled);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A file URL is read here rather than by libcurl, which would open a FIFO and wait in open for
// a writer. Only local files: "file:///p", "file://localhost/p"; "file:///C:/p" names a drive.
Response ReadFileUrl(const std::string& url, const Limits& limits, const std::function<bool()>& cancelled) {
    Response r;
    const std::string rest = url.substr(std::strlen("file://"));
    const std::size_t slash = rest.find('/');
    const std::string host = rest.substr(0, slash);
    if (slash == std::string::npos || !(host.empty() || core::EqualsNoCase(host, "localhost"))) {
        r.error = Failed("Not a local file: " + url);
        return r;
    }
    std::string path;
    for (std::size_t i = slash; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '?' || c == '#') break;
        if (c == '%' && i + 2 < rest.size() && HexDigit(rest[i + 1]) >= 0 && HexDigit(rest[i + 2]) >= 0) {
            path += static_cast<char>(HexDigit(rest[i + 1]) * 16 + HexDigit(rest[i + 2]));
            i += 2;
        } else {
            path += c;
        }
    }
    if (path.find('\0') != std::string::npos) {
        r.error = Failed("Not a local file: " + url);
        return r;
    }
    const bool drive = path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[1])) && path[2] == ':';
    if (drive) {
        std::string windows = path.substr(1);
        for (char& c : windows) if (c == '/') c = '\\';
        return ReadPath(windows, limits, cancelled);
    }
    return ReadHostFile(path, url, limits, cancelled);
}

struct Sink {
    std::vector<std::uint8_t>* out;
    std::size_t max;
    bool tooBig = false;
    const std::function<bool()>* cancelled;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->out->size() + n > sink->max) {
        sink->tooBig = true;
        return 0;  // aborts the transfer
    }
    sink->out->insert(sink->out->end(), data, data + n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* sink = static_cast<Sink*>(user);
    return (*sink->cancelled && (*sink->cancelled)()) ? 1 : 0;
}

Response FetchUrl(const std::string& url, const Limits& limits, const std::function<bool()>& cancelled) {
    Response r;
    const Curl& api = TheCurl();
    if (!api.ok) {
        r.error = Failed("Downloads need libcurl, which cannot be loaded");
        return r;
    }
    CURL* curl = api.easy_init();
    if (!curl) {
        r.error = Failed("Cannot start a download");
        return r;
    }
    Sink sink{&r.bytes, limits.maxBytes, false, &cancelled};
    char errbuf[CURL_ERROR_SIZE] = {};
    api.easy_setopt(curl, CURLOPT_URL, url.c_str());
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https,ftp,file");
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects);
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
    api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
    api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    api.easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    api.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api.easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    api.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api.easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    api.easy_setopt(curl, CURLOPT_USERAGENT, "Linkquill/1.0");
    const CURLcode rc = api.easy_perform(curl);
    api.easy_cleanup(curl);
    if (rc != CURLE_OK) {
        r.bytes.clear();
        if (sink.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
            r.error = Failed("Download too large: " + url);
        } else {
            r.error = Failed(url + ": " + (errbuf[0] ? errbuf : api.easy_strerror(rc)));
        }
    }
    return r;
}

}  // namespace

core::Error CheckTarget(const std::string& target) {
    std::string scheme;
    if (HasScheme(target, &scheme)) {
        if (scheme == "file" || scheme == "http" || scheme == "https" || scheme == "ftp") return {};
        return Failed("Unsupported address: " + target);
    }
    // A scheme without its "//" is no path either.
    const std::size_t colon = target.find(':');
    if (colon != std::string::npos && std::isalpha(static_cast<unsigned char>(target[0])) &&
        IsSchemeName(std::string_view(target).substr(0, colon)))
        return Failed("Unsupported address: " + target);
    return {};
}

Response Fetch(const std::string& target, const Limits& limits, const std::function<bool()>& cancelled) {
    if (core::Error refused = CheckTarget(target)) {
        Response r;
        r.error = std::move(refused);
        return r;
    }
    std::string scheme;
    if (!HasScheme(target, &scheme)) return ReadPath(target, limits, cancelled);
    if (scheme == "file") return ReadFileUrl(target, limits, cancelled);
    return FetchUrl(target, limits, cancelled);
}

struct DownloadService::State {
    struct Job {
        std::uint64_t id;
        std::string target;
        Limits limits;
        Completion done;
        WorkerStep step;
    };
    UiPoster poster;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;  // a worker has left
    std::deque<Job> queue;
    std::unordered_map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> cancelFlags;
    std::uint64_t nextId = 1;
    bool stopping = false;
    int running = 0;  // workers not yet returned
    std::vector<std::thread> workers;

    // Each worker holds the state, so a worker left behind at shutdown still finds it.
    static void Work(std::shared_ptr<State> self) {
        self->Loop();
        std::lock_guard lock(self->mutex);
        --self->running;
        self->idle.notify_all();
    }

    void Loop() {
        for (;;) {
            Job job;
            std::shared_ptr<std::atomic<bool>> flag;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [&] { return stopping || !queue.empty(); });
                if (stopping) return;
                job = std::move(queue.front());
                queue.pop_front();
                flag = cancelFlags[job.id];
            }
            Response r = Fetch(job.target, job.limits, [&] { return flag->load() || Stopping(); });
            if (job.step && !r.error && !flag->load() && !Stopping()) job.step(r);
            // Posted under the lock, so a download cancelled or shut down before this point is
            // never delivered, and nothing is posted once the destructor has returned.
            std::lock_guard lock(mutex);
            cancelFlags.erase(job.id);
            if (stopping) return;
            if (flag->load()) continue;
            // The completion owns everything it needs, so it may run after the service is gone.
            poster([done = std::move(job.done), r = std::move(r)]() mutable { done(std::move(r)); });
        }
    }

    bool Stopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }
};

DownloadService::DownloadService(UiPoster poster, int workers) : state_(std::make_shared<State>()) {
    state_->poster = std::move(poster);
    const int n = std::max(1, workers);
    state_->running = n;
    for (int i = 0; i < n; ++i) state_->workers.emplace_back(&State::Work, state_);
}

DownloadService::~DownloadService() {
    // How long shutdown waits for downloads to notice that they are abandoned. A worker still
    // stuck after that (a stalled file system, a resolver that will not return) is left to end
    // on its own: it delivers nothing and holds only its own state.
    constexpr auto kGrace = std::chrono::milliseconds(300);
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    for (auto& [id, flag] : state_->cancelFlags) flag->store(true);
    state_->queue.clear();
    state_->wake.notify_all();
    const bool allLeft = state_->idle.wait_for(lock, kGrace, [&] { return state_->running == 0; });
    lock.unlock();
    for (std::thread& t : state_->workers) {
        if (allLeft) {
            t.join();
        } else {
            t.detach();
        }
    }
}

std::uint64_t DownloadService::Start(std::string target, Completion done, Limits limits,
                                     WorkerStep step) {
    std::uint64_t id;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        state_->cancelFlags[id] = std::make_shared<std::atomic<bool>>(false);
        state_->queue.push_back(
            State::Job{id, std::move(target), limits, std::move(done), std::move(step)});
    }
    state_->wake.notify_one();
    return id;
}

void DownloadService::Cancel(std::uint64_t id) {
    std::lock_guard lock(state_->mutex);
    if (auto it = state_->cancelFlags.find(id); it != state_->cancelFlags.end()) it->second->store(true);
    for (auto it = state_->queue.begin(); it != state_->queue.end(); ++it) {
        if (it->id == id) {
            state_->queue.erase(it);
            state_->cancelFlags.erase(id);
            break;
        }
    }
}

std::size_t DownloadService::Outstanding() const {
    std::lock_guard lock(state_->mutex);
    return state_->cancelFlags.size();
}

}  // namespace net
