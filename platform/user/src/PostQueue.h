// The posted-message queue. Worker threads post into it, so it is the one piece of the window
// system that takes a lock; everything else is UI-thread only.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "user/DisplayDriver.h"
#include "user/Types.h"

namespace user::detail {

class PostQueue {
  public:
    void Post(const win::MSG& msg);  // any thread
    void PostQuit(int exitCode);     // any thread
    enum class Verdict { Skip, Take, Discard };
    // The first message `judge` takes; removed when `remove`. Messages it discards (for windows
    // that no longer exist) are dropped on the way.
    bool Take(win::MSG* out, const std::function<Verdict(const win::MSG&)>& judge, bool remove);
    bool TakeQuit(int* exitCode, bool remove);
    bool Empty();
    void Clear();
    // The driver to wake when a message arrives; swapped under the lock so a worker never wakes
    // a driver that is going away.
    void SetWaker(DisplayDriver* driver);

  private:
    std::mutex mutex_;
    std::deque<win::MSG> messages_;
    bool quit_ = false;
    int quitCode_ = 0;
    DisplayDriver* waker_ = nullptr;
};

}  // namespace user::detail
