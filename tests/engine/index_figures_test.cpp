// The figures read from the per-trade index must be the figures the walks over the records give:
// account status, behaviour guard, account trades and fees, closed-trade time order and every
// dashboard figure, for each account and for all of them, on seeded journals, on the index built
// afresh and on the index carried through edits.
#include "engine/account_passes.h"
#include "engine/account_status.h"
#include "engine/behavior_guard.h"
#include "engine/dashboard_snapshot.h"
#include "engine/index_figures.h"
#include "engine/rule_checks.h"
#include "engine/time_order.h"
#include "engine/trade_index.h"
#include "model/journal_ops.h"

#include "review_journals.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qm {
namespace {

// In UTC this is 15 March 00:53:20, but still the evening of 14 March in New York and already
// 01:53 on the 15th in Berlin, so the local day depends on the zone a test sets.
const Instant kNow = Instant{std::chrono::milliseconds(1'742'000'000'000)}; // March 2025

// A seeded journal with the fields the figures read varied too: setups (some only by spaces or
// case), notes, plan following, planned R:R, fees, critical checks, playbook fit, and accounts
// with behaviour rules and each kind of loss floor.
Journal figuresJournal(std::uint64_t seed)
{
    Journal j = test::seededJournal({"Figures", seed, 0.15});
    // A second generator from the same seed, so a failing seed can be run again. Every draw moves
    // it on: adding or reordering a pick changes all the values drawn after it.
    std::mt19937_64 g(seed);
    // Gives an index from 0 to n - 1. n must be at least 1, as 0 would wrap around to a huge upper
    // bound.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    const std::vector<std::string> setups = {"", "Breakout Retest", " breakout retest ", "Liquidity Sweep", "Fade"};
    for (TradePtr& p : j.trades) {
        // The journal holds its trades as pointers to const, so each one is copied, changed and
        // put back as a new record.
        Trade t = *p;
        t.setup = setups[pick(setups.size())];
        t.notes = pick(3) == 0 ? " " : "planned";
        t.plannedRR = static_cast<double>(pick(5));
        // Half of the trades have no fees at all, which the sums must take as zero; the others get
        // 0.00 to 8.99.
        t.fees = pick(2) == 0 ? std::nullopt : std::optional<double>(static_cast<double>(pick(900)) / 100);
        t.setupFitStatus = pick(4) == 0 ? std::string(toString(SetupFitStatus::NeedsReview)) : std::string();
        for (RuleCheck& c : t.ruleChecks) {
            c.severity = pick(3) == 0 ? Severity::Critical : Severity::High;
        }
        // About one trade in seven has no usable R. NaN is unequal even to itself, so if one
        // reached an average, the comparison would fail although both sides agreed.
        if (pick(7) == 0) {
            t.rMultiple = std::numeric_limits<double>::quiet_NaN();
        }
        p = std::make_shared<const Trade>(std::move(t));
    }
    // The limits are low, such as one trade a day and one a session, so that ordinary seeded
    // trades can trip them, and both "warn" and "block" occur.
    BehaviorRules rules;
    rules.cooldownAfterLoss = CooldownAfterLossRule{true, "warn", 1e9, {}};
    rules.cooldownAfterConsecutiveLosses = CooldownAfterConsecutiveLossesRule{true, "block", 2, 1e9, {}};
    rules.pauseAfterRuleBreakingLoss = PauseAfterRuleBreakingLossRule{true, "warn", false, {}};
    rules.requireReviewAfterLargeLoss = RequireReviewAfterLargeLossRule{true, "warn", std::optional<double>(0.1), {}, {}};
    rules.requireReviewAfterPlaybookMismatchLoss = RequireReviewAfterPlaybookMismatchLossRule{true, "warn", {}};
    rules.dailyMaxTrades = TradeCountRule{true, "warn", 1, {}};
    rules.sessionMaxTrades = TradeCountRule{true, "block", 1, {}};
    // The first account is personal and the others funded; the second trails its drawdown at the
    // end of the day and the others intraday.
    for (std::size_t i = 0; i < j.accounts.size(); ++i) {
        Account& a = j.accounts[i];
        a.startingBalance = 50'000;
        a.maxDailyLoss = 500;
        a.maxTotalLoss = 2'000;
        a.behaviorRules = rules;
        a.accountType = i == 0 ? AccountType::Personal : AccountType::Funded;
        a.drawdownType = i == 1 ? DrawdownType::EndOfDayTrailing : DrawdownType::IntradayTrailing;
    }
    // Set after the loop because it is a copy: taken earlier, it would lack the balance, limits
    // and rules. It needs at least two seeded accounts.
    j.account = j.accounts[1];
    return j;
}

// Compares without tolerance. Floating-point sums depend on the order of adding, so a change in
// the order in which the index adds its rows can fail here by a last digit.
void expectSameStatus(const AccountStatus& got, const AccountStatus& want)
{
    EXPECT_EQ(got.netPnl, want.netPnl);
    EXPECT_EQ(got.closedTrades, want.closedTrades);
    EXPECT_EQ(got.winRate, want.winRate);
    EXPECT_EQ(got.avgWin, want.avgWin);
    EXPECT_EQ(got.avgLoss, want.avgLoss);
    EXPECT_EQ(got.profitFactor, want.profitFactor);
    EXPECT_EQ(got.expectancy, want.expectancy);
    EXPECT_EQ(got.avgDiscipline, want.avgDiscipline);
    EXPECT_EQ(got.currentBalance, want.currentBalance);
    EXPECT_EQ(got.accountPnl, want.accountPnl);
    EXPECT_EQ(got.maxLossFloor, want.maxLossFloor);
    EXPECT_EQ(got.distanceToMaxLoss, want.distanceToMaxLoss);
    EXPECT_EQ(got.todayPnl, want.todayPnl);
    EXPECT_EQ(got.dailyLossRemaining, want.dailyLossRemaining);
    EXPECT_EQ(got.safeToTrade, want.safeToTrade);
}

void expectSameGuard(const BehaviorGuardResult& got, const BehaviorGuardResult& want)
{
    EXPECT_EQ(got.status, want.status);
    EXPECT_EQ(got.reasons, want.reasons);
    EXPECT_EQ(got.reviewRequired, want.reviewRequired);
    EXPECT_EQ(got.reviewTrigger, want.reviewTrigger);
    EXPECT_EQ(got.reviewTradeId, want.reviewTradeId);
}

void expectSameSnapshot(const DashboardSnapshot& got, const DashboardSnapshot& want)
{
    EXPECT_EQ(got.op.mode, want.op.mode);
    EXPECT_EQ(got.op.restricted, want.op.restricted);
    EXPECT_EQ(got.op.recentBreaches, want.op.recentBreaches);
    EXPECT_EQ(got.op.riskLeak, want.op.riskLeak);
    EXPECT_EQ(got.op.cleanStreak, want.op.cleanStreak);
    EXPECT_EQ(got.op.goodDiscipline, want.op.goodDiscipline);
    EXPECT_EQ(got.op.canOfferProtocol, want.op.canOfferProtocol);
    EXPECT_EQ(got.op.topViolatedRule, want.op.topViolatedRule);
    EXPECT_EQ(got.op.capPct, want.op.capPct);
    EXPECT_EQ(got.op.capAmount, want.op.capAmount);
    EXPECT_EQ(got.op.triggeredBy, want.op.triggeredBy);
    EXPECT_EQ(got.insight, want.insight);
    EXPECT_EQ(got.attention.critical, want.attention.critical);
    EXPECT_EQ(got.attention.warning, want.attention.warning);
    EXPECT_EQ(got.attention.info, want.attention.info);
    EXPECT_EQ(got.attention.totalViolations, want.attention.totalViolations);
    // A different count leaves this helper at once, before the loop could read past the shorter
    // list. The caller still goes on with its next check.
    ASSERT_EQ(got.attention.items.size(), want.attention.items.size());
    for (std::size_t i = 0; i < want.attention.items.size(); ++i) {
        const AttentionItem& a = got.attention.items[i];
        const AttentionItem& b = want.attention.items[i];
        EXPECT_EQ(a.key, b.key);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.title, b.title);
        EXPECT_EQ(a.description, b.description);
        EXPECT_EQ(a.action, b.action);
        EXPECT_EQ(a.sortTime, b.sortTime);
        EXPECT_EQ(a.clickable, b.clickable);
    }
    EXPECT_EQ(got.last30DaysPnl, want.last30DaysPnl);
    EXPECT_EQ(got.averageR.value, want.averageR.value);
    EXPECT_EQ(got.averageR.trades, want.averageR.trades);
    EXPECT_EQ(got.rangeCuts, want.rangeCuts);
    EXPECT_EQ(got.recentTrades, want.recentTrades); // the same records
}

