// The Trade Log's filters without a window: narrowing a small fixture, reading a stored value,
// saving under a name, and the month drill-down.

#include "screens/review/trade_log_filters.h"
#include "ui/support/trade_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qm;
using namespace qm::test;

Q_DECLARE_METATYPE(qm::TradeLogFilters)

namespace {

// A: a clean win; B: a loss with a broken rule and a tag, labelled only by its strategy;
// C: an open options trade; D: a loss off plan that needs review.
std::vector<TradePtr> fixture()
{
    return {
        makeTrade({.id = "A", .pnl = 200, .setup = "Breakout Retest", .closedAt = "2025-03-03T15:00:00.000Z"},
                  "acct"),
        makeTrade({.id = "B",
                   .pnl = -100,
                   .strategy = " Liquidity Sweep ",
                   .tags = {"FOMO"},
                   .instrument = InstrumentProfile::Stock,
                   .violatedRules = {"Max Risk Per Trade"},
                   .closedAt = "2025-03-01T23:30:00.000Z"},
                  "acct"),
        makeTrade({.id = "C",
                   .setup = "Breakout Retest",
                   .instrument = InstrumentProfile::Option,
                   .openedAt = "2025-03-04T14:00:00.000Z"},
                  "acct"),
        makeTrade({.id = "D",
                   .pnl = -50,
                   .setup = "Breakout Retest",
                   .tags = {"Late entry"},
                   .followedPlan = false,
                   .fit = "needs_review",
                   .closedAt = "2025-02-27T15:00:00.000Z"},
                  "acct"),
    };
}

QString ids(const std::vector<TradePtr>& trades)
{
    QString out;
    for (const TradePtr& t : trades) {
        out += QString::fromStdString(t->id);
    }
    return out;
}

} // namespace

class TradeLogFilterRules : public QObject
{
    Q_OBJECT

private slots:
    void narrowing_data()
    {
        QTest::addColumn<TradeLogFilters>("filters");
        QTest::addColumn<QString>("expected");
        const auto with = [](auto change) {
            TradeLogFilters f;
            change(f);
            return f;
        };
        QTest::newRow("none") << TradeLogFilters{} << "ABCD";
        // Open trades have no P&L, which counts as 0: neither a win nor a loss.
        QTest::newRow("win hides open") << with([](auto& f) { f.result = "win"; }) << "A";
        QTest::newRow("loss") << with([](auto& f) { f.result = "loss"; }) << "BD";
        QTest::newRow("rule-breaking") << with([](auto& f) { f.violations = "violations"; }) << "BD";
        QTest::newRow("clean") << with([](auto& f) { f.violations = "clean"; }) << "AC";
        QTest::newRow("rule") << with([](auto& f) { f.rule = "Max Risk Per Trade"; }) << "B";
        QTest::newRow("tag") << with([](auto& f) { f.tag = "FOMO"; }) << "B";
        QTest::newRow("setup falls back to strategy")
            << with([](auto& f) { f.setup = "Liquidity Sweep"; }) << "B";
        QTest::newRow("setup and loss") << with([](auto& f) {
            f.setup = "Breakout Retest";
            f.result = "loss";
        }) << "D";
        QTest::newRow("instrument") << with([](auto& f) { f.instrument = "OPTION"; }) << "C";
        QTest::newRow("UTC day range") << with([](auto& f) {
            f.from = "2025-03-01";
            f.to = "2025-03-03";
        }) << "AB";
        QTest::newRow("needs review") << with([](auto& f) { f.fit = "needs_review"; }) << "D";
    }
    void narrowing()
    {
        QFETCH(TradeLogFilters, filters);
        QFETCH(QString, expected);
        QCOMPARE(ids(narrowTrades(fixture(), {}, filters)), expected);
    }

    void theDayFilterUsesTheLocalDayKey()
    {
        // 23:30 UTC on March 1st is March 2nd in Tokyo; the UTC range filter still says March 1st.
        qputenv("TZ", "Asia/Tokyo");
        tzset();
        QCOMPARE(ids(narrowTrades(fixture(), "2025-03-02", {})), QStringLiteral("B"));
        TradeLogFilters first;
        first.from = first.to = "2025-03-01";
        QCOMPARE(ids(narrowTrades(fixture(), {}, first)), QStringLiteral("B"));
        qunsetenv("TZ");
        tzset();
    }

