// The Review page driven through its toolbar: local calendar periods, the tiles and sections of a
// period, the all-time sections after a commit, the scopes, and the period report saved as HTML
// and PDF.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "app/ui/widgets.h"
#include "model/journal_ops.h"
#include "screens/review/review_charts.h"
#include "screens/review/review_screen.h"
#include "shell/desktop_services.h"
#include "ui/support/test_app.h"
#include "ui/support/trade_fixture.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <ctime>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {

// The text must parse, because the result of parseIso is dereferenced unchecked. The literals in
// this suite end in Z, so they are UTC: add one hour for Berlin time in winter and two from 30
// March 2025.
Instant at(const char* iso)
{
    return *parseIso(iso);
}

// The shape comes in by value, so one shape can serve several trades; its id, pnl and both times
// are overwritten here, and only the other fields, such as setup, tags or violated rules, come
// from the caller. The trade opens and closes at the same instant, so no trade built here
// straddles a day, week or month boundary.
TradePtr closed(const std::string& id, double pnl, const std::string& closedAt, TradeShape shape = {},
                const std::string& account = {})
{
    shape.id = id;
    shape.pnl = pnl;
    shape.closedAt = closedAt;
    shape.openedAt = closedAt;
    return makeTrade(shape, account);
}

// Trades without an account go to the journal's active one, so tests name an account only when it
// is another one. That id is known only once setUpJournal has run, which is why it is filled in
// here and not in closed.
Journal journalWith(Instant now, std::vector<TradePtr> trades)
{
    Journal j = setUpJournal(now);
    for (TradePtr& t : trades) {
        // The shared trades are const, so the account is set on a copy that then becomes a new
        // shared trade.
        Trade copy = *t;
        if (!copy.accountId || copy.accountId->empty()) {
            copy.accountId = j.activeAccountId;
        }
        j.trades.push_back(std::make_shared<const Trade>(std::move(copy)));
    }
    return j;
}

// Only the id, account, creation time and first text vary. The creation time decides whether a
// review falls inside a report's period, and the text is what a test can look for in the exported
// HTML.
DisciplineReview review(const std::string& id, const std::string& account, const std::string& createdAt,
                        const std::string& what)
{
    DisciplineReview r;
    r.id = id;
    r.accountId = account;
    r.createdAt = createdAt;
    r.trigger = "Rule-breaking loss";
    r.whatHappened = what;
    r.doDifferently = "Wait for the retest";
    r.stopForDay = true;
    return r;
}

// The screen is switched and events are settled before the widget is looked up. Callers that leave
// the page take the pointer again from here rather than keep the earlier one.
ReviewScreen* openReview(TestApp& t)
{
    t.root().setScreen(Screen::Review);
    settle();
    return static_cast<ReviewScreen*>(t.app().window().frame()->screenWidget(Screen::Review));
}

// The label must exist, since the lookup is dereferenced directly; the same holds for the tile and
// row helpers below.
QString label(ReviewScreen* page)
{
    return page->findChild<QLabel*>(QStringLiteral("reviewPeriodLabel"))->text();
}

QPushButton* button(ReviewScreen* page, const char* name)
{
    return page->findChild<QPushButton*>(QString::fromLatin1(name));
}

QString tile(ReviewScreen* page, const char* name)
{
    return page->findChild<ui::StatTile*>(QString::fromLatin1(name))->value();
}

// The tone is a dynamic property on the tile's inner value label, not on the tile itself. A label
// without the property reads as an empty string.
QString tileTone(ReviewScreen* page, const char* name)
{
    auto* value = page->findChild<ui::StatTile*>(QString::fromLatin1(name))
                      ->findChild<QLabel*>(QStringLiteral("statValue"));
    return value->property("tone").toString();
}

QString row(ReviewScreen* page, const char* name)
{
    return page->findChild<ui::LabelValueRow*>(QString::fromLatin1(name))->value();
}

// A row has several labels, so the one whose role property is "value" is picked out. An empty
// result means that no such label was found or that it has no tone.
QString rowTone(ReviewScreen* page, const char* name)
{
    for (QLabel* l :
         page->findChild<ui::LabelValueRow*>(QString::fromLatin1(name))->findChildren<QLabel*>()) {
        if (l->property("role").toString() == QLatin1String("value")) {
            return l->property("tone").toString();
        }
    }
    return {};
}

