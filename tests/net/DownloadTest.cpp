#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "LocalHttpServer.h"
#include "net/Download.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The routes the download tests use.
class TestServer : public testsupport::LocalHttpServer {
public:
    TestServer() : LocalHttpServer(Route) {}

private:
    static Response Route(const std::string& path) {
        Response r;
        if (path == "/ok") {
            r.body = "picture bytes";
        } else if (path == "/redirect") {
            r.status = "302 Found";
            r.headers = "Location: /ok\r\n";
        } else if (path == "/to-file") {
            r.status = "302 Found";
            r.headers = "Location: file:///etc/hostname\r\n";
        } else if (path == "/big") {
            r.body.assign(4096, 'x');
        } else if (path == "/slow") {
            r.delay = 5s;
            r.body = "late";
        } else {
            r.status = "404 Not Found";
        }
        return r;
    }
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

TEST(Download, AWorkerStepRunsOffTheUiThreadBeforeTheCompletionAndOnlyAfterSuccess) {
    TestServer server;
    UiQueue ui;
    const std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<int> steps{0};
    std::atomic<bool> stepOnUi{false};
    net::WorkerStep step = [&](net::Response& r) {
        ++steps;
        stepOnUi = std::this_thread::get_id() == uiThread;
        r.prepared = std::make_shared<std::string>("made of " + std::to_string(r.bytes.size()) + " bytes");
    };
    std::vector<std::string> got;
    net::DownloadService service(ui.Poster(), 2);
    for (const char* path : {"/ok", "/missing"}) {
        service.Start(server.Url(path), [&, path](net::Response r) {
            got.push_back(std::string(path) + ": " +
                          (r.prepared ? *std::static_pointer_cast<std::string>(r.prepared) : "-"));
        }, {}, step);
    }
    EXPECT_EQ(ui.RunUntil(2, 4s), 2);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"/missing: -", "/ok: made of 13 bytes"}));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(stepOnUi);
}

}  // namespace
