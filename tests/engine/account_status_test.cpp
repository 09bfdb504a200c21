/*
 * Checks the account status computed from a list of trades, an account, the settings and a given
 * instant. Tables of cases cover which closes belong to the current trading day, what is left of
 * the daily loss limit, where the drawdown floor lies and which verdict follows. Each case builds
 * its account and trades from scratch and passes its own instant, so the clock of the machine
 * plays no part. Where a result depends on the local calendar, a scoped time zone is set before
 * the computation.
 */
#include "engine/account_status.h"

#include "scoped_tz.h"
#include "status_fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::closedTrade;
using test::edited;
using test::openTrade;
using test::ScopedTz;

// Leaves each limit at its default, so a test switches on just the rules it is about.
Account account(AccountType type, double start)
{
    Account a;
    a.accountType = type;
    a.startingBalance = start;
    return a;
}

// Times are written in UTC, while the reset is at a wall-clock time, so each row has to be
// converted before it can be judged. With the custom reset at 08:30 in Berlin, now = 07:29Z is
// 08:29 local; the day began at 07:30Z the day before, and a close at 08:00Z that day is inside
// it. One minute later a new day starts and the same close is out.
struct TodayCase {
    const char* name;
    const char* tz;
    DailyResetSchedule schedule;
    const char* customTime;
    const char* now;
    const char* closedAt;
    bool today;
};

class ClosedToday : public ::testing::TestWithParam<TodayCase>
{
};

TEST_P(ClosedToday, CountsInTodaysPnl)
{
    const auto& c = GetParam();
    // Sets the zone that the midnight and custom schedules go by. The New York rows run under UTC
    // on purpose: their reset must not move with the computer's zone.
    ScopedTz tz(c.tz);
    Settings settings;
    settings.dailyResetSchedule = c.schedule;
    // An unusable time such as "25:00" or an empty one falls back to 17:00 local, which is 16:00Z
    // in Berlin in January.
    settings.customDailyResetTime = c.customTime;
    const std::vector<TradePtr> trades{closedTrade(-100, c.closedAt)};
    const auto s = computeAccountStatus(trades, account(AccountType::Personal, 1000), settings, at(c.now));
    EXPECT_DOUBLE_EQ(s.todayPnl, c.today ? -100 : 0);
    // The balance takes in the loss whether or not it is today's, even when the close time cannot
    // be read: 1,000 - 100.
    EXPECT_DOUBLE_EQ(s.currentBalance, 900);
}