// A widget that does not exist counts as not shown, so a negated check holds both when the page
// hides a section and when it never builds it. isVisible also requires every ancestor to be
// visible, so a section inside a hidden parent is not shown either.
bool shown(ReviewScreen* page, const char* name)
{
    auto* w = page->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisible();
}

// Several rows share one object name, so all are collected and the hidden ones skipped. Each entry
// joins the row's first label and its value, for example "Max Risk Per Trade=1x"; this relies on
// the caption being the first label child.
QStringList visibleTexts(ReviewScreen* page, const char* name)
{
    QStringList texts;
    for (auto* r : page->findChildren<ui::LabelValueRow*>(QString::fromLatin1(name))) {
        if (r->isVisible()) {
            texts << r->findChildren<QLabel*>().front()->text() + QLatin1Char('=') + r->value();
        }
    }
    return texts;
}

// The figures the page shows for its scope against the same worked out afresh from the journal.
void compareWithFresh(ReviewScreen* page, const Journal& journal)
{
    // One side is what the page holds, the other is computed here from the journal for the same
    // scope. Stale figures on the page therefore show up as a difference, without expected numbers
    // written out by hand.
    const ReviewScopeData& shown = page->shownScopeData();
    const ReviewScopeData fresh = reviewScopeData(journal, page->scope());
    QCOMPARE(shown.scope, fresh.scope);
    QCOMPARE(shown.scopeName, fresh.scopeName);
    QVERIFY(shown.closed == fresh.closed);
    QCOMPARE(shown.timeline.size(), fresh.timeline.size());
    // The size check above returns on a mismatch, so the index is in range for both timelines
    // here.
    for (std::size_t i = 0; i < fresh.timeline.size(); ++i) {
        QCOMPARE(shown.timeline[i].millis, fresh.timeline[i].millis);
        QCOMPARE(shown.timeline[i].index, fresh.timeline[i].index);
    }
    QCOMPARE(shown.risk.maxDD, fresh.risk.maxDD);
    QCOMPARE(shown.risk.currentDD, fresh.risk.currentDD);
    QCOMPARE(shown.risk.longestLossStreak, fresh.risk.longestLossStreak);
    QVERIFY(shown.risk.worstDay == fresh.risk.worstDay);
    QCOMPARE(shown.risk.largestViolationLoss, fresh.risk.largestViolationLoss);
    QVERIFY(shown.trend == fresh.trend);
    QVERIFY(shown.drawdown == fresh.drawdown);
    QVERIFY(shown.reviews == fresh.reviews);
    QVERIFY(shown.comparison == fresh.comparison);
    // The checks above compare data; this one reads the drawn tile, so it also catches a page
    // whose data is current but whose widgets were not refreshed. The count is for the page's
    // current period, not for all closed trades of the scope.
    QCOMPARE(tile(page, "reviewTileTrades"),
             QString::number(periodSummary(fresh, page->period()).trades.size()));
}

} // namespace

