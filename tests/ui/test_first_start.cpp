// First start: the disclaimer, then the initial account setup, then the dashboard.

#include "app/app_frame.h"
#include "app/app_root.h"
#include "app/main_window.h"
#include "model/journal_ops.h"
#include "store/sample_data.h"
#include "ui/support/test_app.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qm;
using namespace qm::test;

// Runs the application from its first start and follows the trader's path through the overlays.
// Each test builds its own TestApp, starts it, fills fields and clicks buttons found by object
// name, then reads the result from the root's journal and state or from the local store. The first
// test starts with nothing stored and so passes the disclaimer; the others begin at the account
// setup and try one way out of it: refused capital, demo data or import. field() finds a visible
// line edit and type() replaces its text.
class FirstStart : public QObject
{
    Q_OBJECT

private:
    static QLineEdit* field(TestApp& t, const char* name)
    {
        return visibleChild<QLineEdit>(t.host(), QString::fromLatin1(name));
    }
    // Clears what the field was prefilled with before typing, because key clicks would otherwise
    // be added to the old text. An empty text sends no keys and leaves the field empty, which the
    // "empty" row below relies on. A failed QVERIFY returns from this helper only, so the calling
    // test still runs on.
    static void type(QLineEdit* edit, const QString& text)
    {
        QVERIFY(edit);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

private slots:
    void disclaimerThenSetupThenDashboard()
    {
        TestApp t;
        t.start();
        QVERIFY(visibleWidget(t.host(), QStringLiteral("disclaimerOverlay")));
        click(visibleButton(t.host(), QStringLiteral("acceptDisclaimer")));
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("disclaimerOverlay")));
        // get() gives a result around an optional, so a key that was never written compares as an
        // empty string here.
        QCOMPARE(QString::fromStdString(t.app().local().get("quellmark_disclaimer_ack_v1")->value_or("")),
                 QStringLiteral("yes"));

        QVERIFY(visibleWidget(t.host(), QStringLiteral("accountSetupOverlay")));
        // The capital is the field the trader lands in.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field(t, "setupCapital")));
        // The spaces around the name are deliberate: the saved name is compared without them
        // further down.
        type(field(t, "setupAccountName"), QStringLiteral("  Swing Account "));
        type(field(t, "setupCapital"), QStringLiteral("25000"));
        type(field(t, "setupMaxRisk"), QStringLiteral("0")); // 0 leaves the plan's value alone
        type(field(t, "setupMinRR"), QStringLiteral("3"));
        auto* currency = visibleChild<QComboBox>(t.host(), QStringLiteral("setupCurrency"));
        currency->setCurrentIndex(currency->findData(QStringLiteral("USDT")));
        click(visibleButton(t.host(), QStringLiteral("setupStartEmpty")));

