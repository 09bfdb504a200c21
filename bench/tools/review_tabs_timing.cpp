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
#include <functional>
#include <string>
#include <vector>

using namespace qm;

using namespace qm::timing;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    const std::size_t trades = argc > 1 ? std::stoul(argv[1]) : 100000;

    const auto started = startGeneratedWindow(trades, 1);
    if (!started) {
        return 1;
    }
    Application& quellmark = *started->app;
    QWidget* window = started->window();
    AppRoot& root = quellmark.root();
    std::printf("%zu trades in the active account\n", root.derived().accountTrades->size());
    auto* page = static_cast<TradeLogScreen*>(quellmark.window().frame()->screenWidget(Screen::Trades));
    std::vector<double> repaint;
    for (int i = 0; i < 10; ++i) {
        repaint.push_back(timed(window, [] {}));
    }
    report("repainting the window alone (for reference)", repaint);

    // Opening the Charts tab on a fresh visit of the page, when everything is computed anew.
    std::vector<double> opening;
    for (int i = 0; i < 6; ++i) {
        root.setScreen(Screen::Dashboard);
        settle();
        root.setScreen(Screen::Trades);
        page->setTab(TradeLogScreen::Tab::Calendar);
        settle();
        opening.push_back(timed(window, [&] { page->setTab(TradeLogScreen::Tab::Charts); }));
    }
    report("opening the Charts tab (charts, insights, tables)", opening);
    // Where the time of the Charts tab goes: the engine's parts on their own.
    {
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
        const auto closed = closedTradesOf(*root.derived().accountTrades);
        measure("  engine: the scope's closed trades", [&] { auto c = closedTradesOf(*root.derived().accountTrades); });
        measure("  engine: every chart and insight in one (chartsData)", [&] { auto c = chartsData(closed); });
        measure("  engine: equity curve", [&] { auto c = equityCurve(closed); });
        measure("  engine: daily P&L", [&] { auto c = dailyPnl(closed); });
        measure("  engine: P&L by setup", [&] { auto c = pnlBySetup(closed); });
        measure("  engine: R buckets, win/loss, plan", [&] {
            auto a = rDistribution(closed);
            auto b = winLossCounts(closed);
            auto c = planFollowedVsBroken(closed);
        });
        measure("  engine: edge insights", [&] { auto c = edgeInsights(closed); });
        measure("  engine: breakdown by setup", [&] { auto c = breakdownGroups(closed, BreakdownDimension::Setup); });
        measure("  engine: breakdown by month", [&] { auto c = breakdownGroups(closed, BreakdownDimension::Month); });
        measure("  engine: playbook performance", [&] { auto c = playbookPerformance(closed, root.journal()->playbooks.value_or(std::vector<Playbook>{})); });
        measure("  engine: calendar day index", [&] { auto c = calendarDayIndex(*root.derived().accountTrades); });
    }

    auto* dimension = page->findChild<QComboBox*>(QStringLiteral("breakdownDimension"));
    std::vector<double> dimensions;
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i <= dimension->count(); ++i) {
            dimensions.push_back(timed(window, [&] { dimension->setCurrentIndex(i % dimension->count()); }));
        }
    }
    report("changing the breakdown dimension (all eleven, twice)", dimensions);

    page->setTab(TradeLogScreen::Tab::Calendar);
    settle();
    auto* previous = page->findChild<QPushButton*>(QStringLiteral("calendarPrevious"));
    auto* next = page->findChild<QPushButton*>(QStringLiteral("calendarNext"));
    std::vector<double> steps;
    for (int i = 0; i < 12; ++i) {
        steps.push_back(timed(window, [&] { previous->click(); }));
    }
    for (int i = 0; i < 12; ++i) {
        steps.push_back(timed(window, [&] { next->click(); }));
    }
    report("a month step of the calendar", steps);
    std::vector<double> stepOnly;
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer c;
        c.start();
        page->calendarTab()->stepMonth(i % 2 == 0 ? -1 : 1);
        stepOnly.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
    }
    report("  of which the tab's own update (before layout and paint)", stepOnly);
    std::vector<double> paintOnly;
    std::vector<double> layoutOnly;
    for (int i = 0; i < 10; ++i) {
        paintOnly.push_back(timed(window, [&] { page->calendarTab()->update(); }));
        layoutOnly.push_back(timed(window, [&] { page->calendarTab()->updateGeometry(); }));
    }
    report("  for comparison: the calendar repainted", paintOnly);
    report("  for comparison: the page laid out again and repainted", layoutOnly);

    // Days with trades, spread over the journal.
    const CalendarDayIndex index = calendarDayIndex(*root.derived().accountTrades);
    std::vector<std::string> days;
    for (const auto& [key, list] : index.days) {
        days.push_back(key);
    }
    std::vector<double> detail;
    std::size_t largest = 0;
    for (std::size_t i = 0; i < 20 && !days.empty(); ++i) {
        const std::string& day = days[(i * 7919) % days.size()];
        largest = std::max(largest, index.days.find(day)->second.size());
        detail.push_back(timed(window, [&] { page->calendarTab()->openDay(day); }));
        page->calendarTab()->closeDay();
        settle();
    }
    std::printf("%zu days with trades, up to %zu trades among the days opened\n", days.size(), largest);
    report("opening Day Detail", detail);

    // One trade changed while the calendar is on screen: the commit, the day index updated from
    // the previous one, and the repaint.
    std::vector<double> commits;
    for (int i = 0; i < 6; ++i) {
        Journal next = *root.journal();
        Trade changed = *next.trades[static_cast<std::size_t>(i) * 101];
        changed.notes += " reviewed";
        next.trades[static_cast<std::size_t>(i) * 101] = std::make_shared<const Trade>(std::move(changed));
        commits.push_back(timed(window, [&] { root.commit(std::move(next)); }));
    }
    report("a commit changing one trade, calendar shown", commits);
    return 0;
}
