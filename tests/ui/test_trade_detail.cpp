// The trade detail dialog: rule-check states, editing a closed trade, closing an active one,
// reopening by emptying the exit, the screenshot notice, options DTE, and delete.

#include "app/app_root.h"
#include "app/ui/widgets.h"
#include "engine/rule_checks.h"
#include "engine/trade_builder.h"
#include "screens/entry/trade_detail_view.h"
#include "ui/support/test_app.h"
#include "ui/support/trade_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace qm;
using namespace qm::test;

namespace {

// One fixed id for the trade under test, so that hand-made rule checks can point at it and an edit
// can be shown to keep it.
const char* const kId = "trade_00000000-0000-4000-8000-0000000000c1";

// A long futures trade sized with a user multiplier of 10: entry 100, target 110, two contracts.
TradeInput futuresInput(const Journal& journal, Instant openedAt)
{
    // 90 is the stop and 110 the target. With entry 100 that risks 10 points to gain 10; over two
    // contracts at $10 a point, 1 R is $200.
    TradeInput in = userMultiplierFutures(journal.activeAccountId, 90, 110, openedAt);
    in.id = kId;
    in.accountSize = 50000;
    return in;
}

// Builds the trade against the journal's active plan and puts it first, ahead of trades already
// there, because the tests and stored() look for it at the front. The journal is taken by value,
// so the caller's copy does not change.
Journal journalWith(const TradeInput& in, Instant now, Journal journal)
{
    journal.trades.insert(journal.trades.begin(), std::make_shared<const Trade>(buildTrade(
                                                      in, activePlan(journal.plans), {}, {}, now)));
    return journal;
}

QString tile(QWidget* host, const QString& label)
{
    auto* t = visibleChild<ui::StatTile>(host, QStringLiteral("figure_") + label);
    return t ? t->value() : QStringLiteral("<none>");
}

QString text(QWidget* host, const QString& name)
{
    auto* label = visibleChild<QLabel>(host, name);
    return label ? label->text() : QStringLiteral("<none>");
}

// Replaces what the box holds: without the clear, the keys would be added to the prefilled text.
// An empty value types nothing and so leaves the box empty, which is how the tests remove an exit
// price or the fees.
void type(QWidget* host, const QString& name, const QString& value)
{
    auto* edit = visibleChild<QLineEdit>(host, name);
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, value);
}

// Checks the title before clicking, so a refusal for the wrong reason is caught too. The click
// takes the alert away, and the caller can go on using the form beneath it.
void dismissAlert(QWidget* host, const QString& expectedTitle)
{
    QWidget* dialog = topDialog(host);
    QVERIFY(dialog);
    QCOMPARE(dialogTitle(dialog), expectedTitle);
    click(visibleButton(dialog, QStringLiteral("dialogButton")));
}

// The first two texts of a section, top to bottom, each with its style role.
QStringList sectionHeadings(QWidget* host, const QString& section)
{
    // The sort below goes by position on screen, so pending layout work has to be finished first.
    settle();
    QWidget* frame = visibleWidget(host, section);
    if (!frame) {
        return {};
    }
    QList<QLabel*> labels;
    for (QLabel* l : frame->findChildren<QLabel*>()) {
        if (l->isVisible()) {
            labels.push_back(l);
        }
    }
    // findChildren follows the object tree, not the screen. The labels may sit in different nested
    // widgets, so their tops are mapped into the frame before they are compared.
    std::sort(labels.begin(), labels.end(), [frame](QLabel* a, QLabel* b) {
        return a->mapTo(frame, QPoint()).y() < b->mapTo(frame, QPoint()).y();
    });
    QStringList out;
    // A section with fewer than two visible labels gives a shorter list, which then fails the
    // caller's comparison instead of reading past the end.
    for (qsizetype i = 0; i < std::min<qsizetype>(2, labels.size()); ++i) {
        // The role goes in front of the text, as in "heading:Close Active Trade", so a heading
        // with the right words in the wrong style is noticed.
        out << labels[i]->property("role").toString() + QLatin1Char(':') + labels[i]->text();
    }
    return out;
}

// Reads the front trade of the journal the root holds now. A save puts another trade object in its
// place, so call this again after each save instead of keeping an older reference.
const Trade& stored(TestApp& t)
{
    return *t.root().journal()->trades.front();
}

} // namespace

