#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "LocalHttpServer.h"
#include "net/Download.h"

namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The routes the download tests use.
class TestServer : public testsupport::LocalHttpServer {
public:
    // Route is a static function, so the handler holds no state and every request to the same path
    // gets the same canned Response.
    TestServer() : LocalHttpServer(Route) {}

private:
    // Unknown paths get 404. /big's 4096 bytes exceed the 1024-byte limit of the first test, and
    // /slow's 5 s delay is longer than the 4 s and 1 s waits used while it runs.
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
    // The poster captures this, so the UiQueue must outlive the service; each test declares the
    // queue before the service so it is destroyed after it.
    net::UiPoster Poster() {
        return [this](std::function<void()> task) {
            std::lock_guard lock(m_);
            tasks_.push_back(std::move(task));
            cv_.notify_all();
        };
    }
    // Runs posted tasks until `count` have run or the time is up.
    int RunUntil(int count, std::chrono::milliseconds limit) {
        // The deadline is computed once, so `limit` bounds the whole call, not each task.
        const auto end = std::chrono::steady_clock::now() + limit;
        int ran = 0;
        while (ran < count) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_);
                // With the predicate, wait_until returns false only when the deadline passes with
                // the queue still empty; tasks posted before the call are taken at once.
                if (!cv_.wait_until(lock, end, [&] { return !tasks_.empty(); })) break;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            // The task runs outside the lock, so it may post further tasks without deadlocking on
            // m_.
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
    // The pid in the name keeps concurrent test processes from sharing the file.
    const fs::path file = fs::temp_directory_path() / ("lq-net-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << "from disk";
    // The "C:\\" case below expects the file, written to the temp folder, to be found through this
    // variable.
    setenv("LQ_DRIVE_C", fs::temp_directory_path().c_str(), 1);
    net::Limits small;
    // 1024 bytes is enough for "picture bytes" but not for /big's 4096.
    small.maxBytes = 1024;

    struct Case {
        std::string target;
        bool ok;
        std::string body;
    };
    // Port 1 has nothing listening, and gopher is a scheme Fetch is expected to refuse; both must
    // fail with an empty body.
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

// A folder holding a regular file, a FIFO and a subfolder. A reader stuck on the FIFO is let go
// when the folder goes (the FIFO is opened for writing and closed), so a failing test ends.
class SpecialFiles {
public:
    SpecialFiles() : dir_(fs::temp_directory_path() / ("lq-net-special-" + std::to_string(getpid()))) {
        fs::create_directories(dir_ / "folder");
        std::ofstream(dir_ / "plain file.bin", std::ios::binary) << "regular";
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a constructor.
        EXPECT_EQ(mkfifo(Fifo().c_str(), 0600), 0);
    }
    ~SpecialFiles() {
        // Opening the write end releases a reader blocked opening the FIFO, and the close gives it
        // end-of-file. O_NONBLOCK makes the open fail at once instead of waiting when no reader is
        // present.
        const int w = open(Fifo().c_str(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) close(w);
        fs::remove_all(dir_);
    }
    fs::path Dir() const { return dir_; }
    std::string Fifo() const { return (dir_ / "fifo").string(); }

private:
    fs::path dir_;
};

// Runs a fetch on its own thread; nothing when it has not returned within a generous bound.
std::optional<net::Response> FetchOrHang(const std::string& target) {
    // The promise is shared with the thread, so a fetch that finishes after the 10 s wait has
    // given up still has a promise to write into.
    auto promise = std::make_shared<std::promise<net::Response>>();
    auto result = promise->get_future();
    // The thread is detached: a fetch that never returns is left behind rather than joined, and
    // the test goes on.
    std::thread([promise, target] { promise->set_value(net::Fetch(target, net::Limits{})); }).detach();
    if (result.wait_for(10s) != std::future_status::ready) return std::nullopt;
    return result.get();
}

TEST(Download, PathsAndFileUrlsReadRegularFilesOnly) {
    SpecialFiles files;
    setenv("LQ_DRIVE_C", files.Dir().c_str(), 1);
    const std::string dir = files.Dir().string();
    struct Case {
        std::string target;
        bool ok;
    };
    // Only the regular file may be read: the FIFO, the folder and the devices must fail, and so
    // must a file URL naming a host other than localhost. %20 stands for the space in "plain
    // file.bin".
    const Case cases[] = {
        {files.Fifo(), false},
        {"file://" + files.Fifo(), false},
        {"file://localhost" + files.Fifo(), false},
        {"C:\\fifo", false},
        {dir + "/folder", false},
        {"file://" + dir + "/folder", false},
        {"/dev/null", false},
        {"/dev/zero", false},
        {"file:///dev/zero", false},
        {dir + "/plain file.bin", true},
        {"file://" + dir + "/plain%20file.bin", true},
        {"file://localhost" + dir + "/plain%20file.bin", true},
        {"file:///C:/plain%20file.bin", true},
        {"file://elsewhere.example" + dir + "/plain%20file.bin", false},
    };
    for (const Case& c : cases) {
        const auto r = FetchOrHang(c.target);
        // ASSERT stops at the first hang, since its detached thread is still running.
        ASSERT_TRUE(r.has_value()) << c.target << " hangs";
        EXPECT_EQ(r->error.Ok(), c.ok) << c.target << ": " << r->error.Description();
        EXPECT_EQ(std::string(r->bytes.begin(), r->bytes.end()), c.ok ? "regular" : "") << c.target;
    }
}

TEST(Download, AFifoCompletesWithAnErrorAndShutdownDoesNotWaitForIt) {
    SpecialFiles files;
    UiQueue ui;
    std::vector<bool> ok;
    // The service is created and destroyed on a separate thread, so a destructor that waits on the
    // FIFO readers shows up as this future not becoming ready.
    auto shutdown = std::async(std::launch::async, [&] {
        net::DownloadService service(ui.Poster(), 2);
        service.Start("file://" + files.Fifo(), [&](net::Response r) { ok.push_back(r.error.Ok()); });
        service.Start(files.Fifo(), [&](net::Response r) { ok.push_back(r.error.Ok()); });
        // Both completions must be posted, and run here, within 10 s; `ok` is only touched by
        // tasks run on this thread.
        EXPECT_EQ(ui.RunUntil(2, 10s), 2);
    });
    // Destroying a std::async future waits for its task, so a hanging shutdown would also hang
    // this test; the loop keeps releasing FIFO readers until it ends.
    if (shutdown.wait_for(20s) != std::future_status::ready) {
        ADD_FAILURE() << "shutdown waits on a FIFO";
        while (shutdown.wait_for(100ms) != std::future_status::ready) {  // let the readers go
            const int w = open(files.Fifo().c_str(), O_WRONLY | O_NONBLOCK);
            if (w >= 0) close(w);
        }
    }
    EXPECT_EQ(ok, (std::vector<bool>{false, false}));
}

TEST(Download, CompletionsArriveThroughThePosterAndSlowOnesDoNotBlock) {
    TestServer server;
    UiQueue ui;
    std::vector<std::string> got;
    {
        // The inner scope makes the service's destructor run before the last checks.
        net::DownloadService service(ui.Poster(), 2);
        service.Start(server.Url("/slow"), [&](net::Response r) {
            got.push_back("slow:" + std::string(r.bytes.begin(), r.bytes.end()));
        });
        service.Start(server.Url("/ok"), [&](net::Response r) {
            got.push_back("ok:" + std::string(r.bytes.begin(), r.bytes.end()));
        });
        service.Start(server.Url("/missing"), [&](net::Response r) {
            // A 404 must surface as kErrDownloadFailed, giving "missing:1".
            got.push_back("missing:" + std::to_string(r.error.Number() == net::kErrDownloadFailed));
        });
        // The quick ones complete while the slow one is still running.
        EXPECT_EQ(ui.RunUntil(2, 4s), 2);
        // The slow download is still running and counted while the other two have completed.
        EXPECT_EQ(service.Outstanding(), 1u);
    }
    // Destroying the service cancels the slow download without delivering it.
    EXPECT_EQ(ui.RunUntil(1, 200ms), 0);
    ASSERT_EQ(got.size(), 2u);
    // The two quick downloads may complete in either order, so the results are sorted before
    // comparing.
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
    // The second download is cancelled first, then the first one after 100 ms, by which time it
    // has had time to start.
    service.Cancel(queued);
    std::this_thread::sleep_for(100ms);
    service.Cancel(slow);
    // Neither completion is delivered within 1 s, although /slow would answer after 5 s.
    EXPECT_EQ(ui.RunUntil(1, 1s), 0);
    EXPECT_EQ(delivered, 0);
    // Cancelled downloads no longer count as outstanding, right after Cancel returns.
    EXPECT_EQ(service.Outstanding(), 0u);
}

TEST(Download, AWorkerStepRunsOffTheUiThreadBeforeTheCompletionAndOnlyAfterSuccess) {
    TestServer server;
    UiQueue ui;
    const std::thread::id uiThread = std::this_thread::get_id();
    std::atomic<int> steps{0};
    std::atomic<bool> stepOnUi{false};
    // The step stores its text in r.prepared and records whether it ran on the test thread; for
    // /ok the body "picture bytes" is 13 bytes, giving "made of 13 bytes".
    net::WorkerStep step = [&](net::Response& r) {
        ++steps;
        stepOnUi = std::this_thread::get_id() == uiThread;
        r.prepared = std::make_shared<std::string>("made of " + std::to_string(r.bytes.size()) + " bytes");
    };
    std::vector<std::string> got;
    net::DownloadService service(ui.Poster(), 2);
    for (const char* path : {"/ok", "/missing"}) {
        // path is captured by value because the loop variable changes before the completions run.
        service.Start(server.Url(path), [&, path](net::Response r) {
            got.push_back(std::string(path) + ": " +
                          (r.prepared ? *std::static_pointer_cast<std::string>(r.prepared) : "-"));
        }, {}, step);
    }
    EXPECT_EQ(ui.RunUntil(2, 4s), 2);
    std::sort(got.begin(), got.end());
    // /missing shows "-" because the step runs only after a successful fetch, which also makes the
    // step count exactly 1.
    EXPECT_EQ(got, (std::vector<std::string>{"/missing: -", "/ok: made of 13 bytes"}));
    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(stepOnUi);
}

}  // namespace