// Qt Test runs initTestCase first, then the test slots, and cleanupTestCase last. Each test builds
// its own TestApp with its own clock and journal, so the time zone is the one thing set up for
// them in common.
class ReviewPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The previous value is kept so that cleanupTestCase can put it back. qgetenv gives a null
        // array when the variable is not set, which is different from an empty one.
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin"); // an hour ahead of UTC in winter
        // Makes the C library read TZ again; changing the variable alone need not affect local
        // time conversions already set up.
        tzset();
    }
    void cleanupTestCase()
    {
        // A null value means TZ was not set before, so it is removed again instead of being left
        // behind as an empty variable.
        oldTz_.isNull() ? qunsetenv("TZ") : qputenv("TZ", oldTz_);
        tzset();
    }

    // Weeks run Monday to Sunday on the computer's clock: a trade at Monday 00:00 local is the new
    // week's, the one a millisecond earlier the old week's; a page left open over Sunday midnight
    // moves on when it is drawn again.
    void weeksFollowTheLocalCalendarAndTheClock()
    {
        TestApp t(at("2025-03-10T07:00:00.000Z")); // Monday 08:00 local
        // In Berlin these close at Sunday 23:59:59.999 and Monday 00:00:00.000. In UTC both fall
        // on Sunday 9 March, so a week reckoned in UTC would hold neither in the current period,
        // and the count of 1 and -$40.00 below would fail.
        t.start({},
                journalWith(t.clock.now(), {closed("trade_sun", 100, "2025-03-09T22:59:59.999Z"),
                                            closed("trade_mon", -40, "2025-03-09T23:00:00.000Z")}),
                true);
        ReviewScreen* page = openReview(t);
        QCOMPARE(label(page), QStringLiteral("Mar 10 - Mar 16, 2025 (current)"));
        // There is no stepping past the current period, so Next is enabled only after a step back.
        QVERIFY(!button(page, "reviewNext")->isEnabled());
        QCOMPARE(tile(page, "reviewTileTrades"), QStringLiteral("1"));
        QCOMPARE(tile(page, "reviewTileNetPnl"), QStringLiteral("-$40.00"));
        QCOMPARE(tileTone(page, "reviewTileNetPnl"), QStringLiteral("negative"));
        // With a single account there is nothing to choose between or compare, so the scope
        // buttons and the comparison stay hidden.
        QVERIFY(!shown(page, "reviewScopeActive"));
        QVERIFY(!shown(page, "reviewComparison"));

        click(button(page, "reviewPrevious"));
        QCOMPARE(label(page), QStringLiteral("Mar 3 - Mar 9, 2025"));
        QVERIFY(button(page, "reviewNext")->isEnabled());
        QCOMPARE(tile(page, "reviewTileNetPnl"), QStringLiteral("$100.00"));
        click(button(page, "reviewNext"));
        QCOMPARE(label(page), QStringLiteral("Mar 10 - Mar 16, 2025 (current)"));
        QVERIFY(button(page, "reviewExport")->isEnabled());
        QCOMPARE(button(page, "reviewExport")->toolTip(),
                 QStringLiteral("Export this review as a printable HTML file."));

        // Sunday evening is still this week; half past midnight is the next one.
        t.clock.set(at("2025-03-16T22:30:00.000Z"));
        page->update();
        settle();
        QCOMPARE(label(page), QStringLiteral("Mar 10 - Mar 16, 2025 (current)"));
        t.clock.set(at("2025-03-16T23:30:00.000Z"));
        page->update();
        settle();
        // The page notices the new week while it is being drawn, so the change that this sets off
        // gets another round of events before the checks.
        settle();
        QCOMPARE(label(page), QStringLiteral("Mar 17 - Mar 23, 2025 (current)"));
        // Both trades now lie in earlier weeks. The period part gives way to a notice and the
        // exports are disabled, while sections that do not depend on the period remain.
        QVERIFY(shown(page, "reviewNoPeriodTrades"));
        QVERIFY(!shown(page, "reviewPeriodView"));
        QVERIFY(!button(page, "reviewExport")->isEnabled());
        QCOMPARE(button(page, "reviewExport")->toolTip(),
                 QStringLiteral("No closed trades in this period to export."));
        QCOMPARE(button(page, "reviewExportPdf")->toolTip(),
                 QStringLiteral("No closed trades in this period to export."));
        QVERIFY(shown(page, "reviewRisk")); // all-time sections stay
    }

    // Labels across a year end, a month step back from the 31st, the kind buttons resetting the
    // offset; an empty journal shows the first-trades panel and no all-time sections.
    void periodLabelsAndTheEmptyJournal()
    {
        TestApp t(at("2026-01-02T12:00:00.000Z"));
        t.start({}, setUpJournal(at("2026-01-02T12:00:00.000Z")), true);
        ReviewScreen* page = openReview(t);
        // 2 January 2026 is a Friday, so its week starts on Monday 29 December 2025. The label
        // carries a single year, that of the week's last day.
        QCOMPARE(label(page), QStringLiteral("Dec 29 - Jan 4, 2026 (current)"));
        // A journal with no trades at all has its own panel, distinct from the notice for a period
        // that merely has none.
        QVERIFY(shown(page, "reviewNoTrades"));
        QVERIFY(!shown(page, "reviewNoPeriodTrades"));
        QVERIFY(!shown(page, "reviewTrend"));
        QVERIFY(!shown(page, "reviewRisk"));
        QVERIFY(!shown(page, "reviewDrawdown"));
        QVERIFY(!button(page, "reviewExport")->isEnabled());

        click(button(page, "reviewKindMonthly"));
        QCOMPARE(label(page), QStringLiteral("January 2026 (current)"));
        click(button(page, "reviewPrevious"));
        QCOMPARE(label(page), QStringLiteral("December 2025"));
        // The page stands one month back, in December 2025. Choosing another kind returns to the
        // current period, so the year shown is 2026 and not 2025.
        click(button(page, "reviewKindYearly"));
        QCOMPARE(label(page), QStringLiteral("2026 (current)"));
        QVERIFY(!button(page, "reviewNext")->isEnabled());

        t.clock.set(at("2025-03-31T10:00:00.000Z"));
        click(button(page, "reviewKindMonthly"));
        QCOMPARE(label(page), QStringLiteral("March 2025 (current)"));
        // Taking one month off 31 March gives 31 February, which date arithmetic that carries the
        // surplus days over would turn into a day in March. The step has to go by whole months to
        // arrive at February.
        click(button(page, "reviewPrevious"));
        QCOMPARE(label(page), QStringLiteral("February 2025"));

        // Leaving and coming back starts over: this week.
        click(button(page, "reviewLogTrade"));
        QCOMPARE(t.root().state().screen, Screen::New);
        // The page was left on Monthly, one step back. Both the kind and the offset must be gone
        // on return, which the two checks below show: the kind is Week and the label is the
        // current week.
        page = openReview(t);
        QCOMPARE(page->kind(), PeriodKind::Week);
        QCOMPARE(label(page), QStringLiteral("Mar 31 - Apr 6, 2025 (current)"));
    }

    void tilesAndSectionsOfAPeriod()
    {
        TestApp t(at("2025-03-12T12:00:00.000Z"));
        TradeShape orb{.setup = "ORB", .tags = {"FOMO"}};
        TradeShape broke{.violatedRules = {"Max Risk Per Trade"}, .followedPlan = false};
        TradeShape breakout{.setup = "Breakout"};
        // The trades fill three weeks that the test walks backwards: 10 to 16 March with +120 and
        // +80, 3 to 9 March with a single 0, and 24 February to 2 March with -50 and +30. A
        // changed date can move a trade into another week's checks.
        t.start({},
                journalWith(t.clock.now(), {closed("trade_w1", 120, "2025-03-11T10:00:00.000Z", orb),
                                            closed("trade_w2", 80, "2025-03-12T10:00:00.000Z", broke),
                                            closed("trade_be", 0, "2025-03-05T10:00:00.000Z"),
                                            closed("trade_bo", -50, "2025-02-25T10:00:00.000Z", breakout),
                                            closed("trade_un", 30, "2025-02-26T10:00:00.000Z")}),
                true);
        ReviewScreen* page = openReview(t);
        // Two winners, no loser.
        QCOMPARE(tile(page, "reviewTileTrades"), QStringLiteral("2"));
        // Profit factor divides wins by losses, so a period without losses has no number and gets
        // words instead. The breakeven week below has neither wins nor losses and reads N/A.
        QCOMPARE(tile(page, "reviewTileProfitFactor"), QStringLiteral("All wins"));
        QCOMPARE(tile(page, "reviewTileWinRate"), QStringLiteral("100.0%"));
        // The period made 120 + 80 = 200, and 2.00R fits a risk of 100 on each trade.
        QCOMPARE(tile(page, "reviewTileTotalR"), QStringLiteral("2.00R"));
        QCOMPARE(tileTone(page, "reviewTileAvgR"), QStringLiteral("positive"));
        QCOMPARE(row(page, "reviewBestTrade"), QStringLiteral("ES $120.00"));
        QCOMPARE(rowTone(page, "reviewBestTrade"), QStringLiteral("positive"));
        QCOMPARE(row(page, "reviewWorstTrade"), QStringLiteral("ES $80.00"));
        // The worst trade is a win of $80.00 here and is still toned negative: the tone belongs to
        // the row, not to the sign of the amount.
        QCOMPARE(rowTone(page, "reviewWorstTrade"), QStringLiteral("negative"));
        // The trade that broke a rule made 80, so there is no loss to report as a break. The
        // violation is still counted in the killer rows checked below.
        QCOMPARE(row(page, "reviewBiggestBreak"), QStringLiteral("None"));
        QCOMPARE(row(page, "reviewBestSetup"), QStringLiteral("ORB $120.00"));
        // ORB is the only labelled setup and is already the best, so the worst stays a dash
        // instead of naming it twice.
        QCOMPARE(row(page, "reviewWorstSetup"), QStringLiteral("-"));
        QCOMPARE(row(page, "reviewTopTag"), QStringLiteral("FOMO (1)"));
        QCOMPARE(rowTone(page, "reviewTopTag"), QStringLiteral("warning"));
        QCOMPARE(visibleTexts(page, "reviewKillerRow"), QStringList{QStringLiteral("Max Risk Per Trade=1x")});

        // Only breakeven trades.
        click(button(page, "reviewPrevious"));
        QCOMPARE(tile(page, "reviewTileProfitFactor"), QStringLiteral("N/A"));
        QCOMPARE(row(page, "reviewBestSetup"), QStringLiteral("No labeled setups"));
        QCOMPARE(row(page, "reviewTopTag"), QStringLiteral("None"));
        QVERIFY(shown(page, "reviewNoViolations"));
        QVERIFY(visibleTexts(page, "reviewKillerRow").isEmpty());

        // The only labelled setup lost money: it is the most profitable, and there is no worst.
        click(button(page, "reviewPrevious"));
        // The trade without a setup made 30 and would beat -50, so this shows that unlabelled
        // trades do not compete for the best setup. They do count in the totals: -50 + 30 = -20.
        QCOMPARE(row(page, "reviewBestSetup"), QStringLiteral("Breakout -$50.00"));
        QCOMPARE(row(page, "reviewWorstSetup"), QStringLiteral("-"));
        QCOMPARE(tile(page, "reviewTileNetPnl"), QStringLiteral("-$20.00"));
        QCOMPARE(tileTone(page, "reviewTileTotalR"), QStringLiteral("negative"));
    }

    // The all-time sections follow each commit while the page is shown: the drawdown display
    // around half a cent, Worst Day in red even on a profitable day, and the trend appearing once
    // trades span two months.
    void allTimeSectionsFollowCommits()
    {
        TestApp t(at("2025-05-20T12:00:00.000Z"));
        t.start({},
                journalWith(t.clock.now(), {closed("trade_a", 10, "2025-03-03T10:00:00.000Z"),
                                            closed("trade_b", -0.004, "2025-03-03T11:00:00.000Z"),
                                            closed("trade_c", 5, "2025-03-04T10:00:00.000Z")}),
                true);
        ReviewScreen* page = openReview(t);
        // The running total goes 10, 9.996, 14.996, so the deepest fall from a peak is 0.004. That
        // rounds to zero cents, and the tone must agree with the rounded text and be neutral.
        QCOMPARE(tile(page, "reviewMaxDrawdown"), QStringLiteral("$0.00"));
        QCOMPARE(tileTone(page, "reviewMaxDrawdown"), QStringLiteral("neutral"));
        // 3 March adds up to 10 - 0.004 = 9.996 and 4 March to 5, so the worst day is a profitable
        // one.
        QCOMPARE(tile(page, "reviewWorstDay"), QStringLiteral("$5.00"));
        QCOMPARE(tileTone(page, "reviewWorstDay"), QStringLiteral("negative"));
        QCOMPARE(tile(page, "reviewViolationLoss"), QStringLiteral("None"));
        // The trades all fall in March, and one month is not enough for a trend.
        QVERIFY(shown(page, "reviewTrendEmpty"));
        QVERIFY(!shown(page, "disciplineTrendChart"));
        QVERIFY(shown(page, "drawdownChart"));

        // The new state is built on a copy of the current journal and handed over whole through
        // commit, while the page stays open.
        Journal next = *t.root().journal();
        // This trade does not pass through journalWith, so the account is given explicitly. The
        // total falls from its peak of 14.996 to 14.990, a drop of 0.006 that rounds to one cent.
        // The earlier 0.004 does not add to it, because the win of 5 set a new peak in between.
        next.trades.push_back(
            closed("trade_d", -0.006, "2025-05-06T10:00:00.000Z", {}, next.activeAccountId));
        QVERIFY(t.root().commit(next));
        settle();
        QCOMPARE(tile(page, "reviewMaxDrawdown"), QStringLiteral("-$0.01"));
        QCOMPARE(tileTone(page, "reviewMaxDrawdown"), QStringLiteral("negative"));
        QCOMPARE(tile(page, "reviewCurrentDrawdown"), QStringLiteral("-$0.01"));
        QCOMPARE(tile(page, "reviewWorstDay"), QStringLiteral("-$0.01"));
        // The two losing trades are separated by the win of 5, so the longest streak is one, with
        // the singular noun.
        QCOMPARE(tile(page, "reviewLossStreak"), QStringLiteral("1 trade"));
        QVERIFY(!shown(page, "reviewTrendEmpty"));
        auto* trend = page->findChild<DisciplineTrendChart*>();
        QVERIFY(trend->isVisible());
        // The points are for March and May; April has no trades and gets no point of its own.
        QCOMPARE(trend->pointCount(), std::size_t{2});
        // "Mar 25" is month and year, March 2025, not a day of the month: the trades closed on the
        // 3rd and 4th.
        QVERIFY(trend->tooltipAt(0).startsWith(QStringLiteral("Mar 25")));
        QVERIFY(trend->tooltipAt(1).startsWith(QStringLiteral("May 25")));
    }

    void archivedAccountBringsScopesAndComparison()
    {
        TestApp t(at("2025-03-12T12:00:00.000Z"));
        Journal j = journalWith(t.clock.now(), {closed("trade_main", 100, "2025-03-11T10:00:00.000Z")});
        // The second account starts as a copy of the main one, so it differs only in the id, name
        // and archived flag set here.
        Account old = j.account;
        old.id = "acct_00000000-0000-4000-8000-0000000000c3";
        old.name = "Old Prop";
        old.archived = true;
        j.accounts.push_back(old);
        // The losing trade names the archived account. Left without one it would have to be filled
        // in by journalWith, which has already run and would have chosen the active account.
        j.trades.push_back(closed("trade_old", -30, "2025-03-10T10:00:00.000Z", {}, *old.id));
        t.start({}, j, true);
        ReviewScreen* page = openReview(t);
        QCOMPARE(button(page, "reviewScopeActive")->text(), QStringLiteral("Main Trading Account"));
        QVERIFY(button(page, "reviewScopeAll")->isVisible());
        QCOMPARE(tile(page, "reviewTileTrades"), QStringLiteral("1"));
        auto* table = page->findChild<QTableWidget*>(QStringLiteral("reviewComparisonTable"));
        QVERIFY(table->isVisible());
        QCOMPARE(table->rowCount(), 2);
        // The active account comes first and the archived one second. The checks read columns by
        // number, so reordering the table's columns means changing these indexes.
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Active"));
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Old Prop"));
        QCOMPARE(table->item(1, 2)->text(), QStringLiteral("Archived"));
        QCOMPARE(table->item(1, 4)->text(), QStringLiteral("-$30.00"));

        click(button(page, "reviewScopeAll"));
        QCOMPARE(page->scope(), ReviewScope::All);
        // All accounts together give two trades and 100 - 30 = 70, where the active scope had one
        // trade.
        QCOMPARE(tile(page, "reviewTileTrades"), QStringLiteral("2"));
        QCOMPARE(tile(page, "reviewTileNetPnl"), QStringLiteral("$70.00"));
        bool noteFound = false;
        // Several labels share this object name, so the test looks for the wording in any of them
        // and does not depend on their order.
        for (QLabel* l : page->findChildren<QLabel*>(QStringLiteral("sectionNote"))) {
            noteFound |= l->text() == QLatin1String("Based on logged trades across all accounts.");
        }
        QVERIFY(noteFound);
        QCOMPARE(table->rowCount(), 2); // the comparison ignores the scope
    }

    // The scope not shown is worked out beside the page after each commit: whenever the trader
    // switches to it, its figures are those of the journal as it now is, also when commits came
    // one on another before the work was done.
    void scopeSwitchShowsTheCurrentJournal()
    {
        TestApp t(at("2025-03-12T12:00:00.000Z"));
        // The order matters, because the edits below reach trades by position: at the start main_1
        // is at 0, main_2 at 1 and swing_1 at 3. Inserting a trade here changes which account an
        // edit touches.
        Journal j = journalWith(t.clock.now(), {closed("main_1", 100, "2025-03-11T10:00:00.000Z"),
                                                closed("main_2", -40, "2025-02-11T10:00:00.000Z"),
                                                closed("main_3", 25, "2025-03-10T09:00:00.000Z")});
        Account second = j.account;
        second.id = "acct_00000000-0000-4000-8000-0000000000d4";
        second.name = "Swing";
        j.accounts.push_back(second);
        j.trades.push_back(closed("swing_1", -30, "2025-03-10T10:00:00.000Z", {}, *second.id));
        j.trades.push_back(closed("swing_2", 60, "2025-01-20T10:00:00.000Z", {}, *second.id));
        j.disciplineReviews = {review("review_main", j.activeAccountId, "2025-03-11T15:00:00.000Z", "Chased"),
                               review("review_swing", *second.id, "2025-03-10T15:00:00.000Z", "Sized up")};
        t.start({}, j, true);
        ReviewScreen* page = openReview(t);
        // March holds main_1, main_3 and swing_1, while main_2 and swing_2 closed in earlier
        // months. The period's count therefore differs from the all-time one in both scopes.
        page->setKind(PeriodKind::Month);

        // Changes the given journal in one of four ways, picked by the number modulo 4, so that
        // both accounts see changes, additions and removals get their turn, and the two scopes are
        // affected differently.
        const auto edit = [&](Journal& next, std::size_t round) {
            switch (round % 4) {
            case 0: { // a trade of the account not shown changes
                Trade changed = *next.trades[3];
                changed.pnl = *changed.pnl - 15;
                next.trades[3] = std::make_shared<const Trade>(std::move(changed));
                break;
            }
            case 1: { // a trade of the active account changes
                Trade changed = *next.trades[0];
                changed.pnl = *changed.pnl + 7;
                next.trades[0] = std::make_shared<const Trade>(std::move(changed));
                break;
            }
            case 2:
                next.trades.push_back(closed("added_" + std::to_string(round), -12,
                                             "2025-03-09T10:00:00.000Z", {},
                                             round % 8 == 2 ? next.activeAccountId : *second.id));
                break;
            default:
                // Removing the second entry shifts all later ones down by one, so position 3,
                // swing_1 at first, then means swing_2.
                next.trades.erase(next.trades.begin() + 1);
                break;
            }
        };
        for (std::size_t round = 0; round < 8; ++round) {
            // Odd rounds commit twice before anything is drawn or switched.
            for (std::size_t commit = 0; commit < (round % 2 == 0 ? 1U : 2U); ++commit) {
                Journal next = *t.root().journal();
                edit(next, round + commit);
                QVERIFY(t.root().commit(next));
            }
            settle();
            // The scope on screen is compared first, then the other one after the switch. Each
            // round leaves the scope flipped, so even rounds commit while Active is shown and odd
            // rounds while All is shown.
            compareWithFresh(page, *t.root().journal());
            page->setScope(page->scope() == ReviewScope::All ? ReviewScope::Active : ReviewScope::All);
            settle();
            compareWithFresh(page, *t.root().journal());
        }
    }

    // The report holds the period's reviews only, while the page lists the scope's reviews of any
    // date; the PDF is the same report on paper.
    void exportSavesThePeriodReport()
    {
        TestApp t(at("2025-03-12T12:00:00.000Z"));
        Journal j = journalWith(t.clock.now(), {closed("trade_x", 75, "2025-03-11T10:00:00.000Z")});
        j.disciplineReviews = std::vector<DisciplineReview>{
            review("review_in", j.activeAccountId, "2025-03-11T15:00:00.000Z", "Chased the open"),
            review("review_out", j.activeAccountId, "2025-02-20T15:00:00.000Z", "Moved my stop")};
        t.start({}, j, true);
        ReviewScreen* page = openReview(t);
        // Both reviews belong to the scope and are listed on the page, although only one was
        // created in the shown week.
        QCOMPARE(page->findChildren<QFrame*>(QStringLiteral("reviewNoteCard")).size(), 2);

        click(button(page, "reviewExport"));
        QCOMPARE(t.desktop.delivered.size(), std::size_t{1});
        // The time in the name is the test clock's UTC time: it was 13:00 in Berlin, and the name
        // says 12-00-00.
        QCOMPARE(t.desktop.delivered[0], std::string("quellmark-weekly-review-2025-03-12-12-00-00.html"));
        QCOMPARE(t.desktop.deliveredTypes[0], std::string("text/html;charset=utf-8"));
        const std::string& html = t.desktop.deliveredContent[0];
        QVERIFY(html.find("Weekly Review - Mar 10 - Mar 16, 2025") != std::string::npos);
        QVERIFY(html.find("Chased the open") != std::string::npos);
        // The review of 20 February is on the page but outside the week, so its text must be
        // absent from the report.
        QVERIFY(html.find("Moved my stop") == std::string::npos);
        QCOMPARE(toastText(t.host()), QStringLiteral("Weekly review exported as HTML."));

        click(button(page, "reviewKindMonthly"));
        click(button(page, "reviewExportPdf"));
        // Deliveries accumulate in the recording desktop, so the HTML stays at index 0 and the PDF
        // is found at index 1.
        QCOMPARE(t.desktop.delivered.size(), std::size_t{2});
        QCOMPARE(t.desktop.delivered[1], std::string("quellmark-monthly-review-2025-03-12-12-00-00.pdf"));
        QCOMPARE(t.desktop.deliveredTypes[1], std::string("application/pdf"));
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        QVERIFY(t.desktop.deliveredContent[1].rfind("%PDF", 0) == 0);
        QCOMPARE(toastText(t.host()), QStringLiteral("Monthly review exported as PDF."));
    }

    // Through the desktop's own save dialog: the report lands in the file the trader chose.
    void exportWritesTheChosenFile()
    {
        TestApp t(at("2025-03-12T12:00:00.000Z"));
        SystemDesktopServices system;
        t.desktopInUse = &system;
        t.start({}, journalWith(t.clock.now(), {closed("trade_x", 75, "2025-03-11T10:00:00.000Z")}), true);
        ReviewScreen* page = openReview(t);
        const QString target = t.home.path() + QStringLiteral("/chosen-review.html");
        // The click on the export button returns only when the save dialog is closed, so the
        // dialog has to be answered from inside its own event loop. The timer does that, and it
        // must be started before the click.
        QTimer chooser;
        chooser.setInterval(20);
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            // The first ticks may come before the dialog is up; the casts and lookups then give
            // null and the next tick tries again. The field name is that of Qt's own file dialog,
            // as a native dialog would have no such child.
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (name && dialog->isVisible()) {
                // Stopped before accepting, so that no later tick answers the dialog a second
                // time.
                chooser.stop();
                // The whole path typed as the trader would, so the folder the dialog is still
                // listing does not matter.
                name->setText(target);
                // accept is virtual, so the call through the base class still runs the file
                // dialog's own handling of the typed path.
                static_cast<QDialog*>(dialog)->accept(); // public on QDialog
            }
        });
        chooser.start();
        click(button(page, "reviewExport"));
        // Reads the file back from disk, so the check covers the writing itself and not only what
        // the page handed over.
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray html = file.readAll();
        QVERIFY(html.startsWith("<!DOCTYPE html>"));
        QVERIFY(html.contains("Weekly Review - Mar 10 - Mar 16, 2025"));
        QCOMPARE(toastText(t.host()), QStringLiteral("Weekly review exported as HTML."));
    }

private:
    // The value of TZ before the suite ran; null when it was not set.
    QByteArray oldTz_;
};

// Provides main with a QApplication, which the widgets need. The include below it brings in the
// moc output, required because a class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(ReviewPage)
#include "test_review.moc"
