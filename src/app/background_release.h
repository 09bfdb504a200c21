#pragma once
// Lets go of large values that the interface no longer shows (an earlier journal, the lists
// derived from it) on a thread of its own. Dropping a list of 100,000 shared trades touches
// 100,000 reference counts spread over the whole heap: a few milliseconds the interface thread
// should spend on the next frame instead. Only the reference counts and the destruction move to
// the other thread: the values are immutable and were shared with it by their owner alone.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qm {

class BackgroundRelease
{
public:
    BackgroundRelease();
    // Lets go of whatever is still queued, then stops the thread.
    ~BackgroundRelease();
    BackgroundRelease(const BackgroundRelease&) = delete;
    BackgroundRelease& operator=(const BackgroundRelease&) = delete;

    // Takes the reference; if it was the last one, the value is destroyed on the release thread.
    void release(std::shared_ptr<const void> value);
    // Returns once everything handed over so far has been let go.
    void drain();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::shared_ptr<const void>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qm
