// An event a control raises to its form: one handler, set by assignment.
//
//   cmdOK->Click = [this] { cmdOK_Click(); };
//   txtName->Change = [this] { dirty = true; };
//
// Raising copies the handler first, so a handler may replace itself, or unload the form that
// holds the control, while it runs.
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace forms {

template <class Signature>
class Event;

template <class... Args>
class Event<void(Args...)> {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Event>)
    Event& operator=(F&& handler) {
        handler_ = Handler(std::forward<F>(handler));
        return *this;
    }
    Event& operator=(std::nullptr_t) {
        handler_ = nullptr;
        return *this;
    }

    explicit operator bool() const { return static_cast<bool>(handler_); }

    // Raises the event; nothing happens without a handler.
    void operator()(Args... args) const {
        if (!handler_) return;
        Handler keep = handler_;
        keep(args...);
    }

private:
    Handler handler_;
};

}  // namespace forms
