#include "net/Download.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>

#include "shell/Paths.h"

namespace net {
namespace fs = std::filesystem;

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

bool HasScheme(const std::string& target, std::string* scheme) {
    const std::size_t colon = target.find("://");
    if (colon == std::string::npos || colon < 2) return false;  // "c:\..." is a path
    for (std::size_t i = 0; i < colon; ++i) {
        const char c = target[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    scheme->clear();
    for (std::size_t i = 0; i < colon; ++i)
        *scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(target[i])));
    return true;
}

Response ReadPath(const std::string& target, const Limits& limits) {
    Response r;
    const auto host = shell::ToHostPath(target);
    std::error_code ec;
    if (!host || !fs::is_regular_file(*host, ec)) {
        r.error = core::Error(core::kErrFileNotFound, "File not found: " + target);
        return r;
    }
    if (fs::file_size(*host, ec) > limits.maxBytes) {
        r.error = Failed("File too large: " + target);
        return r;
    }
    std::ifstream in(*host, std::ios::binary);
    r.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) r.error = Failed("Cannot read " + target);
    return r;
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

Response Fetch(const std::string& target, const Limits& limits, const std::function<bool()>& cancelled) {
    std::string scheme;
    if (!HasScheme(target, &scheme)) return ReadPath(target, limits);
    if (scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "file") {
        return FetchUrl(target, limits, cancelled);
    }
    Response r;
    r.error = Failed("Unsupported address: " + target);
    return r;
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
    std::deque<Job> queue;
    std::unordered_map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> cancelFlags;
    std::uint64_t nextId = 1;
    bool stopping = false;
    std::vector<std::thread> workers;

    void Work() {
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
            {
                std::lock_guard lock(mutex);
                cancelFlags.erase(job.id);
                if (stopping || flag->load()) continue;
            }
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
    for (int i = 0; i < std::max(1, workers); ++i) state_->workers.emplace_back([s = state_.get()] { s->Work(); });
}

DownloadService::~DownloadService() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        for (auto& [id, flag] : state_->cancelFlags) flag->store(true);
    }
    state_->wake.notify_all();
    for (std::thread& t : state_->workers) t.join();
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
