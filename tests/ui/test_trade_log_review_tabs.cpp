// The Trade Log's Calendar (month grid, selectors, Day Detail and its day filter) and Charts
// (threshold placeholder, breakdown dimensions, drill-downs) tabs in the running window.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "screens/review/calendar_month_grid.h"
#include "screens/review/calendar_tab.h"
#include "screens/review/charts_tab.h"
#include "screens/review/closed_trades_tab.h"
#include "screens/review/day_detail_dialog.h"
#include "screens/review/trade_log_screen.h"
#include "ui/support/test_app.h"
#include "ui/support/trade_fixture.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <ctime>

using namespace qm;
using namespace qm::test;

namespace {

// 2025-01-15 10:00 in Berlin.
Instant januaryMorning()
{
    return *parseIso("2025-01-15T09:00:00.000Z");
}

// The cast is unchecked: it relies on the frame holding a TradeLogScreen under Screen::Trades.
TradeLogScreen* tradeLog(TestApp& t)
{
    return static_cast<TradeLogScreen*>(t.app().window().frame()->screenWidget(Screen::Trades));
}

// Switches to the screen before asking for its page, then selects the tab, settling after both
// steps so that callers can look up visible children straight away.
TradeLogScreen* openTab(TestApp& t, TradeLogScreen::Tab tab)
{
    t.root().setScreen(Screen::Trades);
    settle();
    TradeLogScreen* page = tradeLog(t);
    page->setTab(tab);
    settle();
    return page;
}

// Searches visible children, so the result is null while another tab is in front; cellOf and
// visibleCells allow for that.
CalendarMonthGrid* monthGrid(QWidget* host)
{
    return visibleChild<CalendarMonthGrid>(host, QStringLiteral("calendarMonthGrid"));
}

// A day as the month draws it; null when the day is not shown.
const CalendarMonthGrid::Day* cellOf(QWidget* host, const QString& dayKey)
{
    CalendarMonthGrid* grid = monthGrid(host);
    return grid ? grid->day(dayKey.toStdString()) : nullptr;
}

// Counts the dimmed days of neighbouring months too, so the result is the number of rows times
// seven, or 0 without a visible grid.
int visibleCells(QWidget* host)
{
    CalendarMonthGrid* grid = monthGrid(host);
    return grid ? static_cast<int>(grid->days().size()) : 0;
}

// A missing day gives an empty string, which matches none of the three tones, so a comparison
// fails with readable text instead of reading through a null pointer.
QString toneOf(const CalendarMonthGrid::Day* day)
{
    if (!day) {
        return {};
    }
    return day->tone == DayTone::Positive   ? QStringLiteral("positive")
           : day->tone == DayTone::Negative ? QStringLiteral("negative")
                                            : QStringLiteral("neutral");
}

// A click where the day is drawn.
void clickDay(QWidget* host, const QString& dayKey)
{
    // QVERIFY in a helper returns from the helper, not from the test that called it; the failure
    // is still recorded.
    CalendarMonthGrid* grid = monthGrid(host);
    QVERIFY(grid);
    const auto& days = grid->days();
    const auto found = std::find_if(days.begin(), days.end(), [&](const CalendarMonthGrid::Day& d) {
        return d.key == dayKey.toStdString();
    });
    QVERIFY(found != days.end());
    // dayRect takes a position in days(), so the iterator's offset links the key to the place
    // where the cell is drawn.
    const QRect rect = grid->dayRect(static_cast<std::size_t>(found - days.begin()));
    QTest::mouseClick(grid, Qt::LeftButton, {}, rect.center());
    settle();
}

// A missing parent or hidden label gives an empty string, so tests can compare the text without a
// null check first.
QString childText(QWidget* parent, const QString& name)
{
    auto* label = parent ? visibleChild<QLabel>(parent, name) : nullptr;
    return label ? label->text() : QString();
}

void choose(QComboBox* box, const QString& text)
{
    QVERIFY(box);
    // findText gives -1 for an entry that is not listed; the check below then prints the wanted
    // text, and the current choice stays as it was.
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
    settle();
}

// Reads the second label found inside the tile, so the order in which a tile creates its labels
// matters here. Visibility is not checked.
QString tileValue(QWidget* parent, const QString& name)
{
    auto* tile = parent->findChild<QWidget*>(name);
    return tile ? tile->findChildren<QLabel*>().value(1)->text() : QString();
}

// Collects the display text of one column from the view's own model, top to bottom, so the result
// also shows the sort order.
QStringList column(QTableView* view, int c)
{
    QStringList texts;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        texts << view->model()->index(r, c).data().toString();
    }
    return texts;
}