    void storedValuesAreValidatedFieldByField()
    {
        const StoredTradeFilters broken = parseStoredFilters(std::string_view("{not json"));
        QVERIFY(broken.last == TradeLogFilters{});
        QVERIFY(broken.saved.empty());

        QJsonArray saved{QJsonObject{{"id", ""}, {"name", QString(50, QLatin1Char('x'))}},
                         QJsonObject{{"name", ""}}, QStringLiteral("text")};
        for (int i = 0; i < 14; ++i) {
            saved.append(QJsonObject{{"id", QStringLiteral("filter_%1").arg(i)},
                                     {"name", QStringLiteral("F%1").arg(i)},
                                     {"filters", QJsonObject{{"result", "loss"}}}});
        }
        const QJsonObject last{{"violations", "sometimes"},
                               {"instrument", "BONDS"},
                               {"result", "win"},
                               {"tag", "FOMO"},
                               {"setup", 7},
                               {"fit", "maybe"}};
        const std::string json =
            QJsonDocument(QJsonObject{{"last", last}, {"saved", saved}}).toJson().toStdString();
        const StoredTradeFilters stored = parseStoredFilters(json);
        QCOMPARE(QString::fromStdString(stored.last.violations), QStringLiteral("any"));
        QCOMPARE(QString::fromStdString(stored.last.instrument), QString());
        QCOMPARE(QString::fromStdString(stored.last.result), QStringLiteral("win"));
        QCOMPARE(QString::fromStdString(stored.last.tag), QStringLiteral("FOMO"));
        QCOMPARE(QString::fromStdString(stored.last.setup), QString());
        QCOMPARE(QString::fromStdString(stored.last.fit), QString());
        QCOMPARE(stored.saved.size(), std::size_t{12});
        QCOMPARE(stored.saved[0].name.size(), std::size_t{40});
        QVERIFY(stored.saved[0].id.starts_with("filter_") && stored.saved[0].id.size() > 10);
        QCOMPARE(QString::fromStdString(stored.saved[1].id), QStringLiteral("filter_0"));
        QCOMPARE(QString::fromStdString(stored.saved[1].filters.result), QStringLiteral("loss"));

        // What is written reads back the same.
        const StoredTradeFilters again = parseStoredFilters(storedFiltersJson(stored));
        QVERIFY(again.last == stored.last);
        QVERIFY(again.saved == stored.saved);
    }

    void savingReplacesTheSameNameInAnyCaseAndKeepsTwelve()
    {
        TradeLogFilters losses;
        losses.result = "loss";
        std::vector<SavedFilter> saved;
        QVERIFY(!saveFilter(saved, "  ", losses));
        QVERIFY(!saveFilter(saved, "Nothing active", TradeLogFilters{}));
        for (int i = 0; i < 12; ++i) {
            QVERIFY(saveFilter(saved, "Filter " + std::to_string(i), losses));
        }
        QCOMPARE(saveFilter(saved, "  filter 3 ", losses), std::optional<std::string>("filter 3"));
        QCOMPARE(saved.size(), std::size_t{12});
        QCOMPARE(QString::fromStdString(saved.back().name), QStringLiteral("filter 3"));
        QVERIFY(std::none_of(saved.begin(), saved.end(),
                             [](const SavedFilter& s) { return s.name == "Filter 3"; }));
        QVERIFY(saveFilter(saved, "Thirteenth", losses));
        QCOMPARE(saved.size(), std::size_t{12});
        QCOMPARE(QString::fromStdString(saved.front().name), QStringLiteral("Filter 1")); // the oldest went
    }

    void monthDrillDownCoversTheWholeMonth()
    {
        const DrillDown february = drillDown("month", "Feb 2024");
        QCOMPARE(QString::fromStdString(february.filters.from), QStringLiteral("2024-02-01"));
        QCOMPARE(QString::fromStdString(february.filters.to), QStringLiteral("2024-02-29"));
        QVERIFY(drillDown("month", "Febtember 2024").filters == TradeLogFilters{});
        const DrillDown clean = drillDown("ruleViolation", "No violations");
        QCOMPARE(QString::fromStdString(clean.filters.violations), QStringLiteral("clean"));
        QCOMPARE(drillDown("symbol", "NQ").searchText, std::optional<std::string>("NQ"));
    }
};

QTEST_MAIN(TradeLogFilterRules)
#include "test_trade_log_filters.moc"
