/*
 * Replays an account's trades against its entered limits and collects an event for each crossing
 * it reports. The P&L checks share one close-time ordering: daily loss and consistency work on
 * sums per UTC day, while total loss and trailing drawdown walk trade by trade and stop at their
 * first crossing. The size and news checks scan the trades as passed in. Events are gathered check
 * by check and then sorted by date, so the order of the checks decides the order within a date.
 */
#include "engine/prop_review.h"

#include "engine/account_status.h"
#include "engine/format.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "model/number_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace qm {
namespace {

// Applied to the size check and the news check separately, so together they can add up to twice
// this many events.
constexpr std::size_t kMaxListedTrades = 10;

// The day is a view and owns no text, so it is copied into a string when an event takes it.
struct DaySum {
    std::string_view day;
    double pnl = 0;
};

} // namespace

std::vector<PropRuleEvent> reviewPropRules(const Account& account, std::span<const TradePtr> trades)
{
    std::vector<PropRuleEvent> events;
    const auto cash = [&](double amount) { return money(amount, account.currency); };

    // Holds indices into trades, not the trades themselves. The loops over it dereference the
    // pointer and its P&L without a test, so it must list nothing but non-null trades that have a
    // P&L.
    const auto order = closedTimeOrder(trades);
    // Days in order of first appearance along the time order.
    std::vector<DaySum> days;
    std::unordered_map<std::string_view, std::size_t> dayIndex;
    for (const auto i : order) {
        const auto day = utcDayKey(*trades[i]);
        // days.size() is the slot the new entry will take, so the push_back must follow directly.
        // For a day already seen, try_emplace changes nothing and returns its existing slot.
        const auto [it, inserted] = dayIndex.try_emplace(day, days.size());
        if (inserted) {
            days.push_back({day, 0});
        }
        days[it->second].pnl += *trades[i]->pnl;
    }

    const double base = account.startingBalance;
    if (const auto daily = lossLimitAmount(account.maxDailyLoss, account.maxDailyLossUnit, base)) {
        for (const auto& d : days) {
            // The day's net sum is tested and reaching the limit counts. With a limit of 500,
            // trades of -300 and -200 give an event, while -600 followed by +200 ends at -400 and
            // gives none.
            if (d.pnl <= -*daily) {
                events.push_back({std::string(d.day), "dailyLoss", "Daily loss limit crossed",
                                  "Day P&L " + cash(d.pnl) + " vs entered limit " + cash(-*daily)});
            }
        }
    }

    if (const auto total = lossLimitAmount(account.maxTotalLoss, account.maxTotalLossUnit, base)) {
        double cumulative = 0;
        for (const auto i : order) {
            cumulative += *trades[i]->pnl;
            // The running sum starts at 0 and leaves out the equity adjustment. With a limit of
            // 1000, trades of -600, +100 and -500 reach -1000 at the third, whose day dates the
            // event.
            if (cumulative <= -*total) {
                events.push_back(
                    {std::string(utcDayKey(*trades[i])), "maxLoss", "Max total loss crossed",
                     "Cumulative P&L " + cash(cumulative) + " vs entered limit " + cash(-*total)});
                break;
            }
        }
    }

    const auto trailing = account.trailingDrawdown;
    if (trailing && std::isfinite(*trailing) && *trailing > 0 &&
        account.drawdownType != DrawdownType::StaticMaxLoss) {
        double equity = account.startingBalance + account.equityAdjustment;
        // The starting equity is the first peak, so an account that only loses is measured from
        // where it began.
        double peak = equity;
        for (const auto i : order) {
            equity += *trades[i]->pnl;
            // The peak is raised before the floor is derived, so a trade's own gain already lifts
            // the floor it is tested against.
            peak = std::max(peak, equity);
            double floor = peak - *trailing;
            if (account.drawdownType == DrawdownType::TrailingToBreakeven) {
                // The floor stops rising at the starting balance. From 50000 with a trailing
                // amount of 2000, a peak of 51000 gives 49000, but a peak of 53000 gives 50000
                // instead of 51000.
                floor = std::min(floor, account.startingBalance);
            }
            if (equity <= floor) {
                events.push_back({std::string(utcDayKey(*trades[i])), "trailingFloor",
                                  "Drawdown floor crossed (end-of-day basis)",
                                  "Equity " + cash(equity) + " at/below entered floor " + cash(floor)});
                break;
            }
        }
    }

    const auto pct = account.consistencyRulePct;
    if (pct && *pct > 0 && !days.empty()) {
        double total = 0;
        const DaySum* best = nullptr;
        for (const auto& d : days) {
            total += d.pnl;
            // The strict comparison keeps the earlier day when two days tie for best.
            if (!best || d.pnl > best->pnl) {
                best = &d;
            }
        }
        if (total > 0 && best->pnl > 0) {
            // Losing days shrink the total, so the share can pass 100: days of +600 and -200 give
            // 150%. Days of +600, +500 and -100 give 60%. A share equal to the entered maximum is
            // no event.
            const double share = best->pnl / total * 100;
            if (share > *pct) {
                events.push_back({std::string(best->day), "consistency", "Consistency threshold crossed",
                                  "Best day is " + toFixed(share, 1) + "% of total profit vs entered max " +
                                      jsNumber(*pct) + "%"});
            }
        }
    }

    const auto maxContracts = account.maxContracts;
    if (maxContracts && *maxContracts > 0) {
        std::size_t listed = 0;
        for (const auto& p : trades) {
            if (listed == kMaxListedTrades) {
                break;
            }
            // This loop reads the list directly and not through the time order, so it must test
            // for null itself, and it also sees trades without a P&L. The event is dated by the
            // opening day, unlike the P&L events above.
            if (p && p->positionInput > *maxContracts) {
                ++listed;
                events.push_back({p->openedAt.substr(0, 10), "maxContracts", "Max contracts exceeded",
                                  p->symbol + ": size " + jsNumber(p->positionInput) + " vs entered max " +
                                      jsNumber(*maxContracts)});
            }
        }
    }

    if (!account.newsTradingAllowed) {
        std::size_t listed = 0;
        for (const auto& p : trades) {
            if (listed == kMaxListedTrades) {
                break;
            }
            if (p && p->isNewsTrade) {
                ++listed;
                events.push_back(
                    {p->openedAt.substr(0, 10), "newsRule", "News-trade rule event",
                     p->symbol + " logged as a news trade while your entered rule disallows news trading"});
            }
        }
    }

    // Dates written as yyyy-MM-dd sort correctly as text. The sort must be stable to keep events
    // of one date in the order the checks added them.
    std::stable_sort(events.begin(), events.end(),
                     [](const PropRuleEvent& a, const PropRuleEvent& b) { return a.date > b.date; });
    return events;
}

} // namespace qm
