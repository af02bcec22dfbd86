/*
 * Timers live in an unordered vector keyed by window and id, and each lookup is a linear scan. A
 * window of 0 marks a thread timer. Set replaces a matching timer or appends a new one, and every
 * time gives it a fresh due time and sequence number. FirstDue picks the earliest due timer,
 * taking the earlier setting on ties. MsUntilNext tells a caller how long it can wait.
 */
#include "Timers.h"

#include <algorithm>

namespace user::detail {

namespace {
constexpr win::UINT kMinimumInterval = 10;
}

win::UINT_PTR TimerList::Set(win::HWND hwnd, win::UINT_PTR id, win::UINT interval,
                             win::TIMERPROC proc, std::uint64_t now) {
    // Short intervals are raised to the minimum, so 0 or 5 ms becomes 10 ms.
    interval = std::max(interval, kMinimumInterval);
    if (hwnd == 0) {
        // A thread timer: an existing id is replaced, otherwise a fresh id is made.
        if (id == 0 || !Exists(0, id)) {
            // Fresh ids skip 0 when the counter wraps, and they skip ids already in use.
            do {
                id = nextThreadId_++;
                if (nextThreadId_ == 0) nextThreadId_ = 1;
            } while (Exists(0, id));
        }
    }
    // A window timer set with id 0 is stored under id 0 but reports 1, so the caller sees a
    // non-zero success.
    const win::UINT_PTR result = (hwnd != 0 && id == 0) ? 1 : id;
    for (Timer& t : timers_) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = interval;
            t.proc = proc;
            // Resetting a timer starts its interval again from now. The new sequence number puts
            // it after others due in the same millisecond.
            t.due = now + interval;
            t.seq = nextSeq_++;
            return result;
        }
    }
    timers_.push_back({hwnd, id, interval, proc, now + interval, nextSeq_++});
    return result;
}

bool TimerList::Kill(win::HWND hwnd, win::UINT_PTR id) {
    const auto n =
        std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return n > 0;
}

void TimerList::KillAll(win::HWND hwnd) {
    std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == hwnd; });
}

Timer* TimerList::FirstDue(std::uint64_t now, win::HWND filter) {
    Timer* best = nullptr;
    for (Timer& t : timers_) {
        if (t.due > now || (filter != 0 && t.hwnd != filter)) continue;
        // Between timers due at the same time, the one set earlier wins.
        if (!best || t.due < best->due || (t.due == best->due && t.seq < best->seq)) best = &t;
    }
    return best;
}

bool TimerList::Exists(win::HWND hwnd, win::UINT_PTR id) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
}

win::TIMERPROC TimerList::ProcOf(win::HWND hwnd, win::UINT_PTR id) const {
    for (const Timer& t : timers_) {
        if (t.hwnd == hwnd && t.id == id) return t.proc;
    }
    return nullptr;
}

long long TimerList::MsUntilNext(std::uint64_t now) const {
    long long best = -1;
    for (const Timer& t : timers_) {
        // An overdue timer counts as 0, never as negative.
        const long long d = t.due > now ? static_cast<long long>(t.due - now) : 0;
        if (best < 0 || d < best) best = d;
    }
    return best;
}

}  // namespace user::detail
