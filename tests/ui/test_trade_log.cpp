// The Trade Log page in the running window: filters and search on a small fixture, saved
// filters across a restart, paging, Quick Close and delete.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "app/ui/icons.h"
#include "engine/trade_builder.h"
#include "screens/review/closed_trades_tab.h"
#include "screens/review/row_actions_delegate.h"
#include "screens/review/trade_cell_delegate.h"
#include "screens/review/trade_log_filters.h"
#include "screens/review/trade_log_screen.h"
#include "screens/review/trade_table_model.h"
#include "ui/support/test_app.h"
#include "ui/support/trade_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace qm;
using namespace qm::test;

namespace {

// Tabs, quick filters and saved-filter chips each share one object name, so the text has to pick
// out the right button. Hidden buttons are passed over; null means no match, which the tests also
// use to show that a chip is gone.
QPushButton* buttonWithText(QWidget* parent, const QString& name, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>(name)) {
        if (b->isVisible() && b->text() == text) {
            return b;
        }
    }
    return nullptr;
}

QString labelText(QWidget* parent, const QString& name)
{
    auto* label = visibleChild<QLabel>(parent, name);
    return label ? label->text() : QString();
}

// The page has to be shown and settled before the click, since buttonWithText finds only visible
// buttons.
void openClosedTab(TestApp& t)
{
    t.root().setScreen(Screen::Trades);
    settle();
    click(buttonWithText(t.host(), QStringLiteral("tradeLogTab"), QStringLiteral("Closed Trades")));
}

// Picks an entry by its text, so the tests do not depend on the order of the list. findText gives
// -1 for an unknown text, which the check stops before it reaches the box. The combo itself must
// be visible, so open the filter panel first.
void choose(QWidget* host, const QString& comboName, const QString& text)
{
    auto* box = visibleChild<QComboBox>(host, comboName);
    QVERIFY(box);
    const int index = box->findText(text);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    settle();
}

// Answers the next confirmation with Enter (true) or Escape (false), noting its title.
void answerNextQuestion(QWidget* host, QString* title, bool yes)
{
    // Call this before the click that raises the question: the zero timer fires from the event
    // loop, when the dialog is up, and presses its confirm or cancel button. The title is written
    // at that later moment, so the string behind the pointer must still exist; null skips it.
    QTimer::singleShot(0, [host, title, yes] {
        if (title) {
            *title = dialogTitle(topDialog(host));
        }
        visibleButton(topDialog(host), yes ? QStringLiteral("dialogConfirm") : QStringLiteral("dialogCancel"))
            ->click();
    });
}

// Reads the ids from the table's model in row order. Rows that paging holds back are not in the
// model, so the size of the list is also the number of trades shown.
QStringList listedIds(QWidget* host)
{
    QStringList ids;
    auto* view = visibleChild<QTableView>(host, QStringLiteral("closedTradesTable"));
    if (!view) {
        return ids;
    }
    // The cast holds only while the view uses a TradeTableModel directly; a proxy model in between
    // would break it.
    auto* model = static_cast<TradeTableModel*>(view->model());
    for (int row = 0; row < model->rowCount(); ++row) {
        ids << QString::fromStdString(model->tradeAt(row)->id);
    }
    return ids;
}

// Each trade is there for certain filters. A is the one winner. B is a loss that broke a rule. C
// has neither result nor closing time and so is still open. D is a loss that did not follow the
// plan. A, C and D share a setup. The closed list is expected in the order stored here, which is
// not the order of the dates.
Journal fixtureJournal(Instant now)
{
    Journal journal = setUpJournal(now);
    const std::string acct = journal.activeAccountId;
    // Designated initializers must follow the order in which the fields are declared, so a new one
    // has to go in at its proper place.
    journal.trades = {
        makeTrade({.id = "A", .pnl = 200, .setup = "Breakout Retest", .closedAt = "2025-03-03T15:00:00.000Z"},
                  acct),
        makeTrade({.id = "B",
                   .pnl = -100,
                   .strategy = "Liquidity Sweep",
                   .tags = {"FOMO"},
                   .instrument = InstrumentProfile::Stock,
                   .violatedRules = {"Max Risk Per Trade"},
                   .closedAt = "2025-03-01T15:00:00.000Z",
                   .symbol = "AAPL"},
                  acct),
        makeTrade({.id = "C",
                   .setup = "Breakout Retest",
                   .instrument = InstrumentProfile::Option,
                   .openedAt = "2025-03-04T14:00:00.000Z",
                   .symbol = "SPY"},
                  acct),
        makeTrade({.id = "D",
                   .pnl = -50,
                   .setup = "Breakout Retest",
                   .followedPlan = false,
                   .closedAt = "2025-02-27T15:00:00.000Z"},
                  acct),
    };
    return journal;
}