// The start of the day is inclusive: a close at exactly 17:00 already belongs to the new day.
constexpr auto kNy = DailyResetSchedule::NewYork5pm;
// On 2026-03-29 Berlin's midnight is still in winter time, 23:00Z on the 28th, so a close at
// 23:30Z is inside and one at 22:30Z is not.
constexpr auto kMidnight = DailyResetSchedule::LocalMidnight;
// Across the same clock change, 06:00Z is 08:00 summer time, before the reset, so the day began at
// 08:30 winter time on the 28th, or 07:30Z. CustomDstInside closes 15 minutes after now and still
// counts, so now is not the upper bound.
constexpr auto kCustom = DailyResetSchedule::CustomLocal;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Status, ClosedToday, ::testing::Values(
    // New York 5 PM on 2026-03-10 (EDT, UTC-4): 16:59 belongs to the day that began at 17:00 the
    // day before; 17:00 starts the next one.
    TodayCase{"Ny1659BeforeReset", "UTC", kNy, "", "2026-03-10T20:59:30.000Z", "2026-03-10T20:59:00.000Z", true},
    TodayCase{"NyPrevious1700",    "UTC", kNy, "", "2026-03-10T20:59:30.000Z", "2026-03-09T21:00:00.000Z", true},
    TodayCase{"NyPrevious1659",    "UTC", kNy, "", "2026-03-10T20:59:30.000Z", "2026-03-09T20:59:00.000Z", false},
    TodayCase{"Ny1659AfterReset",  "UTC", kNy, "", "2026-03-10T21:00:00.000Z", "2026-03-10T20:59:00.000Z", false},
    TodayCase{"Ny1700AfterReset",  "UTC", kNy, "", "2026-03-10T21:00:00.000Z", "2026-03-10T21:00:00.000Z", true},
    // The spring change in New York (2026-03-08): the day began at 17:00 EST the evening before.
    TodayCase{"NyDstDayInside", "UTC", kNy, "", "2026-03-08T20:00:00.000Z", "2026-03-07T22:30:00.000Z", true},
    TodayCase{"NyDstDayBefore", "UTC", kNy, "", "2026-03-08T20:00:00.000Z", "2026-03-07T21:30:00.000Z", false},
    // Custom 08:30 in Berlin (UTC+1 in winter): at 08:29 the day began yesterday at 08:30.
    TodayCase{"Custom0829", "Europe/Berlin", kCustom, "08:30", "2026-01-15T07:29:00.000Z", "2026-01-14T08:00:00.000Z", true},
    TodayCase{"Custom0830", "Europe/Berlin", kCustom, "08:30", "2026-01-15T07:30:00.000Z", "2026-01-14T08:00:00.000Z", false},
    TodayCase{"CustomInvalidIs1700", "Europe/Berlin", kCustom, "25:00", "2026-01-15T15:59:00.000Z", "2026-01-14T16:00:00.000Z", true},
    TodayCase{"CustomEmptyIs1700",   "Europe/Berlin", kCustom, "",      "2026-01-15T16:00:00.000Z", "2026-01-14T16:00:00.000Z", false},
    // Berlin springs forward on 2026-03-29: the local day is 23 hours long.
    TodayCase{"MidnightDstAfter",  "Europe/Berlin", kMidnight, "", "2026-03-29T21:00:00.000Z", "2026-03-28T23:30:00.000Z", true},
    TodayCase{"MidnightDstBefore", "Europe/Berlin", kMidnight, "", "2026-03-29T21:00:00.000Z", "2026-03-28T22:30:00.000Z", false},
    TodayCase{"CustomDstInside", "Europe/Berlin", kCustom, "08:30", "2026-03-29T06:00:00.000Z", "2026-03-29T06:15:00.000Z", true},
    TodayCase{"CustomDstBefore", "Europe/Berlin", kCustom, "08:30", "2026-03-29T06:00:00.000Z", "2026-03-28T07:15:00.000Z", false},
    TodayCase{"UnreadableCloseTime", "UTC", kMidnight, "", "2026-03-10T12:00:00.000Z", "yesterday", false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ClosedToday, TradeWithoutCloseTimeIsNeverToday)
{
    // The close time is empty, but the other time given lies within the current day. Falling back
    // to it would wrongly give -100.
    const std::vector<TradePtr> trades{closedTrade(-100, "", "2026-03-10T15:00:00.000Z")};
    const auto s = computeAccountStatus(trades, account(AccountType::Personal, 1000), Settings{},
                                        at("2026-03-10T18:00:00.000Z"));
    EXPECT_DOUBLE_EQ(s.todayPnl, 0);
}

// The limit is 2 % of 10,000, or 200. The rows fix the edges of the verdict: with 50 left, a
// quarter of the limit, it is still Safe, with 49.99 it is Caution, and with exactly 0 it is Stop.
// A profit of 300 leaves a personal account at 200 but gives a funded one 200 + 300 = 500.
struct DailyCase {
    const char* name;
    AccountType type;
    double todayPnl;
    double remaining;
    const char* verdict;
};

class DailyLimit : public ::testing::TestWithParam<DailyCase>
{
};

TEST_P(DailyLimit, RemainingAndVerdict)
{
    const auto& c = GetParam();
    Account a = account(c.type, 10'000);
    a.maxDailyLoss = 2;
    // The percentage is taken of the starting equity, not of the current balance: after
    // yesterday's loss of 1,000, 2 % of 9,000 would give 180 instead of 200.
    a.maxDailyLossUnit = LossUnit::Percent;
    // Yesterday's loss (before 17:00 New York on 2026-03-09) is not part of today.
    const std::vector<TradePtr> trades{closedTrade(c.todayPnl, "2026-03-10T15:00:00.000Z"),
                                       closedTrade(-1000, "2026-03-09T15:00:00.000Z")};
    const auto s = computeAccountStatus(trades, a, Settings{}, at("2026-03-10T18:00:00.000Z"));
    // Ends the test here if there is no value, because reading an empty optional is undefined.
    ASSERT_TRUE(s.dailyLossRemaining);
    // 200 - 150.01 has no exact binary form, hence the tolerance.
    EXPECT_NEAR(*s.dailyLossRemaining, c.remaining, 1e-9);
    EXPECT_EQ(toString(s.safeToTrade), c.verdict);
}

INSTANTIATE_TEST_SUITE_P(
    Status, DailyLimit,
    ::testing::Values(DailyCase{"PersonalLoss150", AccountType::Personal, -150, 50, "Safe"},
                      DailyCase{"PersonalLoss15001", AccountType::Personal, -150.01, 49.99, "Caution"},
                      DailyCase{"PersonalLoss200", AccountType::Personal, -200, 0, "Stop"},
                      DailyCase{"PersonalProfit300", AccountType::Personal, 300, 200, "Safe"},
                      DailyCase{"FundedProfit300", AccountType::Funded, 300, 500, "Safe"},
                      DailyCase{"FundedLoss150", AccountType::Funded, -150, 50, "Safe"},
                      DailyCase{"ChallengeLoss250", AccountType::PropChallenge, -250, -50, "Stop"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DailyLimit, PercentIsOfStartingEquityAndOtherModesCapAtTheLimit)
{
    Account a = account(AccountType::Funded, 10'000);
    // The adjustment is part of the base of the percentage; without it the limit would be 200.
    a.equityAdjustment = 5'000;
    a.maxDailyLoss = 2;
    a.maxDailyLossUnit = LossUnit::Percent;
    // A funded account with the default mode would add the profit of 300 and reach 600. A mode the
    // code does not know must cap at the limit instead.
    a.dailyLossMode = "SOMETHING_ELSE";
    const std::vector<TradePtr> trades{closedTrade(300, "2026-03-10T15:00:00.000Z")};
    const auto s = computeAccountStatus(trades, a, Settings{}, at("2026-03-10T18:00:00.000Z"));
    EXPECT_DOUBLE_EQ(*s.dailyLossRemaining, 300); // 2 % of 15,000, a profit never widens it here
}

// The profits in dayOne are given oldest first. An empty floor means that no rule applies, which
// is different from a floor of 0.
struct FloorCase {
    const char* name;
    AccountType type;
    DrawdownType drawdown;
    std::optional<double> trailing;
    std::optional<double> totalLoss;
    std::vector<double> dayOne; // closed on 2026-03-02, one hour apart
    std::optional<double> floor;
};

class DrawdownFloor : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(DrawdownFloor, FollowsTheAccountsRule)
{
    const auto& c = GetParam();
    ScopedTz tz("UTC");
    Account a = account(c.type, 50'000);
    a.drawdownType = c.drawdown;
    a.trailingDrawdown = c.trailing;
    a.maxTotalLoss = c.totalLoss;
    std::vector<TradePtr> trades;
    // Starting at 10 keeps the hour at two digits, as the ISO time needs.
    int hour = 10;
    for (const double pnl : c.dayOne) {
        // Stores the trades newest first, so the peak must be found by close time and not by
        // position. For {2000, -500} the true run is 52,000 then 51,500; walking the list from the
        // front would peak at only 51,500.
        trades.insert(trades.begin(),
                      closedTrade(pnl, "2026-03-02T" + std::to_string(hour++) + ":00:00.000Z"));
    }
    // Three days later, 2 March is a finished day, so its close can count for the end-of-day rule.
    const auto s = computeAccountStatus(trades, a, Settings{}, at("2026-03-05T12:00:00.000Z"));
    EXPECT_EQ(s.maxLossFloor, c.floor);
    // The distance exists exactly when the floor does, and is measured from the current balance.
    if (c.floor) {
        EXPECT_DOUBLE_EQ(*s.distanceToMaxLoss, s.currentBalance - *c.floor);
    } else {
        EXPECT_FALSE(s.distanceToMaxLoss);
    }
}

constexpr auto kChallenge = AccountType::PropChallenge;
// Trails the highest daily close: 51,500 - 2,000 = 49,500. A losing first day leaves the mark at
// the start, giving 48,000. Without a trailing amount the total loss limit serves as the distance:
// 51,500 - 3,000 = 48,500.
constexpr auto kEod = DrawdownType::EndOfDayTrailing;
// Trails the highest balance after any trade, so the peak of 52,000 counts although the day closed
// lower: 52,000 - 2,000 = 50,000.
constexpr auto kIntraday = DrawdownType::IntradayTrailing;
// Trails like the intraday rule but stops at the starting balance: 55,000 - 2,000 = 53,000 is held
// at 50,000.
constexpr auto kBreakeven = DrawdownType::TrailingToBreakeven;
// Stays below the starting balance by the total loss limit and ignores the trailing amount: 50,000
// - 2,500 = 47,500. Personal accounts get this floor whatever their drawdown type says.
constexpr auto kStatic = DrawdownType::StaticMaxLoss;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Status, DrawdownFloor, ::testing::Values(
    // A day that peaked at 52,000 inside and closed at 51,500.
    FloorCase{"EndOfDay",    kChallenge, kEod,       2000, std::nullopt, {2000, -500}, 49'500},
    FloorCase{"Intraday",    kChallenge, kIntraday,  2000, std::nullopt, {2000, -500}, 50'000},
    FloorCase{"ToBreakeven", kChallenge, kBreakeven, 2000, std::nullopt, {2000, -500}, 50'000},
    FloorCase{"ToBreakevenNeverAboveStart", kChallenge, kBreakeven, 2000, std::nullopt, {5000, -500}, 50'000},
    FloorCase{"IntradayHigherRun",          kChallenge, kIntraday,  2000, std::nullopt, {5000, -500}, 53'000},
    FloorCase{"EndOfDayFallsBackToTotalLoss", kChallenge, kEod, std::nullopt, 3000, {2000, -500}, 48'500},
    FloorCase{"EndOfDayLosingDayKeepsStart", AccountType::Funded, kEod, 2000, std::nullopt, {-700}, 48'000},
    FloorCase{"StaticUsesTotalLoss",    kChallenge, kStatic, 2000, 2500,         {2000, -500}, 47'500},
    FloorCase{"StaticWithoutTotalLoss", kChallenge, kStatic, 2000, std::nullopt, {2000},       std::nullopt},
    FloorCase{"PersonalIgnoresTrailing",  AccountType::Personal, kEod,      2000, 5000,         {2000, -500}, 45'000},
    FloorCase{"PersonalWithoutTotalLoss", AccountType::Personal, kIntraday, 2000, std::nullopt, {2000},       std::nullopt},
    FloorCase{"ZeroTrailingIsUnset", kChallenge, kIntraday, 0, std::nullopt, {2000}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(DrawdownFloor, EndOfDayUsesTheComputersCalendar)
{
    // +2,000 at 18:30 and -1,000 at 22:00 New York time on 2026-01-05: one local day (closing
    // at 51,000), two UTC days (the first closing at 52,000).
    Account a = account(AccountType::PropChallenge, 50'000);
    a.drawdownType = DrawdownType::EndOfDayTrailing;
    // The balance ends at 51,000 in both zones; only the best daily close differs. New York gives
    // 51,000 - 2,000 = 49,000, UTC 52,000 - 2,000 = 50,000.
    a.trailingDrawdown = 2000;
    const std::vector<TradePtr> trades{closedTrade(-1000, "2026-01-06T03:00:00.000Z"),
                                       closedTrade(2000, "2026-01-05T23:30:00.000Z")};
    const auto now = at("2026-01-08T12:00:00.000Z");
    struct Case {
        const char* tz;
        double floor;
    };
    for (const Case c : {Case{"America/New_York", 49'000}, Case{"UTC", 50'000}}) {
        // Declared inside the loop so that each zone ends before the next one is set.
        ScopedTz tz(c.tz);
        EXPECT_EQ(computeAccountStatus(trades, a, Settings{}, now).maxLossFloor, c.floor) << c.tz;
    }
}

// A balance equal to the floor already means Stop, while one cent above it is Safe: unlike the
// daily limit, these rows show no Caution step near the floor.
struct VerdictCase {
    const char* name;
    AccountType type;
    std::optional<double> totalLossPct;
    std::optional<double> minimumEquity;
    std::optional<double> trailing;
    double pnl;
    std::optional<double> floor;
    const char* verdict;
};

class FloorVerdict : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(FloorVerdict, StopsAtTheFloor)
{
    const auto& c = GetParam();
    Account a = account(c.type, 50'000);
    a.maxTotalLoss = c.totalLossPct;
    a.maxTotalLossUnit = LossUnit::Percent;
    // This figure is an equity level, not a loss. When set, it is used as the floor itself, so
    // 48,000 wins over the 45,000 that the 10 % limit would give.
    a.minimumAllowedEquity = c.minimumEquity;
    a.trailingDrawdown = c.trailing;
    // A trailing amount has no effect under the static rule, so the drawdown type follows from
    // whether the row has one.
    a.drawdownType = c.trailing ? DrawdownType::IntradayTrailing : DrawdownType::StaticMaxLoss;
    const std::vector<TradePtr> trades{closedTrade(c.pnl, "2026-03-02T10:00:00.000Z")};
    const auto s = computeAccountStatus(trades, a, Settings{}, at("2026-03-05T12:00:00.000Z"));
    EXPECT_EQ(s.maxLossFloor, c.floor);
    // Without limits even a balance of -10,000 stays Safe, as there is no floor to reach.
    EXPECT_EQ(toString(s.safeToTrade), c.verdict);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Status, FloorVerdict, ::testing::Values(
    // 10 % of 50,000 leaves a floor of 45,000.
    VerdictCase{"PersonalAtTotalLoss",    AccountType::Personal, 10, std::nullopt, std::nullopt, -5000, 45'000, "Stop"},
    VerdictCase{"PersonalAboveTotalLoss", AccountType::Personal, 10, std::nullopt, std::nullopt, -4999, 45'000, "Safe"},
    VerdictCase{"MinimumEquityReplacesFloor", AccountType::Funded,   10, 48'000, 2000,         -2000,    48'000, "Stop"},
    VerdictCase{"MinimumEquityAbove",         AccountType::Personal, 10, 48'000, std::nullopt, -1999.99, 48'000, "Safe"},
    // A floor entered without a total loss limit still stops trading once reached.
    VerdictCase{"MinimumEquityAlone", AccountType::Personal, std::nullopt, 48'000,       std::nullopt, -2500, 48'000, "Stop"},
    VerdictCase{"TrailingAlone",      AccountType::Funded,   std::nullopt, std::nullopt, 2000,         -2000, 48'000, "Stop"},
    VerdictCase{"NoLimits", AccountType::Funded, std::nullopt, std::nullopt, std::nullopt, -60'000, std::nullopt, "Safe"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Status, PersonalTotalLossOfTenPercent)
{
    Account a = account(AccountType::Personal, 10'000);
    a.maxTotalLoss = 10;
    a.maxTotalLossUnit = LossUnit::Percent;
    const std::vector<TradePtr> trades{closedTrade(-1000, "2026-03-02T10:00:00.000Z")};
    const auto s = computeAccountStatus(trades, a, Settings{}, at("2026-03-05T12:00:00.000Z"));
    EXPECT_EQ(s.maxLossFloor, 9000);
    // The balance is 9,000, exactly on the floor: an optional holding 0, not an empty one.
    EXPECT_EQ(s.distanceToMaxLoss, 0);
    EXPECT_EQ(s.safeToTrade, SafeToTrade::Stop);
}

TEST(Status, PerformanceFieldsAndBalances)
{
    Account a = account(AccountType::Personal, 10'000);
    a.equityAdjustment = 500;
    const auto scored = [](TradePtr t, double score) {
        return edited(t, [&](Trade& x) { x.disciplineScore = score; });
    };
    // The trade closed at 0 is neither a win nor a loss, yet it counts as closed. The open trade
    // only matters for the discipline average.
    const std::vector<TradePtr> trades{scored(closedTrade(300, "2026-03-02T10:00:00.000Z"), 100),
                                       scored(closedTrade(-100, "2026-03-02T11:00:00.000Z"), 80),
                                       scored(closedTrade(0, "2026-03-02T12:00:00.000Z"), 60),
                                       scored(openTrade("2026-03-02T13:00:00.000Z"), 20)};
    const auto s = computeAccountStatus(trades, a, Settings{}, at("2026-03-05T12:00:00.000Z"));
    EXPECT_DOUBLE_EQ(s.netPnl, 200);
    EXPECT_EQ(s.closedTrades, 3);
    // One winner out of three closed trades, with the flat one in the divisor.
    EXPECT_DOUBLE_EQ(s.winRate, 100.0 / 3);
    EXPECT_DOUBLE_EQ(s.avgWin, 300);
    // Given as a positive amount, and over the loser alone; with the flat trade it would be 50.
    EXPECT_DOUBLE_EQ(s.avgLoss, 100);
    EXPECT_DOUBLE_EQ(s.profitFactor, 3);
    // Only the loser weighs on the loss side: 1/3 x 300 - 1/3 x 100.
    EXPECT_NEAR(s.expectancy, 200.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(s.avgDiscipline, 65); // the open trade included
    // 10,000 + 500 adjustment + 200 from trades.
    EXPECT_DOUBLE_EQ(s.currentBalance, 10'700);
    // Includes the adjustment, unlike netPnl, which is 200.
    EXPECT_DOUBLE_EQ(s.accountPnl, 700);
}

TEST(Status, EmptyAccountWithoutLimitsIsSafe)
{
    // With no trades the ratios have nothing to divide by and must come out as 0. The balance is 0
    // too, so a missing floor read as 0 would count as reached and give Stop.
    const auto s = computeAccountStatus({}, account(AccountType::Personal, 0), Settings{},
                                        at("2026-03-05T12:00:00.000Z"));
    EXPECT_EQ(s.closedTrades, 0);
    EXPECT_DOUBLE_EQ(s.profitFactor, 0);
    EXPECT_DOUBLE_EQ(s.expectancy, 0);
    EXPECT_DOUBLE_EQ(s.avgDiscipline, 0);
    EXPECT_FALSE(s.maxLossFloor);
    EXPECT_FALSE(s.distanceToMaxLoss);
    EXPECT_FALSE(s.dailyLossRemaining);
    EXPECT_EQ(s.safeToTrade, SafeToTrade::Safe);
}

TEST(DailyLossUnit, PercentAboveHundredReadsAsDollars)
{
    // The switch to dollars comes only above 100, so 100 itself stays a percentage. Without a
    // value the chosen unit is kept.
    EXPECT_EQ(displayedDailyLossUnit(150, LossUnit::Percent), LossUnit::Usd);
    EXPECT_EQ(displayedDailyLossUnit(100, LossUnit::Percent), LossUnit::Percent);
    EXPECT_EQ(displayedDailyLossUnit(std::nullopt, LossUnit::Percent), LossUnit::Percent);
    EXPECT_EQ(displayedDailyLossUnit(150, LossUnit::Usd), LossUnit::Usd);
    EXPECT_EQ(dailyLossUnitHint(LossUnit::Percent), "% of account equity.");
    EXPECT_EQ(dailyLossUnitHint(LossUnit::Usd), "Fixed dollar daily loss limit.");
}

} // namespace
} // namespace qm
