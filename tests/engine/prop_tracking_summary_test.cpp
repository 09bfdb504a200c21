// Prop tracking from a summary kept while the trades stay the same equals the former tracking
// straight from the trades (the reference below is that former code), for every kind of limit;
// and the account page's trade lists and closed P&L equal the per-account walks.
#include "engine/prop_tracking.h"

#include "engine/account_book.h"
#include "engine/account_status.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"
#include "model/journal_ops.h"
#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace qm {
namespace {

namespace reference {

// A limit counts as entered only when it is present, finite and above zero, so a stored 0 or NaN
// behaves like an empty field.
bool positive(const std::optional<double>& v)
{
    return v && std::isfinite(*v) && *v > 0;
}

bool isTrailing(DrawdownType type)
{
    return type != DrawdownType::StaticMaxLoss;
}

// An entered trailing amount wins over the total loss limit, which is used only when no trailing
// floor applies. The trades must be in time order, because the peak depends on the path and not
// just on the sum.
std::optional<double> floorOf(const Account& account, std::span<const TradePtr> closedInTimeOrder)
{
    if (positive(account.trailingDrawdown) && isTrailing(account.drawdownType)) {
        const double start = account.startingBalance + account.equityAdjustment;
        double equity = start;
        double peak = start;
        for (const TradePtr& t : closedInTimeOrder) {
            equity += t->pnl.value_or(0);
            // The peak is raised after each trade for all trailing types, including the end-of-day
            // one.
            peak = std::max(peak, equity);
        }
        double floor = peak - *account.trailingDrawdown;
        if (account.drawdownType == DrawdownType::TrailingToBreakeven) {
            // The cap is the starting balance without the adjustment. With 50,000, an adjustment
            // of 250 and a trail of 2,000, the floor starts at 48,250 and stops rising at 50,000,
            // once the peak reaches 52,000.
            floor = std::min(floor, account.startingBalance);
        }
        return floor;
    }
    if (const auto total =
            lossLimitAmount(account.maxTotalLoss, account.maxTotalLossUnit, account.startingBalance)) {
        // This floor does not move with the trades: a 10 percent limit on 50,000 keeps it at
        // 45,000.
        return account.startingBalance - *total;
    }
    return std::nullopt;
}

PropTracking trackPropAccount(const Account& account, std::span<const TradePtr> trades, Instant now)
{
    PropTracking out;
    std::vector<TimedIndex> timed;
    timed.reserve(trades.size());
    for (std::size_t i = 0; i < trades.size(); ++i) {
        // The exit price decides whether a trade is closed; one without it is left out even if it
        // has a P&L.
        if (trades[i]->exitPrice) {
            timed.push_back({resultMillis(*trades[i]), static_cast<std::uint32_t>(i)});
        }
    }
    // Trades with equal times keep their given order. That fixes the order of the floating-point
    // additions, on which the exact comparisons in the test rely.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const TimedIndex& a, const TimedIndex& b) { return a.millis < b.millis; });
    std::vector<TradePtr> closed;
    closed.reserve(timed.size());
    for (const TimedIndex& t : timed) {
        closed.push_back(trades[t.index]);
    }

    const std::string today = utcDateKey(now);
    // The keys are views that own no text, so the characters behind utcDayKey's result must
    // outlive this map.
    std::map<std::string_view, double> dayPnl;
    for (const TradePtr& t : closed) {
        const double pnl = t->pnl.value_or(0);
        out.closedPnl += pnl;
        const std::string_view day = utcDayKey(*t);
        dayPnl[day] += pnl;
        if (day == today) {
            out.todayPnl += pnl;
        }
    }
    // Days are counted, not trades, and a day whose P&L nets to zero still counts.
    out.tradingDays = static_cast<int>(dayPnl.size());
    out.balance = account.startingBalance + account.equityAdjustment + out.closedPnl;

    if (positive(account.profitTarget)) {
        out.profitTarget = account.profitTarget;
    }
    out.maxTotalLoss =
        lossLimitAmount(account.maxTotalLoss, account.maxTotalLossUnit, account.startingBalance);
    out.lossUsed = std::max(0.0, -out.closedPnl);
    out.floor = floorOf(account, closed);
    if (out.floor) {
        out.floorDistance = out.balance - *out.floor;
    }

    // Starting at 0 means that an account with only losing days has no best day and gets no share.
    double bestDay = 0;
    for (const auto& [day, pnl] : dayPnl) {
        bestDay = std::max(bestDay, pnl);
    }
    // The positive total also guards the division. A best day of 500 in a total of 1,000 gives 50;
    // reaching the entered percentage exactly does not exceed it.
    if (bestDay > 0 && out.closedPnl > 0) {
        out.bestDaySharePct = bestDay / out.closedPnl * 100;
        out.consistencyExceeded =
            positive(account.consistencyRulePct) && *out.bestDaySharePct > *account.consistencyRulePct;
    }

    out.dailyLimit = lossLimitAmount(account.maxDailyLoss, account.maxDailyLossUnit, account.startingBalance);
    if (out.dailyLimit) {
        const double todayLoss = std::max(0.0, -out.todayPnl);
        // With a limit of 1,000, a day at -1,200 leaves 0 and a day at +300 leaves 1,000: profit
        // does not widen the allowance.
        out.dailyRemaining = std::max(0.0, *out.dailyLimit - todayLoss);
    }
    out.challengeDay = challengeDayNumber(account.challengeStartedAt, now);

    // This check comes first, so without a target, a total limit or a trailing amount the state
    // stays Incomplete even when the consistency share is exceeded. The daily limit plays no part
    // in the state.
    if (!out.profitTarget && !out.maxTotalLoss && !positive(account.trailingDrawdown)) {
        out.state = PropTrackingState::Incomplete;
    } else if ((out.maxTotalLoss && out.lossUsed >= *out.maxTotalLoss) ||
               (out.floorDistance && *out.floorDistance <= 0) || out.consistencyExceeded) {
        out.state = PropTrackingState::LimitExceeded;
    } else {
        out.state = PropTrackingState::WithinLimits;
    }
    return out;
}

} // namespace reference

// Makes the same unsorted trades on each run from a small generator of its own, spread over the 90
// days before now.
std::vector<TradePtr> propTrades(int count, Instant now)
{
    std::uint32_t state = 11;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        // The low bits of a generator that wraps at 2^32 repeat after short cycles, so the lowest
        // eight are dropped before the remainder is taken.
        return (state >> 8) % below;
    };
    std::vector<TradePtr> trades;
    for (int i = 0; i < count; ++i) {
        const Instant at = now - std::chrono::minutes(next(60 * 24 * 90));
        // Gives P&L from -900.0 to 1,100.0 in steps of a tenth. The lean towards profit makes a
        // positive total likely, which the best-day share needs.
        Trade t = test::tradeRecord((static_cast<double>(next(20001)) - 9000) / 10.0, toIso(at));
        if (next(15) == 0) {
            t.exitPrice.reset(); // open, or without an exit price: left out
        }
        if (next(40) == 0) {
            // A closed trade without a P&L adds zero to the sums but still marks its day as
            // traded.
            t.pnl.reset();
        }
        if (next(30) == 0) {
            // Nineteen characters keep the date and the time to the second and cut off the
            // milliseconds and the Z.
            t.closedAt = toIso(at).substr(0, 19); // another stored form
        }
        trades.push_back(std::make_shared<const Trade>(std::move(t)));
    }
    return trades;
}

