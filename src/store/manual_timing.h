#pragma once
// A clock and a scheduler moved by hand: for tests, benchmarks and tools without an event loop.

#include "store/timing.h"

#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace qm {

class ManualClock final : public Clock
{
public:
    explicit ManualClock(Instant start) : now_(start) {}
    Instant now() const override
    {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void set(Instant t)
    {
        std::lock_guard lock(mutex_);
        now_ = t;
    }
    void advance(std::chrono::milliseconds by)
    {
        std::lock_guard lock(mutex_);
        now_ += by;
    }

private:
    mutable std::mutex mutex_;
    Instant now_;
};

// Tasks run only inside advance() or runAll(), on the calling thread, in order of due time.
class ManualScheduler final : public Scheduler
{
public:
    explicit ManualScheduler(ManualClock& clock) : clock_(clock) {}

    TimerId schedule(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        const TimerId id = ++lastId_;
        timers_.emplace(id, Timer{clock_.now() + delay, std::move(task)});
        return id;
    }
    void cancel(TimerId id) override { timers_.erase(id); }

    // Moves the clock forward, running every task that comes due on the way at its due time.
    void advance(std::chrono::milliseconds by)
    {
        const Instant end = clock_.now() + by;
        while (auto next = nextDue(end)) {
            auto timer = std::move(timers_.at(*next));
            timers_.erase(*next);
            if (timer.due > clock_.now()) {
                clock_.set(timer.due);
            }
            timer.task();
        }
        clock_.set(end);
    }

    // Runs every pending task now, without moving the clock.
    void runAll()
    {
        while (!timers_.empty()) {
            auto node = timers_.extract(timers_.begin());
            node.mapped().task();
        }
    }

    std::size_t pending() const { return timers_.size(); }

private:
    struct Timer {
        Instant due;
        std::function<void()> task;
    };

    std::optional<TimerId> nextDue(Instant end) const
    {
        std::optional<TimerId> best;
        for (const auto& [id, timer] : timers_) {
            if (timer.due <= end && (!best || timer.due < timers_.at(*best).due)) {
                best = id;
            }
        }
        return best;
    }

    ManualClock& clock_;
    std::map<TimerId, Timer> timers_;
    TimerId lastId_ = 0;
};

} // namespace qm
