/*
 * Runs each scheduled task once from its own QTimer, with timers_ mapping the ids handed out to
 * the timers still waiting. An entry leaves the map when its timer fires or is cancelled,
 * whichever comes first.
 */
#include "shell/qt_scheduler.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace qm {

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler()
{
    for (auto& [id, timer] : timers_) {
        delete timer;
    }
}

Scheduler::TimerId QtScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> task)
{
    const TimerId id = ++lastId_;
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // Coarse timers may be late by 5 % of the interval: hours for a rollover wait.
    timer->setTimerType(Qt::PreciseTimer);
    // A negative delay becomes 0 and runs on a coming pass of the event loop, not inside
    // schedule().
    const auto ms =
        std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0, std::numeric_limits<int>::max());
    timer->setInterval(static_cast<int>(ms));
    connect(timer, &QTimer::timeout, this, [this, id, task = std::move(task)] {
        // The entry goes before the task runs, so the task may schedule again or cancel its own id
        // harmlessly. deleteLater is needed because the timer is still emitting its signal.
        if (auto it = timers_.find(id); it != timers_.end()) {
            it->second->deleteLater();
            timers_.erase(it);
        }
        task();
    });
    timers_.emplace(id, timer);
    timer->start();
    return id;
}

void QtScheduler::cancel(TimerId id)
{
    // An id that has fired, was cancelled or never existed is ignored.
    if (auto it = timers_.find(id); it != timers_.end()) {
        it->second->stop();
        it->second->deleteLater();
        timers_.erase(it);
    }
}

} // namespace qm
