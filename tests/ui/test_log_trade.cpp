// The Log Trade form filled from the keyboard: the calculator's figures for the worked examples,
// the empty form, and the log-trade gate's refusals and questions, each leaving the form as it
// was; a logged trade and where it lands.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/ui/date_input.h"
#include "app/main_window.h"
#include "engine/rule_checks.h"
#include "model/journal_ops.h"
#include "screens/entry/log_trade_screen.h"
#include "screens/review/active_trades_tab.h"
#include "screens/review/trade_log_screen.h"
#include "ui/support/test_app.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <ctime>

using namespace qm;
using namespace qm::test;

namespace {

// Opens the form and types into it as a trader would.
struct Form {
    // Borrowed, so a Form must not outlive the TestApp it was built on; the tests declare the app
    // first and the form after it.
    TestApp& t;
    // Looked up once in the constructor and used from then on. The behavior guard test goes back
    // to Screen::New and keeps using the same Form, so it relies on this widget surviving screen
    // changes.
    LogTradeScreen* screen = nullptr;

    // Needs an app that has already been started. The lookup matches visible widgets, so the
    // screen must be switched and the event queue settled before it runs.
    explicit Form(TestApp& app) : t(app)
    {
        t.root().setScreen(Screen::New);
        settle();
        screen = visibleChild<LogTradeScreen>(t.host(), QStringLiteral("logTradeScreen"));
    }
    QLineEdit* field(const char* name) const
    {
        return visibleChild<QLineEdit>(screen, QString::fromLatin1(name));
    }
    // Selecting the old text first makes the keystrokes replace it. An empty text sends no keys
    // and leaves the old content standing, so this cannot clear a field. A failed QVERIFY2 returns
    // from this helper alone; the calling test is marked failed but carries on.
    void type(const char* name, const QString& text) const
    {
        QLineEdit* f = field(name);
        QVERIFY2(f, name);
        f->setFocus();
        f->selectAll();
        QTest::keyClicks(f, text);
    }
    // The text must match an entry exactly. findText gives -1 for an unknown text, and
    // setCurrentIndex(-1) then leaves the box with nothing selected, so a misspelt choice shows up
    // in later checks and not here.
    void choose(const char* name, const QString& text) const
    {
        auto* box = visibleChild<QComboBox>(screen, QString::fromLatin1(name));
        QVERIFY2(box, name);
        box->setCurrentIndex(box->findText(text));
    }
    // A tile that is not visible gives an empty string, so the comparison in the test fails with a
    // readable message.
    QString tile(const char* name) const
    {
        auto* tileWidget = visibleWidget(screen, QString::fromLatin1(name));
        return tileWidget ? tileWidget->findChild<QLabel*>(QStringLiteral("statValue"))->text() : QString();
    }
    // An empty result means either that the label is empty or that no such label is visible; tests
    // that expect an empty string accept both.
    QString text(const char* name) const
    {
        auto* label = visibleChild<QLabel>(screen, QString::fromLatin1(name));
        return label ? label->text() : QString();
    }
    // A click toggles the box, so calling this twice for the same name takes the tick away again.
    void tick(const char* name) const { visibleChild<QCheckBox>(screen, QString::fromLatin1(name))->click(); }
    // Enter in the size field: the way a trader submits.
    void pressEnter() const
    {
        QTest::keyClick(field("sizeInput"), Qt::Key_Return);
        settle();
    }
    // Entry 10 and stop 9 lose 1 per share, so the size is also the planned risk in dollars: size
    // 50 risks 50. The default target 13 gains 3 per share, an R:R of 3 that clears the minimum of
    // 2. Instrument, direction and position mode are not touched, so the form must still hold its
    // starting values for these figures to hold.
    void fillStock(const QString& size, const QString& target = QStringLiteral("13")) const
    {
        type("symbolInput", QStringLiteral("abc"));
        type("entryInput", QStringLiteral("10"));
        type("stopInput", QStringLiteral("9"));
        type("targetInput", target);
        type("sizeInput", size);
    }
};

// Builds the journal at the fixed start time, lets the caller edit it, and syncs last, so that
// edits to the settings or the account go through the sync as well. The change is optional: an
// empty std::function tests false and is skipped, where calling it would throw.
Journal journalWith(double balance, const std::function<void(Journal&)>& change = {})
{
    Journal journal = setUpJournal(defaultStart(), balance);
    if (change) {
        change(journal);
    }
    return syncActiveAccount(std::move(journal), defaultStart());
}

// Presses a button of the topmost dialog by object name. A failed check leaves this helper but not
// the calling test, as in Form::type.
void answer(QWidget* host, const char* button)
{
    QWidget* dialog = topDialog(host);
    QVERIFY(dialog);
    click(visibleButton(dialog, QString::fromLatin1(button)));
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared, and a slot ending in
// _data supplies the rows for the slot of the same name. The tests share no journal or window,
// since each starts its own TestApp. The usual path is to start the app with a prepared journal,
// open a Form, fill it, press Enter, then check the dialog and what the root's journal holds.
class LogTrade : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test.
    void initTestCase()
    {
        // Days to expiry count local calendar days.
        qputenv("TZ", "UTC");
        // Makes the C library read TZ again; a zone it had already cached could otherwise stay in
        // force and move the local date.
        tzset();
    }

    // Column names and types must match the QFETCH lines of the test below, and the values of a
    // row must follow the order in which the columns are added.
    void typedExamplesShowTheEnginesFigures_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QStringList>("prices");  // entry, stop, target, size
        QTest::addColumn<QStringList>("figures"); // risk, reward, R:R, plan max risk, risk % line
        QTest::addColumn<QString>("multiplier");
        QTest::addColumn<QString>("suggested");
        // The stop is 0.005 away: 0.005 x 100,000 units x 1 lot = 500 risk, and 0.01 to the target
        // gives 1,000, so R:R is 2. The plan allows 1% of 10,000 = 100. The trade risks 5% of the
        // account, and the suggested size is 100 / 500 = 0.2 lots.
        QTest::newRow("EURUSD, one lot")
            << 10000.0 << "eurusd"
            << "FOREX"
            << "LONG" << QStringList{"1.1", "1.095", "1.11", "1"}
            << QStringList{"$500.00", "$1,000.00", "2.00", "$100.00", "5.00% of account"}
            << "Multiplier: 100,000 units per lot - standard lot convention"
            << "0.2";
        // For a short the stop lies above the entry: 10 points x 20 x 2 contracts = 400 risk, and
        // 30 points down to the target give 1,200. The cap is 1% of 50,000 = 500. One contract
        // risks 200, so 500 / 200 = 2.5 is cut to 2 whole contracts.
        QTest::newRow("NQ short, two contracts")
            << 50000.0 << "nq"
            << "FUTURES"
            << "SHORT" << QStringList{"18000", "18010", "17970", "2"}
            << QStringList{"$400.00", "$1,200.00", "3.00", "$500.00", "0.80% of account"}
            << "Multiplier: 20 per point - built-in NQ assumption"
            << "2";
    }

