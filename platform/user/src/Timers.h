// Window and thread timers, due on the driver's monotonic clock.
#pragma once

#include <cstdint>
#include <vector>

#include "user/Types.h"

namespace user::detail {

struct Timer {
    win::HWND hwnd = 0;
    win::UINT_PTR id = 0;
    win::UINT interval = 0;
    win::TIMERPROC proc = nullptr;
    std::uint64_t due = 0;
    std::uint64_t seq = 0;  // order of setting, to break ties between timers due together
};

class TimerList {
  public:
    win::UINT_PTR Set(win::HWND hwnd, win::UINT_PTR id, win::UINT interval, win::TIMERPROC proc,
                      std::uint64_t now);
    bool Kill(win::HWND hwnd, win::UINT_PTR id);
    void KillAll(win::HWND hwnd);
    void Clear() { timers_.clear(); }
    // The earliest due timer accepted by the filter (hwnd 0: any), or nullptr.
    Timer* FirstDue(std::uint64_t now, win::HWND filter);
    bool Exists(win::HWND hwnd, win::UINT_PTR id) const;
    // The live timer's callback, or nullptr.
    win::TIMERPROC ProcOf(win::HWND hwnd, win::UINT_PTR id) const;
    // Milliseconds until the next timer is due (0 when one is due), -1 without timers.
    long long MsUntilNext(std::uint64_t now) const;
    std::size_t Count() const { return timers_.size(); }

  private:
    std::vector<Timer> timers_;
    std::uint64_t nextSeq_ = 1;
    win::UINT_PTR nextThreadId_ = 1;
};

}  // namespace user::detail
