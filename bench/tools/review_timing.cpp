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
#include "engine/review_data.h"
#include "engine/review_index.h"
#include "screens/review/review_screen.h"
#include "timing_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

using namespace qm::timing;

namespace {

// Milliseconds of this thread's processor time: steadier than the wall clock on a busy machine.
double threadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// `timed` in processor time of the interface thread.
double timedCpu(QWidget* window, const std::function<void()>& change)
{
    const double from = threadMs();
    change();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    window->repaint();
    return threadMs() - from;
}

void measureEngine(const char* what, const std::function<void()>& work, int runs = 5)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const double from = threadMs();
        work();
        ms.push_back(threadMs() - from);
    }
    report(what, ms);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    const std::size_t trades = argc > 1 ? std::stoul(argv[1]) : 100000;

    const auto started = startGeneratedWindow(trades, 2);
    if (!started) {
        return 1;
    }
    Application& quellmark = *started->app;
    QWidget* window = started->window();
    AppRoot& root = quellmark.root();
    std::printf("%zu trades in %zu accounts\n", root.journal()->trades.size(),
                root.journal()->accounts.size());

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
                                 (kind == PeriodKind::Week    ? "weekly"
                                  : kind == PeriodKind::Month ? "monthly"
                                                              : "yearly") +
                                 ", previous and next)";
        report(what.c_str(), steps);
    }

    page->setKind(PeriodKind::Month);
    settle();
    // For a profiler: only the named change, many times over.
    if (const char* only = std::getenv("QM_REVIEW_PROFILE")) {
        for (std::size_t i = 0; i < 120; ++i) {
            if (std::string(only) == "scope") {
                timed(window, [&] { page->setScope(i % 2 == 0 ? ReviewScope::All : ReviewScope::Active); });
            } else {
                const Journal next = editedJournal(*root.journal(), i);
                timed(window, [&] { root.commit(next); });
            }
        }
        return 0;
    }
    std::vector<double> scopes;
    for (int i = 0; i < 10; ++i) {
        scopes.push_back(
            timed(window, [&] { page->setScope(i % 2 == 0 ? ReviewScope::All : ReviewScope::Active); }));
    }
    report("scope switch (active account <-> all accounts)", scopes);
    std::vector<double> scopesCpu;
    for (int i = 0; i < 10; ++i) {
        scopesCpu.push_back(
            timedCpu(window, [&] { page->setScope(i % 2 == 0 ? ReviewScope::All : ReviewScope::Active); }));
    }
    report("  the same in the interface thread's processor time", scopesCpu);
    std::vector<double> scopeOnly;
    std::vector<double> repaintCpu;
    for (int i = 0; i < 10; ++i) {
        const double from = threadMs();
        page->setScope(i % 2 == 0 ? ReviewScope::All : ReviewScope::Active);
        scopeOnly.push_back(threadMs() - from);
        settle();
        repaintCpu.push_back(timedCpu(window, [] {}));
    }
    report("  of which the page's own update (before layout and paint)", scopeOnly);
    report("  for comparison: the window repainted (processor time)", repaintCpu);
    // The first switch after a commit, when the scope not shown has not been worked out on the
    // interface thread for this journal version: right after the commit's repaint, and after a
    // pause as long as a glance at the page.
    for (const int pauseMs : {0, 100}) {
        std::vector<double> afterCommit;
        std::vector<double> afterCommitCpu;
        for (std::size_t i = 0; i < 8; ++i) {
            const Journal next = editedJournal(*root.journal(), i);
            timed(window, [&] { root.commit(next); });
            settle();
            if (pauseMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            const double from = threadMs();
            afterCommit.push_back(
                timed(window, [&] { page->setScope(i % 2 == 0 ? ReviewScope::All : ReviewScope::Active); }));
            afterCommitCpu.push_back(threadMs() - from);
            settle();
        }
        report(pauseMs == 0 ? "first scope switch after a commit, at once"
                            : "first scope switch after a commit, 100 ms on",
               afterCommit);
        report("  the same in the interface thread's processor time", afterCommitCpu);
    }

    // Where the time goes, in processor time: the engine's parts on their own.
    {
        const JournalPtr journal = root.journal();
        const ReviewIndex index = buildReviewIndex(*journal);
        const Journal next = editedJournal(*journal, 3);
        measureEngine("  engine: review index built", [&] { auto i = buildReviewIndex(*journal); });
        measureEngine("  engine: review index updated (one trade edited)",
                      [&] { auto i = updateReviewIndex(index, *journal, next); });
        measureEngine("  engine: scope data, active account",
                      [&] { auto d = reviewScopeData(*journal, index, ReviewScope::Active); });
        measureEngine("  engine: scope data, all accounts",
                      [&] { auto d = reviewScopeData(*journal, index, ReviewScope::All); });
        const ReviewScopeData all = reviewScopeData(*journal, index, ReviewScope::All);
        measureEngine("  engine: month summary, all accounts",
                      [&] { auto s = periodSummary(all, page->period()); });
    }

    // A commit with the page shown against the same commit with a page that reads nothing of the
    // trades (the Trading Plan), each to the end of the repaint.
    std::vector<double> plainCpu;
    std::vector<double> shownCpu;
    const auto commits = [&](Screen screen, std::vector<double>& cpu) {
        root.setScreen(screen);
        settle();
        std::vector<double> ms;
        for (std::size_t i = 0; i < 12; ++i) {
            const Journal next = editedJournal(*root.journal(), i);
            const double from = threadMs();
            ms.push_back(timed(window, [&] { root.commit(next); }));
            cpu.push_back(threadMs() - from);
            settle();
        }
        return ms;
    };
    const std::vector<double> plain = commits(Screen::Plans, plainCpu);
    const std::vector<double> shown = commits(Screen::Review, shownCpu);
    report("commit (one trade edited) with the Trading Plan shown", plain);
    report("commit (one trade edited) with the Review page shown", shown);
    std::printf("%-58s %7.2f ms\n", "  what the Review page adds to the commit (medians)",
                median(shown) - median(plain));
    std::printf("%-58s %7.2f ms\n", "  the same in the interface thread's processor time",
                median(shownCpu) - median(plainCpu));
    return 0;
}