    void typedExamplesShowTheEnginesFigures()
    {
        QFETCH(double, balance);
        QFETCH(QString, symbol);
        QFETCH(QString, instrument);
        QFETCH(QString, direction);
        QFETCH(QStringList, prices);
        QFETCH(QStringList, figures);
        QFETCH(QString, multiplier);
        QFETCH(QString, suggested);
        TestApp t;
        t.start({}, journalWith(balance), true);
        Form form(t);
        form.type("symbolInput", symbol);
        // The field shows capitals while the text is being typed, before the trade is submitted.
        QCOMPARE(form.field("symbolInput")->text(), symbol.toUpper());
        form.choose("directionInput", direction);
        form.choose("instrumentInput", instrument);
        form.type("entryInput", prices[0]);
        form.type("stopInput", prices[1]);
        form.type("targetInput", prices[2]);
        form.type("sizeInput", prices[3]);

        // Nothing is submitted or settled between the last keystroke and these checks, so the
        // calculator has to update as part of handling the input.
        QCOMPARE(form.tile("tilePlannedRisk"), figures[0]);
        QCOMPARE(form.tile("tileReward"), figures[1]);
        QCOMPARE(form.tile("tileRR"), figures[2]);
        QCOMPARE(form.tile("tilePlanMaxRisk"), figures[3]);
        QCOMPARE(form.text("summaryPlannedRiskPct"), figures[4]);
        QCOMPARE(form.text("multiplierNote"), multiplier);

        // Taking the suggestion overwrites the size typed above: 1 lot becomes 0.2 in the first
        // row, while 2 contracts stay 2 in the second.
        click(visibleButton(form.screen, QStringLiteral("useSuggestedSize")));
        QCOMPARE(form.field("sizeInput")->text(), suggested);
    }

    // With no prices there is no planned risk to exceed the cap, so the risk guard passes. A
    // missing R:R, by contrast, counts as below the minimum and is warned about.
    void anEmptyFormPassesTheRiskGuardButNotTheRRRule()
    {
        TestApp t;
        t.start({}, journalWith(10000), true);
        Form form(t);
        QCOMPARE(form.text("riskGuardBadge"), QStringLiteral("PASS"));
        QCOMPARE(form.text("rrRuleText"),
                 QStringLiteral("Below minimum R:R. This trade may not fit your plan."));
        // The row carries its state in a dynamic property, which the test reads in place of
        // colours or icons.
        auto* row = visibleWidget(form.screen, QStringLiteral("checkRR"));
        QCOMPARE(row->property("status").toString(), QStringLiteral("warn"));
        QCOMPARE(form.tile("tilePlannedRisk"), QStringLiteral("-"));

        auto* mode = visibleChild<QComboBox>(form.screen, QStringLiteral("positionModeInput"));
        QCOMPARE(mode->currentText(), QStringLiteral("Units / Shares")); // the form's starting pair
        // Choosing an instrument also sets the position mode. Going back to STOCK gives the margin
        // mode and not the starting Units / Shares, so a test that needs a size in shares should
        // leave the instrument box alone.
        form.choose("instrumentInput", QStringLiteral("FOREX"));
        QCOMPARE(mode->currentText(), QStringLiteral("Lots"));
        form.choose("instrumentInput", QStringLiteral("STOCK"));
        QCOMPARE(mode->currentText(), QStringLiteral("USD Margin / Capital Used"));
    }

    // The app's clock starts on 2025-03-04, and the rows sit on both sides of that day. They also
    // cover the wording: "1 day" against "0 days", and a separate sentence for a date that has
    // passed. A text that is not a full date gives no line and no error.
    void optionExpiryCountsWholeDaysFromToday_data()
    {
        QTest::addColumn<QString>("expiry");
        QTest::addColumn<QString>("line");
        QTest::newRow("tomorrow") << "2025-03-05"
                                  << "1 day to expiry from today (display-only).";
        QTest::newRow("today") << "2025-03-04"
                               << "0 days to expiry from today (display-only).";
        QTest::newRow("yesterday") << "2025-03-03"
                                   << "Expiry was 1 day ago (display-only).";
        QTest::newRow("unreadable") << "2025-13"
                                    << "";
    }