        QVERIFY(!visibleWidget(t.host(), QStringLiteral("accountSetupOverlay")));
        QVERIFY(t.app().window().frame()->screenWidget(Screen::Dashboard)->isVisible());
        // Taken after the click that commits, because a commit puts another journal in place.
        // Nothing below commits, so the reference stays good to the end of the test.
        const Journal& j = *t.root().journal();
        QVERIFY(j.account.setupComplete);
        QCOMPARE(j.account.startingBalance, 25000.0);
        QCOMPARE(QString::fromStdString(j.account.name), QStringLiteral("Swing Account"));
        QCOMPARE(QString::fromStdString(j.account.currency), QStringLiteral("USDT"));
        QCOMPARE(j.accounts.front().startingBalance, 25000.0); // synced into the list by the commit
        // The 0 typed for the risk left the plan at 1.0, while the 3 typed for the ratio was
        // written to it.
        QCOMPARE(activePlan(j)->maxRiskPerTradePct, 1.0);
        QCOMPARE(activePlan(j)->minRiskRewardRatio, 3.0);
        // The daily loss guardrail (3 % prefilled) is also the account's own limit, so the day stops.
        QCOMPARE(j.account.maxDailyLoss, std::optional<double>(3.0));
        QVERIFY(j.account.maxDailyLossUnit == LossUnit::Percent);
        QCOMPARE(j.accounts.front().maxDailyLoss, std::optional<double>(3.0));
        QVERIFY(t.root().derived().status.dailyLossRemaining.has_value());
        for (const char* key : {"quellmark_account_setup_complete", "quellmark_onboarding_seen"}) {
            QCOMPARE(QString::fromStdString(t.app().local().get(key)->value_or("")), QStringLiteral("yes"));
        }
        // The same journal comes back from the local mirror.
        const auto mirror = t.app().local().readMirror();
        // Two separate conditions: the read succeeded, and there was a mirror to read. Both must
        // hold before the text is searched.
        QVERIFY(mirror.ok() && *mirror);
        QVERIFY((*mirror)->find("\"startingBalance\":25000") != std::string::npos);
    }

    void setupRefusesCapitalThatIsNotAboveZero_data()
    {
        QTest::addColumn<QString>("capital");
        QTest::newRow("empty") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("negative") << QStringLiteral("-5");
        QTest::newRow("text") << QStringLiteral("fifty");
    }

    void setupRefusesCapitalThatIsNotAboveZero()
    {
        QFETCH(QString, capital);
        TestApp t;
        // Without a journal, and with true as the last argument, the test begins at the setup
        // overlay and needs no disclaimer click.
        t.start({}, std::nullopt, true);
        const JournalPtr before = t.root().journal();
        type(field(t, "setupCapital"), capital);
        click(visibleButton(t.host(), QStringLiteral("setupStartEmpty")));
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Starting capital required"));
        QCOMPARE(dialog->property("tone").toString(), QStringLiteral("warning"));
        // Compares the pointers, not the contents, so even a commit that changed nothing would
        // fail here.
        QCOMPARE(t.root().journal(), before);
        click(visibleButton(dialog, QStringLiteral("dialogButton")));
        QVERIFY(visibleWidget(t.host(), QStringLiteral("accountSetupOverlay")));
    }

    // The answer is the object name of the dialog button to press, and sampleTrades is the number
    // of trades expected in the journal afterwards.
    void demoDataAsksAndCompletesEitherWay_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("sampleTrades");
        QTest::newRow("load") << QStringLiteral("dialogConfirm") << 2;
        QTest::newRow("cancel") << QStringLiteral("dialogCancel") << 0;
    }

    void demoDataAsksAndCompletesEitherWay()
    {
        QFETCH(QString, answer);
        QFETCH(int, sampleTrades);
        TestApp t;
        t.start({}, std::nullopt, true);
        type(field(t, "setupCapital"), QStringLiteral("10000"));
        click(visibleButton(t.host(), QStringLiteral("setupDemo")));
        QWidget* dialog = topDialog(t.host());
        QCOMPARE(dialogTitle(dialog), QStringLiteral("Load demo data?"));
        QCOMPARE(visibleButton(dialog, QStringLiteral("dialogConfirm"))->text(),
                 QStringLiteral("Load Demo Data"));
        // Either button finishes the setup. The answer decides only whether the sample trades come
        // with it.
        click(visibleButton(dialog, answer));
        const Journal& j = *t.root().journal();
        QVERIFY(j.account.setupComplete);
        QCOMPARE(static_cast<int>(j.trades.size()), sampleTrades);
        QCOMPARE(hasSampleTrades(j), sampleTrades > 0);
        QVERIFY(!visibleWidget(t.host(), QStringLiteral("accountSetupOverlay")));
    }

    void importPathOpensTheTradesScreenWithAnImportRequest()
    {
        TestApp t;
        t.start({}, std::nullopt, true);
        type(field(t, "setupCapital"), QStringLiteral("10000"));
        click(visibleButton(t.host(), QStringLiteral("setupImport")));
        QCOMPARE(t.root().state().screen, Screen::Trades);
        // The request is a number, not a flag; one press of the import button brings it to 1.
        QCOMPARE(t.root().state().importRequest, 1);
        QVERIFY(t.root().journal()->account.setupComplete);
    }
};

// Supplies main() with a QApplication and runs the private slots; a slot ending in _data fills the
// table for the test of the same name. The .moc include below is needed because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(FirstStart)
#include "test_first_start.moc"
