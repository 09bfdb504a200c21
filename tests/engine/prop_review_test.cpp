/*
 * Checks the list of rule events that reviewPropRules derives from an account's entered limits and
 * its trades. Each test starts from propAccount, enters the limits it is about, passes in trades
 * and compares the events, often down to the message text. Trades come in newest first or in mixed
 * order, so the walks over running totals depend on the review ordering them by time itself.
 * Events come back newest first, while the limits are checked from the oldest trade on.
 */
#include "engine/prop_review.h"

#include "status_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using test::closedTrade;
using test::edited;
using test::openTrade;

// News trading is allowed here so that no news event mixes into the results unless a test turns it
// off.
Account propAccount()
{
    Account a;
    a.accountType = AccountType::PropChallenge;
    a.startingBalance = 50'000;
    a.newsTradingAllowed = true;
    return a;
}

// Reduces events to "date type" strings, so one vector comparison checks their number, order and
// kind without repeating the message texts.
std::vector<std::string> types(const std::vector<PropRuleEvent>& events)
{
    std::vector<std::string> out;
    for (const auto& e : events) {
        out.push_back(e.date + " " + e.type);
    }
    return out;
}

// Limits of every kind used in the tests below are entered, so the empty result comes from the
// lack of trades and not from the lack of rules.
TEST(PropReview, EmptyListGivesNoEvents)
{
    Account a = propAccount();
    a.maxDailyLoss = 500;
    a.maxTotalLoss = 2000;
    a.trailingDrawdown = 1000;
    a.drawdownType = DrawdownType::IntradayTrailing;
    a.consistencyRulePct = 30;
    a.maxContracts = 2;
    a.newsTradingAllowed = false;
    EXPECT_TRUE(reviewPropRules(a, {}).empty());
}

TEST(PropReview, DailyLossDaysNewestFirst)
{
    Account a = propAccount();
    a.maxDailyLoss = 500;
    // Two days of -600 and -450 (in UTC days, whatever the stored order) against a 500 limit.
    const std::vector<TradePtr> trades{
        closedTrade(-450, "2026-03-03T15:00:00.000Z"), closedTrade(-100, "2026-03-02T23:30:00.000Z"),
        closedTrade(-500, "2026-03-02T14:00:00.000Z"), closedTrade(200, "2026-03-04T14:00:00.000Z")};
    // The day key matters for the 23:30 UTC trade: one hour further east it would move to the 3rd,
    // making -500 and -550, and the event would carry the wrong date.
    const auto events = reviewPropRules(a, trades);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (PropRuleEvent{"2026-03-02", "dailyLoss", "Daily loss limit crossed",
                                        "Day P&L -$600.00 vs entered limit -$500.00"}));
}

TEST(PropReview, TotalLossAndTrailingFloorAreReportedOnce)
{
    Account a = propAccount();
    a.maxTotalLoss = 2; // percent of the starting balance: 1,000
    a.maxTotalLossUnit = LossUnit::Percent;
    a.trailingDrawdown = 1500;
    a.drawdownType = DrawdownType::TrailingToBreakeven;
    a.equityAdjustment = 0;
    // Up 2,000 (the floor would trail to 50,500 but stops at the starting balance 50,000), then down.
    const std::vector<TradePtr> trades{
        closedTrade(-300, "2026-03-06T10:00:00.000Z"), closedTrade(-1200, "2026-03-05T10:00:00.000Z"),
        closedTrade(-1500, "2026-03-04T10:00:00.000Z"), closedTrade(-1000, "2026-03-03T10:00:00.000Z"),
        closedTrade(2000, "2026-03-02T10:00:00.000Z")};
    // In time order the running totals are 2,000, 1,000, -500, -1,700 and -2,000. The first one
    // past -1,000 falls on the 5th; the 6th is still past it but adds no second event.
    const auto events = reviewPropRules(a, trades);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], (PropRuleEvent{"2026-03-05", "maxLoss", "Max total loss crossed",
                                        "Cumulative P&L -$1,700.00 vs entered limit -$1,000.00"}));
    // Equity is 51,000 on the 3rd, above the 50,000 floor, and 49,500 on the 4th, which crosses
    // it.
    EXPECT_EQ(events[1],
              (PropRuleEvent{"2026-03-04", "trailingFloor", "Drawdown floor crossed (end-of-day basis)",
                             "Equity $49,500.00 at/below entered floor $50,000.00"}));

    a.drawdownType = DrawdownType::StaticMaxLoss; // no trailing walk for a static drawdown
    EXPECT_EQ(types(reviewPropRules(a, trades)), std::vector<std::string>{"2026-03-05 maxLoss"});
}

TEST(PropReview, ConsistencyOfTheBestDay)
{
    Account a = propAccount();
    a.consistencyRulePct = 40;
    const auto trades = [](double first, double second, double third) {
        return std::vector<TradePtr>{closedTrade(third, "2026-03-04T10:00:00.000Z"),
                                     closedTrade(second, "2026-03-03T10:00:00.000Z"),
                                     closedTrade(first, "2026-03-02T10:00:00.000Z")};
    };
    // The best day made 500 of a total of 1,000, so 50 percent against 40. The event carries the
    // date of that best day.
    EXPECT_EQ(reviewPropRules(a, trades(500, 300, 200)),
              (std::vector<PropRuleEvent>{{"2026-03-02", "consistency", "Consistency threshold crossed",
                                           "Best day is 50.0% of total profit vs entered max 40%"}}));
    // Equal best days: the earliest one; 2/3 of the profit.
    a.consistencyRulePct = 33.5;
    EXPECT_EQ(reviewPropRules(a, trades(400, -400, 400))[0].detail,
              "Best day is 100.0% of total profit vs entered max 33.5%");
    EXPECT_EQ(reviewPropRules(a, trades(400, -400, 400))[0].date, "2026-03-02");
    EXPECT_TRUE(reviewPropRules(a, trades(300, 300, 300)).empty());  // 33.3 %
    EXPECT_TRUE(reviewPropRules(a, trades(-300, 100, 100)).empty()); // no total profit
}

TEST(PropReview, ContractsAndNewsListTheFirstTenInGivenOrder)
{
    Account a = propAccount();
    a.maxContracts = 2;
    a.newsTradingAllowed = false;
    std::vector<TradePtr> trades;
    for (int day = 10; day < 22; ++day) {
        trades.push_back(
            edited(openTrade("2026-03-" + std::to_string(day) + "T10:00:00.000Z"), [&](Trade& t) {
                t.symbol = "ES";
                // Size 2 equals the limit and raises nothing; 2.5 is above it.
                t.positionInput = day == 10 ? 2 : 2.5;
                t.isNewsTrade = day >= 20;
            }));
    }
    // Eleven trades, days 11 to 21, are above the limit, so the cap of ten drops the size event of
    // day 21. With two news events that leaves 12.
    const auto events = reviewPropRules(a, trades);
    // Sizes: days 11..20 (the first ten above 2), news: days 20 and 21; newest first.
    ASSERT_EQ(events.size(), 12u);
    EXPECT_EQ(events[0],
              (PropRuleEvent{"2026-03-21", "newsRule", "News-trade rule event",
                             "ES logged as a news trade while your entered rule disallows news trading"}));
    EXPECT_EQ(events[1], (PropRuleEvent{"2026-03-20", "maxContracts", "Max contracts exceeded",
                                        "ES: size 2.5 vs entered max 2"}));
    // Both rules fire on the 20th; within one date the size event comes before the news event.
    EXPECT_EQ(events[2].type, "newsRule");
    EXPECT_EQ(events.back().date, "2026-03-11");
}

} // namespace
} // namespace qm