    void optionExpiryCountsWholeDaysFromToday()
    {
        QFETCH(QString, expiry);
        QFETCH(QString, line);
        TestApp t;
        t.start({}, journalWith(10000), true);
        Form form(t);
        form.choose("instrumentInput", QStringLiteral("OPTION"));
        // The expiry field belongs to the options box, which has to be showing before the field
        // can be found and typed into.
        QVERIFY(visibleWidget(form.screen, QStringLiteral("optionsBox")));
        form.type("optionExpiryInput", expiry);
        QCOMPARE(form.text("daysToExpiry"), line);
    }

    void optionExpiryIsPickedFromACalendarOrLeftEmpty()
    {
        TestApp t;
        t.start({}, journalWith(10000), true);
        Form form(t);
        form.choose("instrumentInput", QStringLiteral("OPTION"));
        auto* expiry = visibleChild<ui::DateInput>(form.screen, QStringLiteral("optionExpiryInput"));
        QVERIFY(expiry);
        // An expiry that was not filled in is stored as an empty string; today's date is not put
        // in its place.
        QCOMPARE(form.screen->values().optionExpiry, std::string());

        // The calendar opens from the field's own button; Enter on a day writes it as the form
        // stores it.
        auto* open = expiry->findChild<QAction*>(QStringLiteral("openCalendar"));
        QVERIFY(open);
        open->trigger();
        QVERIFY(expiry->calendarOpen());
        expiry->calendar()->setSelectedDate(QDate(2025, 3, 11));
        // The key has to go to the table view inside QCalendarWidget, which handles the keyboard
        // for the day grid. setSelectedDate only moves the selection; Enter is what picks the day
        // and closes the calendar.
        auto* days = expiry->calendar()->findChild<QTableView*>();
        QVERIFY(days);
        QTest::keyClick(days, Qt::Key_Return);
        settle();
        QVERIFY(!expiry->calendarOpen());
        QCOMPARE(expiry->text(), QStringLiteral("2025-03-11"));
        QCOMPARE(form.screen->values().optionExpiry, std::string("2025-03-11"));
        // From 4 March to 11 March is 7 days. The line follows a date picked from the calendar
        // just as it follows a typed one.
        QCOMPARE(form.text("daysToExpiry"), QStringLiteral("7 days to expiry from today (display-only)."));

        // Reopened, it starts at the date in the field; emptied, the form holds no expiry again.
        open->trigger();
        QCOMPARE(expiry->calendar()->selectedDate(), QDate(2025, 3, 11));
        QTest::keyClick(days, Qt::Key_Escape);
        settle();
        QVERIFY(!expiry->calendarOpen());
        // Clearing is done by hand with select-all and Backspace, since Form::type sends nothing
        // for an empty text.
        expiry->setFocus();
        expiry->selectAll();
        QTest::keyClick(expiry, Qt::Key_Backspace);
        settle();
        QCOMPARE(expiry->text(), QString());
        QCOMPARE(form.screen->values().optionExpiry, std::string());
        QCOMPARE(form.text("daysToExpiry"), QString());
    }

    // Risk and cap are compared in whole cents. The cap is 1% of 10,000 = 10,000 cents; 100.006
    // rounds to 10,001 cents and is refused, while 100.004 rounds to 10,000 and passes.
    void lockModeRefusesRiskAboveTheCapToTheCent()
    {
        TestApp t;
        t.start(
            {},
            journalWith(10000,
                        [](Journal& j) { j.settings = applyDisciplinePreset(j.settings, RiskMode::Lock); }),
            true);
        Form form(t);
        form.fillStock(QStringLiteral("100.006")); // risk 100.006 against a cap of 100.00
        // The confirmations are ticked beforehand, so that the risk is what the gate has left to
        // object to.
        for (const char* box :
             {"confirmMatchesPlaybook", "confirmStopPlaced", "confirmNotRevenge", "confirmAcceptLoss"}) {
            form.tick(box);
        }
        // A copy taken before submitting. Comparing it with the form's values afterwards shows
        // that the refusal changed nothing, ticks included.
        const LogTradeValues before = form.screen->values();
        form.pressEnter();
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Risk check failed"));
        QCOMPARE(dialog->property("tone").toString(), QStringLiteral("destructive"));
        // The percentage is rounded for display, so a trade refused for a fraction of a cent reads
        // as 1.00% against a rule of 1.0%.
        QCOMPARE(dialogMessage(dialog),
                 QStringLiteral("Planned risk is 1.00% of account. Your max risk rule is 1.0%."));
        answer(t.host(), "dialogButton");
        QVERIFY(form.screen->values() == before);
        QVERIFY(t.root().journal()->trades.empty());

        // Just the size is typed again. The other fields and the four ticks must have survived the
        // refusal for this second attempt to go through.
        form.type("sizeInput", QStringLiteral("100.004")); // 10000 cents, like the cap
        form.pressEnter();
        QCOMPARE(openDialogCount(t.host()), 0);
        const auto& trades = t.root().journal()->trades;
        QCOMPARE(trades.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(trades.front()->symbol), QStringLiteral("ABC"));
        // Rounding to cents serves the comparison alone; the trade keeps the unrounded risk.
        QCOMPARE(trades.front()->plannedRisk, 100.004);
        // A trade without an exit price is an open one, which is what the form should produce
        // here.
        QVERIFY(!trades.front()->exitPrice);
        QVERIFY(t.root().state().screen == Screen::Trades);
    }

