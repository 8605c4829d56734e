// A timer of the application: calls its handler from the message loop every
// interval while it is enabled, when nothing else waits to be handled.
#pragma once

#include <cstdint>
#include <functional>

class TTimer {
public:
    TTimer() = default;
    ~TTimer();
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    // Milliseconds between two calls (at least 1); a change restarts an
    // enabled timer.
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return id_ != 0; }
    // Starts (from now) or stops the timer.
    void SetEnabled(bool on);
    std::function<void()> OnTimer;

private:
    unsigned interval_ = 1000;
    std::uintptr_t id_ = 0;
};
