/*
 * Turns lists of trades into the figures shown for them: set summaries, extremes, tallies, the
 * equity path and day results. A trade enters the money figures only when it has a P&L, while the
 * tag and violation tallies count open trades too. The result time, closing time before opening
 * time, drives both the day keys and the time order. Set summaries go through a pass that gathers
 * sums trade by trade and derives averages and ratios once at the end. Many results hold pointers
 * or views into the trades, so the trades must outlive them.
 */
#include "engine/stats.h"

#include "engine/account_passes.h"
#include "engine/format.h"
#include "engine/rule_checks.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

namespace qm {
namespace {

// The result is a view into `s`. For " ab " first is 1 and last is 2, so substr(1, 2) gives "ab".
std::string_view trimmed(std::string_view s)
{
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

// Counts names in first-met order, then orders by count; the stable sort keeps first-met order
// among equal counts.
class Tally
{
public:
    void add(const std::string& name)
    {
        // The key views the caller's string rather than the copy in entries_, because growth of
        // the vector can move that copy and its characters.
        auto [it, inserted] = index_.try_emplace(std::string_view(name), entries_.size());
        if (inserted) {
            entries_.push_back({name, 1});
        } else {
            ++entries_[it->second].count;
        }
    }

    std::vector<TallyEntry> sorted() &&
    {
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const TallyEntry& a, const TallyEntry& b) { return a.count > b.count; });
        return std::move(entries_);
    }

private:
    // Keys view the trades' own strings, which outlive the tally.
    std::unordered_map<std::string_view, std::size_t> index_;
    std::vector<TallyEntry> entries_;
};

// Day sums keyed by the UTC day key, in first-met order.
std::vector<DayTotal> utcDayTotals(TradeList trades)
{
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<DayTotal> days;
    for (const auto& p : trades) {
        if (!p || !p->pnl) {
            continue;
        }
        // Trades with unreadable times still get a key, since it is cut from the text and not
        // parsed.
        const auto key = utcDayKey(*p);
        auto [it, inserted] = index.try_emplace(key, days.size());
        if (inserted) {
            days.push_back({std::string(key), *p->pnl});
        } else {
            days[it->second].pnl += *p->pnl;
        }
    }
    return days;
}

} // namespace

// The view points into the trade, so it must not outlive it. An empty closedAt is treated like a
// missing one.
std::string_view resultTimeText(const Trade& t)
{
    if (t.closedAt && !t.closedAt->empty()) {
        return *t.closedAt;
    }
    return t.openedAt;
}

std::optional<Instant> resultTime(const Trade& t)
{
    return parseIso(resultTimeText(t));
}

// substr shortens to what is there, so a text under ten characters is returned whole.
std::string_view utcDayKey(const Trade& t)
{
    return resultTimeText(t).substr(0, 10);
}
std::string_view utcMonthKey(const Trade& t)
{
    return resultTimeText(t).substr(0, 7);
}

// Can name a different day than utcDayKey for the same trade, because the local offset may carry
// the time across midnight.
std::string localDayKey(const Trade& t)
{
    const auto at = resultTime(t);
    return at ? localDateKey(*at) : std::string();
}

std::string setupLabel(const Trade& t)
{
    auto label = trimmed(t.setup);
    if (label.empty()) {
        label = trimmed(t.strategy);
    }
    return label.empty() ? std::string("Unlabeled") : std::string(label);
}

// Unlike setupLabel it does not fall back to strategy, so a trade with only a strategy is
// "Unlabeled" here.
std::string chartSetupLabel(const Trade& t)
{
    const auto label = trimmed(t.setup);
    return label.empty() ? std::string("Unlabeled") : std::string(label);
}

std::vector<std::uint32_t> timeOrder(TradeList trades)
{
    std::vector<TimedIndex> keyed;
    keyed.reserve(trades.size());
    for (std::uint32_t i = 0; i < trades.size(); ++i) {
        // A null entry still gets a key, so the result has one position for every element of the
        // list.
        keyed.push_back({trades[i] ? resultMillis(*trades[i]) : kUnreadableMillis, i});
    }
    return indicesByTime(std::move(keyed));
}

