/*
 * Computes where an account stands against its entered limits, and converts challenge start dates
 * to and from stored instants. summarizePropTrades reduces the closed trades to P&L in time order,
 * sums per UTC day and a total; trackPropAccount then derives its figures from that summary, the
 * account and the clock, without looking at trades again. The floor comes from floorOf, which
 * propFloor also uses, so both give the same result for the same P&L sequence. The state is
 * decided last because it reads the figures set before it.
 */
#include "engine/prop_tracking.h"

#include "engine/account_status.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace qm {

namespace {

// A missing, zero, negative, infinite or NaN limit counts as not entered.
bool positive(const std::optional<double>& v)
{
    return v && std::isfinite(*v) && *v > 0;
}

bool isTrailing(DrawdownType type)
{
    return type != DrawdownType::StaticMaxLoss;
}

} // namespace

std::string_view propTrackingLabel(PropTrackingState state)
{
    switch (state) {
    case PropTrackingState::Incomplete:
        return "Tracking incomplete";
    case PropTrackingState::LimitExceeded:
        return "Entered limit exceeded";
    case PropTrackingState::WithinLimits:
        return "Within entered limits";
    }
    return "Tracking incomplete";
}

namespace {

// Returns the floor as it stands after the last trade; whether equity touched an earlier floor
// along the way is not examined. The P&L must be in time order, since the peak depends on the
// sequence.
std::optional<double> floorOf(const Account& account, std::span<const double> pnlInTimeOrder)
{
    if (positive(account.trailingDrawdown) && isTrailing(account.drawdownType)) {
        const double start = account.startingBalance + account.equityAdjustment;
        double equity = start;
        double peak = start;
        for (const double pnl : pnlInTimeOrder) {
            equity += pnl;
            peak = std::max(peak, equity);
        }
        // Starting at 50000 with a trailing amount of 2000, trades of +3000 and -1000 leave the
        // peak at 53000 and the floor at 51000. The breakeven type lowers that to 50000.
        double floor = peak - *account.trailingDrawdown;
        if (account.drawdownType == DrawdownType::TrailingToBreakeven) {
            floor = std::min(floor, account.startingBalance);
        }
        return floor;
    }
    if (const auto total =
            lossLimitAmount(account.maxTotalLoss, account.maxTotalLossUnit, account.startingBalance)) {
        // This fixed floor is measured from the starting balance alone, whereas the trailing walk
        // above begins with the equity adjustment included.
        return account.startingBalance - *total;
    }
    return std::nullopt;
}

} // namespace

// The caller must pass non-null trades already sorted by close time; nothing is sorted or filtered
// here. A missing P&L counts as 0 and moves neither equity nor peak.
std::optional<double> propFloor(const Account& account, std::span<const TradePtr> closedInTimeOrder)
{
    std::vector<double> pnl;
    pnl.reserve(closedInTimeOrder.size());
    for (const TradePtr& t : closedInTimeOrder) {
        pnl.push_back(t->pnl.value_or(0));
    }
    return floorOf(account, pnl);
}

std::optional<int> challengeDayNumber(const std::optional<std::string>& challengeStartedAt, Instant now)
{
    if (!challengeStartedAt) {
        return std::nullopt;
    }
    const auto start = parseDateTime(*challengeStartedAt);
    if (!start) {
        return std::nullopt;
    }
    // Counts elapsed periods of 24 hours, not calendar dates: 36 hours after the start is day 2. A
    // start one hour in the future floors to -1 and gives 0, which the next line raises to 1.
    const auto days = std::chrono::floor<std::chrono::days>(now - *start).count();
    return static_cast<int>(std::max<long long>(1, static_cast<long long>(days) + 1));
}

std::optional<std::string> challengeStartForDate(std::string_view localDate)
{
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    char tail = 0;
    const std::string text(localDate);
    // Exactly three conversions must succeed. The extra character conversion is there to fail: if
    // it finds something after the day, the count becomes 4 and the text is refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
    if (!date.ok()) {
        return std::nullopt;
    }
    // Noon keeps the instant well away from both ends of the date, so challengeStartDate reads the
    // same date back while the computer's zone stays the same.
    return zonedWallClockToInstant(text + "T12:00", resolveTradingZone("AUTO"));
}

