/*
 * Turns an account's limits and trades into its status: trade statistics, balance, loss floor,
 * room left today and a verdict. AccountStatusPass fixes the limits and today's window when built,
 * adds up figures trade by trade, and derives the rest in finish(). Where the floor trails the
 * equity it also collects every closed P&L, since that floor depends on the order in time. The
 * buffer for this path is shared by the passes of one thread.
 */
#include "engine/account_status.h"

#include "engine/account_passes.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

bool finite(std::optional<double> v)
{
    return v && std::isfinite(*v);
}

// Lent out by swapping. A second pass alive on the same thread finds an empty vector here and
// simply grows its own.
thread_local std::vector<ClosedPnl> spareEquityPath;

} // namespace

// A percentage is taken of `base`: 4 percent of 50,000 is 2,000. A missing, non-finite, zero or
// negative value means no limit.
std::optional<double> lossLimitAmount(std::optional<double> value, LossUnit unit, double base)
{
    if (!finite(value) || *value <= 0) {
        return std::nullopt;
    }
    return unit == LossUnit::Percent ? *value / 100 * base : *value;
}

// A percentage above 100 is read as dollars; exactly 100 stays a percentage.
LossUnit displayedDailyLossUnit(std::optional<double> maxDailyLoss, LossUnit stored)
{
    if (stored == LossUnit::Percent && finite(maxDailyLoss) && *maxDailyLoss > 100) {
        return LossUnit::Usd;
    }
    return stored;
}

std::string_view dailyLossUnitHint(LossUnit unit)
{
    return unit == LossUnit::Percent ? "% of account equity." : "Fixed dollar daily loss limit.";
}

// The account is held by reference and read again in finish(), so it must outlive the pass.
AccountStatusPass::AccountStatusPass(const Account& account, const Settings& settings, Instant now)
    : account_(account), startEquity_(account.startingBalance + account.equityAdjustment)
{
    // The daily percentage is of the adjusted start, the total one of the starting balance alone.
    // With 50,000 and an adjustment of 1,000, 2 percent a day is 1,020 and 10 percent in total is
    // 5,000.
    dailyLimit_ = lossLimitAmount(account.maxDailyLoss, account.maxDailyLossUnit, startEquity_);
    totalLimit_ = lossLimitAmount(account.maxTotalLoss, account.maxTotalLossUnit, account.startingBalance);
    // Only a prop account without an explicit floor, on a trailing rule, needs the equity path.
    if (!finite(account.minimumAllowedEquity) && isPropAccount(account.accountType) &&
        account.drawdownType != DrawdownType::StaticMaxLoss) {
        // A zero or negative trailing amount is an empty field, as in the prop review.
        const bool trailingSet = finite(account.trailingDrawdown) && *account.trailingDrawdown > 0;
        drawdownAmount_ = trailingSet ? account.trailingDrawdown : totalLimit_;
    }
    const auto today = tradingDayWindow(settings, now);
    todayStart_ = today.start.time_since_epoch().count();
    todayEnd_ = today.end.time_since_epoch().count();
    if (drawdownAmount_) {
        // The swap takes over the buffer's capacity; clearing drops whatever entries it still
        // held.
        path_.swap(spareEquityPath);
        path_.clear();
    }
}

AccountStatusPass::~AccountStatusPass()
{
    // The larger buffer is kept for the next pass. A pass that collected no path has no capacity
    // to offer and leaves the spare alone.
    if (path_.capacity() > spareEquityPath.capacity()) {
        path_.clear();
        path_.swap(spareEquityPath);
    }
}

void AccountStatusPass::add(const Trade& t, std::int64_t resultMs)
{
    addFigures(t.disciplineScore, t.pnl ? &*t.pnl : nullptr, t.closedAt && !t.closedAt->empty(), resultMs);
}

void AccountStatusPass::addFigures(double discipline, const double* pnlValue, bool hasCloseTime,
                                   std::int64_t resultMs)
{
    // Open trades count here and in the discipline average, then leave at the null check. A P&L of
    // exactly 0 is closed but neither a win nor a loss.
    ++allTrades_;
    disciplineSum_ += discipline;
    if (!pnlValue) {
        return;
    }
    const double pnl = *pnlValue;
    ++closedTrades_;
    netPnl_ += pnl;
    if (pnl > 0) {
        ++wins_;
        grossProfit_ += pnl;
    } else if (pnl < 0) {
        ++losses_;
        grossLoss_ -= pnl;
    }
    // Only a stored close time can place a trade in today.
    if (hasCloseTime && resultMs != kUnreadableMillis && resultMs >= todayStart_ && resultMs < todayEnd_) {
        todayPnl_ += pnl;
    }
    if (drawdownAmount_) {
        // The middle value is the entry's position in stored order, recorded before finish() sorts
        // the path.
        path_.push_back({resultMs, static_cast<std::uint32_t>(path_.size()), pnl});
    }
}