// The tests that open the dialog share one path: put a trade at the front of a journal, start a
// fresh TestApp on it, select the trade through the root, work the dialog by object name, then
// compare both the widgets and the stored trade. No state passes from one test to the next.
class TradeDetail : public QObject
{
    Q_OBJECT

private slots:
    void ruleChecksShowPassWarnFailAndSkipTheStreakCheck()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        TradeInput in = futuresInput(journal, t.clock.now() - std::chrono::hours(2));
        in.exitPrice = 105;
        in.closedAt = toIso(t.clock.now() - std::chrono::hours(1));
        journal = journalWith(in, t.clock.now(), journal);
        // The journal holds its trades as const, so the checks are swapped on a copy, which then
        // goes back in as a new object.
        Trade trade = *journal.trades.front();
        const auto check = [&](std::string name, bool passed, Severity severity) {
            RuleCheck c;
            c.id = "check_" + name;
            c.tradeId = kId;
            c.ruleName = std::move(name);
            c.passed = passed;
            c.severity = severity;
            c.message = "msg";
            return c;
        };
        // These replace the checks that buildTrade worked out, so the rows depend on nothing but
        // this list. The streak check comes first and has failed, so if it were shown, it would
        // add a row in front.
        trade.ruleChecks = {check(std::string(kRuleConsecutiveLosses), false, Severity::High),
                            check(std::string(kRuleTakeProfit), false, Severity::Medium),
                            check(std::string(kRuleMaxRisk), false, Severity::Critical),
                            check(std::string(kRuleAllowedSession), true, Severity::High)};
        trade.json = {};
        journal.trades.front() = std::make_shared<const Trade>(trade);
        t.start({}, journal, true);
        t.root().selectTrade(t.root().journal()->trades.front());
        settle();
        QWidget* host = t.host();

