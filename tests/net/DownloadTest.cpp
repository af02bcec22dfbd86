#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "net/Download.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A tiny HTTP server on 127.0.0.1 with a few fixed routes, one connection at a time.
class TestServer {
public:
    TestServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        listen(fd_, 16);
        thread_ = std::thread([this] { Serve(); });
    }
    ~TestServer() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
        std::lock_guard lock(handlersMutex_);
        for (std::thread& t : handlers_) t.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void Serve() {
        while (!stop_) {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::lock_guard lock(handlersMutex_);
            handlers_.emplace_back([this, c] { Handle(c); });
        }
    }
    void Handle(int c) {
        char buf[2048];
        const ssize_t n = read(c, buf, sizeof buf - 1);
        std::string req(buf, n > 0 ? n : 0);
        const std::string path = req.substr(4, req.find(' ', 4) - 4);
        std::string head = "HTTP/1.0 200 OK\r\n", body;
        if (path == "/ok") {
            body = "picture bytes";
        } else if (path == "/redirect") {
            head = "HTTP/1.0 302 Found\r\nLocation: /ok\r\n";
        } else if (path == "/to-file") {
            head = "HTTP/1.0 302 Found\r\nLocation: file:///etc/hostname\r\n";
        } else if (path == "/big") {
            body.assign(4096, 'x');
        } else if (path == "/slow") {
            for (int i = 0; i < 50 && !stop_; ++i) std::this_thread::sleep_for(100ms);
            body = "late";
        } else {
            head = "HTTP/1.0 404 Not Found\r\n";
        }
        const std::string out = head + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        (void)!write(c, out.data(), out.size());
        close(c);
    }
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex handlersMutex_;
    std::vector<std::thread> handlers_;
};

// Stands in for the UI thread's queue.
class UiQueue {
public:
    net::UiPoster Poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(m_);
            tasks_.push_back(std::move(task));
            cv_.notify_all();
        };
    }
    // Runs posted tasks until `count` have run or the time is up.
    int RunUntil(int count, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int ran = 0;
        while (ran < count) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_);
                if (!cv_.wait_until(lock, end, [&] { return !tasks_.empty(); })) break;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
            ++ran;
        }
        return ran;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
};

TEST(Download, FetchesTargetsAndReportsFailures) {
    TestServer server;
    const fs::path file = fs::temp_directory_path() / ("lq-net-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << "from disk";
    setenv("LQ_DRIVE_C", fs::temp_directory_path().c_str(), 1);
    net::Limits small;
    small.maxBytes = 1024;

    struct Case {
        std::string target;
        bool ok;
        std::string body;
    };
    const Case cases[] = {
        {server.Url("/ok"), true, "picture bytes"},
        {server.Url("/redirect"), true, "picture bytes"},
        {server.Url("/to-file"), false, ""},  // a redirect may not reach local files
        {server.Url("/big"), false, ""},      // beyond the size limit
        {server.Url("/missing"), false, ""},
        {"http://127.0.0.1:1/nothing-listens", false, ""},
        {"gopher://example.invalid/", false, ""},
        {file.string(), true, "from disk"},
        {"C:\\" + file.filename().string(), true, "from disk"},
        {"file://" + file.string(), true, "from disk"},
        {"/no/such/file", false, ""},
    };
    for (const Case& c : cases) {
        const net::Response r = net::Fetch(c.target, small);
        EXPECT_EQ(r.error.Ok(), c.ok) << c.target << ": " << r.error.Description();
        EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), c.body) << c.target;
    }
    fs::remove(file);
}

TEST(Download, CompletionsArriveThroughThePosterAndSlowOnesDoNotBlock) {
    TestServer server;
    UiQueue ui;
    std::vector<std::string> got;
    {
        net::DownloadService service(ui.Poster(), 2);
        service.Start(server.Url("/slow"), [&](net::Response r) {
            got.push_back("slow:" + std::string(r.bytes.begin(), r.bytes.end()));
        });
        service.Start(server.Url("/ok"), [&](net::Response r) {
            got.push_back("ok:" + std::string(r.bytes.begin(), r.bytes.end()));
        });
        service.Start(server.Url("/missing"), [&](net::Response r) {
            got.push_back("missing:" + std::to_string(r.error.Number() == net::kErrDownloadFailed));
        });
        // The quick ones complete while the slow one is still running.
        EXPECT_EQ(ui.RunUntil(2, 4s), 2);
        EXPECT_EQ(service.Outstanding(), 1u);
    }
    // Destroying the service cancels the slow download without delivering it.
    EXPECT_EQ(ui.RunUntil(1, 200ms), 0);
    ASSERT_EQ(got.size(), 2u);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got[0], "missing:1");
    EXPECT_EQ(got[1], "ok:picture bytes");
}

TEST(Download, CancelledDownloadsAreNotDelivered) {
    TestServer server;
    UiQueue ui;
    net::DownloadService service(ui.Poster(), 1);
    int delivered = 0;
    const auto slow = service.Start(server.Url("/slow"), [&](net::Response) { ++delivered; });
    const auto queued = service.Start(server.Url("/ok"), [&](net::Response) { ++delivered; });
    service.Cancel(queued);
    std::this_thread::sleep_for(100ms);
    service.Cancel(slow);
    EXPECT_EQ(ui.RunUntil(1, 1s), 0);
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(service.Outstanding(), 0u);
}

}  // namespace