// An open futures trade sized with a user multiplier of 10 that no assumption of the journal
// provides any more: entry 100, stop 95, two contracts, so 1 R is $100.
Journal openTradeJournal(Instant now)
{
    Journal journal = setUpJournal(now);
    const TradeInput in =
        userMultiplierFutures(journal.activeAccountId, 95, 115, now - std::chrono::hours(1));
    const Trade open = buildTrade(in, activePlan(journal.plans), {}, {}, now - std::chrono::hours(1));
    journal.trades = {std::make_shared<const Trade>(open)};
    return journal;
}

// Three open trades, newest first on the page: NQ, then CL, then GC.
Journal threeOpenTrades(Instant now)
{
    Journal journal = setUpJournal(now);
    const std::string acct = journal.activeAccountId;
    // Stored in neither ascending nor descending order of opening time, so the page has to sort
    // them itself: 12:00 NQ, 11:00 CL, 10:00 GC.
    journal.trades = {
        makeTrade({.id = "GC", .openedAt = "2025-03-04T10:00:00.000Z", .symbol = "GC"}, acct),
        makeTrade({.id = "NQ", .violatedRules = {"Max Risk Per Trade", "Minimum R:R"},
                   .openedAt = "2025-03-04T12:00:00.000Z", .symbol = "NQ"},
                  acct),
        makeTrade({.id = "CL", .openedAt = "2025-03-04T11:00:00.000Z", .symbol = "CL"}, acct),
    };
    return journal;
}

// The pixel on the left edge of the badge drawn in that cell, halfway down.
QColor badgeEdge(QTableView* view, int row, int column)
{
    // The cell must be scrolled into view first, as the grab holds only what is visible and
    // visualRect changes with scrolling. The delegate's own badgeRect tells where the pill lies.
    // Its left edge at half height is clear of the rounded corners and of the text.
    const QModelIndex index = view->model()->index(row, column);
    view->scrollTo(index);
    settle();
    const QRect badge =
        TradeCellDelegate::badgeRect(view->visualRect(index), index.data().toString(), view->font());
    return view->viewport()->grab().toImage().pixelColor(badge.left(), badge.center().y());
}

// Green must beat red by more than 30 but blue only just, because emerald has a fair share of
// blue. A grey such as 90, 90, 90 fails, since 90 is not above 120.
bool greenish(const QColor& c)
{
    return c.green() > c.red() + 30 && c.green() > c.blue();
}
// Here red must lead both other channels by more than 30, so neither a grey nor a purple passes.
bool reddish(const QColor& c)
{
    return c.red() > c.green() + 30 && c.red() > c.blue() + 30;
}

} // namespace

