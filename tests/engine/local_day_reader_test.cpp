// The local days read once per UTC day agree with the per-instant readers they replace, across
// clock changes, half-hour zones and stored times in other forms; and the chart, calendar and
// breakdown figures built on them equal those of the per-trade readers.
#include "engine/local_day_reader.h"

#include "engine/breakdowns.h"
#include "engine/calendar.h"
#include "engine/chart_data.h"
#include "engine/format.h"
#include "engine/stats.h"
#include "engine/trading_time.h"
#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::makeAll;
using test::ScopedTz;
using test::TradeShape;

constexpr const char* kZones[] = {
    "UTC",          "America/New_York", "Europe/Berlin",   "Australia/Lord_Howe",
    "Asia/Kolkata", "Pacific/Chatham",  "America/St_Johns"};

// Instants every 7 minutes and 13 seconds through the days around both clock changes of 2025,
// and the first days of 1970 (negative offsets reach back before the epoch).
std::vector<Instant> sampleInstants()
{
    std::vector<Instant> out;
    for (const char* from :
         {"1969-12-30T00:00:00.000Z", "2025-03-07T00:00:00.000Z", "2025-03-29T00:00:00.000Z",
          "2025-04-04T00:00:00.000Z", "2025-10-03T00:00:00.000Z", "2025-10-25T00:00:00.000Z",
          "2025-11-01T00:00:00.000Z"}) {
        const Instant start = at(from);
        for (Instant t = start; t < start + std::chrono::hours(96); t += std::chrono::seconds(433)) {
            out.push_back(t);
        }
    }
    return out;
}

// Trades at those instants and in the other stored forms (an offset, no zone designator, a bare
// date, unreadable), with P&Ls that make sums depend on their order.
std::vector<TradePtr> sampleTrades()
{
    std::vector<TradeShape> shapes;
    int i = 0;
    for (const Instant t : sampleInstants()) {
        shapes.push_back({.pnl = (i % 7 - 3) * 10.37 + i * 0.01, .at = toIso(t)});
        ++i;
    }
    for (const char* text : {"2025-03-09T06:30:00+02:00", "2025-03-09T01:30:00", "2025-11-02", "not a time",
                             "2025-03-30T00:59:59Z"}) {
        shapes.push_back({.pnl = 12.5, .at = text});
    }
    return makeAll(shapes);
}

TEST(LocalDayReader, DaysMatchThePerInstantReaderInEveryZone)
{
    const auto instants = sampleInstants();
    for (const char* zone : kZones) {
        ScopedTz tz(zone);
        LocalDayReader reader;
        for (const Instant t : instants) {
            ASSERT_EQ(LocalDayReader::dayKey(reader.dayNumber(t.time_since_epoch().count())), localDateKey(t))
                << zone << " " << toIso(t);
        }
    }
}

TEST(LocalDayReader, ResultDayMatchesLocalDayKeyForEveryStoredForm)
{
    const auto trades = sampleTrades();
    for (const char* zone : kZones) {
        ScopedTz tz(zone);
        LocalDayReader reader;
        for (const TradePtr& t : trades) {
            const auto day = reader.resultDay(*t);
            ASSERT_EQ(day ? LocalDayReader::dayKey(*day) : std::string(), localDayKey(*t))
                << zone << " " << t->closedAt.value_or("");
        }
    }
}

TEST(LocalDayReader, ChartsCalendarAndBreakdownEqualThePerTradeReaders)
{
    const auto trades = sampleTrades();
    for (const char* zone : kZones) {
        ScopedTz tz(zone);
        // Daily P&L: summed by the day text in list order.
        std::map<std::string, double> sums;
        for (const TradePtr& t : trades) {
            if (auto key = localDayKey(*t); !key.empty()) {
                sums[key] += *t->pnl;
            }
        }
        const auto daily = dailyPnl(trades);
        ASSERT_EQ(daily.size(), sums.size()) << zone;
        std::size_t i = 0;
        for (const auto& [key, pnl] : sums) {
            const double cents = std::round(pnl * 100) / 100;
            EXPECT_EQ(daily[i].value, cents == 0 ? 0.0 : cents) << zone << " " << key;
            ++i;
        }

        // Equity curve: each point dated by its trade's short date.
        const auto path = equityPath(trades);
        const auto curve = equityCurve(trades);
        ASSERT_EQ(curve.size(), path.size());
        for (std::size_t k = 0; k < path.size(); ++k) {
            ASSERT_EQ(curve[k].date, tradeShortDate(*path[k].trade)) << zone << " " << k;
        }

        // Calendar: every closed trade under its local day key, in list order.
        std::map<std::string, std::vector<TradePtr>, std::less<>> days;
        for (const TradePtr& t : trades) {
            if (auto key = localDayKey(*t); !key.empty()) {
                days[key].push_back(t);
            }
        }
        EXPECT_EQ(calendarDayIndex(trades).days, days) << zone;

        // Breakdown by weekday and month: the groups of groupKeys, in first-met order.
        for (const BreakdownDimension d : {BreakdownDimension::DayOfWeek, BreakdownDimension::Month}) {
            std::vector<std::string> labels;
            std::map<std::string, int> counts;
            for (const TradePtr& t : trades) {
                const std::string key = groupKeys(*t, d).front();
                if (counts[key]++ == 0) {
                    labels.push_back(key);
                }
            }
            const auto groups = breakdownGroups(trades, d);
            ASSERT_EQ(groups.size(), labels.size()) << zone;
            for (std::size_t g = 0; g < groups.size(); ++g) {
                EXPECT_EQ(groups[g].label, labels[g]) << zone;
                EXPECT_EQ(groups[g].trades, counts[labels[g]]) << zone << " " << labels[g];
            }
        }
    }
}

} // namespace
} // namespace qm