TEST(PropTradeSummary, TrackingFromTheSummaryEqualsTheFormerTracking)
{
    const Instant now = test::at("2025-03-04T15:00:00.000Z");
    const auto trades = propTrades(4000, now);
    std::vector<Account> accounts;
    // One account object is changed step by step and copied into the list, so the trailing
    // accounts also keep the target, the total limit and the daily limit entered before them.
    Account a;
    a.startingBalance = 50000;
    a.equityAdjustment = 250;
    accounts.push_back(a); // nothing entered
    a.profitTarget = 3000;
    a.maxTotalLoss = 10;
    a.maxTotalLossUnit = LossUnit::Percent;
    a.maxDailyLoss = 1000;
    a.maxDailyLossUnit = LossUnit::Usd;
    accounts.push_back(a);
    for (const DrawdownType type : {DrawdownType::EndOfDayTrailing, DrawdownType::IntradayTrailing,
                                    DrawdownType::TrailingToBreakeven}) {
        a.drawdownType = type;
        a.trailingDrawdown = 2000;
        a.consistencyRulePct = 30;
        a.challengeStartedAt = "2025-01-02T17:00:00.000Z";
        accounts.push_back(a);
    }
    for (const std::size_t n : {std::size_t{0}, std::size_t{7}, trades.size()}) {
        const std::span<const TradePtr> some(trades.data(), n);
        // One summary serves all the accounts, so it must not depend on any account's limits.
        const PropTradeSummary summary = summarizePropTrades(some);
        for (const Account& account : accounts) {
            const PropTracking got = trackPropAccount(account, summary, now);
            const PropTracking want = reference::trackPropAccount(account, some, now);
            // The doubles are compared exactly, so the summary has to add the P&L in the same
            // order as the reference; another order could differ in the last bits.
            EXPECT_EQ(got.closedPnl, want.closedPnl);
            EXPECT_EQ(got.balance, want.balance);
            EXPECT_EQ(got.tradingDays, want.tradingDays);
            EXPECT_EQ(got.profitTarget, want.profitTarget);
            EXPECT_EQ(got.maxTotalLoss, want.maxTotalLoss);
            EXPECT_EQ(got.lossUsed, want.lossUsed);
            EXPECT_EQ(got.floor, want.floor);
            EXPECT_EQ(got.floorDistance, want.floorDistance);
            EXPECT_EQ(got.bestDaySharePct, want.bestDaySharePct);
            EXPECT_EQ(got.consistencyExceeded, want.consistencyExceeded);
            EXPECT_EQ(got.dailyLimit, want.dailyLimit);
            EXPECT_EQ(got.todayPnl, want.todayPnl);
            EXPECT_EQ(got.dailyRemaining, want.dailyRemaining);
            EXPECT_EQ(got.challengeDay, want.challengeDay);
            EXPECT_EQ(got.state, want.state);
            // The overload that takes the trades directly must agree as well.
            EXPECT_EQ(trackPropAccount(account, some, now).floor, want.floor);
        }
    }
}