void clickRow(QTableView* view, int row)
{
    // visualRect answers in viewport coordinates, which is why the click goes to the viewport and
    // not to the view itself.
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
}

// Looks for an exact match in the first column and gives -1 when there is none. The row holds
// until the table is sorted or refilled, so look it up again after that.
int rowOf(QTableView* view, const QString& label)
{
    return static_cast<int>(column(view, 0).indexOf(label));
}

// January 2025 in Berlin: a breakeven day, a trade closed at 00:30 local time (23:30 UTC the day
// before) lasting 45 seconds, one lasting 26 hours with a violation, and a loser in February.
Journal calendarJournal(Instant now)
{
    Journal journal = setUpJournal(now);
    const std::string acct = journal.activeAccountId;
    // Berlin is one hour ahead of UTC in winter, so "late" closes at 00:30 and "long" at 11:00,
    // both on January 7: 120 - 40 = 80. January 6 has an opening and a UTC closing time but no
    // trade of its own, which the tests use to tell the two ways of counting apart.
    journal.trades = {
        makeTrade({.id = "even",
                   .pnl = 0,
                   .openedAt = "2025-01-03T14:00:00.000Z",
                   .closedAt = "2025-01-03T15:00:00.000Z"},
                  acct),
        makeTrade({.id = "late",
                   .pnl = 120,
                   .openedAt = "2025-01-06T23:29:15.000Z",
                   .closedAt = "2025-01-06T23:30:00.000Z",
                   .symbol = "NQ"},
                  acct),
        makeTrade({.id = "long",
                   .pnl = -40,
                   .violatedRules = {"Max Risk Per Trade"},
                   .followedPlan = false,
                   .openedAt = "2025-01-06T08:00:00.000Z",
                   .closedAt = "2025-01-07T10:00:00.000Z",
                   .symbol = "CL"},
                  acct),
        makeTrade({.id = "feb",
                   .pnl = -10,
                   .openedAt = "2025-02-03T14:00:00.000Z",
                   .closedAt = "2025-02-03T15:00:00.000Z"},
                  acct),
    };
    return journal;
}

// Closed trades of the active account: `count` of them, two carrying two mistake tags.
Journal chartsJournal(Instant now, int count)
{
    Journal journal = setUpJournal(now);
    const std::string acct = journal.activeAccountId;
    // Designated initializers must follow the order in which TradeShape declares its fields. By
    // setup the sums are Breakout 200 - 100 = 100, ORB 80, Reversal 50 - 30 = 20 and 10 without a
    // setup. FOMO and Late Entry stand on two trades each, Moved Stop on one, and t4 to t6 have no
    // tag.
    const TradeShape shapes[] = {
        {.id = "t1",
         .pnl = 200,
         .setup = "Breakout",
         .tags = {"FOMO", "Late Entry"},
         .closedAt = "2025-02-03T15:00:00.000Z"},
        {.id = "t2",
         .pnl = -100,
         .setup = "Breakout",
         .tags = {"FOMO"},
         .violatedRules = {"Max Risk Per Trade"},
         .followedPlan = false,
         .closedAt = "2025-02-04T15:00:00.000Z"},
        {.id = "t3",
         .pnl = 50,
         .setup = "Reversal",
         .tags = {"Late Entry", "Moved Stop"},
         .closedAt = "2025-02-05T15:00:00.000Z"},
        {.id = "t4", .pnl = -30, .setup = "Reversal", .closedAt = "2025-02-06T15:00:00.000Z"},
        {.id = "t5", .pnl = 80, .setup = "ORB", .closedAt = "2025-02-07T15:00:00.000Z"},
        {.id = "t6", .pnl = 10, .closedAt = "2025-02-10T15:00:00.000Z"},
    };
    // The count must not exceed the six shapes above. Trades are taken in order, so a count of 4
    // leaves out t5, the one with the ORB setup.
    for (int i = 0; i < count; ++i) {
        journal.trades.push_back(makeTrade(shapes[i], acct));
    }
    // The playbook carries the same name as the setup of t5; that shared name is what ties the
    // trade to its row in the playbook table.
    Playbook orb;
    orb.id = "pb_orb";
    orb.name = "ORB";
    journal.playbooks = {orb};
    return journal;
}

} // namespace