    // The protocol cap is 0.5% of 10,000 = 50. A risk of 80 lies between that and the ordinary 1%
    // cap of 100, so the refusal can come only from the protocol.
    void theRecoveryProtocolCapsRiskAtItsOwnPercentage()
    {
        TestApp t;
        t.start({}, journalWith(10000), true);
        // Switched on before the form is opened, so the form already shows the protocol's cap when
        // it is first read.
        t.root().activateRecoveryMode();
        Form form(t);
        form.fillStock(QStringLiteral("80")); // risk 80 = 0.8 %
        QCOMPARE(form.tile("tilePlanMaxRisk"), QStringLiteral("$50.00"));
        auto* tile = visibleWidget(form.screen, QStringLiteral("tilePlanMaxRisk"));
        // The caption has no name of its own here and is taken by position as the tile's third
        // label. A label added ahead of it in the tile would break this line.
        QCOMPARE(tile->findChildren<QLabel*>().value(2)->text(), QStringLiteral("0.5% protocol cap"));
        const LogTradeValues before = form.screen->values();
        form.pressEnter();
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Risk Protocol active"));
        QCOMPARE(dialogMessage(dialog),
                 QStringLiteral("This trade risks 0.80% of account. Current cap is 0.5%."));
        answer(t.host(), "dialogButton");
        QVERIFY(form.screen->values() == before);
        QVERIFY(t.root().journal()->trades.empty());
    }

