#include "engine/account_status.h"

#include "engine/stats.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qm {
namespace {

bool finite(std::optional<double> v) { return v && std::isfinite(*v); }

// The peak equity and the highest end-of-day equity (days on the computer's calendar) of the
// closed trades walked in time order from the starting equity.
struct EquityHighs {
    double peak = 0;
    double highestEndOfDay = 0;
};

EquityHighs equityHighs(std::span<const TradePtr> trades, std::vector<TimedIndex>& closed, double start,
                        bool needEndOfDay)
{
    sortByTime(closed);
    EquityHighs highs{start, start};
    double equity = start;
    if (!needEndOfDay) {
        for (const auto& c : closed) {
            equity += *trades[c.index]->pnl;
            highs.peak = std::max(highs.peak, equity);
        }
        return highs;
    }
    // One local-day window per distinct day rather than a zone conversion per trade.
    Settings localDays;
    localDays.dailyResetSchedule = DailyResetSchedule::LocalMidnight;
    bool inDay = false;
    bool dayUnreadable = false;
    Instant dayEnd{};
    for (const auto& c : closed) {
        const bool unreadable = c.millis == kUnreadableMillis;
        const Instant at{std::chrono::milliseconds(c.millis)};
        const bool sameDay = inDay && (unreadable ? dayUnreadable : !dayUnreadable && at < dayEnd);
        if (!sameDay) {
            if (inDay) {
                highs.highestEndOfDay = std::max(highs.highestEndOfDay, equity);
            }
            inDay = true;
            dayUnreadable = unreadable;
            if (!unreadable) {
                dayEnd = tradingDayWindow(localDays, at).end;
            }
        }
        equity += *trades[c.index]->pnl;
        highs.peak = std::max(highs.peak, equity);
    }
    if (inDay) {
        highs.highestEndOfDay = std::max(highs.highestEndOfDay, equity);
    }
    return highs;
}

} // namespace

std::optional<double> lossLimitAmount(std::optional<double> value, LossUnit unit, double base)
{
    if (!finite(value) || *value <= 0) {
        return std::nullopt;
    }
    return unit == LossUnit::Percent ? *value / 100 * base : *value;
}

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

AccountStatus computeAccountStatus(std::span<const TradePtr> trades, const Account& account,
                                   const Settings& settings, Instant now)
{
    AccountStatus s;
    const double start = account.startingBalance + account.equityAdjustment;
    const auto today = tradingDayWindow(settings, now);
    const auto todayStart = today.start.time_since_epoch().count();
    const auto todayEnd = today.end.time_since_epoch().count();

    std::vector<TimedIndex> closed;
    closed.reserve(trades.size());
    int allTrades = 0;
    int wins = 0;
    int losses = 0;
    double disciplineSum = 0;
    double grossProfit = 0;
    double grossLoss = 0;
    for (std::uint32_t i = 0; i < trades.size(); ++i) {
        if (!trades[i]) {
            continue;
        }
        const Trade& t = *trades[i];
        ++allTrades;
        disciplineSum += t.disciplineScore;
        if (!t.pnl) {
            continue;
        }
        const double pnl = *t.pnl;
        s.netPnl += pnl;
        if (pnl > 0) {
            ++wins;
            grossProfit += pnl;
        } else if (pnl < 0) {
            ++losses;
            grossLoss -= pnl;
        }
        const auto millis = resultMillis(t);
        closed.push_back({millis, i});
        // Only a stored close time can place a trade in today.
        const bool hasCloseTime = t.closedAt && !t.closedAt->empty();
        if (hasCloseTime && millis != kUnreadableMillis && millis >= todayStart && millis < todayEnd) {
            s.todayPnl += pnl;
        }
    }

    const int n = static_cast<int>(closed.size());
    s.closedTrades = n;
    if (n > 0) {
        s.winRate = 100.0 * wins / n;
    }
    s.avgWin = wins > 0 ? grossProfit / wins : 0;
    s.avgLoss = losses > 0 ? grossLoss / losses : 0;
    s.profitFactor = *profitFactor(grossProfit, grossLoss, ProfitFactorForm::Capped);
    if (n > 0) {
        s.expectancy = (s.winRate / 100) * s.avgWin - (100.0 * losses / n) / 100 * s.avgLoss;
    }
    if (allTrades > 0) {
        s.avgDiscipline = disciplineSum / allTrades;
    }

    s.currentBalance = start + s.netPnl;
    s.accountPnl = s.currentBalance - account.startingBalance;

    const auto dailyLimit = lossLimitAmount(account.maxDailyLoss, account.maxDailyLossUnit, start);
    const auto totalLimit =
        lossLimitAmount(account.maxTotalLoss, account.maxTotalLossUnit, account.startingBalance);
    const bool prop = isPropAccount(account.accountType);

    if (finite(account.minimumAllowedEquity)) {
        s.maxLossFloor = *account.minimumAllowedEquity;
    } else if (prop) {
        const auto type = account.drawdownType;
        // A zero or negative trailing amount is an empty field, as in the prop review.
        const bool trailingSet = finite(account.trailingDrawdown) && *account.trailingDrawdown > 0;
        const auto amount = type == DrawdownType::StaticMaxLoss || !trailingSet
                                ? totalLimit
                                : std::optional<double>(*account.trailingDrawdown);
        if (amount) {
            if (type == DrawdownType::StaticMaxLoss) {
                s.maxLossFloor = account.startingBalance - *amount;
            } else {
                const bool endOfDay = type == DrawdownType::EndOfDayTrailing;
                const auto highs = equityHighs(trades, closed, start, endOfDay);
                if (endOfDay) {
                    s.maxLossFloor = highs.highestEndOfDay - *amount;
                } else if (type == DrawdownType::TrailingToBreakeven) {
                    s.maxLossFloor = std::min(highs.peak - *amount, start);
                } else {
                    s.maxLossFloor = highs.peak - *amount;
                }
            }
        }
    } else if (totalLimit) {
        s.maxLossFloor = account.startingBalance - *totalLimit;
    }
    if (s.maxLossFloor) {
        s.distanceToMaxLoss = s.currentBalance - *s.maxLossFloor;
    }

    if (dailyLimit) {
        const bool closedPnlMode = account.dailyLossMode.empty() || account.dailyLossMode == "DAILY_CLOSED_PNL";
        s.dailyLossRemaining = prop && closedPnlMode ? *dailyLimit + s.todayPnl
                                                     : *dailyLimit - std::max(0.0, -s.todayPnl);
    }

    // Any floor stops trading once reached, including an explicit minimum equity or a trailing
    // drawdown entered without a total loss limit: the account editor promises exactly that.
    if ((dailyLimit && *s.dailyLossRemaining <= 0) || (s.distanceToMaxLoss && *s.distanceToMaxLoss <= 0)) {
        s.safeToTrade = "Stop";
    } else if (dailyLimit && *s.dailyLossRemaining < *dailyLimit / 4) {
        s.safeToTrade = "Caution";
    }
    return s;
}

} // namespace qm
