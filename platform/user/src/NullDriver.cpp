/*
 * Implements the null driver's clock, clipboard and waiting. NowMs reads the steady clock, the
 * clipboard is a string held in the object, and WaitEvents blocks on the condition variable until
 * Wake sets the flag or the timeout passes.
 */
#include "NullDriver.h"

#include <chrono>

namespace user::detail {

std::uint64_t NullDriver::NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool NullDriver::GetClipboardText(std::string* utf8) {
    *utf8 = clipboard_;
    return true;
}

bool NullDriver::SetClipboardText(const std::string& utf8) {
    clipboard_ = utf8;
    return true;
}

void NullDriver::WaitEvents(int timeoutMs) {
    std::unique_lock lock(mutex_);
    if (timeoutMs < 0) {
        cv_.wait(lock, [this] { return woken_; });
    } else {
        cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
    }
    // Clearing the flag makes one Wake release one wait, even a wait that begins after the Wake.
    woken_ = false;
}

void NullDriver::Wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

}  // namespace user::detail
