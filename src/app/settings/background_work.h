#pragma once
// Work that reads the disk away from the interface thread: each job runs on a thread of the
// owner's own pool and its result is handed back on the interface thread, unless the owner is gone
// by then. The owner's destruction waits for the jobs still running.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <utility>

namespace qm::settings {

class BackgroundWork : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundWork(QObject* parent = nullptr) : QObject(parent) { pool_.setMaxThreadCount(2); }
    ~BackgroundWork() override { pool_.waitForDone(); }

    template <class Result>
    void run(std::function<Result()> work, std::function<void(Result)> done)
    {
        QPointer<BackgroundWork> self(this);
        pool_.start([self, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<Result>(work());
            if (!self) {
                return;
            }
            QMetaObject::invokeMethod(
                self.data(), [done = std::move(done), result] { done(std::move(*result)); }, Qt::QueuedConnection);
        });
    }

    // Blocks until every job has run (tests, and the timing harness).
    void waitForDone() { pool_.waitForDone(); }

private:
    QThreadPool pool_;
};

} // namespace qm::settings