std::string challengeStartDate(const std::optional<std::string>& challengeStartedAt)
{
    if (!challengeStartedAt) {
        return {};
    }
    const auto start = parseDateTime(*challengeStartedAt);
    return start ? localDateKey(*start) : std::string();
}

PropTradeSummary summarizePropTrades(std::span<const TradePtr> trades)
{
    std::vector<ClosedPnl> timed;
    timed.reserve(trades.size());
    forEachTrade<kTimeFields | kFigureFields>(trades, [&](const TradePtr& t) {
        if (t->exitPrice) {
            // The reference t must be the element inside the span for this subtraction to give its
            // index. The index is kept so that the trade's day can be looked up after sorting.
            timed.push_back(
                {resultMillis(*t), static_cast<std::uint32_t>(&t - trades.data()), t->pnl.value_or(0)});
        }
    });
    // Trades with equal times keep their list order. That fixes the sequence of the additions, and
    // with it the peak found later by floorOf.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const ClosedPnl& a, const ClosedPnl& b) { return a.millis < b.millis; });
    PropTradeSummary out;
    out.pnlInTimeOrder.reserve(timed.size());
    // Views serve as keys while summing; the loop below copies them into strings, so the summary
    // does not depend on the trades staying alive.
    std::map<std::string_view, double> dayPnl;
    for (const ClosedPnl& c : timed) {
        out.pnlInTimeOrder.push_back(c.pnl);
        out.closedPnl += c.pnl;
        dayPnl[utcDayKey(*trades[c.index])] += c.pnl;
    }
    for (const auto& [day, pnl] : dayPnl) {
        // The days arrive already sorted, so hinting at the end makes each insertion cheap.
        out.dayPnl.emplace_hint(out.dayPnl.end(), std::string(day), pnl);
    }
    return out;
}

PropTracking trackPropAccount(const Account& account, std::span<const TradePtr> trades, Instant now)
{
    return trackPropAccount(account, summarizePropTrades(trades), now);
}

PropTracking trackPropAccount(const Account& account, const PropTradeSummary& summary, Instant now)
{
    PropTracking out;
    out.closedPnl = summary.closedPnl;
    // Today's P&L is the day's own sum: the same additions in the same order.
    if (const auto today = summary.dayPnl.find(utcDateKey(now)); today != summary.dayPnl.end()) {
        out.todayPnl = today->second;
    }
    out.tradingDays = static_cast<int>(summary.dayPnl.size());
    out.balance = account.startingBalance + account.equityAdjustment + out.closedPnl;

    if (positive(account.profitTarget)) {
        out.profitTarget = account.profitTarget;
    }
    out.maxTotalLoss =
        lossLimitAmount(account.maxTotalLoss, account.maxTotalLossUnit, account.startingBalance);
    // Net loss over all closed trades: a total of -800 uses 800, and a total in profit uses 0.
    out.lossUsed = std::max(0.0, -out.closedPnl);
    out.floor = floorOf(account, summary.pnlInTimeOrder);
    if (out.floor) {
        out.floorDistance = out.balance - *out.floor;
    }

    double bestDay = 0;
    for (const auto& [day, pnl] : summary.dayPnl) {
        bestDay = std::max(bestDay, pnl);
    }
    if (bestDay > 0 && out.closedPnl > 0) {
        // Days of +600, +600 and -200 total 1000, so the best day's share is 60%. Requiring both
        // values above 0 avoids dividing by zero and shares without meaning.
        out.bestDaySharePct = bestDay / out.closedPnl * 100;
        out.consistencyExceeded =
            positive(account.consistencyRulePct) && *out.bestDaySharePct > *account.consistencyRulePct;
    }

    out.dailyLimit = lossLimitAmount(account.maxDailyLoss, account.maxDailyLossUnit, account.startingBalance);
    if (out.dailyLimit) {
        const double todayLoss = std::max(0.0, -out.todayPnl);
        // With a limit of 500, a day at -200 leaves 300 and a day at -700 leaves 0. A profit today
        // does not raise the allowance above 500.
        out.dailyRemaining = std::max(0.0, *out.dailyLimit - todayLoss);
    }
    out.challengeDay = challengeDayNumber(account.challengeStartedAt, now);

    // Tested first, so a consistency breach on an account with none of these three limits still
    // reads as incomplete. The daily limit plays no part in the state.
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

} // namespace qm
