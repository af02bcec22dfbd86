/*
 * Holds posted messages and a quit request under one mutex. Any thread can add to it and wake the
 * registered driver, while the UI thread scans it with a judge that skips, takes or drops each
 * message. The quit request is a single flag and code kept apart from the deque, so a later
 * PostQuit replaces the earlier code.
 */
#include "PostQueue.h"

namespace user::detail {

void PostQueue::Post(const win::MSG& msg) {
    std::lock_guard lock(mutex_);
    messages_.push_back(msg);
    if (waker_) waker_->Wake();
}

void PostQueue::PostQuit(int exitCode) {
    std::lock_guard lock(mutex_);
    quit_ = true;
    quitCode_ = exitCode;
    if (waker_) waker_->Wake();
}

bool PostQueue::Take(win::MSG* out, const std::function<Verdict(const win::MSG&)>& judge,
                     bool remove) {
    // The judge only reads UI-thread state and never posts, so it may run under the lock.
    std::lock_guard lock(mutex_);
    for (auto it = messages_.begin(); it != messages_.end();) {
        switch (judge(*it)) {
            case Verdict::Skip:
                ++it;
                break;
            case Verdict::Discard:
                it = messages_.erase(it);
                break;
            case Verdict::Take:
                *out = *it;
                // The iterator is not reused after the erase because the function returns at once.
                if (remove) messages_.erase(it);
                return true;
        }
    }
    return false;
}

bool PostQueue::TakeQuit(int* exitCode, bool remove) {
    std::lock_guard lock(mutex_);
    if (!quit_) return false;
    *exitCode = quitCode_;
    // A peek with `remove` false leaves the quit pending.
    if (remove) quit_ = false;
    return true;
}

bool PostQueue::Empty() {
    std::lock_guard lock(mutex_);
    return messages_.empty() && !quit_;
}

void PostQueue::Clear() {
    std::lock_guard lock(mutex_);
    messages_.clear();
    quit_ = false;
}

void PostQueue::SetWaker(DisplayDriver* driver) {
    std::lock_guard lock(mutex_);
    waker_ = driver;
}

}  // namespace user::detail
