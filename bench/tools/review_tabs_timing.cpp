// Times the Trade Log's Calendar and Charts tabs in a running window over a generated journal
// (100k trades in one account by default): opening the Charts tab, changing the breakdown
// dimension, a month step of the calendar and opening Day Detail, each measured from the change to
// the end of the repaint of the window. Prints median and worst.
//
//   QT_QPA_PLATFORM=offscreen quellmark_review_tabs_timing [trades]

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/application.h"
#include "app/main_window.h"
#include "engine/breakdowns.h"
#include "engine/calendar.h"
#include "engine/chart_data.h"
#include "engine/charts_view.h"
#include "engine/closed_trade_facts.h"
#include "engine/insights.h"
#include "screens/review/calendar_tab.h"
#include "screens/review/charts_tab.h"
#include "screens/review/trade_log_screen.h"
#include "timing_support.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace qm;

using namespace qm::timing;

namespace {

// Milliseconds of this thread's processor time: steadier than the wall clock on a busy machine.
double threadMs()
{
    // This clock advances while the calling thread runs, so waiting and work done on other threads
    // don't show in it. A reading of 2 s and 500000 ns becomes 2000.5 ms.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// `timed`, also noting the interface thread's processor time in `cpu`.
double timedBoth(QWidget* window, std::vector<double>& cpu, const std::function<void()>& change)
{
    // The processor clock is read around the whole of timed, so the figure added to cpu covers the
    // change and the repaint together. Callers store the returned wall time in a list of their
    // own, which keeps entry i of both lists about the same change.
    const double from = threadMs();
    const double ms = timed(window, change);
    cpu.push_back(threadMs() - from);
    return ms;
}

} // namespace

// Starts one window and runs the scenarios on it in a fixed order, so each scenario inherits the
// journal, tab and selection the one before it left. That is why sections set their tab and settle
// before they measure. Commits made along the way stay in the journal, and anything derived from
// it has to be fetched again afterwards.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    const std::size_t trades = argc > 1 ? std::stoul(argv[1]) : 100000;

    // One account holds all the trades, so the active account's list is the full load.
    const auto started = startGeneratedWindow(trades, 1);
    if (!started) {
        return 1;
    }
    Application& quellmark = *started->app;
    QWidget* window = started->window();
    AppRoot& root = quellmark.root();
    std::printf("%zu trades in the active account\n", root.derived().accountTrades->size());
    // The cast is unchecked and relies on the frame holding a TradeLogScreen under Screen::Trades.
    // The pointer is fetched once and used through all later screen switches.
    auto* page = static_cast<TradeLogScreen*>(quellmark.window().frame()->screenWidget(Screen::Trades));
    std::vector<double> repaint;
    for (int i = 0; i < 10; ++i) {
        // An empty change leaves just the cost of the repaint, the floor to read the other figures
        // against.
        repaint.push_back(timed(window, [] {}));
    }
    report("repainting the window alone (for reference)", repaint);

    // For a profiler: only the named change, many times over.
    if (const char* only = std::getenv("QM_TABS_PROFILE")) {
        const std::string what = only;
        root.setScreen(Screen::Trades);
        // A commit is profiled with the Charts tab in front, since that is the tab whose update is
        // of interest; step and detail need the calendar.
        page->setTab(what == "commit" || what == "dimension" ? TradeLogScreen::Tab::Charts
                                                             : TradeLogScreen::Tab::Calendar);
        settle();
        if (what == "dimension") {
            // Found by object name, so the string has to match the name the page gives the box;
            // findChild returns null otherwise.
            auto* box = page->findChild<QComboBox*>(QStringLiteral("breakdownDimension"));
            for (int i = 0; i < 300; ++i) {
                timed(window, [&] { box->setCurrentIndex(i % box->count()); });
            }
            return 0;
        }
        const CalendarDayIndex index = calendarDayIndex(*root.derived().accountTrades);
        const std::size_t rounds = what == "commit" ? 60 : 400;
        for (std::size_t i = 0; i < rounds; ++i) {
            if (what == "commit") {
                // The edited journal is prepared outside the timed call and starts from the
                // current one, so edits pile up from round to round and their preparation isn't
                // counted.
                const Journal next = editedJournal(*root.journal(), i);
                timed(window, [&] { root.commit(next); });
            } else if (what == "step") {
                // Steps back on even rounds and forward on odd ones, so the calendar swings
                // between two months instead of wandering out of the journal.
                timed(window, [&] { page->calendarTab()->stepMonth(i % 2 == 0 ? -1 : 1); });
            } else if (what == "detail") {
                auto it = index.days.begin();
                std::advance(it, static_cast<std::ptrdiff_t>((i * 7919) % index.days.size()));
                timed(window, [&] { page->calendarTab()->openDay(it->first); });
                // Closing and settling are left out of the timing, and they let the next round
                // open the dialog from a closed state.
                page->calendarTab()->closeDay();
                settle();
            }
        }
        return 0;
    }