// grossLoss is passed as a positive amount: 300 won and 150 lost give 2.
std::optional<double> profitFactor(double grossProfit, double grossLoss, ProfitFactorForm form)
{
    if (grossLoss > 0) {
        return grossProfit / grossLoss;
    }
    if (form != ProfitFactorForm::Capped) {
        return std::nullopt;
    }
    return grossProfit > 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

// A breakeven trade raises the trade count and the R, fee and discipline sums, but joins neither
// winners nor losers.
void TradeSetStatsPass::add(const TradePtr& p)
{
    if (!p || !p->pnl) {
        return;
    }
    const Trade& t = *p;
    const double pnl = *t.pnl;
    TradeSetStats& s = stats_;
    ++s.trades;
    s.netPnl += pnl;
    s.totalR += t.rMultiple.value_or(0);
    s.fees += t.fees.value_or(0);
    disciplineSum_ += t.disciplineScore;
    if (pnl > 0) {
        s.winners.push_back(&t);
        s.grossProfit += pnl;
        s.largestWin = s.winners.size() == 1 ? pnl : std::max(s.largestWin, pnl);
    } else if (pnl < 0) {
        s.losers.push_back(&t);
        // pnl is negative here, so subtracting it keeps grossLoss positive: a loss of 50 adds 50.
        s.grossLoss -= pnl;
        s.largestLoss = s.losers.size() == 1 ? pnl : std::min(s.largestLoss, pnl);
    }
}

// Moves the gathered figures out of the pass, so call it once, after the last add.
TradeSetStats TradeSetStatsPass::finish()
{
    TradeSetStats s = std::move(stats_);
    const auto n = static_cast<double>(s.trades);
    const auto w = static_cast<double>(s.winners.size());
    const auto l = static_cast<double>(s.losers.size());
    if (s.trades > 0) {
        s.winRate = 100 * w / n;
        s.avgR = s.totalR / n;
        s.avgDiscipline = disciplineSum_ / n;
    }
    s.avgWin = w > 0 ? s.grossProfit / w : 0;
    s.avgLoss = l > 0 ? s.grossLoss / l : 0;
    if (s.trades > 0) {
        // Everything that is not a win is weighted with avgLoss. For +100, +50, -30 and 0 the win
        // rate is 50, avgWin 75 and avgLoss 30, giving 37.5 - 15 = 22.5, while the plain mean P&L
        // is 30.
        s.expectancy = (s.winRate / 100) * s.avgWin - (1 - s.winRate / 100) * s.avgLoss;
    }
    s.profitFactor = profitFactor(s.grossProfit, s.grossLoss, s.profitFactorForm);
    return s;
}

TradeSetStats summarizeTrades(TradeList trades, ProfitFactorForm form)
{
    TradeSetStatsPass pass(form, trades.size());
    forEachTrade<kFigureFields>(trades, [&](const TradePtr& p) { pass.add(p); });
    return pass.finish();
}

// Trades without R leave the denominator too: one trade of 2R and one without R average 2 here,
// but 1 in avgR.
std::optional<double> averageROfTradesWithR(TradeList trades)
{
    double sum = 0;
    int count = 0;
    for (const auto& p : trades) {
        if (p && p->pnl && p->rMultiple) {
            sum += *p->rMultiple;
            ++count;
        }
    }
    if (count == 0) {
        return std::nullopt;
    }
    return sum / count;
}

DayCounts countDays(TradeList trades)
{
    DayCounts counts;
    for (const auto& day : utcDayTotals(trades)) {
        ++counts.tradingDays;
        // The day's sum decides, not its single trades: +100 and -100 on one day make a trading
        // day that is not green.
        if (day.pnl > 0) {
            ++counts.greenDays;
        }
    }
    return counts;
}

std::string cappedProfitFactorText(double value, int closedTrades)
{
    // Tested first, because a set without closed trades has a capped factor of 0 that would
    // otherwise read "0.00".
    if (closedTrades <= 0) {
        return "N/A";
    }
    if (std::isinf(value)) {
        return "∞";
    }
    return toFixed(value, 2);
}

std::string profitFactorText(const TradeSetStats& stats)
{
    switch (stats.profitFactorForm) {
    case ProfitFactorForm::Capped:
        return cappedProfitFactorText(stats.profitFactor.value_or(0), stats.trades);
    case ProfitFactorForm::Open:
        if (!stats.profitFactor) {
            // Without a loss, any winner gives "All wins"; a set that is empty or all breakeven
            // gives "N/A".
            return stats.winners.empty() ? "N/A" : "All wins";
        }
        return toFixed(*stats.profitFactor, 2);
    case ProfitFactorForm::Group:
        return stats.profitFactor ? toFixed(*stats.profitFactor, 2) : "-";
    }
    return "N/A";
}

// Two missing values compare as equal (false both ways), which keeps this a valid strict ordering
// for a sort.
bool groupProfitFactorLess(std::optional<double> a, std::optional<double> b)
{
    if (!a || !b) {
        return !a && b;
    }
    return *a < *b;
}

TradePtr bestTrade(TradeList trades)
{
    TradePtr best;
    for (const auto& p : trades) {
        // The strict comparison keeps the first of equal trades; worstTrade uses <= and so ends on
        // the last.
        if (p && p->pnl && (!best || *p->pnl > *best->pnl)) {
            best = p;
        }
    }
    return best;
}

TradePtr worstTrade(TradeList trades)
{
    TradePtr worst;
    for (const auto& p : trades) {
        if (p && p->pnl && (!worst || *p->pnl <= *worst->pnl)) {
            worst = p;
        }
    }
    return worst;
}

TradePtr biggestRuleBreakingLoss(TradeList trades)
{
    TradePtr biggest;
    for (const auto& p : trades) {
        // isLoser must come before the comparison, as it ensures there is a P&L to dereference.
        if (p && isLoser(*p) && isRuleBreaking(*p) && (!biggest || *p->pnl < *biggest->pnl)) {
            biggest = p;
        }
    }
    return biggest;
}

double largestRuleBreakLoss(TradeList trades)
{
    // Starting at 0 leaves profits out, and the cheap P&L test spares the rule check for trades
    // that could not lower the result.
    double lowest = 0;
    for (const auto& p : trades) {
        if (p && p->pnl && *p->pnl < lowest && isRuleBreaking(*p)) {
            lowest = *p->pnl;
        }
    }
    return lowest;
}

// Tags are counted as stored, without trimming, and open trades are included.
std::vector<TallyEntry> mistakeTagCounts(TradeList trades)
{
    Tally tally;
    for (const auto& p : trades) {
        if (!p) {
            continue;
        }
        for (const auto& tag : p->mistakeTags) {
            tally.add(tag);
        }
    }
    return std::move(tally).sorted();
}

std::vector<TallyEntry> violationCountsByRule(TradeList trades)
{
    Tally tally;
    for (const auto& p : trades) {
        if (!p) {
            continue;
        }
        for (const auto& check : p->ruleChecks) {
            if (!check.passed && !isExcludedFromViolations(check.ruleName)) {
                tally.add(check.ruleName);
            }
        }
    }
    return std::move(tally).sorted();
}

// The P&L is dereferenced unchecked, so closedTimeOrder must yield closed trades only. For +100,
// -40, +10 the cumulative values are 100, 60, 70, the peak stays 100 and the drawdowns are 0, -40,
// -30.
std::vector<EquityPoint> equityPath(TradeList trades)
{
    const auto order = closedTimeOrder(trades);
    std::vector<EquityPoint> path;
    path.reserve(order.size());
    double cumulative = 0;
    double peak = 0;
    for (const auto i : order) {
        cumulative += *trades[i]->pnl;
        peak = std::max(peak, cumulative);
        path.push_back({trades[i].get(), cumulative, peak, cumulative - peak});
    }
    return path;
}

EquitySummary equitySummary(TradeList trades)
{
    // One walk gathers the times, P&Ls and day sums; the path then runs over the gathered copy.
    std::vector<ClosedPnl> closed;
    closed.reserve(trades.size());
    std::vector<DayTotal> days;
    std::unordered_map<std::string_view, std::size_t> dayIndex;
    std::string_view lastDay;
    std::size_t lastDayIndex = 0;
    forEachTrade<kTimeFields | kFigureFields>(trades, [&](const TradePtr& p) {
        if (!p->pnl) {
            return;
        }
        const double pnl = *p->pnl;
        // The size before the push numbers the closed trades in list order.
        closed.push_back({resultMillis(*p), static_cast<std::uint32_t>(closed.size()), pnl});
        const auto day = utcDayKey(*p);
        // Neighbouring trades often share a day, so the last day's position is remembered and the
        // map is asked only when the day changes. The empty test covers the first trade, whose key
        // could equal the initial empty lastDay.
        if (days.empty() || day != lastDay) {
            const auto [it, inserted] = dayIndex.try_emplace(day, days.size());
            if (inserted) {
                days.push_back({std::string(day), 0});
            }
            lastDay = day;
            lastDayIndex = it->second;
        }
        days[lastDayIndex].pnl += pnl;
    });
    sortByTime(closed);

    EquitySummary summary;
    double cumulative = 0;
    double peak = 0;
    int run = 0;
    // Must run after sortByTime, since drawdown and streaks depend on the order. Losses -10, 0, -5
    // make a streak of 2, because the breakeven trade leaves `run` as it is.
    for (const auto& c : closed) {
        cumulative += c.pnl;
        peak = std::max(peak, cumulative);
        summary.maxDrawdown = std::max(summary.maxDrawdown, peak - cumulative);
        if (c.pnl < 0) {
            summary.longestLossStreak = std::max(summary.longestLossStreak, ++run);
        } else if (c.pnl > 0) {
            run = 0;
        }
    }
    summary.currentDrawdown = peak - cumulative;
    for (auto& day : days) {
        // Days arrive in first-met order, so a tie is settled by comparing the key text. Moving
        // from `day` is fine because each entry is visited once.
        if (!summary.worstDay || day.pnl < summary.worstDay->pnl ||
            (day.pnl == summary.worstDay->pnl && day.day < summary.worstDay->day)) {
            summary.worstDay = std::move(day);
        }
    }
    return summary;
}

// Does not filter by date: the caller passes the trades of the day. Violations are summed over
// closed trades only.
DayStats dayStats(TradeList trades)
{
    DayStats d;
    int wins = 0;
    double grossProfit = 0;
    double grossLoss = 0;
    for (const auto& p : trades) {
        if (!p || !p->pnl) {
            continue;
        }
        const double pnl = *p->pnl;
        d.netPnl += pnl;
        ++d.count;
        if (pnl > 0) {
            ++wins;
            grossProfit += pnl;
        } else if (pnl < 0) {
            grossLoss -= pnl;
        }
        d.violations += violationCount(*p);
    }
    if (d.count > 0) {
        d.winRate = 100.0 * wins / d.count;
    }
    // The capped form returns a value on every path, so the dereference holds even without trades.
    d.profitFactor = *profitFactor(grossProfit, grossLoss, ProfitFactorForm::Capped);
    return d;
}

} // namespace qm
