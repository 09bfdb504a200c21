/*
 * Turns closed trades into equity curve points and works out the account checks and the
 * all-accounts figures. Both equitySeries overloads feed one EquityWalk, whose running equity, R
 * and peak pass from point to point, so the rows must arrive in curve order. One overload sorts a
 * trade list itself; the other follows an index's closedByTime and reuses points of an earlier
 * series where the records match. The allAccountsFigures overloads differ in where the
 * journal-wide status comes from and meet in withActiveFigures. No state is kept between calls.
 */
#include "app/screen_api/derived_state.h"

#include "engine/cents.h"
#include "engine/format.h"
#include "engine/stats.h"
#include "engine/text.h"

#include <cmath>
#include <utility>

namespace qm {

namespace {

// A NaN or infinite value becomes 0, so the rounded figures of a point are finite for any input.
double round2(double v)
{
    return std::isfinite(v) ? roundToCents(v) : 0;
}

} // namespace

namespace {

// Adds the next closed trade to the curve.
struct EquityWalk {
    std::vector<EquitySeriesPoint> points;
    // The running values stay unrounded and only the copies in a point are rounded. Three results
    // of 0.004 add up to 0.012 and show 0.01; adding rounded results would stay at 0.
    double equity = 0;
    double cumulativeR = 0;
    double peak = 0;

    void add(const Trade* trade, double pnl, double r, double discipline)
    {
        equity += pnl;
        cumulativeR += r;
        // Raised before the drawdown is taken, so drawdown is 0 at a new peak and negative below
        // it. A first loss of 50 leaves the peak at 0 and gives -50.
        peak = std::max(peak, equity);
        EquitySeriesPoint p;
        p.tradeNumber = static_cast<int>(points.size()) + 1;
        p.trade = trade;
        p.pnl = round2(pnl);
        p.r = round2(r);
        p.equity = round2(equity);
        p.cumulativeR = round2(cumulativeR);
        p.drawdown = round2(equity - peak);
        p.discipline = discipline;
        points.push_back(p);
    }