    // Opening the Charts tab on a fresh visit of the page, when everything is computed anew.
    std::vector<double> opening;
    std::vector<double> openingCpu;
    for (int i = 0; i < 6; ++i) {
        // Leaving for another screen ends the visit, and choosing the Calendar tab before the
        // clock starts makes the timed call a real change of tab.
        root.setScreen(Screen::Dashboard);
        settle();
        root.setScreen(Screen::Trades);
        page->setTab(TradeLogScreen::Tab::Calendar);
        settle();
        opening.push_back(timedBoth(window, openingCpu, [&] { page->setTab(TradeLogScreen::Tab::Charts); }));
        // The first opening is printed by itself because it can include one-off work. It also
        // stays in the list, so it counts towards the median and worst reported below.
        if (i == 0) {
            std::printf("%-58s %7.2f ms   (processor %.2f ms)\n", "opening the Charts tab the first time",
                        opening[0], openingCpu[0]);
        }
    }
    report("opening the Charts tab (charts, insights, tables)", opening);
    report("  the same in the interface thread's processor time", openingCpu);

    // One trade changed while the Charts tab is on screen: the commit and the repaint, against the
    // same commit with the Calendar tab shown.
    const auto commitsWith = [&](TradeLogScreen::Tab tab, std::vector<double>& cpu) {
        // Shows the tab and lets it settle, so switching to it isn't charged to the first commit.
        // Wall times are returned and processor times are added to cpu. Both calls use the same
        // edit numbers 0 to 7, which makes their medians comparable, though the second starts from
        // the journal the first one left.
        page->setTab(tab);
        settle();
        std::vector<double> ms;
        for (std::size_t i = 0; i < 8; ++i) {
            const Journal next = editedJournal(*root.journal(), i);
            ms.push_back(timedBoth(window, cpu, [&] { root.commit(next); }));
            settle();
        }
        return ms;
    };
    {
        std::vector<double> calendarCpu;
        std::vector<double> chartsCpu;
        const auto calendarShown = commitsWith(TradeLogScreen::Tab::Calendar, calendarCpu);
        const auto chartsShown = commitsWith(TradeLogScreen::Tab::Charts, chartsCpu);
        report("a commit changing one trade, Calendar tab shown", calendarShown);
        report("a commit changing one trade, Charts tab shown", chartsShown);
        // A difference of medians, not a time measured directly: 30 ms with Charts and 22 ms with
        // Calendar print as 8 ms. Noise can push it below zero when the two are close.
        std::printf("%-58s %7.2f ms   (processor %.2f ms)\n",
                    "  what the Charts tab adds to the commit (medians)",
                    median(chartsShown) - median(calendarShown), median(chartsCpu) - median(calendarCpu));
    }
    // Where the time of the Charts tab goes: the engine's parts on their own.
    {
        // Runs the work three times by the wall clock. The lambdas passed in keep their result in
        // a local variable, so freeing it is part of the time.
        const auto measure = [](const char* what, const std::function<void()>& work) {
            std::vector<double> ms;
            for (int i = 0; i < 3; ++i) {
                QElapsedTimer c;
                c.start();
                work();
                ms.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
            }
            report(what, ms);
        };
        // Worked out once up front, so the figures that take closed don't include the filtering
        // measured on the next line.
        const auto closed = closedTradesOf(*root.derived().accountTrades);
        measure("  engine: the scope's closed trades",
                [&] { auto c = closedTradesOf(*root.derived().accountTrades); });
        measure("  engine: every chart and insight in one (chartsData)",
                [&] { auto c = chartsData(closed); });
        measure("  engine: equity curve", [&] { auto c = equityCurve(closed); });
        measure("  engine: daily P&L", [&] { auto c = dailyPnl(closed); });
        measure("  engine: P&L by setup", [&] { auto c = pnlBySetup(closed); });
        measure("  engine: R buckets, win/loss, plan", [&] {
            auto a = rDistribution(closed);
            auto b = winLossCounts(closed);
            auto c = planFollowedVsBroken(closed);
        });
        measure("  engine: edge insights", [&] { auto c = edgeInsights(closed); });
        measure("  engine: breakdown by setup",
                [&] { auto c = breakdownGroups(closed, BreakdownDimension::Setup); });
        measure("  engine: breakdown by month",
                [&] { auto c = breakdownGroups(closed, BreakdownDimension::Month); });
        measure("  engine: playbook performance", [&] {
            // A journal without playbooks is measured with an empty list. The list is copied
            // inside the timed work, so that copy is counted too.
            auto c = playbookPerformance(closed, root.journal()->playbooks.value_or(std::vector<Playbook>{}));
        });
        measure("  engine: calendar day index",
                [&] { auto c = calendarDayIndex(*root.derived().accountTrades); });
        // What the tab pays once it holds the facts of the closed trades, as it does from one
        // commit to the next.
        const auto& trades = *root.derived().accountTrades;
        measure("  engine: the closed trades' facts, read afresh",
                [&] { auto c = closedTradeFacts(trades); });
        const auto facts = closedTradeFacts(trades);
        // The copied list shares its trades with the original, and trades are const, so the edit
        // puts a new object in one slot. A missing P&L counts as 0 and becomes 1. With 4321 trades
        // or fewer nothing is replaced, and the update below sees two equal lists.
        const auto editedAccount = [&] {
            std::vector<TradePtr> v = trades;
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i == 4321) {
                    Trade t = *v[i];
                    t.pnl = t.pnl.value_or(0) + 1;
                    v[i] = std::make_shared<const Trade>(std::move(t));
                }
            }
            return v;
        }();
        // Each run moves one copy of the facts into the update, so there must be as many copies as
        // measure makes runs. A fourth run would wrap round to a copy already moved from.
        std::vector<std::vector<ClosedTradeFacts>> held(3, facts);
        std::size_t round = 0;
        measure("  engine: the facts carried over one changed trade", [&] {
            auto c = updateClosedTradeFacts(std::move(held[round++ % 3]), trades, editedAccount);
        });
        measure("  engine: from the facts, every chart and insight", [&] { auto c = chartsDataOf(facts); });
        measure("  engine: from the facts, the time order", [&] { auto c = factsTimeOrder(facts); });
        // Prepared outside the timing, so the breakdown measured from facts and keys leaves out
        // the reading of the keys.
        const auto keys = breakdownKeys(facts, BreakdownDimension::Setup);
        measure("  engine: from the facts, breakdown keys by setup",
                [&] { auto c = breakdownKeys(facts, BreakdownDimension::Setup); });
        measure("  engine: from the facts, breakdown keys by month",
                [&] { auto c = breakdownKeys(facts, BreakdownDimension::Month); });
        measure("  engine: from the facts and keys, breakdown by setup",
                [&] { auto c = breakdownGroupsOf(facts, keys); });
        measure("  engine: from the facts, playbook performance", [&] {
            auto c =
                playbookPerformanceOf(facts, root.journal()->playbooks.value_or(std::vector<Playbook>{}));
        });
    }

    auto* dimension = page->findChild<QComboBox*>(QStringLiteral("breakdownDimension"));
    std::vector<double> dimensions;
    std::vector<double> dimensionsCpu;
    for (int round = 0; round < 2; ++round) {
        // Counting from 1 up to the number of entries makes the remainder run 1, 2, ... 10, 0 for
        // eleven entries. Each round therefore ends on entry 0, and the next begins with a real
        // change to entry 1.
        for (int i = 1; i <= dimension->count(); ++i) {
            dimensions.push_back(timedBoth(window, dimensionsCpu,
                                           [&] { dimension->setCurrentIndex(i % dimension->count()); }));
        }
    }
    report("changing the breakdown dimension (all eleven, twice)", dimensions);
    report("  the same in the interface thread's processor time", dimensionsCpu);
    {
        std::vector<double> chartsRepaint;
        std::vector<double> chartsRepaintCpu;
        std::vector<double> dimensionOnly;
        for (int i = 0; i < 11; ++i) {
            chartsRepaint.push_back(timedBoth(window, chartsRepaintCpu, [] {}));
            // The clock is read again before settle(), so this covers what the selection change
            // runs at once, while layout and painting that were posted for later stay out.
            const double from = threadMs();
            dimension->setCurrentIndex(i);
            dimensionOnly.push_back(threadMs() - from);
            settle();
        }
        report("  of which the tab's own update (processor time)", dimensionOnly);
        report("  for comparison: the window repainted, Charts tab shown", chartsRepaint);
        report("  the same in the interface thread's processor time", chartsRepaintCpu);
    }

    page->setTab(TradeLogScreen::Tab::Calendar);
    settle();
    auto* previous = page->findChild<QPushButton*>(QStringLiteral("calendarPrevious"));
    auto* next = page->findChild<QPushButton*>(QStringLiteral("calendarNext"));
    std::vector<double> steps;
    std::vector<double> stepsCpu;
    for (int i = 0; i < 12; ++i) {
        // Clicks the button rather than calling stepMonth, so the measured path is the one a
        // user's click takes.
        steps.push_back(timedBoth(window, stepsCpu, [&] { previous->click(); }));
    }
    for (int i = 0; i < 12; ++i) {
        steps.push_back(timedBoth(window, stepsCpu, [&] { next->click(); }));
    }
    report("a month step of the calendar", steps);
    report("  the same in the interface thread's processor time", stepsCpu);
    std::vector<double> stepOnly;
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer c;
        c.start();
        // Called directly and without running the event loop, so posted layout and paint work
        // stays out of the figure.
        page->calendarTab()->stepMonth(i % 2 == 0 ? -1 : 1);
        stepOnly.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
    }
    report("  of which the tab's own update (before layout and paint)", stepOnly);
    std::vector<double> paintOnly;
    std::vector<double> layoutOnly;
    std::vector<double> paintCpu;
    std::vector<double> layoutCpu;
    std::vector<double> windowCpu;
    for (int i = 0; i < 10; ++i) {
        // The three variants take turns in one loop, so a slow spell of the machine touches them
        // alike. update() asks for a repaint of the tab, while updateGeometry() tells the parent's
        // layout that the size hints may have changed. The empty change is the baseline, and its
        // wall time is dropped.
        paintOnly.push_back(timedBoth(window, paintCpu, [&] { page->calendarTab()->update(); }));
        layoutOnly.push_back(timedBoth(window, layoutCpu, [&] { page->calendarTab()->updateGeometry(); }));
        timedBoth(window, windowCpu, [] {});
    }
    report("  for comparison: processor time, the window repainted", windowCpu);
    report("  for comparison: processor time, the calendar repainted", paintCpu);
    report("  for comparison: processor time, laid out and repainted", layoutCpu);
    report("  for comparison: the calendar repainted", paintOnly);
    report("  for comparison: the page laid out again and repainted", layoutOnly);

    // Days with trades, spread over the journal.
    const CalendarDayIndex index = calendarDayIndex(*root.derived().accountTrades);
    std::vector<std::string> days;
    for (const auto& [key, list] : index.days) {
        days.push_back(key);
    }
    std::vector<double> detail;
    std::vector<double> detailCpu;
    std::size_t largest = 0;
    // The empty check also guards the remainder, which can't be taken by 0. The large stride
    // scatters the picks: with 250 days, i = 0, 1, 2 opens days 0, 169 and 88.
    for (std::size_t i = 0; i < 20 && !days.empty(); ++i) {
        const std::string& day = days[(i * 7919) % days.size()];
        largest = std::max(largest, index.days.find(day)->second.size());
        detail.push_back(timedBoth(window, detailCpu, [&] { page->calendarTab()->openDay(day); }));
        page->calendarTab()->closeDay();
        settle();
    }
    std::printf("%zu days with trades, up to %zu trades among the days opened\n", days.size(), largest);
    if (!detail.empty()) {
        std::printf("%-58s %7.2f ms   (processor %.2f ms)\n",
                    "opening Day Detail the first time (the dialog made)", detail[0], detailCpu[0]);
    }
    report("opening Day Detail", detail);
    report("  the same in the interface thread's processor time", detailCpu);
    std::vector<double> detailOnly;
    std::vector<double> detailLayout;
    for (std::size_t i = 0; i < 20 && !days.empty(); ++i) {
        const std::string& day = days[(i * 7919) % days.size()];
        // Splits the opening in two on the same days as the loop above. The first part ends when
        // openDay returns; the second delivers just the pending layout requests, for all widgets,
        // so painting falls into neither.
        const double from = threadMs();
        page->calendarTab()->openDay(day);
        const double opened = threadMs();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        detailOnly.push_back(opened - from);
        detailLayout.push_back(threadMs() - opened);
        settle();
        page->calendarTab()->closeDay();
        settle();
    }
    report("  of which the dialog's own update (processor time)", detailOnly);
    report("  and its layout (processor time)", detailLayout);

    // One trade changed while the calendar is on screen: the commit, the day index updated from
    // the previous one, and the repaint.
    std::vector<double> commits;
    for (int i = 0; i < 6; ++i) {
        Journal next = *root.journal();
        // Trades are shared and const, so one is copied, changed and put back as a new object
        // while the rest stay shared with the old journal. The indices run 0, 101, ... 505, so the
        // journal needs at least 506 trades.
        Trade changed = *next.trades[static_cast<std::size_t>(i) * 101];
        changed.notes += " reviewed";
        next.trades[static_cast<std::size_t>(i) * 101] = std::make_shared<const Trade>(std::move(changed));
        // The journal is copied before the clock starts and moved into the commit, which keeps
        // that copy out of the measurement.
        commits.push_back(timed(window, [&] { root.commit(std::move(next)); }));
    }
    report("a commit changing one trade, calendar shown", commits);
    return 0;
}