    // The trade itself is harmless: it risks 50 under a cap of 100, with an R:R of 3. What stops
    // it is the account, where a loss of 600 an hour before the start exceeds the daily limit of
    // 500.
    void aStopStatusRefusesWhateverTheSettings()
    {
        TestApp t;
        Journal journal = journalWith(10000, [](Journal& j) { j.account.maxDailyLoss = 500.0; });
        // Copied out before the journal is moved into withTrade, because the contents of a
        // moved-from journal cannot be relied on.
        const std::string account = journal.activeAccountId;
        journal =
            withTrade(std::move(journal), closedTrade("trade_00000000-0000-4000-8000-0000000000a1", account,
                                                      -600, defaultStart() - std::chrono::hours(1)));
        t.start({}, journal, true);
        // Confirms that the prepared loss really leads to the Stop status, so a failure further
        // down points at the gate and not at the fixture.
        QVERIFY(t.root().derived().status.safeToTrade == SafeToTrade::Stop);
        Form form(t);
        form.fillStock(QStringLiteral("50"));
        form.pressEnter();
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Daily loss limit reached"));
        QCOMPARE(dialog->property("tone").toString(), QStringLiteral("destructive"));
        QCOMPARE(dialogMessage(dialog),
                 QStringLiteral("Trading is paused. Daily or total loss limit reached.\n\n"
                                "This resets automatically at your next daily reset."));
        answer(t.host(), "dialogButton");
        // The one trade is the prepared loss; the refused trade was not added.
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{1});
    }

    // Under the default settings a broken rule leads to a question and not to a refusal. Risk and
    // reward are both 1 per share, so R:R is 1, below the minimum of 2.
    void aWarnedViolationLogsOnlyOnLogAnyway()
    {
        TestApp t;
        t.start({}, journalWith(10000), true);
        Form form(t);
        form.fillStock(QStringLiteral("50"), QStringLiteral("11")); // R:R 1 against a minimum of 2
        // Folded away on purpose: choosing Review Trade has to bring the calculator back, which
        // could not be seen if it were open already.
        click(visibleButton(form.screen, QStringLiteral("calculatorToggle")));
        QVERIFY(!visibleWidget(form.screen, QStringLiteral("calculatorBody")));
        const LogTradeValues before = form.screen->values();

        form.pressEnter();
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Rule violation detected"));
        QCOMPARE(visibleButton(dialog, QStringLiteral("dialogConfirm"))->text(),
                 QStringLiteral("Log Anyway"));
        QCOMPARE(visibleButton(dialog, QStringLiteral("dialogCancel"))->text(),
                 QStringLiteral("Review Trade"));
        answer(t.host(), "dialogCancel");
        QVERIFY(t.root().journal()->trades.empty());
        QVERIFY(form.screen->values() == before);
        QVERIFY(visibleWidget(form.screen, QStringLiteral("calculatorBody"))); // opened again

        form.pressEnter();
        // The key goes to whichever widget has the focus, so the trade is logged only if the
        // dialog has put the focus where Return confirms.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the default answer: Log Anyway
        settle();
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{1});
        QVERIFY(t.root().state().screen == Screen::Trades);
    }

    // The form lacks a stop, a target and a size, and the account is in a blocking cooldown. The
    // guard has to answer first, so the trader is not asked to complete a trade that would be
    // refused anyway.
    void theBehaviorGuardSpeaksBeforeCompleteness()
    {
        TestApp t;
        // The loss is five minutes old when the app starts, recent enough for the cooldown set
        // below to be still running.
        const Instant lossAt = defaultStart() - std::chrono::minutes(5);
        Journal journal = journalWith(10000, [](Journal& j) {
            BehaviorRules rules;
            rules.cooldownAfterLoss = CooldownAfterLossRule{true, "block", 15.0, {}};
            j.account.behaviorRules = rules;
        });
        journal = withTrade(std::move(journal), closedTrade("trade_00000000-0000-4000-8000-0000000000b2",
                                                            journal.activeAccountId, -100, lossAt));
        t.start({}, journal, true);
        Form form(t);
        form.type("symbolInput", QStringLiteral("ES"));
        form.type("entryInput", QStringLiteral("5000")); // no stop, no target, no size
        form.pressEnter();
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Behavior Guard active"));
        // Only the closing sentence is compared; the text before it is left open.
        QVERIFY(
            dialogMessage(dialog).endsWith(QStringLiteral("\n\nBased on your Active Discipline settings.")));
        answer(t.host(), "dialogButton");
        // Dismissing the guard ends the attempt: no second dialog about the missing fields may
        // follow.
        QCOMPARE(openDialogCount(t.host()), 0);
    }

    // With the box ticked, logging clears the symbol and the prices but stays on the form and
    // keeps the instrument. Without it the root moves on to the Trades screen, as the lock mode
    // test shows.
    void stayingLogsAnotherWithTheContextKept()
    {
        TestApp t;
        t.start({}, journalWith(10000), true);
        Form form(t);
        form.fillStock(QStringLiteral("50"));
        form.tick("logAnotherBox");
        form.pressEnter();
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{1});
        QVERIFY(t.root().state().screen == Screen::New);
        QCOMPARE(toastText(t.host()), QStringLiteral("Trade logged. Ready for the next one."));
        QCOMPARE(form.field("symbolInput")->text(), QString());
        QCOMPARE(form.field("entryInput")->text(), QString());
        QVERIFY(form.screen->values().instrumentProfile == InstrumentProfile::Stock);
    }

    // While the form is open the picture is held as a data URL. Logging writes it to a file named
    // after the trade's id, and the trade keeps the file name in place of the URL.
    void aPickedScreenshotIsCheckedAndALoggedJpegBecomesAFile()
    {
        TestApp t;
        t.start({}, journalWith(10000), true);
        Form form(t);
        QPushButton* attach = visibleButton(form.screen, QStringLiteral("attachScreenshotButton"));

        t.desktop.nextChosenFile = ChosenFile{"notes.txt", Bytes(10, 'x')};
        click(attach);
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Unsupported file type"));
        answer(t.host(), "dialogButton");
        // One byte over the limit of 2 x 1024 x 1024 = 2,097,152 bytes. The file edge.png below
        // has exactly that size and is accepted, so the limit is inclusive.
        t.desktop.nextChosenFile = ChosenFile{"big.png", Bytes(2 * 1024 * 1024 + 1, 'x')};
        click(attach);
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Image too large"));
        answer(t.host(), "dialogButton");
        QVERIFY(form.screen->values().screenshotUrl.empty());
        // The name and the listed size of 1000 bytes are both acceptable, so this pick gets past
        // those checks and fails at the reading itself.
        ChosenFile locked{"locked.png", {}};
        locked.unreadable = true;
        locked.listedSize = 1000;
        t.desktop.nextChosenFile = locked;
        click(attach);
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Could not read file"));
        answer(t.host(), "dialogButton");
        QVERIFY(form.screen->values().screenshotUrl.empty());
        // The bytes are not a real PNG and are still accepted: picking checks the type by name and
        // the size, and does not decode the image.
        t.desktop.nextChosenFile = ChosenFile{"edge.png", Bytes(2 * 1024 * 1024, 'x')};
        click(attach);
        QCOMPARE(openDialogCount(t.host()), 0);
        QCOMPARE(form.text("screenshotName"), QStringLiteral("edge.png"));

        // A real JPEG is encoded in memory, so the test needs no image file and can compare the
        // stored bytes with a known source.
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "JPG"));
        const Bytes jpeg(encoded.begin(), encoded.end());
        // The capital extension is accepted like a small one, and this pick replaces edge.png.
        t.desktop.nextChosenFile = ChosenFile{"Chart.JPG", jpeg};
        click(attach);
        QVERIFY(QString::fromStdString(form.screen->values().screenshotUrl)
                    .startsWith("data:image/jpeg;base64,"));
        form.fillStock(QStringLiteral("50"));
        form.pressEnter();
        settle();
        // The trade's extension is a lower-case .jpg, whatever the spelling of the picked name.
        const TradePtr trade = t.root().journal()->trades.front();
        QCOMPARE(QString::fromStdString(trade->screenshotFile.value_or("")),
                 QString::fromStdString(trade->id) + QStringLiteral(".jpg"));
        QVERIFY(trade->screenshotUrl.empty());
        QFile file(QString::fromStdString(t.app().store().status().folderPath) +
                   QStringLiteral("/screenshots/") + QString::fromStdString(*trade->screenshotFile));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so the image must be stored as it was picked, without
        // being encoded again.
        QCOMPARE(file.readAll(), QByteArray(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    }

    // The journal starts with 20 templates, which is the limit. Saving under a name that is
    // already taken still works, because it replaces a template; a new name is refused.
    void templatesReplaceByNameAndStopAtTwenty()
    {
        TestApp t;
        t.start({},
                journalWith(10000,
                            [](Journal& j) {
                                std::vector<TradeTemplate> templates;
                                for (int i = 1; i <= 20; ++i) {
                                    TradeTemplate tpl;
                                    tpl.id = "tpl_" + std::to_string(i);
                                    tpl.name = "T" + std::to_string(i);
                                    templates.push_back(tpl);
                                }
                                templates.front().symbol = "ES";
                                templates.front().setup = "Old Setup"; // no longer in the plan
                                j.tradeTemplates = templates;
                            }),
                true);
        Form form(t);
        // findChild returns the first match, which is the button of T1, the template given a
        // symbol and a setup above.
        click(form.screen->findChild<QPushButton*>(QStringLiteral("applyTemplateButton"))); // the first
        QCOMPARE(toastText(t.host()), QStringLiteral("Template \"T1\" applied."));
        QCOMPARE(form.field("symbolInput")->text(), QStringLiteral("ES"));
        QStringList chips;
        // The search also returns chips that are not showing, so those are skipped. The setup that
        // is not in the plan is expected after the plan's own two, so that applying the template
        // loses nothing.
        for (QPushButton* chip : form.screen->findChildren<QPushButton*>(QStringLiteral("setupChip"))) {
            if (chip->isVisible()) {
                chips << chip->text();
            }
        }
        QCOMPARE(chips, QStringList({"Liquidity Sweep", "Breakout Retest", "Old Setup"}));

        // The name is trimmed and matched without regard to case, so this replaces T5. The count
        // stays at 20, and the replacement moves to the end of the list under its new spelling.
        form.type("templateNameInput", QStringLiteral("  t5 "));
        click(visibleButton(form.screen, QStringLiteral("saveTemplateButton")));
        const auto& saved = *t.root().journal()->tradeTemplates;
        QCOMPARE(saved.size(), std::size_t{20});
        QCOMPARE(QString::fromStdString(saved.back().name), QStringLiteral("t5"));
        // The form still holds the symbol that T1 filled in, and that is what gets saved under t5.
        QCOMPARE(QString::fromStdString(saved.back().symbol), QStringLiteral("ES"));
        QCOMPARE(toastText(t.host()), QStringLiteral("Template \"t5\" saved."));
        QCOMPARE(form.field("templateNameInput")->text(), QString());

        form.type("templateNameInput", QStringLiteral("A new one"));
        QTest::keyClick(form.field("templateNameInput"), Qt::Key_Return);
        settle();
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Template limit"));
        answer(t.host(), "dialogButton");
        // Read from the root again and not through `saved`, which refers into the journal as it
        // was at the earlier save.
        QCOMPARE(t.root().journal()->tradeTemplates->size(), std::size_t{20});
        // The refused name stays in the box, so the trader can delete a template and try again
        // without retyping it.
        QCOMPARE(form.field("templateNameInput")->text(), QStringLiteral("A new one"));
        QVERIFY(t.root().journal()->trades.empty()); // Enter in the name box saves, never logs
    }

    void duplicatePreviousCopiesTheContextOnly()
    {
        TestApp t;
        Journal journal = journalWith(10000);
        // The journal holds its trades as pointers to const, so the trade is copied out, edited,
        // and wrapped in a new pointer before it is added.
        Trade previous = *closedTrade("trade_00000000-0000-4000-8000-0000000000c3", journal.activeAccountId,
                                      250, defaultStart() - std::chrono::hours(3));
        previous.symbol = "MNQ";
        previous.instrumentProfile = InstrumentProfile::Futures;
        previous.positionMode = PositionMode::Contract;
        previous.direction = Direction::Short;
        previous.strategy = "Breakout Retest";
        previous.session = "NEW_YORK_AM";
        previous.positionInput = 3;
        journal = withTrade(std::move(journal), std::make_shared<const Trade>(previous));
        t.start({}, journal, true);
        Form form(t);
        // A price typed beforehand shows that duplicating also clears the entry, and does not
        // merely refrain from copying it.
        form.type("entryInput", QStringLiteral("123"));
        click(visibleButton(form.screen, QStringLiteral("duplicatePreviousButton")));
        const LogTradeValues& v = form.screen->values();
        QCOMPARE(QString::fromStdString(v.symbol), QStringLiteral("MNQ"));
        QVERIFY(v.instrumentProfile == InstrumentProfile::Futures && v.direction == Direction::Short);
        // The stored trade names its setup in `strategy`; the form takes it over as a list with
        // one entry.
        QCOMPARE(v.setups, std::vector<std::string>{"Breakout Retest"});
        QCOMPARE(QString::fromStdString(v.session), QStringLiteral("NEW_YORK_AM"));
        QCOMPARE(form.field("sizeInput")->text(), QStringLiteral("3"));
        QCOMPARE(form.field("entryInput")->text(), QString());
    }

    void aFailedSaveKeepsEverythingInPlace()
    {
        TestApp t;
        // The page limit keeps the store small enough to be filled quickly.
        t.start(LocalStoreOptions{.maxPageCount = 80}, journalWith(10000), true);
        // Fills the store with ever smaller values. When one size no longer fits, the break leaves
        // the inner loop and the next smaller size takes up what room remains, down to single
        // bytes. The bound of 100000 keeps the loop from running on if writes go on succeeding.
        for (std::size_t size : {16000u, 1000u, 100u, 10u, 1u}) {
            for (int i = 0; i < 100000; ++i) {
                const LocalWrite w = t.app().local().set(
                    "filler_" + std::to_string(size) + "_" + std::to_string(i), std::string(size, 'x'));
                if (!w.ok) {
                    break;
                }
            }
        }
        Form form(t);
        form.fillStock(QStringLiteral("50"));
        form.tick("logAnotherBox");
        // Notes over several database pages: the store has no room for them.
        visibleChild<QPlainTextEdit>(form.screen, QStringLiteral("notesInput"))
            ->setPlainText(QStringLiteral("Waited for the retest. ").repeated(9000));
        // Taken after the notes are set: 23 characters x 9000 = 207,000 characters must still be
        // in the form after the failure.
        const LogTradeValues before = form.screen->values();
        form.pressEnter();
        QCOMPARE(dialogTitle(topDialog(t.host())), QStringLiteral("Storage full"));
        // The journal in memory must not run ahead of the store: a trade that could not be saved
        // is not shown as logged. Even with the log-another box ticked, the form is not reset and
        // no success message appears.
        QVERIFY(t.root().journal()->trades.empty());
        QVERIFY(t.root().state().screen == Screen::New);
        QVERIFY(form.screen->values() == before);
        QCOMPARE(toastText(t.host()), QString());
    }

    // The same cooldown in "warn" mode asks and lets the trader go on, whereas a rule in "block"
    // mode refuses. Both halves run in one app, so the second builds on the journal the first
    // leaves behind.
    void aWarningGuardAsksAndABlockingOneOpensTheReview()
    {
        TestApp t;
        const Instant lossAt = defaultStart() - std::chrono::minutes(5);
        Journal journal = journalWith(10000, [](Journal& j) {
            BehaviorRules rules;
            rules.cooldownAfterLoss = CooldownAfterLossRule{true, "warn", 15.0, {}};
            j.account.behaviorRules = rules;
        });
        journal = withTrade(std::move(journal), closedTrade("trade_00000000-0000-4000-8000-0000000000d4",
                                                            journal.activeAccountId, -100, lossAt));
        t.start({}, journal, true);
        Form form(t);
        form.fillStock(QStringLiteral("50"));
        form.pressEnter();
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Behavior Guard heads-up"));
        QVERIFY(dialogMessage(dialog).endsWith(
            QStringLiteral("\n\nBased on your Active Discipline settings. Log this trade anyway?")));
        QCOMPARE(visibleButton(dialog, QStringLiteral("dialogCancel"))->text(), QStringLiteral("Hold Off"));
        answer(t.host(), "dialogCancel");
        // The prepared loss is the one trade counted here; logging anyway brings the count to 2.
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{1});
        form.pressEnter();
        answer(t.host(), "dialogConfirm"); // Log Anyway
        QCOMPARE(t.root().journal()->trades.size(), std::size_t{2});

        // A blocking rule that wants a review: the review prompt follows the alert.
        Journal blocking = *t.root().journal();
        RequireReviewAfterLargeLossRule large;
        large.enabled = true;
        large.mode = "block";
        // The prepared loss of 100 is above this threshold of 50, so the review rule applies at
        // once. The warning cooldown is still set, and the blocking rule has to win over it.
        large.thresholdAmount = 50.0;
        blocking.account.behaviorRules->requireReviewAfterLargeLoss = large;
        QVERIFY(t.root().commit(syncActiveAccount(std::move(blocking), defaultStart())));
        // The trade logged above left the form for the Trades screen, so the form must be shown
        // again before it can be filled.
        t.root().setScreen(Screen::New);
        settle();
        form.fillStock(QStringLiteral("50"));
        form.pressEnter();
        dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Behavior Guard active"));
        QVERIFY(dialogMessage(dialog).endsWith(
            QStringLiteral("Based on your Active Discipline settings. Complete your review to continue.")));
        // The prompt must wait until the alert is answered, so it is checked both before and after
        // the click.
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("reviewPrompt")));
        answer(t.host(), "dialogButton");
        QVERIFY(visibleWidget(t.host(), QStringLiteral("reviewPrompt")));
    }

    // The clock stands at 15:00 UTC, and New York is five hours behind on 4 March, so the form
    // shows 10:00 and the trade stores 15:00Z. As initTestCase sets the process zone to UTC, the
    // 10:00 can come only from the journal's setting.
    void openedAtIsTheTradingZonesWallClock()
    {
        TestApp t;
        t.start({}, journalWith(10000, [](Journal& j) { j.settings.tradingTimezone = "America/New_York"; }),
                true);
        Form form(t);
        QCOMPARE(QString::fromStdString(form.screen->values().openedAt), QStringLiteral("2025-03-04T10:00"));
        form.fillStock(QStringLiteral("50"));
        // Replaces the symbol from fillStock. The spaces around it and the small letters must both
        // be gone in the stored trade.
        form.type("symbolInput", QStringLiteral("  abc "));
        form.pressEnter();
        const TradePtr trade = t.root().journal()->trades.front();
        QCOMPARE(QString::fromStdString(trade->openedAt), QStringLiteral("2025-03-04T15:00:00.000Z"));
        QCOMPARE(QString::fromStdString(trade->symbol), QStringLiteral("ABC"));
    }

    // The checklist belongs to the playbook whose name matches the primary setup, which is the
    // first one chosen. Ticks made for one playbook mean nothing for another, so they are dropped
    // when the primary changes.
    void changingThePrimarySetupClearsTheSetupChecklist()
    {
        TestApp t;
        t.start({},
                journalWith(10000,
                            [](Journal& j) {
                                Playbook playbook;
                                playbook.id = "pb_1";
                                playbook.name = "Breakout Retest";
                                playbook.checklistItems = {"Level marked", "Volume confirms"};
                                j.playbooks = std::vector<Playbook>{playbook};
                            }),
                true);
        Form form(t);
        // Clicks the visible chip for a setup, which selects it or, if it is already selected,
        // takes it out. The click is followed by a return, so the loop does not go on over the
        // list of chips gathered before it. QFAIL leaves this lambda, not the test.
        auto chip = [&](const QString& setup) {
            for (QPushButton* c : form.screen->findChildren<QPushButton*>(QStringLiteral("setupChip"))) {
                if (c->isVisible() && c->property("setupChip").toString() == setup) {
                    click(c);
                    return;
                }
            }
            QFAIL("no chip");
        };
        chip(QStringLiteral("Breakout Retest"));
        QVERIFY(visibleWidget(form.screen, QStringLiteral("playbookBox")));
        visibleChild<QCheckBox>(form.screen, QStringLiteral("setupChecklistItem"))->click(); // the last item
        chip(QStringLiteral("Liquidity Sweep")); // a second setup: the primary stays
        QCOMPARE(form.screen->values().setupChecklistTicks.size(), std::size_t{1});
        form.fillStock(QStringLiteral("50"));
        form.tick("logAnotherBox");
        form.pressEnter();
        const auto& entries = *t.root().journal()->trades.front()->setupChecklist;
        // The trade records both items of the checklist with their state, not just the ticked one.
        QCOMPARE(entries.size(), std::size_t{2});
        QVERIFY(!entries[0].checked && entries[1].checked);
        QVERIFY(form.screen->values().setupChecklistTicks.empty()); // the reset for the next trade

        // The setups outlive the reset, so the checklist is still on screen and can be ticked
        // again.
        visibleChild<QCheckBox>(form.screen, QStringLiteral("setupChecklistItem"))->click();
        QCOMPARE(form.screen->values().setupChecklistTicks.size(), std::size_t{1});
        // Breakout Retest is already chosen, so this click removes it. The setup now in first
        // place has no playbook, and the checklist gives way to the notice that there is none.
        chip(QStringLiteral("Breakout Retest")); // Liquidity Sweep becomes the primary
        QVERIFY(form.screen->values().setupChecklistTicks.empty());
        QVERIFY(visibleWidget(form.screen, QStringLiteral("noPlaybook")));
    }

    // The Trade Log checks the figures and asks; the root closes through the trade builder.
    void quickCloseOfALoggedTrade()
    {
        TestApp t;
        t.start({}, journalWith(10000), true);
        Form form(t);
        form.fillStock(QStringLiteral("50"));
        form.type("feesInput", QStringLiteral("4.5"));
        form.pressEnter();
        // Copied as a string, because closing the trade puts a new trade object in the journal in
        // place of this one.
        const std::string id = t.root().journal()->trades.front()->id;
        QWidget* host = t.host();
        t.root().setScreen(Screen::Trades);
        settle();
        auto* page = static_cast<TradeLogScreen*>(t.app().window().frame()->screenWidget(Screen::Trades));
        // `whenAsked` answers the question that the click opens (it runs in the question's own loop).
        const auto quickClose = [&](const QString& exit, const QString& fees,
                                    const std::function<void()>& whenAsked = {}) {
            page->activeTab()->openQuickClose(id);
            settle();
            QTest::keyClicks(visibleChild<QLineEdit>(host, QStringLiteral("quickCloseExit")), exit);
            QTest::keyClicks(visibleChild<QLineEdit>(host, QStringLiteral("quickCloseFees")), fees);
            if (whenAsked) {
                // Scheduled before the click, because the click does not return until the question
                // is answered. The callback then runs inside the question's event loop.
                QTimer::singleShot(0, whenAsked);
            }
            click(visibleButton(host, QStringLiteral("quickCloseConfirm")));
        };

        // With no exit price the page refuses at once and does not reach the question, so no
        // callback is needed.
        quickClose(QString(), QString());
        QCOMPARE(dialogTitle(topDialog(host)), QStringLiteral("Exit price required"));
        answer(host, "dialogButton");
        QVERIFY(t.root().journal()->trades.front()->isOpen());

        QString asked;
        // A blank fee box keeps the trade's fees.
        quickClose(QStringLiteral("12.5"), QString(), [&] {
            asked = dialogMessage(topDialog(host));
            answer(host, "dialogConfirm");
        });
        QCOMPARE(asked,
                 QStringLiteral("Close this LONG trade at 12.5? Uses the same close logic as the trade "
                                "detail view."));
        const TradePtr closed = t.root().journal()->trades.front();
        QCOMPARE(closed->exitPrice, std::optional<double>(12.5));
        // (12.5 - 10) x 50 shares = 125. The fees of 4.5 are kept beside this figure and not taken
        // off it.
        QCOMPARE(closed->pnl, std::optional<double>(125));
        QCOMPARE(closed->fees, std::optional<double>(4.5));
        QCOMPARE(toastText(host), QStringLiteral("ABC closed."));

        // Closed again while the question is open: nothing happens and nothing is said.
        Journal reopened = *t.root().journal();
        // The trade is opened again by clearing its exit price, closing time and result on a copy.
        // `closed` itself is left as it was and serves below as the version closed elsewhere.
        Trade active = *closed;
        active.exitPrice.reset();
        active.closedAt.reset();
        active.pnl.reset();
        reopened.trades.front() = std::make_shared<const Trade>(active);
        QVERIFY(t.root().commit(reopened));
        settle();
        const TradePtr closedElsewhere = closed;
        // The question opens on an open trade, but the callback puts the closed one back before it
        // confirms. The page must therefore look at the trade again after the answer; the exit
        // staying at 12.5 and not 13 shows that it does.
        quickClose(QStringLiteral("13"), QStringLiteral("0"), [&] {
            Journal meanwhile = *t.root().journal();
            meanwhile.trades.front() = closedElsewhere;
            QVERIFY(t.root().commit(meanwhile));
            answer(host, "dialogConfirm");
        });
        QCOMPARE(openDialogCount(host), 0);
        QCOMPARE(t.root().journal()->trades.front()->exitPrice, std::optional<double>(12.5));
        // The root's close refuses the same without asking anything.
        QVERIFY(!t.root().closeTrade(id, 13, 0.0));
        QVERIFY(!t.root().closeTrade("no such trade", 13, std::nullopt));
        QCOMPARE(openDialogCount(host), 0);
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because a Q_OBJECT class is defined in this .cpp file and not in a header.
QTEST_MAIN(LogTrade)
#include "test_log_trade.moc"