// Drives the Calendar and Charts tabs through real clicks and combo box choices, then reads back
// labels, table models and page state. The helpers above find widgets by object name, so renaming
// one in the screens breaks these tests. Every test builds its own TestApp and journal, which
// keeps filters and selections from leaking between them; the time zone set in initTestCase is the
// one thing they share.
class ReviewTabs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs this slot before the others. The expected days depend on Berlin time, and
        // tzset makes the C library take up the changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void monthGridRowsAndSelectors()
    {
        // The clock stands in 2015 while the trades lie in 2025, so the month shown first is empty
        // and the year list has to join both sources.
        TestApp t(*parseIso("2015-02-10T09:00:00.000Z"));
        Journal journal = calendarJournal(t.clock.now());
        t.start({}, journal, true);
        TradeLogScreen* page = openTab(t, TradeLogScreen::Tab::Calendar);
        QWidget* host = t.host();
        // February 2015 starts on a Sunday and has 28 days: four rows.
        QCOMPARE(childText(host, QStringLiteral("calendarTitle")), QStringLiteral("February 2015"));
        // 28 days from a Sunday fill 4 x 7 cells exactly; a grid with a fixed number of rows would
        // show more.
        QCOMPARE(visibleCells(host), 28);
        QCOMPARE(
            childText(host, QStringLiteral("calendarEmptyNote")),
            QStringLiteral("No closed trades in February 2015. Use the month and year selectors to jump to a "
                           "period with trades, or Today to come back."));

        // The year list: today's year, the displayed one and the years with trades, newest first.
        auto* years = visibleChild<QComboBox>(host, QStringLiteral("calendarYearSelect"));
        QStringList listed;
        for (int i = 0; i < years->count(); ++i) {
            listed << years->itemText(i);
        }
        // 2015 is both today's year and the displayed one, yet it is listed once.
        QCOMPARE(listed, QStringList({"2025", "2015"}));
        // A year keeps the month; a month keeps the year.
        choose(years, QStringLiteral("2025"));
        QCOMPARE(childText(host, QStringLiteral("calendarTitle")), QStringLiteral("February 2025"));
        choose(visibleChild<QComboBox>(host, QStringLiteral("calendarMonthSelect")),
               QStringLiteral("January"));
        QCOMPARE(childText(host, QStringLiteral("calendarTitle")), QStringLiteral("January 2025"));
        // January 2025 has closed trades, so the empty note has to go.
        QVERIFY(!visibleChild<QLabel>(host, QStringLiteral("calendarEmptyNote")));

        // August 2020: 31 days from a Saturday, six rows; reached by the arrows from July.
        page->calendarTab()->setMonth({2020, 7});
        // Months count from 1: {2020, 7} is July, and one step forward gives August.
        click(visibleButton(host, QStringLiteral("calendarNext")));
        QCOMPARE(childText(host, QStringLiteral("calendarTitle")), QStringLiteral("August 2020"));
        // Weeks start on Sunday, so six days of July come before Saturday the 1st: 6 + 31 = 37
        // cells, rounded up to 42.
        QCOMPARE(visibleCells(host), 42);
        click(visibleButton(host, QStringLiteral("calendarPrevious")));
        click(visibleButton(host, QStringLiteral("calendarPrevious")));
        QCOMPARE(childText(host, QStringLiteral("calendarTitle")), QStringLiteral("June 2020"));
        // Today means the app's clock, here February 2015, not the date of the machine running the
        // test.
        click(visibleButton(host, QStringLiteral("calendarToday")));
        QCOMPARE(childText(host, QStringLiteral("calendarTitle")), QStringLiteral("February 2015"));
        // The year selector has to follow a month change that was not made through it.
        QCOMPARE(visibleChild<QComboBox>(host, QStringLiteral("calendarYearSelect"))->currentText(),
                 QStringLiteral("2015"));
    }

    void cellsAndDayDetail()
    {
        TestApp t(januaryMorning());
        t.start({}, calendarJournal(t.clock.now()), true);
        TradeLogScreen* page = openTab(t, TradeLogScreen::Tab::Calendar);
        QWidget* host = t.host();
        QCOMPARE(childText(host, QStringLiteral("calendarTitle")), QStringLiteral("January 2025"));

        // The breakeven day is green; the 00:30 trade stands on its Berlin day, not the UTC one.
        const CalendarMonthGrid::Day* even = cellOf(host, QStringLiteral("2025-01-03"));
        // Compared first on purpose: a missing cell ends the test here, before the pointer is read
        // below. A day with a trade and a zero result counts as positive, unlike a day with no
        // trade.
        QCOMPARE(toneOf(even), QStringLiteral("positive"));
        QCOMPARE(even->pnl, QStringLiteral("$0.00"));
        QCOMPARE(even->count, QStringLiteral("1 trade"));
        // "long" was opened on this day and "late" closed on it in UTC; neutral shows that neither
        // puts a trade here.
        QCOMPARE(toneOf(cellOf(host, QStringLiteral("2025-01-06"))), QStringLiteral("neutral"));
        const CalendarMonthGrid::Day* seventh = cellOf(host, QStringLiteral("2025-01-07"));
        // Two trades closed on this local day, +120 and -40, so the net of 80 sets the tone
        // although one of them lost.
        QCOMPARE(toneOf(seventh), QStringLiteral("positive"));
        QCOMPARE(seventh->count, QStringLiteral("2 trades"));
        QCOMPARE(seventh->violations, QStringLiteral("1 violation"));
        // February 3 closes the last row: dimmed, red, and it still opens.
        const CalendarMonthGrid::Day* feb = cellOf(host, QStringLiteral("2025-02-01"));
        // January 1, 2025 is a Wednesday: 3 leading days + 31 = 34, which leaves one cell in the
        // fifth row for February 1.
        QVERIFY(feb && !feb->inMonth);

        // Assistive technology reads each day with its figures; the pointer shows which days open.
        CalendarMonthGrid* grid = monthGrid(host);
        // The days are drawn by the grid and are not widgets, so it must offer them as accessible
        // children itself. Qt owns the returned interface; do not delete it.
        QAccessibleInterface* month = QAccessible::queryAccessibleInterface(grid);
        QStringList names;
        for (int i = 0; i < month->childCount(); ++i) {
            names << month->child(i)->text(QAccessible::Name);
        }
        QVERIFY(names.contains(QStringLiteral("Tuesday, January 7, 2025 $80.00 2 trades 1 violation")));
        // A day without trades reads as its date alone, with no zero figures after it.
        QVERIFY(names.contains(QStringLiteral("Wednesday, January 8, 2025")));
        // Moves the pointer to the middle of the day's cell and returns the cursor the grid then
        // shows. With an unknown key nothing moves and the earlier cursor comes back.
        const auto pointerOver = [&](const QString& key) {
            const auto& days = grid->days();
            for (std::size_t i = 0; i < days.size(); ++i) {
                if (days[i].key == key.toStdString()) {
                    QTest::mouseMove(grid, grid->dayRect(i).center());
                }
            }
            return grid->cursor().shape();
        };
        QCOMPARE(pointerOver(QStringLiteral("2025-01-07")), Qt::PointingHandCursor);
        // Checked after the 7th, so the grid must also take the pointing hand away again.
        QCOMPARE(pointerOver(QStringLiteral("2025-01-08")), Qt::ArrowCursor);

        // A click on a day without trades does nothing.
        clickDay(host, QStringLiteral("2025-01-08"));
        QVERIFY(page->calendarTab()->openDayKey().empty());

        clickDay(host, QStringLiteral("2025-01-03"));
        // This pointer is used for the later days too, so closing the dialog has to hide it and
        // not delete it.
        DayDetailDialog* detail = page->calendarTab()->dayDetail();
        QVERIFY(detail && detail->isVisible());
        // With a single breakeven trade there is neither profit nor loss to divide; the tile shows
        // 0.00.
        QCOMPARE(tileValue(detail, QStringLiteral("dayTileProfitFactor")), QStringLiteral("0.00"));
        // Looked up with findChild because the banner is expected to exist but stay hidden on a
        // day without violations.
        QVERIFY(!detail->findChild<QWidget*>(QStringLiteral("dayDetailBanner"))->isVisible());
        click(visibleButton(detail, QStringLiteral("dayDetailClose")));
        QVERIFY(!detail->isVisible());

        clickDay(host, QStringLiteral("2025-01-07"));
        QVERIFY(detail->isVisible());
        QCOMPARE(childText(detail, QStringLiteral("dayDetailTitle")),
                 QStringLiteral("Tuesday, January 7, 2025"));
        QCOMPARE(tileValue(detail, QStringLiteral("dayTilePnl")), QStringLiteral("$80.00"));
        // One win (NQ, +120) out of two trades.
        QCOMPARE(tileValue(detail, QStringLiteral("dayTileWinRate")), QStringLiteral("50.0%"));
        QCOMPARE(tileValue(detail, QStringLiteral("dayTileTrades")), QStringLiteral("2"));
        QCOMPARE(childText(detail, QStringLiteral("dayDetailBannerText")),
                 QStringLiteral("1 rule violation this day"));
        auto* table = visibleChild<QTableView>(detail, QStringLiteral("dayDetailTable"));
        // Time order: the 00:30 trade, then the one closed at 11:00 after 26 hours.
        QCOMPARE(column(table, 0), QStringList({"NQ", "CL"}));
        // Seconds are shown for the short trade; 26 hours become one day of 24 and 2 hours.
        QCOMPARE(column(table, 2), QStringList({"45s", "1d 2h"}));
        QCOMPARE(column(table, 5), QStringList({"Followed", "Broke Plan"}));

        // A row opens the trade and closes the dialog.
        clickRow(table, 1);
        QVERIFY(!detail->isVisible());
        // Checked before it is read in the next line, since no trade may be selected. Row 1 is CL,
        // the trade with the id "long".
        QVERIFY(t.root().state().selectedTrade);
        QCOMPARE(t.root().state().selectedTrade->id, std::string("long"));
        // The selection is dropped so that the next part starts again from the calendar alone.
        t.root().clearSelectedTrade();
        settle();

        // "View all trades for this day" narrows the Closed Trades list to the local day.
        clickDay(host, QStringLiteral("2025-01-07"));
        click(visibleButton(detail, QStringLiteral("dayDetailViewAll")));
        QVERIFY(!detail->isVisible());
        QCOMPARE(page->tab(), TradeLogScreen::Tab::Closed);
        QCOMPARE(page->closedTab()->dayFilter(), std::string("2025-01-07"));
        // Both trades must be listed: a filter by UTC day would lose NQ, which closed on January 6
        // in UTC. The symbol is column 3 here, but column 0 in the day dialog.
        QCOMPARE(column(visibleChild<QTableView>(host, QStringLiteral("closedTradesTable")), 3),
                 QStringList({"NQ", "CL"}));
    }

    void calendarFollowsCommits()
    {
        TestApp t(januaryMorning());
        t.start({}, calendarJournal(t.clock.now()), true);
        openTab(t, TradeLogScreen::Tab::Calendar);
        QWidget* host = t.host();
        // A commit that removes the breakeven trade clears its day at once.
        Journal next = *t.root().journal();
        std::erase_if(next.trades, [](const TradePtr& trade) { return trade->id == "even"; });
        QVERIFY(t.root().commit(next));
        settle();
        // The cell is looked up afresh after the commit, with no change of tab or month in between
        // that could have redrawn it.
        QCOMPARE(toneOf(cellOf(host, QStringLiteral("2025-01-03"))), QStringLiteral("neutral"));
    }

    void placeholderBelowFiveTrades()
    {
        TestApp t;
        // Four trades are one short of the five required, hence "1 more to go" below.
        t.start({}, chartsJournal(t.clock.now(), 4), true);
        TradeLogScreen* page = openTab(t, TradeLogScreen::Tab::Charts);
        QWidget* host = t.host();
        QCOMPARE(
            childText(host, QStringLiteral("chartsPlaceholderText")),
            QStringLiteral("Log at least 5 closed trades to unlock your first edge report. 1 more to go."));
        QVERIFY(!visibleWidget(host, QStringLiteral("chartsBody")));
        QVERIFY(!visibleWidget(host, QStringLiteral("performanceBreakdown")));
        // The playbook table does not wait for the threshold.
        auto* playbooks = visibleChild<QTableView>(host, QStringLiteral("playbookTable"));
        QVERIFY(playbooks);
        QCOMPARE(column(playbooks, 0), QStringList({"ORB"}));
        // None of the first four trades has the ORB setup, so the playbook is listed with a dash
        // instead of a figure.
        QCOMPARE(column(playbooks, 2), QStringList({"-"}));
        QVERIFY(!visibleWidget(host, QStringLiteral("chartsScopeRow"))); // one account only
        Q_UNUSED(page);
    }

    // The tab gathers its figures beside the page before it is first shown; commits that come
    // before the first showing are in what it then shows.
    void chartsFirstShownAfterCommits()
    {
        TestApp t;
        t.start({}, chartsJournal(t.clock.now(), 6), true);
        // Opens the Calendar so that the Charts tab stays unseen until the commit below is done.
        TradeLogScreen* page = openTab(t, TradeLogScreen::Tab::Calendar);
        QWidget* host = t.host();
        Journal next = *t.root().journal();
        for (TradePtr& trade : next.trades) {
            if (trade->id == "t1") {
                // Trades are shared as pointers to const, so a change means copying the trade and
                // putting a new pointer in its place; the journal in use keeps its old one.
                Trade changed = *trade;
                changed.pnl = -300;
                trade = std::make_shared<const Trade>(std::move(changed));
            }
        }
        // Removing t6 leaves exactly five trades, just enough for the charts to appear.
        std::erase_if(next.trades, [](const TradePtr& trade) { return trade->id == "t6"; });
        QVERIFY(t.root().commit(next));
        settle();
        page->setTab(TradeLogScreen::Tab::Charts);
        settle();
        // Now t3 and t5 win, while t1, t2 and t4 lose; the old figures would give 4 and 2.
        QCOMPARE(childText(host, QStringLiteral("chartWinLossSubtitle")),
                 QStringLiteral("2 wins - 3 losses"));
        auto* table = visibleChild<QTableView>(host, QStringLiteral("breakdownTable"));
        QVERIFY(table);
        // By setup, P&L descending: Breakout lost 300 and 100; the unlabelled trade is gone.
        QCOMPARE(column(table, 0), QStringList({"ORB", "Reversal", "Breakout"}));
        // Breakout is -300 - 100 = -400 and Reversal 50 - 30 = 20, so Breakout drops from first
        // place to last.
        QCOMPARE(column(table, 3), QStringList({"$80.00", "$20.00", "-$400.00"}));
    }

    void breakdownDimensionsAndDrillDown()
    {
        TestApp t;
        t.start({}, chartsJournal(t.clock.now(), 6), true);
        TradeLogScreen* page = openTab(t, TradeLogScreen::Tab::Charts);
        QWidget* host = t.host();
        QVERIFY(visibleWidget(host, QStringLiteral("chartsBody")));
        // t1, t3, t5 and t6 win; t2 and t4 lose.
        QCOMPARE(childText(host, QStringLiteral("chartWinLossSubtitle")),
                 QStringLiteral("4 wins - 2 losses"));
        auto* table = visibleChild<QTableView>(host, QStringLiteral("breakdownTable"));
        QVERIFY(table);
        // By setup, P&L descending.
        QCOMPARE(column(table, 0), QStringList({"Breakout", "ORB", "Reversal", "Unlabeled"}));
        // The arrow in the header text marks the sorted column and its direction.
        QCOMPARE(table->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Total P&L ↓"));

        // By mistake tag: a trade with two tags counts in both rows.
        choose(visibleChild<QComboBox>(host, QStringLiteral("breakdownDimension")),
               QStringLiteral("By Mistake Tag"));
        QCOMPARE(page->chartsTab()->dimension(), BreakdownDimension::MistakeTag);
        QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Mistake Tag"));
        const int fomo = rowOf(table, QStringLiteral("FOMO"));
        const int late = rowOf(table, QStringLiteral("Late Entry"));
        // rowOf gives -1 for a missing tag, so both rows are confirmed before they are used as
        // indexes.
        QVERIFY(fomo >= 0 && late >= 0);
        // FOMO stands on t1 and t2, Late Entry on t1 and t3: t1 is counted in both rows.
        QCOMPARE(table->model()->index(fomo, 1).data().toString(), QStringLiteral("2"));
        QCOMPARE(table->model()->index(late, 1).data().toString(), QStringLiteral("2"));
        // Sorting by trades: clicked once descending, twice ascending.
        table->horizontalHeader()->sectionClicked(1);
        settle();
        // The sort was asked for by emitting the header's own signal, with no mouse click
        // involved.
        QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Trades ↓"));
        // The largest group is "No mistake tags", with t4, t5 and t6.
        QCOMPARE(column(table, 1).first(), QStringLiteral("3"));
        // "No mistake tags" has no drill-down: clicking it leaves the tab alone.
        clickRow(table, rowOf(table, QStringLiteral("No mistake tags")));
        QCOMPARE(page->tab(), TradeLogScreen::Tab::Charts);

        // The row is looked up again because the sort above may have moved it; the index in late
        // dates from before.
        clickRow(table, rowOf(table, QStringLiteral("Late Entry")));
        QCOMPARE(page->tab(), TradeLogScreen::Tab::Closed);
        QCOMPARE(page->closedTab()->filters().tag, std::string("Late Entry"));
        // The list must agree with the count in the breakdown row: t1 and t3.
        QCOMPARE(column(visibleChild<QTableView>(host, QStringLiteral("closedTradesTable")), 3).size(), 2);

        // Back on the charts: a setup row sets the setup filter.
        page->setTab(TradeLogScreen::Tab::Charts);
        settle();
        // The dimension was left on mistake tags, and "Reversal" is a row only when grouping by
        // setup.
        choose(visibleChild<QComboBox>(host, QStringLiteral("breakdownDimension")),
               QStringLiteral("By Setup"));
        clickRow(table, rowOf(table, QStringLiteral("Reversal")));
        QCOMPARE(page->tab(), TradeLogScreen::Tab::Closed);
        QCOMPARE(page->closedTab()->filters().setup, std::string("Reversal"));
        // The new drill-down replaces the earlier one. Had "Late Entry" stayed set, t3 alone would
        // match both filters.
        QCOMPARE(page->closedTab()->filters().tag, std::string());

        // The playbook row drills down by its name.
        page->setTab(TradeLogScreen::Tab::Charts);
        settle();
        auto* playbooks = visibleChild<QTableView>(host, QStringLiteral("playbookTable"));
        // All six trades are loaded here, so t5 gives the playbook its one trade.
        QCOMPARE(column(playbooks, 1), QStringList({"1"}));
        clickRow(playbooks, 0);
        // The playbook's name ends up in the setup filter, taking the place of "Reversal".
        QCOMPARE(page->closedTab()->filters().setup, std::string("ORB"));
    }
};

// Runs all slots in one process, which is why the time zone set at the start holds for the later
// tests.
QTEST_MAIN(ReviewTabs)
#include "test_trade_log_review_tabs.moc"
