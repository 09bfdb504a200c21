// Times the Trade Log in a running window over a generated journal (100k trades in one account
// by default): a search keystroke, a filter change and opening a trade's detail, each measured
// from the change to the end of the repaint of the window. Prints median and worst.
//
//   QT_QPA_PLATFORM=offscreen quellmark_trade_log_timing [trades]

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/application.h"
#include "app/screen_api/derived_state.h"
#include "app/main_window.h"
#include "engine/trade_search.h"
#include "model/journal_ops.h"
#include "screens/review/closed_trades_tab.h"
#include "screens/review/trade_log_screen.h"
#include "timing_support.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace qm;

using namespace qm::timing;

// The sections share one running window, and each leaves it as the next one needs it: the page
// shown, then the closed tab, then an empty search, then the filters. Setup steps are followed by
// settle() outside any clock, so that their pending events are not charged to the next
// measurement.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quellmark"));
    const std::size_t trades = argc > 1 ? std::stoul(argv[1]) : 100000;

    const auto started = startGeneratedWindow(trades, 1);
    if (!started) {
        return 1;
    }
    // These references point into what `started` owns, so it has to live until main returns.
    Application& quellmark = *started->app;
    QWidget* window = started->window();
    AppRoot& root = quellmark.root();
    std::printf("%zu trades in the active account\n", root.derived().accountTrades->size());

    std::vector<double> visits;
    // Going back to the Dashboard and settling first makes each timed call a real switch of
    // screen. The loop ends on Trades, the screen the rest of the run works on.
    for (int i = 0; i < 5; ++i) {
        root.setScreen(Screen::Dashboard);
        settle();
        visits.push_back(timed(window, [&] { root.setScreen(Screen::Trades); }));
    }
    report("showing the page (Active Trades tab)", visits);

    auto* page = static_cast<TradeLogScreen*>(quellmark.window().frame()->screenWidget(Screen::Trades));
    page->setTab(TradeLogScreen::Tab::Closed);
    settle();
    auto* search = page->findChild<QLineEdit*>(QStringLiteral("tradeSearch"));

    std::vector<double> repaint;
    // An empty change leaves just the full repaint that timed() adds to every figure, which shows
    // how much of the others is painting.
    for (int i = 0; i < 10; ++i) {
        repaint.push_back(timed(window, [] {}));
    }
    report("repainting the window alone (for reference)", repaint);
    std::vector<double> rootSearch;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer c;
        c.start();
        auto found = searchTrades(*root.derived().accountTrades, "breakout");
        rootSearch.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
    }
    report("for comparison: rebuilding every trade's text per search", rootSearch);

    std::vector<double> keystrokes;
    for (int round = 0; round < 3; ++round) {
        const QString word = QStringLiteral("breakout retest");
        // The field grows from "b" to all 15 characters, then shrinks to nothing, so a round makes
        // 30 changes and the next one starts from an empty field.
        for (int i = 1; i <= word.size(); ++i) {
            keystrokes.push_back(timed(window, [&] { search->setText(word.left(i)); }));
        }
        // Starts one short of the full word, because setting the text the field already holds
        // would signal no change and time nothing.
        for (int i = word.size() - 1; i >= 0; --i) {
            keystrokes.push_back(timed(window, [&] { search->setText(word.left(i)); }));
        }
    }
    // The first keystroke is printed apart and then removed, so the median and worst below cover
    // the other 89.
    std::printf("%-58s %7.2f ms\n", "first keystroke after the page was shown", keystrokes.front());
    keystrokes.erase(keystrokes.begin());
    report("search keystroke (typing and erasing \"breakout retest\")", keystrokes);
    std::vector<double> rootOnly;
    // Calls the root directly with "b" up to "breakout" and stops the clock before the event loop
    // runs again, so queued layout and painting stay out of these figures.
    for (int i = 1; i <= 8; ++i) {
        QElapsedTimer c;
        c.start();
        root.setSearchText(std::string("breakout").substr(0, static_cast<std::size_t>(i)));
        rootOnly.push_back(static_cast<double>(c.nsecsElapsed()) / 1e6);
    }
    root.setSearchText("");
    settle();
    report("  of which the root's search and the page's new props", rootOnly);

    std::vector<double> filters;
    // Object name of a combo box and the index to select. The order keeps every step a real
    // change, also across rounds: filterResult goes 2, 0, 1 and then 2 again. Selecting the
    // current index would signal nothing.
    const std::pair<const char*, int> changes[] = {
        {"filterResult", 2},     {"filterViolations", 1}, {"filterResult", 0},     {"filterViolations", 2},
        {"filterInstrument", 3}, {"filterSetup", 1},      {"filterInstrument", 0}, {"filterSetup", 0},
        {"filterViolations", 0}, {"filterResult", 1},
    };
    page->closedTab()->setPanelOpen(true);
    settle();
    for (int round = 0; round < 3; ++round) {
        for (const auto& [name, index] : changes) {
            // Looked up before the clock starts, so the search through the page's children is not
            // counted.
            auto* box = page->findChild<QComboBox*>(QString::fromLatin1(name));
            filters.push_back(timed(window, [&] { box->setCurrentIndex(index); }));
        }
    }
    report("filter change (result, rule status, instrument, setup)", filters);

    std::vector<double> opening;
    std::vector<double> building;
    const auto& list = *root.derived().accountTrades;
    for (std::size_t i = 0; i < 30; ++i) {
        // Steps of 3331 spread the 30 samples over the list: with 100000 trades they run from
        // index 0 to 96599 without wrapping.
        const TradePtr trade = list[(i * 3331) % list.size()];
        QElapsedTimer build;
        opening.push_back(timed(window, [&] {
            // This inner clock covers selectTrade alone, while the one in timed() runs on through
            // layout and repaint, so both figures describe the same opening.
            build.start();
            root.selectTrade(trade);
            building.push_back(static_cast<double>(build.nsecsElapsed()) / 1e6);
        }));
        root.clearSelectedTrade();
        settle();
    }
    report("opening a trade's detail", opening);
    report("  of which building the dialog (before layout and paint)", building);
    return 0;
}
