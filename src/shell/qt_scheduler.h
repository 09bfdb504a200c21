#pragma once
// The store's Scheduler on the Qt event loop: each task is a single-shot precise timer on the
// thread that created the scheduler (the interface thread).

#include "store/timing.h"

#include <QObject>

#include <unordered_map>

class QTimer;

namespace qm {

class QtScheduler final : public QObject, public Scheduler
{
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    // Delays longer than a timer can hold (about 24 days) are clamped; callers that wait for a
    // far instant re-check when they wake.
    TimerId schedule(std::chrono::milliseconds delay, std::function<void()> task) override;
    void cancel(TimerId id) override;

private:
    std::unordered_map<TimerId, QTimer*> timers_;
    TimerId lastId_ = 0;
};

} // namespace qm
