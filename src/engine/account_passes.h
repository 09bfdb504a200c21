#pragma once
// The per-trade halves of the account status, the behaviour guard and the set summary, so that
// one walk over a long journal can feed all three (see account_snapshot.h). Each pass takes the
// trades of one account in stored order; `resultMs` is resultMillis(trade), needed only for
// trades with a P&L.

#include "engine/account_status.h"
#include "engine/behavior_guard.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "model/records.h"
#include "model/time.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qm {

// The owner of a trade: its accountId, else the first account of the journal.
std::string_view firstAccountId(const Journal& journal);
inline std::string_view tradeOwner(const Trade& t, std::string_view firstId)
{
    return t.accountId ? std::string_view(*t.accountId) : firstId;
}
// The record of the account with that id: the working account when it is that one, else its
// entry in the list, else the working account.
const Account& accountRecord(const Journal& journal, std::string_view accountId);

class AccountStatusPass
{
public:
    AccountStatusPass(const Account& account, const Settings& settings, Instant now);
    ~AccountStatusPass();
    AccountStatusPass(const AccountStatusPass&) = delete;
    AccountStatusPass& operator=(const AccountStatusPass&) = delete;
    void add(const Trade& t, std::int64_t resultMs);
    // The same from a trade's figures: `pnl` null without one; `hasCloseTime` when closedAt is
    // present and not empty.
    void addFigures(double discipline, const double* pnl, bool hasCloseTime, std::int64_t resultMs);
    AccountStatus finish();

private:
    const Account& account_;
    double startEquity_;
    std::optional<double> dailyLimit_;
    std::optional<double> totalLimit_;
    std::optional<double> drawdownAmount_; // set when the floor needs the equity path
    std::int64_t todayStart_;
    std::int64_t todayEnd_;
    // Kept only when the floor trails the equity; borrowed from a per-thread buffer so that a
    // recomputation after every change does not fault in megabytes of fresh memory.
    std::vector<ClosedPnl> path_;
    int allTrades_ = 0;
    int closedTrades_ = 0;
    int wins_ = 0;
    int losses_ = 0;
    double disciplineSum_ = 0;
    double netPnl_ = 0;
    double grossProfit_ = 0;
    double grossLoss_ = 0;
    double todayPnl_ = 0;
};

class BehaviorGuardPass
{
public:
    BehaviorGuardPass(const Journal& journal, std::string_view accountId, Instant now,
                      std::optional<std::string_view> session);
    // False when no rule is on: the trades need not be walked.
    bool needsTrades() const { return needLatest_ || countToday_; }
    void add(const Trade& t, std::int64_t resultMs);
    // The same with the open time read already (kUnreadableMillis when unreadable) and `pnl` null
    // without one; `t` is read only for its session, and kept as the latest closed trade.
    void addTimes(const Trade& t, std::int64_t openedMs, const double* pnl, std::int64_t resultMs);
    BehaviorGuardResult finish();

private:
    struct Closed {
        std::int64_t millis;
        std::size_t order; // position among the account's trades
        bool loss;
    };

    const Journal& journal_;
    std::string accountId_;
    Instant now_;
    std::optional<std::string_view> session_;
    const CooldownAfterLossRule* lossCooldown_ = nullptr;
    const CooldownAfterConsecutiveLossesRule* streakCooldown_ = nullptr;
    const PauseAfterRuleBreakingLossRule* pause_ = nullptr;
    const RequireReviewAfterLargeLossRule* largeLoss_ = nullptr;
    const RequireReviewAfterPlaybookMismatchLossRule* mismatch_ = nullptr;
    const TradeCountRule* dailyCap_ = nullptr;
    const TradeCountRule* sessionCap_ = nullptr;
    bool needLatest_ = false;
    bool countToday_ = false;
    std::int64_t todayStart_ = 0;
    std::int64_t todayEnd_ = 0;
    const Trade* latest_ = nullptr;
    std::int64_t latestMs_ = 0;
    std::size_t closedCount_ = 0;
    std::size_t streakLength_ = 0;
    std::vector<Closed> newest_; // the streakLength_ newest closed trades, as a heap, oldest on top
    int tradesToday_ = 0;
    int sessionTradesToday_ = 0;
};

class TradeSetStatsPass
{
public:
    // `expected`: how many trades may come, to size the sub-lists once.
    TradeSetStatsPass(ProfitFactorForm form, std::size_t expected)
    {
        stats_.profitFactorForm = form;
        stats_.winners.reserve(expected);
        stats_.losers.reserve(expected);
    }
    void add(const TradePtr& p);
    TradeSetStats finish();

private:
    TradeSetStats stats_;
    double disciplineSum_ = 0;
};

} // namespace qm