TEST(AccountTradeLists, ListsAndClosedPnlEqualThePerAccountWalks)
{
    const Instant now = test::at("2025-03-04T15:00:00.000Z");
    Journal j;
    j.accounts = {test::account("acct_a", "A"), test::account("acct_b", "B"), test::account("acct_c", "C")};
    j.activeAccountId = "acct_b";
    j.account = j.accounts[1];
    const auto trades = propTrades(600, now);
    for (std::size_t i = 0; i < trades.size(); ++i) {
        Trade t = *trades[i];
        // The first match decides: trade 10 goes to acct_b although 10 is divisible by 5, and
        // trade 5 gets no account. Nothing is given to acct_c.
        if (i % 3 == 1) {
            t.accountId = "acct_b";
        } else if (i % 5 == 0) {
            t.accountId.reset(); // belongs to the first account
        } else {
            t.accountId = "acct_a";
        }
        j.trades.push_back(std::make_shared<const Trade>(std::move(t)));
    }
    const AccountTradeLists lists = accountTradeLists(j);
    for (const char* id : {"acct_a", "acct_b", "acct_c", "acct_none"}) {
        const auto walked = tradesOfAccount(j, id);
        // The elements are shared pointers, so equality means the same records in the same order,
        // not merely equal contents. The unknown acct_none must give what the walk gives.
        EXPECT_EQ(lists.of(id), walked) << id;
        double closed = 0;
        for (const TradePtr& t : walked) {
            closed += t->pnl.value_or(0);
        }
        EXPECT_EQ(closedPnlSum(lists.of(id)), closed) << id;
        EXPECT_EQ(accountCurrentBalance(j.account, lists.of(id), 12.5),
                  j.account.startingBalance + j.account.equityAdjustment + 12.5 + closed);
    }
    const auto rows = accountRows(j, true, lists);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].tradeCount, static_cast<int>(tradesOfAccount(j, "acct_a").size()));
    EXPECT_EQ(rows[1].tradeCount, static_cast<int>(tradesOfAccount(j, "acct_b").size()));
    // An account without trades still gets its row, with a count of zero.
    EXPECT_EQ(rows[2].tradeCount, 0);
}