// Every figure of the index against its walk, for each account (one no trade names included) and
// for all accounts.
void expectIndexFigures(const Journal& j, const TradeIndex& index, const OpenedViolations& opened)
{
    Plan plan;
    const RiskProtocol protocol;
    for (const std::string id : {"acct_a", "acct_b", "acct_c", "ghost", "nobody"}) {
        SCOPED_TRACE("account " + id);
        const std::vector<TradePtr> trades = tradesOfAccount(j, id);
        const RowScope rows = accountRows(index, id);
        EXPECT_EQ(indexedTrades(index, rows, j.trades), trades);
        {
            // Pointers sharing the owner's count: the same records, and they keep the owner alive.
            auto owner = std::make_shared<const int>(0);
            const std::vector<TradePtr> shared = indexedTrades(index, rows, j.trades, owner);
            // Shared pointers compare by the address they point to, so these equal the journal's
            // own pointers although they count references on another owner.
            EXPECT_EQ(shared, trades);
            // One count for the local owner and one for each pointer returned: 40 trades would
            // give 41.
            EXPECT_EQ(owner.use_count(), 1 + static_cast<long>(shared.size()));
        }
        // True exactly when the account's trades are the whole journal, as when no other account
        // has any.
        EXPECT_EQ(scopeHoldsEveryRecord(index, rows, j.trades.size()), trades == j.trades);
        double fees = 0;
        for (const TradePtr& t : trades) {
            fees += t->fees.value_or(0);
        }
        const std::vector<std::uint32_t> order = closedTimeOrder(trades);
        const std::vector<std::uint32_t> rowOrder = indexedClosedTimeOrder(index, rows);
        ASSERT_EQ(rowOrder.size(), order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            // The two orders hold different numbers: one counts positions in the account's own
            // trades, the other rows of the whole index. They are compared through the record each
            // leads to.
            EXPECT_EQ(index.rows[rowOrder[i]].trade, trades[order[i]].get());
        }
        const Account& account = accountRecord(j, id);
        const AccountStatus status = computeAccountStatus(trades, account, j.settings, kNow);
        expectSameStatus(indexedAccountStatus(index, rows, account, j.settings, kNow), status);
        {
            // The fees and every row's status taken in the same walk.
            double walkedFees = -1;
            // The fees start at -1, which no sum of these fees can give, so the walk must have
            // written them. The second status covers all trades of the journal, measured against
            // this account's balance and limits.
            AccountStatus everyRow;
            expectSameStatus(indexedAccountStatus(index, rows, account, j.settings, kNow, &walkedFees, &everyRow),
                             status);
            EXPECT_EQ(walkedFees, fees);
            expectSameStatus(everyRow, computeAccountStatus(j.trades, account, j.settings, kNow));
        }
        // Without a session, and with one named, so that the rule on trades per session is asked
        // both ways.
        for (const std::optional<std::string_view> session :
             {std::optional<std::string_view>(), std::optional<std::string_view>("NEW_YORK_AM")}) {
            expectSameGuard(indexedBehaviorGuard(j, index, id, kNow, session),
                            evaluateBehaviorGuard(j, id, kNow, session));
        }
        DashboardSnapshotInputs walk;
        walk.scope = trades;
        walk.status = &status;
        walk.protocol = &protocol;
        walk.plan = &plan;
        walk.opened = &opened;
        walk.now = kNow;
        // Differs from the walk's inputs only in the index, its rows and the records behind them,
        // so a difference in the snapshot comes from reading the index.
        DashboardSnapshotInputs indexed = walk;
        indexed.index = &index;
        indexed.rows = rows;
        indexed.indexed = j.trades;
        expectSameSnapshot(snapshotDashboard(indexed), snapshotDashboard(walk));
    }
    SCOPED_TRACE("all accounts");
    EXPECT_EQ(indexedTrades(index, allRows(), j.trades), j.trades);
    EXPECT_TRUE(scopeHoldsEveryRecord(index, allRows(), j.trades.size()));
    const AccountStatus all = computeAccountStatus(j.trades, j.account, j.settings, kNow);
    expectSameStatus(indexedAccountStatus(index, allRows(), j.account, j.settings, kNow), all);
    // The closed trades' order over all of them, row by row.
    const std::vector<std::uint32_t> order = closedTimeOrder(j.trades);
    const std::vector<std::uint32_t> rowOrder = indexedClosedTimeOrder(index, allRows());
    ASSERT_EQ(rowOrder.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(index.rows[rowOrder[i]].trade, j.trades[order[i]].get());
    }
    // The account loop above leaves the focus at its default; here each focus is tried, over all
    // accounts.
    for (const MainInsightFocus focus : kInsightFocuses) {
        DashboardSnapshotInputs walk;
        walk.scope = j.trades;
        walk.status = &all;
        walk.protocol = &protocol;
        walk.plan = &plan;
        walk.focus = focus;
        walk.opened = &opened;
        walk.now = kNow;
        DashboardSnapshotInputs indexed = walk;
        indexed.index = &index;
        indexed.rows = allRows();
        indexed.indexed = j.trades;
        expectSameSnapshot(snapshotDashboard(indexed), snapshotDashboard(walk));
    }
}

