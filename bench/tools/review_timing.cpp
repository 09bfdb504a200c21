// Times the Review page in a running window over a generated journal (100k trades over two
// accounts by default, so the scope buttons are there): a step of the period navigator, a scope
// switch, and what the page adds to a commit while it is shown. Each figure runs from the change
// to the end of the window's repaint. Prints median and worst.
//
//   QT_QPA_PLATFORM=offscreen quellmark_review_timing [trades]

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/application.h"
#include "app/main_window.h"
#include "journal_generator.h"
#include "screens/review/review_screen.h"
#include "store/local_store.h"
#include "store/manual_timing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qm;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Milliseconds from `change` until the window has handled its events and repainted.
double timed(QWidget* window, const std::function<void()>& change)
{
    QElapsedTimer clock;
    clock.start();
    change();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    window->repaint();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void report(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-58s median %7.2f ms   worst %7.2f ms   (%zu runs)\n", what, ms[ms.size() / 2], ms.back(),
                ms.size());
}

// The journal with one closed trade's P&L changed, as closing or editing a trade commits it.
Journal edited(const Journal& journal, std::size_t round)
{
    Journal next = journal;
    for (std::size_t i = (round * 7919) % next.trades.size(); i < next.trades.size(); ++i) {
        if (next.trades[i] && next.trades[i]->pnl) {
            Trade t = *next.trades[i];
            t.pnl = *t.pnl + 1;
            next.trades[i] = std::make_shared<const Trade>(std::move(t));
            break;
        }
    }
    return next;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    const std::size_t trades = argc > 1 ? std::stoul(argv[1]) : 100000;

    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    const Journal journal = bench::generateJournal({.trades = trades, .seed = 7, .accounts = 2});
    {
        auto local = LocalStore::openDefault();
        if (!local || !(*local)->writeMirror(journal).ok ||
            !(*local)->set("quellmark_disclaimer_ack_v1", "yes").ok) {
            std::fprintf(stderr, "could not prepare the local store\n");
            return 1;
        }
    }
    ManualClock clock(bench::GeneratorOptions{}.newest);
    ManualScheduler scheduler(clock);
    ApplicationOptions options;
    options.clock = &clock;
    options.scheduler = &scheduler;
    Application quellmark(options);
    if (!quellmark.started()) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    QWidget* window = &quellmark.window();
    window->resize(1440, 900);
    settle();
    AppRoot& root = quellmark.root();
    std::printf("%zu trades in %zu accounts\n", root.journal()->trades.size(), root.journal()->accounts.size());

    std::vector<double> visits;
    for (int i = 0; i < 5; ++i) {
        root.setScreen(Screen::Plans);
        settle();
        visits.push_back(timed(window, [&] { root.setScreen(Screen::Review); }));
    }
    report("showing the page", visits);
    auto* page = static_cast<ReviewScreen*>(quellmark.window().frame()->screenWidget(Screen::Review));

    std::vector<double> repaint;
    for (int i = 0; i < 10; ++i) {
        repaint.push_back(timed(window, [] {}));
    }
    report("repainting the window alone (for reference)", repaint);

    for (PeriodKind kind : {PeriodKind::Week, PeriodKind::Month, PeriodKind::Year}) {
        page->setKind(kind);
        settle();
        std::vector<double> steps;
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 8; ++i) {
                steps.push_back(timed(window, [&] { page->previousPeriod(); }));
            }
            for (int i = 0; i < 8; ++i) {
                steps.push_back(timed(window, [&] { page->nextPeriod(); }));
            }
        }
        const std::string what = std::string("period step (") +
                                 (kind == PeriodKind::Week ? "weekly" : kind == PeriodKind::Month ? "monthly" : "yearly") +
                                 ", previous and next)";
        report(what.c_str(), steps);
    }

    page->setKind(PeriodKind::Month);
    settle();
    std::vector<double> scopes;
    for (int i = 0; i < 10; ++i) {
        scopes.push_back(timed(window, [&] { page->setScope(i % 2 == 0 ? ReviewScope::All : ReviewScope::Active); }));
    }
    report("scope switch (active account <-> all accounts)", scopes);

    // A commit with the page shown against the same commit with a page that reads nothing of the
    // trades (the Trading Plan), each to the end of the repaint.
    const auto commits = [&](Screen screen) {
        root.setScreen(screen);
        settle();
        std::vector<double> ms;
        for (std::size_t i = 0; i < 12; ++i) {
            const Journal next = edited(*root.journal(), i);
            ms.push_back(timed(window, [&] { root.commit(next); }));
            settle();
        }
        return ms;
    };
    const std::vector<double> plain = commits(Screen::Plans);
    const std::vector<double> shown = commits(Screen::Review);
    report("commit (one trade edited) with the Trading Plan shown", plain);
    report("commit (one trade edited) with the Review page shown", shown);
    std::printf("%-58s %7.2f ms\n", "  what the Review page adds to the commit (medians)", median(shown) - median(plain));
    return 0;
}
