#pragma once
// Time as the store sees it: a clock to read and a scheduler for delayed work. The desktop
// application implements both with its event loop; tests and tools drive them by hand
// (store/manual_timing.h).

#include "model/time.h"

#include <chrono>
#include <cstdint>
#include <functional>

namespace qm {

class Clock
{
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

class SystemClock final : public Clock
{
public:
    Instant now() const override { return systemNow(); }
};

// Runs a task once after a delay, on the thread that owns the store.
class Scheduler
{
public:
    using TimerId = std::uint64_t;
    virtual ~Scheduler() = default;
    virtual TimerId schedule(std::chrono::milliseconds delay, std::function<void()> task) = 0;
    // Cancelling a timer that already ran or was cancelled does nothing.
    virtual void cancel(TimerId id) = 0;
};

} // namespace qm
