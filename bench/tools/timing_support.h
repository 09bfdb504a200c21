#pragma once
// What the window timing harnesses share: letting the event loop settle, timing a change to the
// end of the window's repaint, reporting medians, and starting the application in a temporary
// home over a generated journal.

#include "app/app_root.h"
#include "app/application.h"
#include "app/main_window.h"
#include "journal_generator.h"
#include "model/records.h"
#include "store/local_store.h"
#include "store/manual_timing.h"
#include "store/store_keys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::timing {

inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Milliseconds from `change` until the window has handled its events and repainted all of itself,
// once: the whole window is marked for repainting, and that is painted as the event loop paints,
// after the layouts the change asked for (the update request is posted below them).
inline double timed(QWidget* window, const std::function<void()>& change)
{
    QElapsedTimer clock;
    clock.start();
    change();
    window->update();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The same with only what the change marked for repainting painted, as a commit is painted in use
// (the window's update request, handled at once instead of at the next turn of the event loop).
inline double timedUpdates(QWidget* window, const std::function<void()>& change)
{
    QElapsedTimer clock;
    clock.start();
    change();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &update);
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

inline void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s median %7.2f ms   worst %7.2f ms   (%zu runs)\n", what, ms[ms.size() / 2], ms.back(),
                ms.size());
}

// The journal with one closed trade's P&L changed, as closing or editing a trade commits it. With
// `accountId` the trade is one of that account's.
inline Journal editedJournal(const Journal& journal, std::size_t round, const std::string& accountId = {})
{
    Journal next = journal;
    const std::size_t n = next.trades.size();
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = ((round * 7919) + k) % n;
        const TradePtr& t = next.trades[i];
        if (t && t->pnl && (accountId.empty() || t->accountId.value_or("") == accountId)) {
            Trade changed = *t;
            changed.pnl = *changed.pnl + 1;
            next.trades[i] = std::make_shared<const Trade>(std::move(changed));
            break;
        }
    }
    return next;
}

// Resident memory of this process from /proc/self/status, in bytes: now and at its peak.
struct Resident {
    std::size_t now = 0;
    std::size_t peak = 0;
};
inline Resident residentMemory()
{
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        std::size_t kb = 0;
        if (key == "VmRSS:" && status >> kb) {
            r.now = kb * 1024;
        } else if (key == "VmHWM:" && status >> kb) {
            r.peak = kb * 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return r;
}

// HOME and every per-user XDG folder pointed into a temporary folder for as long as it lives, so
// that no run reads or writes the user's own data, settings or caches.
class TemporaryHome
{
public:
    TemporaryHome() { use(dir_.path()); }
    static void use(const QString& path)
    {
        qputenv("HOME", path.toUtf8());
        qputenv("XDG_DATA_HOME", (path + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", (path + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_CACHE_HOME", (path + QStringLiteral("/cache")).toUtf8());
        qputenv("XDG_STATE_HOME", (path + QStringLiteral("/state")).toUtf8());
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Writes `journal` as the local mirror (as after any session) and acknowledges the disclaimer, in
// the home that HOME and XDG_DATA_HOME name.
inline bool writeMirrorHome(const Journal& journal)
{
    auto local = LocalStore::openDefault();
    return local && (*local)->writeMirror(journal).ok &&
           (*local)->set(preferenceKey(Preference::DisclaimerAcknowledged), "yes").ok;
}

// The application running on a generated journal, in its own temporary home, on a clock set to the
// generator's newest trade, its window 1440 x 900 and settled.
struct GeneratedWindow {
    TemporaryHome home;
    ManualClock clock{bench::GeneratorOptions{}.newest};
    ManualScheduler scheduler{clock};
    std::unique_ptr<Application> app;

    AppRoot& root() { return app->root(); }
    QWidget* window() { return &app->window(); }
};

inline std::unique_ptr<GeneratedWindow> startGeneratedWindow(std::size_t trades, std::size_t accounts)
{
    auto w = std::make_unique<GeneratedWindow>();
    if (!writeMirrorHome(bench::generateJournal({.trades = trades, .seed = 7, .accounts = accounts}))) {
        std::fprintf(stderr, "could not prepare the local store\n");
        return nullptr;
    }
    ApplicationOptions options;
    options.clock = &w->clock;
    options.scheduler = &w->scheduler;
    w->app = std::make_unique<Application>(options);
    if (!w->app->started()) {
        std::fprintf(stderr, "the application did not start\n");
        return nullptr;
    }
    w->window()->resize(1440, 900);
    settle();
    return w;
}

} // namespace qm::timing
