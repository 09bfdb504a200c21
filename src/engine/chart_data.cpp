#include "engine/chart_data.h"
#include "engine/rule_checks.h"

#include "engine/format.h"
#include "engine/insights.h"
#include "engine/local_day_reader.h"
#include "engine/periods.h"
#include "engine/time_order.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <unordered_map>

namespace qm {
namespace {

constexpr const char* kGreen = "#34d399";
constexpr const char* kRed = "#f87171";
constexpr const char* kGrey = "#71717a";

constexpr std::array<const char*, 12> kShortMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

double roundCents(double v)
{
    const double r = std::round(v * 100) / 100;
    return r == 0 ? 0.0 : r;
}

// "Jan 5" for "2025-01-05".
std::string dayLabel(const std::string& key)
{
    const auto d = parseCalendarDate(key);
    if (!d) {
        return key;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s %u", kShortMonths[static_cast<unsigned>(d->month()) - 1],
                  static_cast<unsigned>(d->day()));
    return buf;
}

struct RBucket {
    const char* label;
    double below; // upper bound, exclusive
    const char* color;
};

constexpr std::array<RBucket, 7> kBuckets = {{
    {"< -2R", -2, kRed},
    {"-2R to -1R", -1, kRed},
    {"-1R to 0R", 0, kRed},
    {"0R to 1R", 1, kGreen},
    {"1R to 2R", 2, kGreen},
    {"2R to 3R", 3, kGreen},
    {"> 3R", std::numeric_limits<double>::infinity(), kGreen},
}};

} // namespace

std::vector<EquityCurvePoint> equityCurve(TradeList closed)
{
    const auto path = equityPath(closed);
    std::vector<EquityCurvePoint> points;
    points.reserve(path.size());
    // The path runs in time order, so neighbours mostly share their local day: each day's text is
    // made once. Stored times in the usual form are read without a zone lookup per trade; any
    // other form goes through the general reader.
    LocalDayReader reader;
    std::int64_t lastDay = 0;
    std::string lastDate;
    bool haveLast = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        std::string label = "#";
        label += std::to_string(i + 1);
        const Trade& trade = *path[i].trade;
        const std::string_view text = resultTimeText(trade);
        std::string date;
        if (const auto millis = canonicalMillis(text)) {
            const std::int64_t day = reader.dayNumber(*millis);
            if (!haveLast || day != lastDay) {
                const std::chrono::year_month_day d{std::chrono::sys_days{std::chrono::days{day}}};
                char buf[16];
                std::snprintf(buf, sizeof buf, "%s %02u", kShortMonths[static_cast<unsigned>(d.month()) - 1],
                              static_cast<unsigned>(d.day()));
                lastDate = buf;
                lastDay = day;
                haveLast = true;
            }
            date = lastDate;
        } else {
            date = tradeShortDate(trade);
        }
        points.push_back({std::move(label), std::move(date), roundCents(path[i].cumulative)});
    }
    return points;
}

std::vector<ChartPoint> dailyPnl(TradeList closed)
{
    // Sums by local day number in list order (the same additions as by day text), then the days
    // in the order of their texts.
    LocalDayReader reader;
    std::unordered_map<std::int64_t, double> sums;
    forEachTrade<kTimeFields | kFigureFields>(closed, [&](const TradePtr& t) {
        if (!t->pnl) {
            return;
        }
        // A time that does not read as one has no day to stand on.
        if (const auto day = reader.resultDay(*t)) {
            sums[*day] += *t->pnl;
        }
    });
    std::vector<std::pair<std::string, double>> days;
    days.reserve(sums.size());
    for (const auto& [day, pnl] : sums) {
        days.emplace_back(LocalDayReader::dayKey(day), pnl);
    }
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ChartPoint> points;
    points.reserve(days.size());
    for (const auto& [key, pnl] : days) {
        points.push_back({dayLabel(key), roundCents(pnl), std::nullopt});
    }
    return points;
}