// The tests work the real window: widgets are found by object name, and table cells are clicked at
// the rectangles the view and its delegates report. The results are read from the table models,
// the labels and the root's journal. Each test starts its own TestApp, so filters saved in one do
// not reach another.
class TradeLogPage : public QObject
{
    Q_OBJECT

private slots:
    void filtersAndSearchNarrowTheClosedTradesList()
    {
        TestApp t;
        t.start({}, fixtureJournal(t.clock.now()), true);
        openClosedTab(t);
        QWidget* host = t.host();
        QCOMPARE(labelText(host, QStringLiteral("closedTradesCount")), QStringLiteral("4 trades"));
        QCOMPARE(listedIds(host), QStringList({"A", "B", "C", "D"}));

        // The filter combos lie inside this panel, and choose finds only visible ones.
        click(visibleButton(host, QStringLiteral("filterPanelToggle")));
        choose(host, QStringLiteral("filterResult"), QStringLiteral("Profitable only"));
        QCOMPARE(labelText(host, QStringLiteral("closedTradesCount")), QStringLiteral("1 trade"));
        QCOMPARE(listedIds(host), QStringList({"A"})); // the open trade C is gone too
        QCOMPARE(visibleButton(host, QStringLiteral("filterPanelToggle"))->text(),
                 QStringLiteral("Hide filters"));

        // The result filter is reset first, so that the next list shows the effect of the setup
        // filter alone.
        choose(host, QStringLiteral("filterResult"), QStringLiteral("All results"));
        choose(host, QStringLiteral("filterSetup"), QStringLiteral("Breakout Retest"));
        QCOMPARE(listedIds(host), QStringList({"A", "C", "D"}));
        // Lower case on purpose: the search has to find the symbol SPY regardless of case. The
        // setup filter is still on, so both conditions apply together.
        QTest::keyClicks(visibleChild<QLineEdit>(host, QStringLiteral("tradeSearch")), QStringLiteral("spy"));
        settle();
        QCOMPARE(listedIds(host), QStringList({"C"}));
        QCOMPARE(QString::fromStdString(t.root().state().searchText), QStringLiteral("spy"));

        // The search text stays with the root while away; filters come back from the store.
        t.root().setScreen(Screen::Dashboard);
        settle();
        openClosedTab(t);
        QCOMPARE(visibleChild<QLineEdit>(host, QStringLiteral("tradeSearch"))->text(), QStringLiteral("spy"));
        QCOMPARE(listedIds(host), QStringList({"C"}));

        // Clears the search text as well as the filters, as the empty searchText below confirms.
        click(visibleButton(host, QStringLiteral("clearAllFilters")));
        QCOMPARE(listedIds(host), QStringList({"A", "B", "C", "D"}));
        QCOMPARE(QString::fromStdString(t.root().state().searchText), QString());

        click(buttonWithText(host, QStringLiteral("quickFilter"), QStringLiteral("Rule-Breaking Losses")));
        // Both ways of breaking the rules count: B has a violated rule, D did not follow the plan.
        // C is out because it has no result yet.
        QCOMPARE(listedIds(host), QStringList({"B", "D"}));
        QVERIFY(visibleWidget(host, QStringLiteral("filterPanel")));
    }

    void savedFiltersSurviveARestart()
    {
        TestApp t;
        t.start({}, fixtureJournal(t.clock.now()), true);
        openClosedTab(t);
        QWidget* host = t.host();
        click(visibleButton(host, QStringLiteral("filterPanelToggle")));
        QVERIFY(!visibleButton(host, QStringLiteral("saveFilter"))->isEnabled()); // no filter active yet
        choose(host, QStringLiteral("filterResult"), QStringLiteral("Losing only"));
        // The spaces around the name are there to be trimmed; the toast shows the name without
        // them.
        QTest::keyClicks(visibleChild<QLineEdit>(host, QStringLiteral("saveFilterName")),
                         QStringLiteral(" Losers "));
        click(visibleButton(host, QStringLiteral("saveFilter")));
        QCOMPARE(toastText(host), QStringLiteral("Filter \"Losers\" saved."));
        QCOMPARE(visibleChild<QLineEdit>(host, QStringLiteral("saveFilterName"))->text(), QString());

        t.stop();
        // Started without a journal, so the app has to open on what the first run left in this
        // TestApp's storage.
        t.start();
        // The old host and its widgets went away with the first window, so everything has to be
        // looked up again from here.
        host = t.host();
        openClosedTab(t);
        // The last filters and the saved one came back from the key-value store.
        QCOMPARE(listedIds(host), QStringList({"B", "D"}));
        QVERIFY(buttonWithText(host, QStringLiteral("savedFilterChip"), QStringLiteral("Losers")));
        // Clearing the active filters must not remove the saved one; its chip is used again just
        // below.
        click(visibleButton(host, QStringLiteral("clearAllFilters")));
        QCOMPARE(listedIds(host).size(), 4);
        click(buttonWithText(host, QStringLiteral("savedFilterChip"), QStringLiteral("Losers")));
        QCOMPARE(listedIds(host), QStringList({"B", "D"}));

        auto* remove = visibleButton(host, QStringLiteral("deleteSavedFilter"));
        QCOMPARE(remove->accessibleName(), QStringLiteral("Delete saved filter Losers"));
        click(remove);
        QVERIFY(!buttonWithText(host, QStringLiteral("savedFilterChip"), QStringLiteral("Losers")));
        // Looks at the stored preference itself, since a chip that is gone from the window does
        // not prove that the deletion was written.
        const StoredTradeFilters stored =
            parseStoredFilters(t.root().services().preferences.stored(Preference::TradeFilters));
        QVERIFY(stored.saved.empty());
    }