    // The same for a point whose record is the one `known` stands for at the same place: its own
    // figures are the same, only the running ones are worked out.
    void addKnown(const EquitySeriesPoint& known, double pnl, double r)
    {
        equity += pnl;
        cumulativeR += r;
        peak = std::max(peak, equity);
        // The trade number comes along with the copy, so `known` must have stood at this same
        // index in the earlier series.
        EquitySeriesPoint p = known;
        p.equity = round2(equity);
        p.cumulativeR = round2(cumulativeR);
        p.drawdown = round2(equity - peak);
        points.push_back(p);
    }
};

} // namespace

std::string equityPointLabel(const EquitySeriesPoint& point)
{
    return "#" + std::to_string(point.tradeNumber);
}

std::string equityPointDate(const EquitySeriesPoint& point)
{
    return point.trade ? shortDate(resultTimeText(*point.trade)) : std::string();
}

std::vector<EquitySeriesPoint> equitySeries(std::span<const TradePtr> trades)
{
    std::vector<TradePtr> closed;
    closed.reserve(trades.size());
    for (const TradePtr& t : trades) {
        // Only trades with a P&L get in, which is what lets the walk below dereference pnl without
        // a test.
        if (t->pnl) {
            closed.push_back(t);
        }
    }
    // These are positions in `closed`, not in `trades`.
    const std::vector<std::uint32_t> order = timeOrder(closed);
    EquityWalk walk;
    walk.points.reserve(order.size());
    for (std::uint32_t index : order) {
        const Trade& t = *closed[index];
        // The point stores the record's own address. `closed` ends with this call, so the caller's
        // pointers have to keep the records alive.
        walk.add(&t, *t.pnl, t.rMultiple.value_or(0), t.disciplineScore);
    }
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // vector would be copied.
    return std::move(walk.points);
}

std::vector<EquitySeriesPoint> equitySeries(const TradeIndex& index, RowScope scope,
                                            std::span<const EquitySeriesPoint> previous,
                                            std::vector<EquitySeriesPoint> buffer)
{
    EquityWalk walk;
    walk.points = std::move(buffer);
    // Clearing keeps the buffer's capacity. `previous` must not view the buffer's own elements,
    // since they are destroyed here and `previous` is still read below.
    walk.points.clear();
    // For a narrower scope the guess is one row more than last time; a longer result still fits,
    // as the vector grows.
    walk.points.reserve(scope.all ? index.closedByTime.size() : previous.size() + 1);
    auto c = index.closedByTime.begin();
    const auto end = index.closedByTime.end();
    // The leading points whose records are the same keep their values: only the running sums are
    // taken on, in the same order as the walk below would add them.
    std::size_t kept = 0;
    for (; c != end && kept < previous.size(); ++c) {
        if (!scope.holds(*c)) {
            continue;
        }
        if (c->trade != previous[kept].trade) {
            // Leaves `c` on the row that differs, so the second loop starts with it. With A, B, C
            // before and A, B, X, C now, `kept` is 2 and the walk goes on from X.
            break;
        }
        walk.equity += c->pnl;
        walk.cumulativeR += c->r;
        walk.peak = std::max(walk.peak, walk.equity);
        ++kept;
    }
    walk.points.assign(previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(kept));
    for (; c != end; ++c) {
        if (!scope.holds(*c)) {
            continue;
        }
        const std::size_t at = walk.points.size();
        // Catches a replaced record: with A, B, C before and A, X, C now, C is still third and
        // keeps its own figures. After an insertion the later rows have moved, so they are built
        // anew.
        if (at < previous.size() && previous[at].trade == c->trade) {
            walk.addKnown(previous[at], c->pnl, c->r);
        } else {
            walk.add(c->trade, c->pnl, c->r, c->discipline);
        }
    }
    return std::move(walk.points);
}

bool needsAccountSetup(const Account& account)
{
    // NaN fails every comparison, so `<= 0` alone would let it through as a valid balance.
    return !account.setupComplete || !std::isfinite(account.startingBalance) || account.startingBalance <= 0;
}

bool hasMultipleAccounts(const Journal& journal)
{
    int unarchived = 0;
    for (const Account& a : journal.accounts) {
        // An account without an archived flag counts as not archived.
        if (!a.archived.value_or(false)) {
            ++unarchived;
        }
    }
    return unarchived > 1;
}

namespace {

// `all` is a copy of the caller's status; the fields not assigned here keep their journal-wide
// values.
AccountStatus withActiveFigures(AccountStatus all, const AccountStatus& activeStatus)
{
    all.safeToTrade = activeStatus.safeToTrade;
    all.dailyLossRemaining = activeStatus.dailyLossRemaining;
    all.currentBalance = activeStatus.currentBalance;
    all.distanceToMaxLoss = activeStatus.distanceToMaxLoss;
    all.accountPnl = activeStatus.accountPnl;
    all.todayPnl = activeStatus.todayPnl;
    return all;
}

} // namespace

AccountStatus allAccountsFigures(const Journal& journal, const AccountStatus& activeStatus, Instant now)
{
    return withActiveFigures(computeAccountStatus(journal.trades, journal.account, journal.settings, now),
                             activeStatus);
}

AccountStatus allAccountsFigures(AccountStatus everyRow, const AccountStatus& activeStatus)
{
    return withActiveFigures(std::move(everyRow), activeStatus);
}

AccountStatus allAccountsFigures(const Journal& journal, const TradeIndex& index,
                                 const AccountStatus& activeStatus, Instant now)
{
    return withActiveFigures(indexedAccountStatus(index, allRows(), journal.account, journal.settings, now),
                             activeStatus);
}

bool sameGuardResult(const BehaviorGuardResult& a, const BehaviorGuardResult& b)
{
    return a.status == b.status && a.reasons == b.reasons && a.reviewRequired == b.reviewRequired &&
           a.reviewTrigger == b.reviewTrigger && a.reviewTradeId == b.reviewTradeId;
}

} // namespace qm