AccountStatus AccountStatusPass::finish()
{
    AccountStatus s;
    const int n = closedTrades_;
    s.netPnl = netPnl_;
    s.closedTrades = n;
    if (n > 0) {
        s.winRate = 100.0 * wins_ / n;
    }
    s.avgWin = wins_ > 0 ? grossProfit_ / wins_ : 0;
    s.avgLoss = losses_ > 0 ? grossLoss_ / losses_ : 0;
    s.profitFactor = *profitFactor(grossProfit_, grossLoss_, ProfitFactorForm::Capped);
    if (n > 0) {
        // Flat trades lower both rates. With 4 closed trades, 2 wins averaging 300, 1 loss of 100
        // and 1 flat, this is 0.5 * 300 - 0.25 * 100 = 125.
        s.expectancy = (s.winRate / 100) * s.avgWin - (100.0 * losses_ / n) / 100 * s.avgLoss;
    }
    if (allTrades_ > 0) {
        s.avgDiscipline = disciplineSum_ / allTrades_;
    }
    s.currentBalance = startEquity_ + netPnl_;
    s.accountPnl = s.currentBalance - account_.startingBalance;
    s.todayPnl = todayPnl_;

    const Account& a = account_;
    // An explicit minimum equity comes before any drawdown rule.
    if (finite(a.minimumAllowedEquity)) {
        s.maxLossFloor = *a.minimumAllowedEquity;
    } else if (isPropAccount(a.accountType)) {
        if (a.drawdownType == DrawdownType::StaticMaxLoss) {
            if (totalLimit_) {
                s.maxLossFloor = a.startingBalance - *totalLimit_;
            }
        } else if (drawdownAmount_) {
            // Peaks and day ends depend on the sequence of results, so the path is sorted before
            // equity is replayed.
            sortByTime(path_);
            const bool endOfDay = a.drawdownType == DrawdownType::EndOfDayTrailing;
            double equity = startEquity_;
            double peak = startEquity_;
            double highestEndOfDay = startEquity_;
            // One local-day window per distinct day rather than a zone conversion per trade.
            Settings localDays;
            // Days for the end-of-day floor run between local midnights, whatever reset schedule
            // the pass was given for today's loss.
            localDays.dailyResetSchedule = DailyResetSchedule::LocalMidnight;
            bool inDay = false;
            bool dayUnreadable = false;
            std::int64_t dayEnd = 0;
            for (const auto& c : path_) {
                if (endOfDay) {
                    const bool unreadable = c.millis == kUnreadableMillis;
                    // Checking the end of the day is enough because the path is sorted. Trades
                    // with unreadable times next to each other form one day of their own.
                    const bool sameDay =
                        inDay && unreadable == dayUnreadable && (unreadable || c.millis < dayEnd);
                    if (!sameDay) {
                        if (inDay) {
                            // Runs before this trade's P&L is added, so `equity` is still the
                            // closing value of the day before.
                            highestEndOfDay = std::max(highestEndOfDay, equity);
                        }
                        inDay = true;
                        dayUnreadable = unreadable;
                        if (!unreadable) {
                            const Instant at{std::chrono::milliseconds(c.millis)};
                            dayEnd = tradingDayWindow(localDays, at).end.time_since_epoch().count();
                        }
                    }
                }
                equity += c.pnl;
                peak = std::max(peak, equity);
            }
            // No later trade closes the last day, so it is closed here; under the other rules
            // inDay stays false.
            if (inDay) {
                highestEndOfDay = std::max(highestEndOfDay, equity);
            }
            const double amount = *drawdownAmount_;
            if (endOfDay) {
                // From 50,000 with an amount of 2,000, a day of +1,000 then -400 ends at 50,600
                // and puts the floor at 48,600. Trailing the peak of 51,000 gives 49,000 instead.
                s.maxLossFloor = highestEndOfDay - amount;
            } else if (a.drawdownType == DrawdownType::TrailingToBreakeven) {
                // The floor stops rising at the starting equity: a peak of 53,000 less 2,000 is
                // held at 50,000.
                s.maxLossFloor = std::min(peak - amount, startEquity_);
            } else {
                s.maxLossFloor = peak - amount;
            }
        }
    } else if (totalLimit_) {
        s.maxLossFloor = a.startingBalance - *totalLimit_;
    }
    if (s.maxLossFloor) {
        s.distanceToMaxLoss = s.currentBalance - *s.maxLossFloor;
    }

    if (dailyLimit_) {
        const bool closedPnlMode = a.dailyLossMode.empty() || a.dailyLossMode == "DAILY_CLOSED_PNL";
        // In closed P&L mode a prop account's profit today adds room: a limit of 1,000 and +300
        // leaves 1,300, against 1,000 otherwise. After a loss of 400 both forms leave 600.
        s.dailyLossRemaining = isPropAccount(a.accountType) && closedPnlMode
                                   ? *dailyLimit_ + s.todayPnl
                                   : *dailyLimit_ - std::max(0.0, -s.todayPnl);
    }

    // Any floor stops trading once reached, including an explicit minimum equity or a trailing
    // drawdown entered without a total loss limit: the account editor promises exactly that.
    if ((dailyLimit_ && *s.dailyLossRemaining <= 0) || (s.distanceToMaxLoss && *s.distanceToMaxLoss <= 0)) {
        s.safeToTrade = SafeToTrade::Stop;
    } else if (dailyLimit_ && *s.dailyLossRemaining < *dailyLimit_ / 4) {
        // Less than a quarter of the daily limit is left: of 1,000, 249 is Caution and 250 is not.
        // Closeness to the loss floor alone does not lead here.
        s.safeToTrade = SafeToTrade::Caution;
    }
    return s;
}

std::string_view toString(SafeToTrade verdict)
{
    switch (verdict) {
    case SafeToTrade::Caution:
        return "Caution";
    case SafeToTrade::Stop:
        return "Stop";
    case SafeToTrade::Safe:
        break;
    }
    return "Safe";
}

// Every trade passed in is counted without looking at its owner, so the caller must pass one
// account's trades.
AccountStatus computeAccountStatus(std::span<const TradePtr> trades, const Account& account,
                                   const Settings& settings, Instant now)
{
    AccountStatusPass pass(account, settings, now);
    forEachTrade<kTimeFields | kFigureFields>(
        trades, [&](const TradePtr& p) { pass.add(*p, p->pnl ? resultMillis(*p) : kUnreadableMillis); });
    return pass.finish();
}

} // namespace qm