std::vector<ChartPoint> winLossCounts(TradeList closed)
{
    int wins = 0, losses = 0, breakeven = 0;
    for (const auto& t : closed) {
        if (!t || !t->pnl) {
            continue;
        }
        wins += isWinner(*t) ? 1 : 0;
        losses += isLoser(*t) ? 1 : 0;
        breakeven += isBreakeven(*t) ? 1 : 0;
    }
    std::vector<ChartPoint> points = {{"Wins", static_cast<double>(wins), kGreen},
                                      {"Losses", static_cast<double>(losses), kRed}};
    if (breakeven > 0) {
        points.push_back({"Breakeven", static_cast<double>(breakeven), kGrey});
    }
    return points;
}

std::string winLossSubtitle(TradeList closed)
{
    const auto counts = winLossCounts(closed);
    const int w = static_cast<int>(counts[0].value);
    const int l = static_cast<int>(counts[1].value);
    std::string text = std::to_string(w) + (w == 1 ? " win" : " wins") + " - " + std::to_string(l) +
                       (l == 1 ? " loss" : " losses");
    if (counts.size() > 2) {
        text += " - " + std::to_string(static_cast<int>(counts[2].value)) + " breakeven";
    }
    return text;
}

std::vector<ChartPoint> pnlBySetup(TradeList closed)
{
    std::unordered_map<std::string, std::size_t> index;
    std::vector<ChartPoint> points;
    for (const auto& t : closed) {
        if (!t || !t->pnl) {
            continue;
        }
        auto label = chartSetupLabel(*t);
        auto [it, inserted] = index.try_emplace(label, points.size());
        if (inserted) {
            points.push_back({std::move(label), *t->pnl, std::nullopt});
        } else {
            points[it->second].value += *t->pnl;
        }
    }
    for (auto& p : points) {
        p.value = roundCents(p.value);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.value > b.value; });
    return points;
}

std::vector<ChartPoint> rDistribution(TradeList closed)
{
    std::array<int, kBuckets.size()> counts{};
    for (const auto& t : closed) {
        if (!t || !t->pnl) {
            continue;
        }
        const double r = t->rMultiple.value_or(0);
        std::size_t i = 0;
        while (i + 1 < kBuckets.size() && !(r < kBuckets[i].below)) {
            ++i;
        }
        ++counts[i];
    }
    std::vector<ChartPoint> points;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        points.push_back({kBuckets[i].label, static_cast<double>(counts[i]), kBuckets[i].color});
    }
    return points;
}

std::vector<ChartPoint> planFollowedVsBroken(TradeList closed)
{
    double followed = 0;
    double broken = 0;
    for (const auto& t : closed) {
        if (!t || !t->pnl) {
            continue;
        }
        (isRuleBreaking(*t) ? broken : followed) += *t->pnl;
    }
    return {{"Plan Followed", roundCents(followed), kGreen}, {"Plan Broken", roundCents(broken), kRed}};
}

std::string analyticsPlaceholderText(int closedTrades)
{
    std::string text = "Log at least ";
    text += std::to_string(kAnalyticsThreshold);
    text += " closed trades to unlock your first edge report.";
    if (closedTrades > 0 && closedTrades < kAnalyticsThreshold) {
        text += ' ';
        text += std::to_string(kAnalyticsThreshold - closedTrades);
        text += " more to go.";
    }
    return text;
}

ChartsData chartsData(TradeList scopeClosed, std::string_view currency)
{
    ChartsData d;
    for (const auto& t : scopeClosed) {
        d.closedTrades += t && t->pnl ? 1 : 0;
    }
    d.unlocked = d.closedTrades >= kAnalyticsThreshold;
    if (!d.unlocked) {
        return d;
    }
    d.equity = equityCurve(scopeClosed);
    d.daily = dailyPnl(scopeClosed);
    d.winLoss = winLossCounts(scopeClosed);
    d.winLossSubtitle = winLossSubtitle(scopeClosed);
    d.bySetup = pnlBySetup(scopeClosed);
    d.rBuckets = rDistribution(scopeClosed);
    d.planAdherence = planFollowedVsBroken(scopeClosed);
    d.insights = edgeInsights(scopeClosed, currency);
    return d;
}

} // namespace qm
