/*
 * Builds one journal with two accounts and checks the combined snapshot of each against separately
 * computed status, guard and statistics. Agreement alone could hide an error common to both paths,
 * so the test then pins the figures of acct_a by hand. The local time zone and the current instant
 * are fixed first, because daily totals and the trailing floor depend on them.
 */
#include "engine/account_snapshot.h"
#include "model/journal_ops.h"

#include "scoped_tz.h"
#include "status_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using test::at;
using test::closedTrade;
using test::edited;
using test::openTrade;

// The one-walk snapshot gives what the three functions give one by one.
TEST(AccountSnapshot, MatchesTheSeparateComputations)
{
    test::ScopedTz tz("America/New_York");
    Journal j;
    j.account.id = "acct_a";
    j.account.accountType = AccountType::Funded;
    j.account.startingBalance = 50'000;
    j.account.maxDailyLoss = 400;
    j.account.trailingDrawdown = 1000;
    j.account.drawdownType = DrawdownType::EndOfDayTrailing;
    BehaviorRules rules;
    // Of the three rules only this one is set to "block", so a Block result below has to come from
    // it.
    rules.cooldownAfterConsecutiveLosses = CooldownAfterConsecutiveLossesRule{true, "block", 2, 60, {}};
    rules.dailyMaxTrades = TradeCountRule{true, "warn", 3, {}};
    rules.requireReviewAfterLargeLoss =
        RequireReviewAfterLargeLossRule{true, "warn", std::optional<double>(1), {}, {}};
    j.account.behaviorRules = rules;
    Account other;
    other.id = "acct_b";
    // The list is filled after the rules are set, so its acct_a entry carries them too.
    j.accounts = {j.account, other};
    j.disciplineReviews = std::vector<DisciplineReview>{};
    const auto own = [](TradePtr t, const char* id) {
        return edited(t, [&](Trade& x) { x.accountId = id; });
    };
    // The 900 win of acct_b closed between the two losses of acct_a, at 13:30. If it leaked into
    // acct_a it would break the losing streak and raise the balance. The trades given no account
    // here are expected to count for acct_a.
    j.trades = {
        openTrade("2026-03-10T14:30:00.000Z"),
        own(edited(closedTrade(-300, "2026-03-10T14:00:00.000Z"), [](Trade& t) { t.rMultiple = -1.5; }),
            "acct_a"),
        own(closedTrade(-120, "2026-03-10T13:00:00.000Z"), "acct_a"),
        own(closedTrade(900, "2026-03-10T13:30:00.000Z"), "acct_b"),
        closedTrade(700, "2026-03-09T15:00:00.000Z"),
        own(closedTrade(-50, "2026-03-06T15:00:00.000Z"), "acct_a"),
    };
    const auto now = at("2026-03-10T14:40:00.000Z");

    for (const char* id : {"acct_a", "acct_b"}) {
        const auto snapshot = snapshotAccount(j, id, now, "LONDON");
        const auto trades = tradesOfAccount(j, id);
        // The id is compared as a std::string, since comparing two char pointers would compare
        // addresses.
        const auto status =
            computeAccountStatus(trades, id == std::string("acct_a") ? j.account : other, j.settings, now);
        const auto guard = evaluateBehaviorGuard(j, id, now, "LONDON");
        const auto stats = summarizeTrades(trades);
        EXPECT_EQ(snapshot.status.currentBalance, status.currentBalance) << id;
        EXPECT_EQ(snapshot.status.todayPnl, status.todayPnl) << id;
        EXPECT_EQ(snapshot.status.maxLossFloor, status.maxLossFloor) << id;
        EXPECT_EQ(snapshot.status.dailyLossRemaining, status.dailyLossRemaining) << id;
        EXPECT_EQ(snapshot.status.safeToTrade, status.safeToTrade) << id;
        EXPECT_EQ(snapshot.status.avgDiscipline, status.avgDiscipline) << id;
        EXPECT_EQ(snapshot.guard.status, guard.status) << id;
        EXPECT_EQ(snapshot.guard.reasons, guard.reasons) << id;
        EXPECT_EQ(snapshot.guard.reviewTradeId, guard.reviewTradeId) << id;
        EXPECT_EQ(snapshot.stats.trades, stats.trades) << id;
        EXPECT_EQ(snapshot.stats.winners, stats.winners) << id;
        EXPECT_EQ(snapshot.stats.netPnl, stats.netPnl) << id;
    }
    // The figures themselves, for the account with rules: two losses in a row an hour ago at
    // most, three trades opened today, a 1.5 R loss, and a floor trailing yesterday's close.
    const auto a = snapshotAccount(j, "acct_a", now);
    // The second loss closed at 14:00, 40 minutes before now, so the cooldown still runs.
    EXPECT_EQ(a.guard.status, GuardStatus::Block);
    ASSERT_EQ(a.guard.reasons.size(), 3u);
    // The order of the reasons is part of the check: cooldown, large loss, then trade cap.
    EXPECT_EQ(a.guard.reasons[0].rule, "cooldownAfterConsecutiveLosses");
    EXPECT_EQ(a.guard.reasons[1].rule, "requireReviewAfterLargeLoss");
    EXPECT_EQ(a.guard.reasons[2].message, "Daily trade cap reached - 3/3 today (your rule)");
    // 50,000 - 50 + 700 - 120 - 300; the open trade adds nothing.
    EXPECT_EQ(a.status.currentBalance, 50'230);
    EXPECT_EQ(a.status.maxLossFloor, 49'650);    // 50,650 at the close of the 9th, less 1,000
    EXPECT_EQ(a.status.dailyLossRemaining, -20); // 400 - 420 today
    // The balance is still above the floor, so it is the overspent daily limit that stops trading.
    EXPECT_EQ(a.status.safeToTrade, SafeToTrade::Stop);
    EXPECT_EQ(a.stats.trades, 4);
}

} // namespace
} // namespace qm
