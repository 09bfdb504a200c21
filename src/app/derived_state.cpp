/*
 * Derives display figures from trades, accounts and guard results: the equity curve point by
 * point, account checks, and the status shown for all accounts together. The functions keep no
 * state between calls and do not alter what they are given. They can be called in any order, since
 * each works from its arguments alone.
 */
#include "app/derived_state.h"

#include "engine/format.h"
#include "engine/stats.h"
#include "engine/text.h"

#include <cmath>

namespace qm {

namespace {

// Rounds to two decimals, halves away from zero: -3.456 becomes -345.6, then -346, then -3.46. NaN
// and infinities become 0.
double round2(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    return std::round(v * 100) / 100;
}

} // namespace

std::vector<EquitySeriesPoint> equitySeries(std::span<const TradePtr> trades)
{
    // Trades without a result are left out, so the indexes from timeOrder refer to this list and
    // not to trades.
    std::vector<TradePtr> closed;
    closed.reserve(trades.size());
    for (const TradePtr& t : trades) {
        if (t->pnl) {
            closed.push_back(t);
        }
    }
    const std::vector<std::uint32_t> order = timeOrder(closed);

    std::vector<EquitySeriesPoint> points;
    points.reserve(order.size());
    double equity = 0;
    double cumulativeR = 0;
    // The peak starts at 0, so an opening loss already counts as drawdown. Results of 100, -150
    // and 80 give equity 100, -50 and 30 with drawdowns 0, -150 and -70.
    double peak = 0;
    int number = 0;
    for (std::uint32_t index : order) {
        const Trade& t = *closed[index];
        const double pnl = *t.pnl;
        const double r = t.rMultiple.value_or(0);
        equity += pnl;
        cumulativeR += r;
        peak = std::max(peak, equity);
        ++number;
        EquitySeriesPoint p;
        p.tradeNumber = number;
        p.label = "#" + std::to_string(number);
        p.date = shortDate(resultTimeText(t));
        p.symbol = t.symbol;
        p.setup = t.setup.empty() ? std::string("Unlabeled") : t.setup;
        // Only the values in the point are rounded; the running sums keep full precision, so
        // rounding errors do not pile up along the curve.
        p.pnl = round2(pnl);
        p.r = round2(r);
        p.equity = round2(equity);
        p.cumulativeR = round2(cumulativeR);
        p.drawdown = round2(equity - peak);
        p.discipline = t.disciplineScore;
        points.push_back(std::move(p));
    }
    return points;
}

bool needsAccountSetup(const Account& account)
{
    // The finite test is needed beside the comparison, because NaN <= 0 is false and would pass as
    // a valid balance.
    return !account.setupComplete || !std::isfinite(account.startingBalance) || account.startingBalance <= 0;
}

bool hasMultipleAccounts(const Journal& journal)
{
    int unarchived = 0;
    for (const Account& a : journal.accounts) {
        // An account with no archived flag counts as unarchived.
        if (!a.archived.value_or(false)) {
            ++unarchived;
        }
    }
    return unarchived > 1;
}

AccountStatus allAccountsFigures(const Journal& journal, const AccountStatus& activeStatus, Instant now)
{
    // Starts from a status computed over all the journal's trades, then puts back the six
    // active-account figures below; the remaining fields stay journal-wide.
    AccountStatus all = computeAccountStatus(journal.trades, journal.account, journal.settings, now);
    all.safeToTrade = activeStatus.safeToTrade;
    all.dailyLossRemaining = activeStatus.dailyLossRemaining;
    all.currentBalance = activeStatus.currentBalance;
    all.distanceToMaxLoss = activeStatus.distanceToMaxLoss;
    all.accountPnl = activeStatus.accountPnl;
    all.todayPnl = activeStatus.todayPnl;
    return all;
}

bool sameGuardResult(const BehaviorGuardResult& a, const BehaviorGuardResult& b)
{
    return a.status == b.status && a.reasons == b.reasons && a.reviewRequired == b.reviewRequired &&
           a.reviewTrigger == b.reviewTrigger && a.reviewTradeId == b.reviewTradeId;
}

} // namespace qm
