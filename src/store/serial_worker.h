#pragma once
// One background thread that runs posted jobs one at a time, in the order they were posted.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace qm {

class SerialWorker
{
public:
    SerialWorker();
    // Finishes every job already posted, then stops.
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;

    void post(std::function<void()> job);

    // Runs the job on the worker after everything posted before it and waits for its result.
    template <class F> auto call(F job) -> decltype(job())
    {
        using R = decltype(job());
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(job));
        auto result = task->get_future();
        post([task] { (*task)(); });
        return result.get();
    }

    // Waits until every job posted so far has finished.
    void drain();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace qm
