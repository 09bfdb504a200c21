/*
 * Checks trackPropAccount, which turns an account's entered rules and its trade list into a
 * balance, a loss floor, the daily room, a best-day share and an overall state, together with the
 * helpers for the challenge day and start date. The tests take an account from prop(), set the
 * rules under test and pass a fixed instant, so no result depends on the clock. Two parameterised
 * suites hold the floor and the state as tables of cases, and plain tests cover the other figures.
 * Trades are grouped by UTC date, while a challenge start is noon in the local time zone, so that
 * test sets the zone itself.
 */
#include "engine/prop_tracking.h"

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

// Leaves the rules at their defaults for the test to fill in. Percentage limits are taken from
// this starting balance, so 10 % means 5,000 dollars.
Account prop(double start = 50'000)
{
    Account a;
    a.accountType = AccountType::PropChallenge;
    a.startingBalance = start;
    return a;
}

// Shares its UTC date with the -800 close in threeDays(), which makes that loss today's P&L.
constexpr const char* kNow = "2026-03-04T16:00:00.000Z";

// Closes of +1000, +500 and -800 on three UTC days: peak 51,500, balance 50,700.
std::vector<TradePtr> threeDays()
{
    // The list is not in date order, so the peak is right only if the closes are replayed by time:
    // 51,000, 51,500, 50,700. Replayed as listed, the balance would run 49,200, 50,200, 50,700,
    // and a 2,000 trail from that peak would give a floor of 48,700 instead of 49,500.
    return {closedTrade(-800, "2026-03-04T15:00:00.000Z"), closedTrade(1000, "2026-03-02T15:00:00.000Z"),
            closedTrade(500, "2026-03-03T15:00:00.000Z")};
}

// An empty optional among the rules means nothing was entered. An empty floor means that neither a
// floor nor a distance to it is expected.
struct FloorCase {
    const char* name;
    DrawdownType type;
    // Dollars below the peak; unlike the max loss it comes without a unit.
    std::optional<double> trailing;
    std::optional<double> maxTotalLoss;
    LossUnit totalUnit;
    // Shifts the starting and the current equity alike, so it counts in the peak as well as in the
    // distance.
    double equityAdjustment;
    std::optional<double> floor;
};

class PropFloor : public ::testing::TestWithParam<FloorCase>
{
};

TEST_P(PropFloor, FromTheEnteredRule)
{
    const FloorCase& c = GetParam();
    Account a = prop();
    a.drawdownType = c.type;
    a.trailingDrawdown = c.trailing;
    a.maxTotalLoss = c.maxTotalLoss;
    a.maxTotalLossUnit = c.totalUnit;
    a.equityAdjustment = c.equityAdjustment;
    const PropTracking t = trackPropAccount(a, threeDays(), at(kNow));
    EXPECT_EQ(t.floor, c.floor);
    if (c.floor) {
        // The distance runs from the current equity, not from the peak. With an adjustment of
        // 1,000 and a floor of 50,500 it is 50,700 + 1,000 - 50,500 = 1,200.
        EXPECT_DOUBLE_EQ(*t.floorDistance, 50'700 + c.equityAdjustment - *c.floor);
    } else {
        EXPECT_FALSE(t.floorDistance);
    }
}

// Several rows enter two rules to show which one wins: the static type ignores the 2,000 trail,
// and the end-of-day type ignores the 10 % max loss and gives 51,500 - 2,000 = 49,500. With the
// adjustment the peak is 52,500, hence 50,500. Trailing to breakeven by 1,000 would give 50,500
// but is capped at 50,000; by 2,000 it gives 49,500, still under the cap.
INSTANTIATE_TEST_SUITE_P(
    Cases, PropFloor,
    ::testing::Values(
        // 10 % of 50,000: a floor of 45,000.
        FloorCase{"StaticPercent", DrawdownType::StaticMaxLoss, 2000.0, 10.0, LossUnit::Percent, 0, 45'000.0},
        FloorCase{"StaticDollars", DrawdownType::StaticMaxLoss, std::nullopt, 2500.0, LossUnit::Usd, 0,
                  47'500.0},
        FloorCase{"EodTrailsThePeak", DrawdownType::EndOfDayTrailing, 2000.0, 10.0, LossUnit::Percent, 0,
                  49'500.0},
        FloorCase{"IntradayTrailsThePeak", DrawdownType::IntradayTrailing, 2000.0, std::nullopt,
                  LossUnit::Usd, 0, 49'500.0},
        // The peak starts from the starting equity, adjustment included.
        FloorCase{"TrailFromAdjustedEquity", DrawdownType::EndOfDayTrailing, 2000.0, std::nullopt,
                  LossUnit::Usd, 1000, 50'500.0},
        // Trail to breakeven locks at the starting balance once the peak is far enough up.
        FloorCase{"BreakevenLocks", DrawdownType::TrailingToBreakeven, 1000.0, std::nullopt, LossUnit::Usd, 0,
                  50'000.0},
        FloorCase{"BreakevenBeforeLock", DrawdownType::TrailingToBreakeven, 2000.0, std::nullopt,
                  LossUnit::Usd, 0, 49'500.0},
        // A trailing type without an amount falls back to the max loss; nothing entered, no floor.
        FloorCase{"TrailingWithoutAmount", DrawdownType::EndOfDayTrailing, std::nullopt, 3000.0,
                  LossUnit::Usd, 0, 47'000.0},
        FloorCase{"NothingEntered", DrawdownType::EndOfDayTrailing, std::nullopt, std::nullopt, LossUnit::Usd,
                  0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the three closes plus one open trade and one with an exit price but no P&L. The fourth
// trading day comes from the latter, on 1 March; the open trade leaves the P&L figures as they
// were.
TEST(PropTracking, FiguresOfTheClosedTrades)
{
    Account a = prop();
    a.maxTotalLoss = 10;
    a.maxTotalLossUnit = LossUnit::Percent;
    std::vector<TradePtr> trades = threeDays();
    trades.push_back(openTrade("2026-03-04T15:30:00.000Z"));
    // An exit price without a P&L counts as a closed trade of 0 on its day.
    trades.push_back(edited(openTrade("2026-03-01T15:30:00.000Z"), [](Trade& t) { t.exitPrice = 10; }));
    const PropTracking t = trackPropAccount(a, trades, at(kNow));
    EXPECT_DOUBLE_EQ(t.closedPnl, 700);
    EXPECT_DOUBLE_EQ(t.balance, 50'700);
    EXPECT_EQ(t.tradingDays, 4);
    // The result holds the limit in dollars, already converted from 10 % of 50,000.
    EXPECT_EQ(t.maxTotalLoss, 5000);
    // Loss used is counted down from the starting balance, so it stays 0 while the balance of
    // 50,700 is above it, even after a losing day.
    EXPECT_DOUBLE_EQ(t.lossUsed, 0);
    EXPECT_DOUBLE_EQ(t.todayPnl, -800);
    // Best day 1,000 of 700 in total.
    ASSERT_TRUE(t.bestDaySharePct);
    // 1,000 / 700 is 142.857 %. The share can pass 100 because losing days shrink the total but
    // not the best day.
    EXPECT_NEAR(*t.bestDaySharePct, 142.857, 0.001);
    // No consistency rule is entered, so the high share does not affect the state.
    EXPECT_EQ(t.state, PropTrackingState::WithinLimits);
}

// Each row pairs the entered rules and daily results with the expected state and best-day share.
// The share is expected even without a consistency rule to compare it with, and is empty when the
// total is a loss.
struct StateCase {
    const char* name;
    std::optional<double> profitTarget;
    std::optional<double> maxTotalLoss;
    std::optional<double> trailing;
    std::optional<double> consistency;
    std::vector<double> dayPnls; // one trade a day from 2026-03-01
    PropTrackingState state;
    std::optional<double> share;
};

class PropState : public ::testing::TestWithParam<StateCase>
{
};

TEST_P(PropState, Chip)
{
    const StateCase& c = GetParam();
    Account a = prop();
    a.profitTarget = c.profitTarget;
    a.maxTotalLoss = c.maxTotalLoss;
    a.trailingDrawdown = c.trailing;
    // The type follows from whether a trail was given, so a row without one is judged by the
    // static max loss.
    a.drawdownType = c.trailing ? DrawdownType::EndOfDayTrailing : DrawdownType::StaticMaxLoss;
    a.consistencyRulePct = c.consistency;
    std::vector<TradePtr> trades;
    int day = 1;
    for (double pnl : c.dayPnls) {
        // The date is built with a fixed leading zero, which holds for up to nine days in a row of
        // the table.
        trades.push_back(closedTrade(pnl, "2026-03-0" + std::to_string(day++) + "T15:00:00.000Z"));
    }
    const PropTracking t = trackPropAccount(a, trades, at(kNow));
    EXPECT_EQ(t.state, c.state);
    EXPECT_EQ(t.bestDaySharePct.has_value(), c.share.has_value());
    if (c.share) {
        EXPECT_NEAR(*t.bestDaySharePct, *c.share, 1e-9);
    }
}

// A consistency rule alone leaves the state Incomplete, even with a 60 % share against 30 %; a
// profit target or a loss limit is enough to complete it. The limits treat equality differently: a
// share of exactly 60 % keeps a 60 % rule, but a loss of exactly 2,000 breaks a 2,000 limit, while
// 1,999 does not. In the trailing case the peak is 50,800 and the floor 49,800, and the balance
// falls to 49,000.
INSTANTIATE_TEST_SUITE_P(Cases, PropState,
                         ::testing::Values(StateCase{"NothingEntered",
                                                     std::nullopt,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     30.0,
                                                     {600, 400},
                                                     PropTrackingState::Incomplete,
                                                     60.0},
                                           StateCase{"OnlyTarget",
                                                     3000.0,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     {-4000},
                                                     PropTrackingState::WithinLimits,
                                                     std::nullopt},
                                           // The best day is 60 % of the profit against a 50 % rule.
                                           StateCase{"ConsistencyExceeded",
                                                     3000.0,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     50.0,
                                                     {600, 400},
                                                     PropTrackingState::LimitExceeded,
                                                     60.0},
                                           StateCase{"ConsistencyKept",
                                                     3000.0,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     60.0,
                                                     {600, 400},
                                                     PropTrackingState::WithinLimits,
                                                     60.0},
                                           // Loss used reaching the max loss exactly, and the floor reached.
                                           StateCase{"MaxLossReached",
                                                     std::nullopt,
                                                     2000.0,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     {-1500, -500},
                                                     PropTrackingState::LimitExceeded,
                                                     std::nullopt},
                                           StateCase{"MaxLossNotYet",
                                                     std::nullopt,
                                                     2000.0,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     {-1500, -499},
                                                     PropTrackingState::WithinLimits,
                                                     std::nullopt},
                                           StateCase{"TrailingFloorReached",
                                                     std::nullopt,
                                                     std::nullopt,
                                                     1000.0,
                                                     std::nullopt,
                                                     {800, -1800},
                                                     PropTrackingState::LimitExceeded,
                                                     std::nullopt},
                                           // A losing total has no share, whatever the best day.
                                           StateCase{"NoShareWhileLosing",
                                                     3000.0,
                                                     std::nullopt,
                                                     std::nullopt,
                                                     10.0,
                                                     {500, -900},
                                                     PropTrackingState::WithinLimits,
                                                     std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The daily figure follows the UTC date and never goes below 0.
TEST(PropTracking, DailyLossRemaining)
{
    Account a = prop();
    // Without a daily limit there is no remaining figure at all, although 800 was lost that day.
    EXPECT_FALSE(trackPropAccount(a, threeDays(), at(kNow)).dailyRemaining);

    a.maxDailyLoss = 1;
    a.maxDailyLossUnit = LossUnit::Percent; // 500 of the starting balance
    PropTracking t = trackPropAccount(a, threeDays(), at(kNow));
    EXPECT_EQ(t.dailyLimit, 500);
    // The day lost 800 against a limit of 500, and the remainder stops at 0 instead of showing
    // -300.
    EXPECT_EQ(t.dailyRemaining, 0);

    a.maxDailyLoss = 1000;
    a.maxDailyLossUnit = LossUnit::Usd;
    // 1,000 - 800 leaves 200. The gains of the two earlier days do not add to it.
    EXPECT_EQ(trackPropAccount(a, threeDays(), at(kNow)).dailyRemaining, 200);
    // Any time of the same UTC date reads the same day.
    EXPECT_EQ(trackPropAccount(a, threeDays(), at("2026-03-04T04:30:00.000Z")).dailyRemaining, 200);
    // A profitable day leaves the full limit and never more.
    EXPECT_EQ(trackPropAccount(a, threeDays(), at("2026-03-03T20:00:00.000Z")).dailyRemaining, 1000);
    // The next UTC day starts fresh.
    EXPECT_EQ(trackPropAccount(a, threeDays(), at("2026-03-05T00:00:00.000Z")).dailyRemaining, 1000);
}

TEST(PropTracking, ChallengeDay)
{
    // The day number is the count of full 24-hour spans since the start, plus one, not a
    // difference of calendar dates. An absent or unreadable start gives no number.
    const Instant now = at("2026-03-04T11:00:00.000Z");
    EXPECT_EQ(challengeDayNumber(std::nullopt, now), std::nullopt);
    EXPECT_EQ(challengeDayNumber(std::string("soon"), now), std::nullopt);
    EXPECT_EQ(challengeDayNumber(std::string("2026-03-04T10:00:00.000Z"), now), 1);
    EXPECT_EQ(challengeDayNumber(std::string("2026-03-03T12:00:00.000Z"), now), 1); // 23 hours
    // 71 hours have passed, which is two full days, so this is day 3; counting calendar dates
    // would give 4.
    EXPECT_EQ(challengeDayNumber(std::string("2026-03-01T12:00:00.000Z"), now), 3);
    EXPECT_EQ(challengeDayNumber(std::string("2026-03-09T12:00:00.000Z"), now), 1); // not started yet
}

TEST(PropTracking, ChallengeStartAtLocalNoon)
{
    // The zone is fixed because the stored instant depends on it: noon in New York is 17:00 UTC in
    // winter and 16:00 in summer.
    test::ScopedTz tz("America/New_York");
    EXPECT_EQ(challengeStartForDate("2026-03-02"), "2026-03-02T17:00:00.000Z");
    EXPECT_EQ(challengeStartForDate("2026-07-02"), "2026-07-02T16:00:00.000Z"); // daylight time
    // Reads the stored instant back as a local date, undoing challengeStartForDate.
    EXPECT_EQ(challengeStartDate(std::string("2026-07-02T16:00:00.000Z")), "2026-07-02");
    // The text has the right shape but no such day exists, so it is refused rather than rolled
    // over into March. The next check refuses a date without its leading zeros.
    EXPECT_EQ(challengeStartForDate("2026-02-30"), std::nullopt);
    EXPECT_EQ(challengeStartForDate("2026-3-2"), std::nullopt);
    EXPECT_EQ(challengeStartDate(std::nullopt), "");
    // Takes over while the New York zone object is still alive; at the end of the test the two are
    // destroyed in reverse order. Noon in Tokyo is 03:00 UTC on the same date.
    test::ScopedTz tokyo("Asia/Tokyo");
    EXPECT_EQ(challengeStartForDate("2026-03-02"), "2026-03-02T03:00:00.000Z");
}

} // namespace
} // namespace qm