        QStringList rows;
        for (auto* row : host->findChildren<ui::RuleCheckRow*>(QStringLiteral("tradeRuleCheck"))) {
            if (row->isVisible()) {
                rows << QString::number(static_cast<int>(row->status()));
            }
        }
        // Take Profit (MEDIUM) warns, Max Risk (CRITICAL) fails, the session passes; no streak row.
        QCOMPARE(rows, QStringList({"1", "2", "0"}));
        // Three of the four checks have failed, yet the badge counts 2: the streak check is left
        // out here as well.
        QCOMPARE(text(host, QStringLiteral("tradeDetailViolationsBadge")), QStringLiteral("2"));
        QVERIFY(visibleChild<QLabel>(host, QStringLiteral("ruleBreakNudge")));
    }

    void editingTheStopOfAClosedTradeRecomputesRAndTheRuleChecks()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        TradeInput in = futuresInput(journal, t.clock.now() - std::chrono::hours(2));
        in.exitPrice = 105;
        in.closedAt = toIso(t.clock.now() - std::chrono::hours(1));
        t.start({}, journalWith(in, t.clock.now(), journal), true);
        // 10 points of risk against 10 of reward: below the plan's 2 R:R; +5 is 0.5 R.
        QCOMPARE(stored(t).rMultiple, std::optional<double>(0.5));
        // The count is kept and compared by difference, so the test does not depend on how many
        // other rules of the plan this trade breaks.
        const int violationsBefore = violationCount(stored(t));
        QVERIFY(violationsBefore >= 1);
        t.root().selectTrade(t.root().journal()->trades.front());
        settle();
        QWidget* host = t.host();
        QCOMPARE(tile(host, QStringLiteral("R-Multiple")), QStringLiteral("0.50R"));

        click(visibleButton(host, QStringLiteral("tradeDetailEdit")));
        QCOMPARE(visibleButton(host, QStringLiteral("tradeDetailEdit"))->text(),
                 QStringLiteral("Cancel Edit"));
        QCOMPARE(visibleChild<QLineEdit>(host, QStringLiteral("editExitPrice"))->text(),
                 QStringLiteral("105"));
        // Moving the stop from 90 to 97.5 cuts the risk from 10 points to 2.5, which changes both
        // the planned and the achieved ratio.
        type(host, QStringLiteral("editStopLoss"), QStringLiteral("97.5"));
        click(visibleButton(host, QStringLiteral("saveEditedTrade")));

        const Trade& edited = stored(t);
        QCOMPARE(edited.id, std::string(kId));
        QCOMPARE(edited.stopLoss, std::optional<double>(97.5));
        QCOMPARE(edited.rMultiple, std::optional<double>(2)); // +5 on 2.5 points of risk
        // The target is still 10 points from entry: 10 / 2.5 = 4, now above the plan's minimum of
        // 2.
        QCOMPARE(edited.plannedRR, 4.0);
        // The multiplier the trade was built with has to come through the edit unchanged.
        QCOMPARE(edited.contractMultiplierUsed, std::optional<double>(10));
        const auto rr = std::find_if(edited.ruleChecks.begin(), edited.ruleChecks.end(),
                                     [](const RuleCheck& c) { return c.ruleName == kRuleMinimumRR; });
        // The test against end() comes first, since rr may be dereferenced only when the check was
        // found.
        QVERIFY(rr != edited.ruleChecks.end() && rr->passed);
        // Exactly one violation goes away, the minimum R:R; the other checks come out as before.
        QCOMPARE(violationCount(edited), violationsBefore - 1);
        // The dialog stays open on the recomputed trade, out of edit mode.
        QVERIFY(!visibleWidget(host, QStringLiteral("tradeEditSection")));
        QCOMPARE(tile(host, QStringLiteral("R-Multiple")), QStringLiteral("2.00R"));
        QCOMPARE(text(host, QStringLiteral("tradeDetailViolationsBadge")),
                 QString::number(violationsBefore - 1));

        // Emptying the exit price makes the trade active again.
        click(visibleButton(host, QStringLiteral("tradeDetailEdit")));
        // The exit price and the closing time are both emptied before the save, so nothing of the
        // close is left in the form.
        type(host, QStringLiteral("editExitPrice"), QString());
        type(host, QStringLiteral("editClosedAt"), QString());
        click(visibleButton(host, QStringLiteral("saveEditedTrade")));
        QVERIFY(stored(t).isOpen());
        QCOMPARE(tile(host, QStringLiteral("Exit")), QStringLiteral("Open"));
        QCOMPARE(tile(host, QStringLiteral("P&L")), QStringLiteral("Open"));
        QCOMPARE(tile(host, QStringLiteral("R-Multiple")), QStringLiteral("Pending close"));
        QVERIFY(visibleWidget(host, QStringLiteral("tradeCloseSection")));
    }

    // Qt Test calls this first and then runs editRefusalsChangeNothing once per row. The column
    // names and types must match the QFETCH lines there, and field holds the object name of the
    // box to fill.
    void editRefusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("title");
        // Spaces alone count as no symbol, so a check for an empty string would not be enough.
        QTest::newRow("symbol") << "editSymbol"
                                << "   "
                                << "Symbol required";
        QTest::newRow("entry") << "editEntryPrice"
                               << "abc"
                               << "Invalid entry price";
        // Zero is a readable number but no usable size, so it is refused just as text would be.
        QTest::newRow("size") << "editPositionSize"
                              << "0"
                              << "Invalid position size";
        QTest::newRow("leverage") << "editLeverage"
                                  << "-2"
                                  << "Invalid leverage";
        QTest::newRow("fees") << "editFees"
                              << "-1"
                              << "Invalid fees";
    }
    void editRefusalsChangeNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, title);
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        t.start({}, journalWith(futuresInput(journal, t.clock.now()), t.clock.now(), journal), true);
        const JournalPtr before = t.root().journal();
        t.root().selectTrade(before->trades.front());
        settle();
        QWidget* host = t.host();
        click(visibleButton(host, QStringLiteral("tradeDetailEdit")));
        type(host, field, value);
        click(visibleButton(host, QStringLiteral("saveEditedTrade")));
        dismissAlert(host, title);
        // Compares pointers: a refused save must not commit even an identical journal.
        QCOMPARE(t.root().journal(), before);
        // The form stays in edit mode after the alert, so the input can be corrected.
        QVERIFY(visibleWidget(host, QStringLiteral("tradeEditSection")));
    }

    void closingAnActiveTradeAndEditingItAfterwards()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        TradeInput in = futuresInput(journal, t.clock.now() - std::chrono::hours(1));
        in.fees = 3;
        t.start({}, journalWith(in, t.clock.now(), journal), true);
        t.root().selectTrade(t.root().journal()->trades.front());
        settle();
        QWidget* host = t.host();
        QVERIFY(visibleChild<QLabel>(host, QStringLiteral("tradeDetailActiveNote")));
        // The close form starts from the fees already stored with the trade, not from an empty
        // box.
        QCOMPARE(visibleChild<QLineEdit>(host, QStringLiteral("closeFees"))->text(), QStringLiteral("3"));
        // The small heading names the section, the title says what to do; editing reads the same way.
        QCOMPARE(sectionHeadings(host, QStringLiteral("tradeCloseSection")),
                 QStringList({QStringLiteral("eyebrow:LIVE / ACTIVE TRADE"),
                              QStringLiteral("heading:Close Active Trade")}));
        click(visibleButton(host, QStringLiteral("tradeDetailEdit")));
        QCOMPARE(sectionHeadings(host, QStringLiteral("tradeEditSection")),
                 QStringList({QStringLiteral("eyebrow:EDIT LOGGED TRADE"),
                              QStringLiteral("heading:Correct the trade details")}));
        // The same button now cancels the edit. This brings back the close section, which the next
        // steps need.
        click(visibleButton(host, QStringLiteral("tradeDetailEdit")));

        // The exit price has not been typed yet, so this first save has to be refused.
        click(visibleButton(host, QStringLiteral("saveClosedTrade")));
        dismissAlert(host, QStringLiteral("Exit price required"));
        type(host, QStringLiteral("closeExitPrice"), QStringLiteral("112"));
        // The exit price is valid by now, which leaves the fees as the one reason for the second
        // refusal. The 112 stays in its box for the save that succeeds.
        type(host, QStringLiteral("closeFees"), QStringLiteral("x"));
        click(visibleButton(host, QStringLiteral("saveClosedTrade")));
        dismissAlert(host, QStringLiteral("Invalid fees"));
        QVERIFY(stored(t).isOpen());

        type(host, QStringLiteral("closeFees"), QString()); // an emptied box removes the fees
        click(visibleButton(host, QStringLiteral("saveClosedTrade")));
        const Trade& closed = stored(t);
        QCOMPARE(closed.exitPrice, std::optional<double>(112));
        QCOMPARE(closed.pnl, std::optional<double>(240)); // 12 points x 2 x 10
        // Emptied fees are stored as no value, not as 0.
        QVERIFY(!closed.fees);
        // No closing time was typed, so the close takes the current time. The test clock has not
        // moved since the start, which allows an exact comparison.
        QCOMPARE(closed.closedAt, std::optional<std::string>(toIso(t.clock.now())));
        QVERIFY(!visibleWidget(host, QStringLiteral("tradeCloseSection")));
        QCOMPARE(tile(host, QStringLiteral("P&L")), QStringLiteral("$240.00"));

        click(visibleButton(host, QStringLiteral("tradeDetailEdit")));
        QCOMPARE(visibleChild<QLineEdit>(host, QStringLiteral("editExitPrice"))->text(),
                 QStringLiteral("112"));
        // Fees without a value show as an empty box, not as "0".
        QCOMPARE(visibleChild<QLineEdit>(host, QStringLiteral("editFees"))->text(), QString());
    }

    void screenshotAndOptionDetails()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        // The opening time is fixed here instead of taken from the clock, because DTE is counted
        // from it: 3 March to the expiry on 13 March gives 10 days.
        TradeInput in = futuresInput(journal, *parseIso("2025-03-03T15:00:00.000Z"));
        // The futures trade is turned into an option by overwriting these fields. The strike is
        // not among them, so its row reads "Not set".
        in.instrumentProfile = "OPTION";
        in.positionMode = "CONTRACT";
        in.optionType = "CALL";
        in.optionExpiry = "2025-03-13";
        // The test creates no file of this name, which is what brings up the missing-screenshot
        // notice.
        in.screenshotFile = "gone.png";
        t.start({}, journalWith(in, t.clock.now(), journal), true);
        t.root().selectTrade(t.root().journal()->trades.front());
        settle();
        QWidget* host = t.host();
        QCOMPARE(text(host, QStringLiteral("screenshotMissing")), QStringLiteral("Screenshot file missing"));
        auto* dte = visibleChild<DetailLine>(host, QStringLiteral("row_DTE at Entry"));
        QVERIFY(dte);
        QCOMPARE(dte->value(), QStringLiteral("10 days"));
        QCOMPARE(visibleChild<DetailLine>(host, QStringLiteral("row_Strike"))->value(),
                 QStringLiteral("Not set"));
    }

    void deleteFromTheDialogAsksAndClosesIt()
    {
        TestApp t;
        Journal journal = setUpJournal(t.clock.now());
        // This trade goes in first, so journalWith places the one to be deleted in front of it. It
        // must be the only one left at the end.
        journal = withTrade(journal, closedTrade("trade_other", journal.activeAccountId, 50, t.clock.now()));
        t.start({}, journalWith(futuresInput(journal, t.clock.now()), t.clock.now(), journal), true);
        t.root().selectTrade(t.root().journal()->trades.front());
        settle();
        QWidget* host = t.host();
        QString asked;
        // Queued before the click, so that it runs from the event loop once the question is up.
        // The check of asked after the click relies on the answer having been given by then.
        QTimer::singleShot(0, [&] {
            asked = dialogTitle(topDialog(host));
            visibleButton(topDialog(host), QStringLiteral("dialogConfirm"))->click();
        });
        click(visibleButton(host, QStringLiteral("tradeDetailDelete")));
        QCOMPARE(asked, QStringLiteral("Delete this trade?"));
        QVERIFY(!visibleWidget(host, QStringLiteral("tradeDetail")));
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{1});
        QCOMPARE(t.root().journal()->trades.front()->id, std::string("trade_other"));
    }
};

QTEST_MAIN(TradeDetail)
#include "test_trade_detail.moc"