// My Account carries the lists from commit to commit: after any run of adds, edits (a trade moved
// to another account, to none, to an unknown one), deletes and duplicated records, the carried
// lists equal the lists made afresh, and every account whose list changed is named.
TEST(AccountTradeLists, CarriedThroughRandomChangesEqualFreshOnes)
{
    const Instant now = test::at("2025-03-04T15:00:00.000Z");
    // The fixed seed makes a failing step repeatable with the same standard library.
    std::mt19937_64 g(23);
    // n must be at least 1, since n - 1 would wrap around for 0; the loop below therefore forces
    // an add when no trades are left.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    const std::vector<std::optional<std::string>> owners = {"acct_a", "acct_b", "acct_c", "ghost", std::nullopt};
    const auto pool = propTrades(300, now);
    const auto owned = [&](const TradePtr& t) {
        Trade copy = *t;
        copy.accountId = owners[pick(owners.size())];
        // An edit makes a new record instead of changing the shared one, so the journal of the
        // previous step stays as it was.
        return std::make_shared<const Trade>(std::move(copy));
    };
    Journal j;
    j.accounts = {test::account("acct_a", "A"), test::account("acct_b", "B"), test::account("acct_c", "C")};
    j.activeAccountId = "acct_b";
    j.account = j.accounts[1];
    for (std::size_t i = 0; i < 80; ++i) {
        j.trades.push_back(owned(pool[i]));
    }
    AccountTradeLists lists = accountTradeLists(j);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        // The copy shares its records with j, so unchanged trades are the same pointers in both
        // journals.
        Journal next = j;
        auto& trades = next.trades;
        // Most steps make one to three changes; every fortieth makes 60, a large share of the list
        // at once.
        const std::size_t changes = step % 40 == 39 ? 60 : 1 + pick(3);
        for (std::size_t c = 0; c < changes; ++c) {
            const std::size_t kind = trades.empty() ? 0 : pick(4);
            if (kind == 0) {
                trades.insert(trades.begin() + static_cast<std::ptrdiff_t>(trades.empty() ? 0 : pick(trades.size() + 1)),
                              owned(pool[pick(pool.size())]));
            } else if (kind == 1) {
                trades.erase(trades.begin() + static_cast<std::ptrdiff_t>(pick(trades.size())));
            } else if (kind == 2) {
                // Inserts the same pointer a second time, so one record stands twice in the
                // journal and must appear twice in its account's list.
                trades.insert(trades.begin() + static_cast<std::ptrdiff_t>(pick(trades.size())), trades[pick(trades.size())]);
            } else {
                const std::size_t at = pick(trades.size());
                trades[at] = owned(trades[at]);
            }
        }
        // Happens at steps 96, 193, 290 and 387. Trades without an account then change owner
        // although no trade was touched.
        if (step % 97 == 96) {
            std::swap(next.accounts[0], next.accounts[2]); // another first account
        }
        // The update changes lists in place, so the old state has to be copied first.
        const AccountTradeLists before = lists;
        // The lists passed in must describe j, the journal before the changes. That is why j moves
        // on to next only after the checks.
        const std::vector<std::string> touched = updateAccountTradeLists(lists, j, next);
        const AccountTradeLists fresh = accountTradeLists(next);
        EXPECT_EQ(lists.byAccount, fresh.byAccount);
        for (const char* id : {"acct_a", "acct_b", "acct_c", "ghost"}) {
            if (before.of(id) != fresh.of(id)) {
                // The check goes one way: each changed list must be named, while naming an
                // unchanged one is accepted.
                EXPECT_NE(std::find(touched.begin(), touched.end(), id), touched.end()) << id;
            }
        }
        j = std::move(next);
        // Each step builds on the carried lists, so one wrong step would make the later ones fail
        // too; stopping here leaves the first.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace qm
