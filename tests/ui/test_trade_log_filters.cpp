// How the Trade Log keeps its filters in the interface preferences: a stored value is read back
// field by field and what is written reads back the same. (The narrowing, saving under a name and
// the drill-downs are engine rules, tested in tests/engine/trade_filters_test.cpp.)

#include "screens/review/trade_log_filters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qm;

// Checks parseStoredFilters and storedFiltersJson against each other and against raw JSON; no
// screen is built.
class TradeLogFilterRules : public QObject
{
    Q_OBJECT

private slots:
    void storedValuesAreValidatedFieldByField()
    {
        // Text that is not JSON yields the defaults and an empty saved list, not an error the
        // caller must handle.
        const StoredTradeFilters broken = parseStoredFilters(std::string_view("{not json"));
        QVERIFY(broken.last == TradeLogFilters{});
        QVERIFY(broken.saved.empty());

        // Three doubtful entries come first: a 50-character name without an id, an object with an
        // empty name, and a plain string. The first is repaired, the other two are dropped.
        QJsonArray saved{QJsonObject{{"id", ""}, {"name", QString(50, QLatin1Char('x'))}},
                         QJsonObject{{"name", ""}}, QStringLiteral("text")};
        for (int i = 0; i < 14; ++i) {
            saved.append(QJsonObject{{"id", QStringLiteral("filter_%1").arg(i)},
                                     {"name", QStringLiteral("F%1").arg(i)},
                                     {"filters", QJsonObject{{"result", "loss"}}}});
        }
        // Unknown words and a number where text is expected fall back field by field, so the good
        // "win" and "FOMO" beside them survive.
        const QJsonObject last{{"violations", "sometimes"},
                               {"instrument", "BONDS"},
                               {"result", "win"},
                               {"tag", "FOMO"},
                               {"setup", 7},
                               {"fit", "maybe"}};
        const std::string json =
            QJsonDocument(QJsonObject{{"last", last}, {"saved", saved}}).toJson().toStdString();
        const StoredTradeFilters stored = parseStoredFilters(json);
        QVERIFY(stored.last.violations == RuleStatusFilter::Any);
        QVERIFY(!stored.last.instrument);
        QVERIFY(stored.last.result == ResultFilter::Win);
        QCOMPARE(QString::fromStdString(stored.last.tag), QStringLiteral("FOMO"));
        QCOMPARE(QString::fromStdString(stored.last.setup), QString());
        QVERIFY(stored.last.fit == FitFilter::Any);
        // One repaired entry plus the 14 below it make 15 candidates; the list stops at 12.
        QCOMPARE(stored.saved.size(), std::size_t{12});
        QCOMPARE(stored.saved[0].name.size(), std::size_t{40});
        // The empty id was replaced by a generated one. The length check tells it from the loop's
        // own ids, since "filter_13" has 9 characters.
        QVERIFY(stored.saved[0].id.starts_with("filter_") && stored.saved[0].id.size() > 10);
        QCOMPARE(QString::fromStdString(stored.saved[1].id), QStringLiteral("filter_0"));
        QVERIFY(stored.saved[1].filters.result == ResultFilter::Loss);

        // What is written reads back the same.
        const StoredTradeFilters again = parseStoredFilters(storedFiltersJson(stored));
        QVERIFY(again.last == stored.last);
        QVERIFY(again.saved == stored.saved);
    }

    void everyFieldIsWrittenUnderItsStoredWord()
    {
        StoredTradeFilters stored;
        stored.last.violations = RuleStatusFilter::Clean;
        stored.last.result = ResultFilter::Loss;
        stored.last.fit = FitFilter::NeedsReview;
        stored.last.instrument = InstrumentProfile::Option;
        // Read with Qt's JSON classes instead of parseStoredFilters: a word changed in both writer
        // and reader would still pass a round trip, but would lose the preferences already stored.
        const QJsonObject last = QJsonDocument::fromJson(QByteArray::fromStdString(storedFiltersJson(stored)))
                                     .object()["last"]
                                     .toObject();
        QCOMPARE(last["violations"].toString(), QStringLiteral("clean"));
        QCOMPARE(last["result"].toString(), QStringLiteral("loss"));
        QCOMPARE(last["fit"].toString(), QStringLiteral("needs_review"));
        QCOMPARE(last["instrument"].toString(), QStringLiteral("OPTION"));
        // A default filter is written out as "any"; a left-out key would read as an empty string
        // here.
        QCOMPARE(QJsonDocument::fromJson(QByteArray::fromStdString(storedFiltersJson({})))
                     .object()["last"]
                     .toObject()["violations"]
                     .toString(),
                 QStringLiteral("any"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TradeLogFilterRules)
#include "test_trade_log_filters.moc"
