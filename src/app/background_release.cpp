/*
 * Moves shared references through a mutex-guarded queue to one worker thread, which drops them in
 * batches.
 */
#include "app/background_release.h"

#include <utility>

namespace qm {

// thread_ is declared last, so the mutex, conditions, queue and flags exist before run() starts
// using them.
BackgroundRelease::BackgroundRelease() : thread_([this] { run(); }) {}

BackgroundRelease::~BackgroundRelease()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void BackgroundRelease::release(std::shared_ptr<const void> value)
{
    if (!value) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(value));
    }
    wake_.notify_one();
}

void BackgroundRelease::drain()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void BackgroundRelease::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) {
            return; // stopping, with nothing left
        }
        // Taking the whole queue lets release() keep adding while this batch is destroyed; busy_
        // tells drain() that an empty queue is not yet a finished one.
        std::vector<std::shared_ptr<const void>> batch = std::exchange(queue_, {});
        busy_ = true;
        lock.unlock();
        batch.clear(); // the destruction, outside the lock
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

} // namespace qm