TEST(IndexFigures, EqualTheWalksOverTheRecords)
{
    test::ScopedTz tz("America/New_York");
    for (const std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Journal j = figuresJournal(seed);
        const TradeIndex index = buildTradeIndex(j);
        // First with no violation opened. The same index serves the second pass too, as the opened
        // ones are handed to the snapshot and are not part of it.
        expectIndexFigures(j, index, {});
        // A violation opened from the list: the walk over the records decides what is left.
        OpenedViolations opened;
        for (const TradePtr& t : j.trades) {
            // Stops at five keys, so that in a journal with more failed checks some stay unopened
            // and the attention list has something left to show.
            for (std::size_t c = 0; c < t->ruleChecks.size() && opened.size() < 5; ++c) {
                if (!t->ruleChecks[c].passed) {
                    opened.insert(violationKey(*t, c));
                }
            }
        }
        expectIndexFigures(j, index, opened);
    }
}

// The index carried through edits (as the application root carries it) gives the same figures.
TEST(IndexFigures, EqualTheWalksAfterCarriedEdits)
{
    test::ScopedTz tz("Europe/Berlin");
    std::mt19937_64 g(7);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    Journal j = figuresJournal(9);
    // Built only once. Every later step carries this same index on, so an error left by one edit
    // stays in it for the following steps to find.
    TradeIndex index = buildTradeIndex(j);
    // Twelve steps make four rounds of change, add and remove, so the journal ends with as many
    // trades as it began.
    for (int step = 0; step < 12; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // Copying the journal copies pointers, so trades that are not edited stay the same records
        // in both journals.
        Journal next = j;
        const std::size_t at = pick(next.trades.size());
        Trade t = *next.trades[at];
        switch (step % 3) {
        case 0:
            t.pnl = -static_cast<double>(pick(800));
            // This is 21:00 on 14 March in Berlin, a few hours before kNow but on the previous
            // local day.
            t.closedAt = "2025-03-14T20:00:00.000Z";
            t.exitPrice = 1;
            next.trades[at] = std::make_shared<const Trade>(std::move(t));
            break;
        case 1:
            // A new id keeps the copy apart from the trade it was made from. Inserted at the
            // front, it moves every other trade one position on, and its last check is a failed
            // one.
            t.id = "added" + std::to_string(step);
            t.ruleChecks.push_back(t.ruleChecks.empty() ? RuleCheck{} : t.ruleChecks.front());
            t.ruleChecks.back().passed = false;
            next.trades.insert(next.trades.begin(), std::make_shared<const Trade>(std::move(t)));
            break;
        default:
            // Removal moves the trades after it one position back, so positions held by the index
            // must follow.
            next.trades.erase(next.trades.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
        // Must run before the move below, while j is still the journal the index describes and
        // next the edited one.
        carryTradeIndex(index, j, next);
        j = std::move(next);
        expectIndexFigures(j, index, {});
        // Stops at the first step that differs, since the steps after it would start from the same
        // wrong index and repeat the failure.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace qm