    void pagingShowsAHundredAtATime()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        // 250 trades make two full pages and a half one, which covers both a full and a partial
        // step of the button.
        for (int i = 0; i < 250; ++i) {
            journal.trades.push_back(
                makeTrade({.id = "T" + std::to_string(i), .pnl = 10}, journal.activeAccountId));
        }
        t.start({}, journal, true);
        openClosedTab(t);
        QWidget* host = t.host();
        QCOMPARE(listedIds(host).size(), 100);
        QCOMPARE(labelText(host, QStringLiteral("closedTradesFooterText")),
                 QStringLiteral(
                     "Showing 100 of 250 trades. Search, filters, and exports always cover all trades."));
        QCOMPARE(visibleButton(host, QStringLiteral("showMoreTrades"))->text(),
                 QStringLiteral("Show 100 More"));
        // This brings the rows to 200 of 250, so the button offers the remaining 50 instead of
        // another 100.
        click(visibleButton(host, QStringLiteral("showMoreTrades")));
        QCOMPARE(visibleButton(host, QStringLiteral("showMoreTrades"))->text(),
                 QStringLiteral("Show 50 More"));
        // The search matches all 250 trades, as the last count shows. The drop from 200 rows to
        // 100 therefore comes from the paging starting over, not from trades being filtered out.
        QTest::keyClicks(visibleChild<QLineEdit>(host, QStringLiteral("tradeSearch")), QStringLiteral("es"));
        settle();
        QCOMPARE(listedIds(host).size(), 100); // a new search starts at 100 rows again
        click(visibleButton(host, QStringLiteral("showAllTrades")));
        QCOMPARE(listedIds(host).size(), 250);
        // With every trade shown there is nothing left to page, so the footer goes away.
        QVERIFY(!visibleWidget(host, QStringLiteral("closedTradesFooter")));
    }

    void quickCloseComputesThroughTheBuilderWithTheFrozenMultiplier()
    {
        TestApp t;
        t.start({}, openTradeJournal(t.clock.now()), true);
        t.root().setScreen(Screen::Trades);
        settle();
        QWidget* host = t.host();
        QCOMPARE(labelText(host, QStringLiteral("activeTradesBadge")), QStringLiteral("1"));
        auto* active = visibleChild<QTableView>(host, QStringLiteral("activeTradesTable"));
        const QRect actions = active->visualRect(active->model()->index(0, TradeTableModel::AActions));
        // The row's actions are painted by a delegate and are not widgets, so no button can be
        // looked up. The click goes to the viewport, at the place the delegate itself works out
        // for Quick Close.
        QTest::mouseClick(active->viewport(), Qt::LeftButton, {},
                          RowActionsDelegate::buttonRect(actions, RowActionsDelegate::QuickClose).center());
        settle();
        QCOMPARE(labelText(host, QStringLiteral("quickCloseTitle")), QStringLiteral("Quick Close · ZZ"));

        // An empty exit passes 0, which the root refuses; the row stays open.
        click(visibleButton(host, QStringLiteral("quickCloseConfirm")));
        QCOMPARE(dialogTitle(topDialog(host)), QStringLiteral("Exit price required"));
        click(visibleButton(topDialog(host), QStringLiteral("dialogButton")));
        QVERIFY(visibleWidget(host, QStringLiteral("quickCloseRow")));
        QVERIFY(t.root().journal()->trades.front()->isOpen());

        QTest::keyClicks(visibleChild<QLineEdit>(host, QStringLiteral("quickCloseExit")),
                         QStringLiteral("110"));
        QTest::keyClicks(visibleChild<QLineEdit>(host, QStringLiteral("quickCloseFees")),
                         QStringLiteral("4.5"));
        // The valid close asks for confirmation, so the answer has to be queued before the click.
        answerNextQuestion(host, nullptr, true);
        click(visibleButton(host, QStringLiteral("quickCloseConfirm")));

        // Fetched after the close, since the journal then holds a new object for this trade.
        const Trade& closed = *t.root().journal()->trades.front();
        QCOMPARE(closed.exitPrice, std::optional<double>(110));
        // No assumption in the journal provides this multiplier, so 10 can only come from the open
        // trade itself.
        QCOMPARE(closed.contractMultiplierUsed, std::optional<double>(10));
        QCOMPARE(closed.pnl, std::optional<double>(200)); // 10 points x 2 contracts x 10
        // The stop at 95 risks 5 points, so a gain of 10 points is 2 R.
        QCOMPARE(closed.rMultiple, std::optional<double>(2));
        // The fees are stored beside the result and not taken off it: pnl above is the full 200,
        // not 195.5.
        QCOMPARE(closed.fees, std::optional<double>(4.5));
        QVERIFY(!visibleWidget(host, QStringLiteral("quickCloseRow")));
        // With no open trade left the badge is hidden; it does not show "0".
        QVERIFY(!visibleChild<QLabel>(host, QStringLiteral("activeTradesBadge")));
        QVERIFY(visibleWidget(host, QStringLiteral("noActiveTrades")));
    }

    void quickCloseOpensUnderTheChosenRow()
    {
        TestApp t;
        t.start({}, threeOpenTrades(t.clock.now()), true);
        t.root().setScreen(Screen::Trades);
        settle();
        QWidget* host = t.host();
        auto* view = visibleChild<QTableView>(host, QStringLiteral("activeTradesTable"));
        auto* model = static_cast<TradeTableModel*>(view->model());
        // Makes sure of the order NQ, CL, GC first, since the rest of the test counts on CL being
        // in row 1, with a trade above it and one below.
        QCOMPARE(model->tradeAt(1)->symbol, std::string("CL"));
        const QRect actions = view->visualRect(model->index(1, TradeTableModel::AActions));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          RowActionsDelegate::buttonRect(actions, RowActionsDelegate::QuickClose).center());
        settle();
        QCOMPARE(labelText(host, QStringLiteral("quickCloseTitle")), QStringLiteral("Quick Close · CL"));

        // The row lies right under CL's row, inside the table; GC's row moved down below it.
        QWidget* row = visibleWidget(host, QStringLiteral("quickCloseRow"));
        QVERIFY(row);
        // As a child of the viewport the row shares its coordinates, so its geometry can be
        // compared with visualRect directly.
        QCOMPARE(row->parentWidget(), view->viewport());
        const QRect cl = view->visualRect(model->index(1, TradeTableModel::ASymbol));
        // QRect::bottom() is the last pixel inside the rectangle, so + 1 means the two rows touch
        // without gap or overlap.
        QCOMPARE(row->geometry().top(), cl.bottom() + 1);
        QCOMPARE(row->geometry().left(), 0);
        QVERIFY(row->height() > cl.height());
        // The open Quick Close takes a row of its own in the model, so GC moves from row 2 to row
        // 3.
        QCOMPARE(model->rowOf("GC"), 3);
        QCOMPARE(view->visualRect(model->index(3, TradeTableModel::ASymbol)).top(), row->geometry().bottom() + 1);
        // The table has to grow with the extra row. The row's bottom is mapped from the viewport
        // to the view, because the header takes up space above the viewport.
        QVERIFY(view->height() >= view->viewport()->mapTo(view, row->geometry().bottomLeft()).y());
        QVERIFY(visibleChild<QLineEdit>(host, QStringLiteral("quickCloseExit"))->hasFocus());

        // Scrolled sideways, the row keeps to the table's left edge.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        settle();
        // The cells move with the scroll bar but this row must not, or its inputs would slide out
        // of sight.
        QCOMPARE(row->geometry().left(), 0);

        // Another trade moves it; Cancel takes the room away again.
        view->horizontalScrollBar()->setValue(0);
        // Measured only after scrolling back to 0, as visualRect depends on the scroll position.
        const QRect first = view->visualRect(model->index(0, TradeTableModel::AActions));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          RowActionsDelegate::buttonRect(first, RowActionsDelegate::QuickClose).center());
        settle();
        QCOMPARE(labelText(host, QStringLiteral("quickCloseTitle")), QStringLiteral("Quick Close · NQ"));
        // Quick Close now sits under NQ in row 0 and so has row 1 itself. The model has three
        // trades and this one extra row, 4 in all.
        QCOMPARE(model->quickCloseRow(), 1);
        QCOMPARE(model->rowCount(), 4);
        // This is the widget found earlier, so the existing row has to move, not be replaced by a
        // new one.
        QCOMPARE(row->geometry().top(), view->visualRect(model->index(0, 0)).bottom() + 1);
        click(visibleButton(host, QStringLiteral("quickCloseCancel")));
        QVERIFY(!visibleWidget(host, QStringLiteral("quickCloseRow")));
        QCOMPARE(model->rowCount(), 3);
        // -1 stands for no open Quick Close.
        QCOMPARE(model->quickCloseRow(), -1);
    }

    void statusAndFlagsAreBadgesAndTheTrashIsAnIcon()
    {
        // The icons come from the program's own resources, not from a font.
        QVERIFY(QFile::exists(ui::iconPath(ui::Icon::Trash)));
        // Drawn in white at 16 x 16, then the pixels that are more than half opaque are counted.
        // An icon that failed to load would leave none, while the low limit of 20 out of 256
        // leaves room for changes in the drawing.
        const QImage trash = ui::iconPixmap(ui::Icon::Trash, {16, 16}, Qt::white).toImage();
        int inked = 0;
        for (int y = 0; y < trash.height(); ++y) {
            for (int x = 0; x < trash.width(); ++x) {
                inked += trash.pixelColor(x, y).alpha() > 128 ? 1 : 0;
            }
        }
        QVERIFY(inked > 20);

        TestApp t;
        t.start({}, fixtureJournal(t.clock.now()), true);
        t.root().setScreen(Screen::Trades);
        settle();
        QWidget* host = t.host();
        auto* active = visibleChild<QTableView>(host, QStringLiteral("activeTradesTable"));
        QVERIFY(active);
        // C is the only open trade of the fixture, so it is row 0 here and row 2 in the closed
        // list below.
        QCOMPARE(active->model()->index(0, TradeTableModel::AStatus).data().toString(), QStringLiteral("Active"));
        QVERIFY(greenish(badgeEdge(active, 0, TradeTableModel::AStatus)));

        openClosedTab(t);
        auto* view = visibleChild<QTableView>(host, QStringLiteral("closedTradesTable"));
        const QAbstractItemModel* model = view->model();
        QCOMPARE(listedIds(host), QStringList({"A", "B", "C", "D"}));
        // Status: "Active" on an emerald pill, "Closed" on a grey one.
        QCOMPARE(model->index(2, TradeTableModel::CStatus).data().toString(), QStringLiteral("Active"));
        QVERIFY(greenish(badgeEdge(view, 2, TradeTableModel::CStatus)));
        // Grey has no leading colour channel for a pixel check to find, so this badge is checked
        // through the model's role.
        QCOMPARE(model->index(0, TradeTableModel::CStatus).data(TradeTableModel::BadgeRole).toString(),
                 QStringLiteral("grey"));
        // Flags: a red pill with the count when above 0, a plain grey "0" otherwise.
        QCOMPARE(model->index(1, TradeTableModel::CFlags).data().toInt(), 1);
        QVERIFY(reddish(badgeEdge(view, 1, TradeTableModel::CFlags)));
        // No badge value means no pill is drawn, so a count of 0 stays plain text.
        QVERIFY(model->index(0, TradeTableModel::CFlags).data(TradeTableModel::BadgeRole).isNull());
        QCOMPARE(model->index(0, TradeTableModel::CFlags).data().toInt(), 0);

        // Delete: no character at all, the trash icon drawn in the cell.
        const QModelIndex bin = model->index(0, TradeTableModel::CDelete);
        // The grab below holds only the visible part of the table, so the delete column has to be
        // scrolled into view before it is taken.
        view->scrollTo(bin);
        settle();
        QVERIFY(bin.data().toString().isEmpty());
        QCOMPARE(bin.data(TradeTableModel::IconRole).toInt(), static_cast<int>(ui::Icon::Trash));
        const QImage cells = view->viewport()->grab().toImage();
        const QRect icon = TradeCellDelegate::iconRect(view->visualRect(bin));
        int drawn = 0;
        // Both loops include the end value, because QRect's bottom and right are the last pixels
        // inside it.
        for (int y = icon.top(); y <= icon.bottom(); ++y) {
            for (int x = icon.left(); x <= icon.right(); ++x) {
                // Counts pixels lighter than 60 as part of the icon, which works only on a cell
                // background darker than that.
                drawn += cells.pixelColor(x, y).lightness() > 60 ? 1 : 0;
            }
        }
        QVERIFY(drawn > 10);
    }

    void importAndChartsRequestsTakeEffectOnce()
    {
        TestApp t;
        t.start({}, openTradeJournal(t.clock.now()), true);
        auto* page = static_cast<TradeLogScreen*>(t.app().window().frame()->screenWidget(Screen::Trades));
        t.root().openAnalytics();
        settle();
        QCOMPARE(page->tab(), TradeLogScreen::Tab::Charts);
        // Leaves and returns without a new request: the charts tab must not open a second time.
        t.root().setScreen(Screen::Dashboard);
        t.root().setScreen(Screen::Trades);
        settle();
        QCOMPARE(page->tab(), TradeLogScreen::Tab::Active); // an open trade: Active Trades first
        QVERIFY(!page->importWizardOpen());
        // The request has to work without a change of screen too, as the page is already showing.
        t.root().startImport(); // already on the page
        settle();
        QVERIFY(page->importWizardOpen());
        t.root().setScreen(Screen::Review);
        t.root().setScreen(Screen::Trades);
        settle();
        QVERIFY(!page->importWizardOpen());
    }

    void deleteAsksAndRemovesOnlyThatTrade()
    {
        TestApp t;
        t.start({}, fixtureJournal(t.clock.now()), true);
        openClosedTab(t);
        QWidget* host = t.host();
        auto* view = visibleChild<QTableView>(host, QStringLiteral("closedTradesTable"));
        // Row 1 is trade B. The rectangle serves for both clicks, since a declined question leaves
        // the table as it was.
        const QRect cell = view->visualRect(view->model()->index(1, TradeTableModel::CDelete));

        QString asked;
        // Declined first, to show that asking alone removes nothing.
        answerNextQuestion(host, &asked, false);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        QCOMPARE(asked, QStringLiteral("Delete this trade?"));
        QCOMPARE(listedIds(host), QStringList({"A", "B", "C", "D"}));
        QVERIFY(!t.root().state().selectedTrade); // the trash button does not open the trade

        answerNextQuestion(host, nullptr, true);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        settle();
        QCOMPARE(listedIds(host), QStringList({"A", "C", "D"}));
        // The trade is gone from the journal as well, not just hidden from the list.
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{3});

        // Any other cell opens the trade through the root.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, TradeTableModel::CSymbol)).center());
        settle();
        QCOMPARE(QString::fromStdString(t.root().state().selectedTrade->id), QStringLiteral("A"));
    }
};

// As the tests open real widgets, this main() also creates the QApplication they need.
QTEST_MAIN(TradeLogPage)
#include "test_trade_log.moc"
