// The trading day rolls over by itself: a timer set for the next reset plus 1.5 s, re-armed when
// the reset schedule changes, and a refresh when the window is shown again.

#include "app/app_root.h"
#include "model/journal_ops.h"
#include "app/main_window.h"
#include "ui/support/test_app.h"

#include <QTest>

#include <cstdlib>

using namespace qm;
using namespace qm::test;
using namespace std::chrono_literals;

namespace {
// 16:58 in New York (winter time), two minutes before the 5 PM reset.
const Instant kBeforeReset = *parseIso("2025-03-04T21:58:00.000Z");
const Instant kReset = *parseIso("2025-03-04T22:00:00.000Z");
} // namespace

class Rollover : public QObject
{
    Q_OBJECT

private:
    static Journal lossToday(Instant now)
    {
        Journal journal = setUpJournal(now, 50000);
        journal.account.maxDailyLoss = 1000;
        journal.account.maxDailyLossUnit = LossUnit::Usd;
        journal = syncActiveAccount(std::move(journal), now);
        TradePtr loss =
            closedTrade("trade_00000000-0000-4000-8000-000000000001", journal.activeAccountId, -300, now - 30min);
        return withTrade(std::move(journal), std::move(loss));
    }
    QByteArray oldTz_;

private slots:
    void initTestCase()
    {
        oldTz_ = qgetenv("TZ");
        qputenv("TZ", "UTC");
        tzset();
    }
    void cleanupTestCase()
    {
        if (oldTz_.isNull()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", oldTz_);
        }
        tzset();
    }

    void theNewDayArrivesAboutOneAndAHalfSecondsAfterTheReset()
    {
        TestApp t(kBeforeReset);
        t.start({}, lossToday(kBeforeReset), true);
        const std::string firstDay = t.root().state().tradingDayKey;
        QCOMPARE(t.root().derived().status.dailyLossRemaining.value_or(-1), 700.0);

        t.scheduler.advance(kReset - kBeforeReset + 1s); // 1 s after the reset: not yet
        QCOMPARE(t.root().state().tradingDayKey, firstDay);
        QCOMPARE(t.root().derived().status.dailyLossRemaining.value_or(-1), 700.0);

        t.scheduler.advance(600ms); // 1.6 s after the reset, without any input
        QVERIFY(t.root().state().tradingDayKey != firstDay);
        QCOMPARE(t.root().derived().status.dailyLossRemaining.value_or(-1), 1000.0);
        QCOMPARE(t.root().derived().status.todayPnl, 0.0);
    }

    void changingTheScheduleRecomputesAtOnceAndWaitsForTheNewReset()
    {
        TestApp t(kBeforeReset);
        t.start({}, lossToday(kBeforeReset), true);
        Journal next = *t.root().journal();
        next.settings.dailyResetSchedule = DailyResetSchedule::LocalMidnight;
        QVERIFY(t.root().commit(std::move(next)));
        QCOMPARE(QString::fromStdString(t.root().state().tradingDayKey), QStringLiteral("2025-03-04"));

        // The old 5 PM wait was dropped: the reset passes and the day stays.
        t.scheduler.advance(kReset - kBeforeReset + 2s);
        QCOMPARE(QString::fromStdString(t.root().state().tradingDayKey), QStringLiteral("2025-03-04"));
        QCOMPARE(t.root().derived().status.dailyLossRemaining.value_or(-1), 700.0);

        t.scheduler.advance(*parseIso("2025-03-05T00:00:01.600Z") - t.clock.now());
        QCOMPARE(QString::fromStdString(t.root().state().tradingDayKey), QStringLiteral("2025-03-05"));
        QCOMPARE(t.root().derived().status.dailyLossRemaining.value_or(-1), 1000.0);
    }

    void showingTheWindowAgainCatchesUpAfterSleep()
    {
        TestApp t(kBeforeReset);
        t.start({}, lossToday(kBeforeReset), true);
        const std::string firstDay = t.root().state().tradingDayKey;
        // Asleep: the clock moves on, no timer runs.
        t.clock.set(kReset + 3h);
        MainWindow& window = t.app().window();
        window.hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(t.root().state().tradingDayKey != firstDay);
        QCOMPARE(t.root().derived().status.dailyLossRemaining.value_or(-1), 1000.0);
    }
};

QTEST_MAIN(Rollover)
#include "test_rollover.moc"
