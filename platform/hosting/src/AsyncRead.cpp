#include "hosting/AsyncRead.h"

#include <deque>
#include <memory>
#include <mutex>

#include "forms/WindowClass.h"
#include "net/Download.h"
#include "user/User.h"

namespace forms::detail {

namespace {

constexpr win::UINT kWakeMessage = win::WM_APP + 0x51;
constexpr const char* kQueueClass = "LqUiQueue";

// Tasks from worker threads wait here until the hidden window's message runs them on the UI
// thread. The window can go (tests reset the window system); it is made again on next use.
struct UiQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    win::HWND hwnd = 0;
};

UiQueue& Queue() {
    static UiQueue* queue = new UiQueue;  // outlives worker threads at exit
    return *queue;
}

void RunQueued() {
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard lock(Queue().mutex);
            if (Queue().tasks.empty()) return;
            task = std::move(Queue().tasks.front());
            Queue().tasks.pop_front();
        }
        task();
    }
}

win::LRESULT QueueProc(win::HWND hwnd, win::UINT msg, win::WPARAM wParam, win::LPARAM lParam) {
    if (msg == kWakeMessage) {
        RunQueued();
        return 0;
    }
    return win::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// On the UI thread: the window that wakes it, made when missing.
void EnsureQueueWindow() {
    UiQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    if (q.hwnd && win::IsWindow(q.hwnd)) return;
    EnsureWindowClass(kQueueClass, QueueProc, win::IDC_ARROW, 0);
    q.hwnd = win::CreateWindowExA(0, kQueueClass, "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    if (!q.tasks.empty()) win::PostMessageA(q.hwnd, kWakeMessage, 0, 0);
}

std::unique_ptr<net::DownloadService>& Service() {
    static std::unique_ptr<net::DownloadService> service;
    return service;
}

}  // namespace

void PostToUi(std::function<void()> task) {
    UiQueue& q = Queue();
    std::lock_guard lock(q.mutex);
    q.tasks.push_back(std::move(task));
    if (q.hwnd) win::PostMessageA(q.hwnd, kWakeMessage, 0, 0);
}

std::uint64_t StartDownload(std::string target, DownloadDone done, DownloadStep step) {
    EnsureQueueWindow();
    if (!Service()) Service() = std::make_unique<net::DownloadService>(&PostToUi, 4);
    net::WorkerStep workerStep;
    if (step) {
        workerStep = [step = std::move(step)](net::Response& r) {
            // Nothing may escape a worker thread; a step that fails leaves nothing prepared.
            try {
                r.prepared = step(r.bytes);
            } catch (...) {
                r.prepared = nullptr;
            }
        };
    }
    return Service()->Start(
        std::move(target),
        [done = std::move(done)](net::Response r) {
            done(std::move(r.error), std::move(r.bytes), std::move(r.prepared));
        },
        net::Limits{}, std::move(workerStep));
}

void CancelDownload(std::uint64_t id) {
    if (Service()) Service()->Cancel(id);
}

bool DownloadsStarted() { return Service() != nullptr; }

std::size_t DownloadsPending() {
    std::size_t n = Service() ? Service()->Outstanding() : 0;
    std::lock_guard lock(Queue().mutex);
    return n + Queue().tasks.size();
}

void ShutdownDownloads() {
    Service().reset();
    UiQueue& q = Queue();
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(q.mutex);
        dropped.swap(q.tasks);
        if (q.hwnd && win::IsWindow(q.hwnd)) win::DestroyWindow(q.hwnd);
        q.hwnd = 0;
    }
}

}  // namespace forms::detail
