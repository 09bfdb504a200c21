/*
 * Builds the points and texts of each chart from closed trades. The helpers work from gathered
 * facts, and the public one-chart functions gather them for their own list before calling a
 * helper. chartsDataOf instead runs the helpers over one shared list, with one time order and one
 * set of setup totals for charts and insights alike. Sums stay unrounded until a point is made, so
 * rounding errors do not pile up. Only chartsDataOf checks the threshold; the one-chart functions
 * build their result from however few trades they get.
 */
#include "engine/chart_data.h"
#include "engine/rule_checks.h"

#include "engine/closed_trade_facts.h"
#include "engine/cents.h"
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
    const double r = roundToCents(v);
    // A small loss such as -0.001 can round to negative zero, which could print with a minus sign.
    // Negative zero compares equal to 0, so this test turns it into plain zero.
    return r == 0 ? 0.0 : r;
}

// "Jan 5" for "2025-01-05".
std::string dayLabel(const std::string& key)
{
    const auto d = parseCalendarDate(key);
    if (!d) {
        // A key that does not parse as a date is shown unchanged rather than dropped.
        return key;
    }
    char buf[16];
    // Months count from 1 and the array from 0, hence the subtraction. The day is not padded here,
    // unlike on the equity curve. The year is left out, so days of different years can carry the
    // same label; they remain separate points.
    std::snprintf(buf, sizeof buf, "%s %u", kShortMonths[static_cast<unsigned>(d->month()) - 1],
                  static_cast<unsigned>(d->day()));
    return buf;
}

// A bucket has no lower bound of its own: it begins where the one before it ends. The table must
// therefore stay in ascending order of `below`.
struct RBucket {
    const char* label;
    double below; // upper bound, exclusive
    const char* color;
};

// An R equal to a bound belongs to the bucket above it: -2 counts in "-2R to -1R", 1 in "1R to 2R"
// and 3 in "> 3R".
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

namespace {

// The figures of each chart from the gathered facts (see closed_trade_facts.h).

EquityCurveSeries equityCurveOf(const std::vector<ClosedTradeFacts>& facts, const std::vector<std::uint32_t>& order)
{
    // The entries of `order` are used as indices into `facts` without a check, so both must come
    // from the same list.
    EquityCurveSeries series;
    series.pnl.reserve(order.size());
    series.dateIndex.reserve(order.size());
    // In time order neighbours mostly share their local day: each day's text is made once.
    std::int64_t lastDay = 0;
    // Day number 0 is a real day (1970-01-01), so `lastDay` alone cannot say that no day has been
    // met yet.
    bool haveLast = false;
    double cumulative = 0;
    for (const std::uint32_t k : order) {
        const ClosedTradeFacts& f = facts[k];
        cumulative += f.pnl;
        if (f.canonical) {
            // Only the previous trade's day is compared, which is enough while trades arrive in
            // time order.
            if (!haveLast || f.day != lastDay) {
                // The day number counts days since 1970-01-01, so the calendar date comes back
                // without reading the stored text again.
                const std::chrono::year_month_day d{std::chrono::sys_days{std::chrono::days{f.day}}};
                char buf[16];
                std::snprintf(buf, sizeof buf, "%s %02u", kShortMonths[static_cast<unsigned>(d.month()) - 1],
                              static_cast<unsigned>(d.day()));
                series.dates.emplace_back(buf);
                lastDay = f.day;
                haveLast = true;
            }
        } else {
            // Other forms of stored time are read as the trade list's short date reads them.
            series.dates.push_back(tradeShortDate(*f.trade));
            // The newest entry of `dates` is now the other form's text. Without this reset, a
            // following trade of the same `lastDay` would point at that text instead of getting
            // its own.
            haveLast = false;
        }
        // The newest entry is the right one whether it was just added or is shared with the trade
        // before. The first trade adds an entry in either branch, so size() - 1 cannot wrap below
        // zero.
        series.dateIndex.push_back(static_cast<std::uint32_t>(series.dates.size() - 1));
        // Only the stored copy is rounded. Three trades of 0.004 end at 0.012 and show 0.01, while
        // rounding at each step would have left 0.
        series.pnl.push_back(roundCents(cumulative));
    }
    return series;
}

// Trades are added up by day number and the day texts made once per day afterwards. A day without
// trades gets no point.
std::vector<ChartPoint> dailyPnlOf(const std::vector<ClosedTradeFacts>& facts)
{
    // Sums by local day number in list order (the same additions as by day text), then the days
    // in the order of their texts.
    std::unordered_map<std::int64_t, double> sums;
    for (const ClosedTradeFacts& f : facts) {
        // A time that does not read as one has no day to stand on.
        if (f.millis != kUnreadableMillis) {
            sums[f.day] += f.pnl;
        }
    }
    std::vector<std::pair<std::string, double>> days;
    days.reserve(sums.size());
    for (const auto& [day, pnl] : sums) {
        days.emplace_back(LocalDayReader::dayKey(day), pnl);
    }
    // The map gives its days in no useful order. Zero-padded keys such as "2025-01-05" sort by
    // date as plain text, but the short labels would not: "Apr 1" comes before "Jan 5". The sort
    // must therefore precede dayLabel.
    std::sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ChartPoint> points;
    points.reserve(days.size());
    for (const auto& [key, pnl] : days) {
        points.push_back({dayLabel(key), roundCents(pnl), std::nullopt});
    }
    return points;
}

// Tallies shared by the win/loss points and the subtitle, so that both show the same counts.
struct WinLoss {
    int wins = 0;
    int losses = 0;
    int breakeven = 0;
};

WinLoss winLossOf(const std::vector<ClosedTradeFacts>& facts)
{
    WinLoss c;
    for (const ClosedTradeFacts& f : facts) {
        // The sign is taken from the unrounded P&L: a trade of 0.001 is a win, although it would
        // show as zero when rounded to cents.
        c.wins += f.pnl > 0 ? 1 : 0;
        c.losses += f.pnl < 0 ? 1 : 0;
        c.breakeven += f.pnl == 0 ? 1 : 0;
    }
    return c;
}

std::vector<ChartPoint> winLossPoints(WinLoss c)
{
    std::vector<ChartPoint> points = {{"Wins", static_cast<double>(c.wins), kGreen},
                                      {"Losses", static_cast<double>(c.losses), kRed}};
    // Wins and losses keep their points even at zero; only the breakeven point depends on its
    // count.
    if (c.breakeven > 0) {
        points.push_back({"Breakeven", static_cast<double>(c.breakeven), kGrey});
    }
    return points;
}

std::string winLossText(WinLoss c)
{
    const int w = c.wins;
    const int l = c.losses;
    // The singular is used for exactly 1, so 1 win and 0 losses read "1 win - 0 losses".
    std::string text = std::to_string(w) + (w == 1 ? " win" : " wins") + " - " + std::to_string(l) +
                       (l == 1 ? " loss" : " losses");
    if (c.breakeven > 0) {
        text += " - " + std::to_string(c.breakeven) + " breakeven";
    }
    return text;
}

std::vector<ChartPoint> pnlBySetupOf(const std::vector<SetupPnlTotal>& setups)
{
    std::vector<ChartPoint> points;
    points.reserve(setups.size());
    for (const SetupPnlTotal& s : setups) {
        points.push_back({std::string(s.label), roundCents(s.pnl), std::nullopt});
    }
    // Values are compared after rounding, so setups at 10.001 and 10.004 tie at 10.00. The stable
    // sort then keeps their incoming, first-met order, which a plain sort would not promise.
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.value > b.value; });
    return points;
}

std::vector<ChartPoint> rDistributionOf(const std::vector<ClosedTradeFacts>& facts)
{
    std::array<int, kBuckets.size()> counts{};
    for (const ClosedTradeFacts& f : facts) {
        std::size_t i = 0;
        // Stops at the first bucket whose bound lies above R: 1.5 passes the bounds -2, -1, 0 and
        // 1 and stops below 2, at index 4. The check on i ends the walk at the last bucket, so
        // infinity is counted there and not past the table.
        while (i + 1 < kBuckets.size() && !(f.r < kBuckets[i].below)) {
            ++i;
        }
        ++counts[i];
    }
    std::vector<ChartPoint> points;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
        // Each bucket gives a point, even with a count of 0, so the axis is the same for any set
        // of trades.
        points.push_back({kBuckets[i].label, static_cast<double>(counts[i]), kBuckets[i].color});
    }
    return points;
}

std::vector<ChartPoint> planFollowedVsBrokenOf(const std::vector<ClosedTradeFacts>& facts)
{
    double followed = 0;
    double broken = 0;
    for (const ClosedTradeFacts& f : facts) {
        (f.ruleBreaking ? broken : followed) += f.pnl;
    }
    // The colours name the group and not the sign: a profitable "Plan Broken" sum is still red.
    return {{"Plan Followed", roundCents(followed), kGreen}, {"Plan Broken", roundCents(broken), kRed}};
}

} // namespace

// `i` must be below size(), as nothing here checks it. The number shown is the place in time
// order, not in the trade list.
EquityCurvePoint EquityCurveSeries::point(std::size_t i) const
{
    std::string label = "#";
    label += std::to_string(i + 1);
    return {std::move(label), dates[dateIndex[i]], pnl[i]};
}

std::vector<EquityCurvePoint> EquityCurveSeries::points() const
{
    std::vector<EquityCurvePoint> all;
    all.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) {
        all.push_back(point(i));
    }
    return all;
}

std::vector<EquityCurvePoint> equityCurve(TradeList closed)
{
    // The order holds positions into this very list, so the facts are kept in a variable and used
    // for both steps.
    const auto facts = closedTradeFacts(closed);
    return equityCurveOf(facts, factsTimeOrder(facts)).points();
}

std::vector<ChartPoint> dailyPnl(TradeList closed)
{
    return dailyPnlOf(closedTradeFacts(closed));
}

std::vector<ChartPoint> winLossCounts(TradeList closed)
{
    return winLossPoints(winLossOf(closedTradeFacts(closed)));
}

std::string winLossSubtitle(TradeList closed)
{
    return winLossText(winLossOf(closedTradeFacts(closed)));
}

std::vector<ChartPoint> pnlBySetup(TradeList closed)
{
    return pnlBySetupOf(setupTotals(closedTradeFacts(closed)));
}

std::vector<ChartPoint> rDistribution(TradeList closed)
{
    return rDistributionOf(closedTradeFacts(closed));
}

std::vector<ChartPoint> planFollowedVsBroken(TradeList closed)
{
    return planFollowedVsBrokenOf(closedTradeFacts(closed));
}

std::string analyticsPlaceholderText(int closedTrades)
{
    std::string text = "Log at least ";
    text += std::to_string(kAnalyticsThreshold);
    text += " closed trades to unlock your first edge report.";
    // With a threshold of 5, three closed trades add " 2 more to go.". Zero trades, or enough of
    // them, leave the first sentence alone.
    if (closedTrades > 0 && closedTrades < kAnalyticsThreshold) {
        text += ' ';
        text += std::to_string(kAnalyticsThreshold - closedTrades);
        text += " more to go.";
    }
    return text;
}

ChartsData chartsData(TradeList scopeClosed, std::string_view currency)
{
    // One walk over the trades; every chart and insight is taken from what it gathered.
    return chartsDataOf(closedTradeFacts(scopeClosed), currency);
}

ChartsData chartsDataOf(const std::vector<ClosedTradeFacts>& facts, std::string_view currency)
{
    ChartsData d;
    d.closedTrades = static_cast<int>(facts.size());
    d.unlocked = d.closedTrades >= kAnalyticsThreshold;
    // A locked result carries the trade count and leaves the charts, subtitle and insights empty,
    // so callers must look at `unlocked` first.
    if (!d.unlocked) {
        return d;
    }
    // Order, setup totals and counts are worked out once here because more than one result below
    // needs each of them.
    const auto order = factsTimeOrder(facts);
    const auto setups = setupTotals(facts);
    const WinLoss counts = winLossOf(facts);
    d.equity = equityCurveOf(facts, order);
    d.daily = dailyPnlOf(facts);
    d.winLoss = winLossPoints(counts);
    d.winLossSubtitle = winLossText(counts);
    d.bySetup = pnlBySetupOf(setups);
    d.rBuckets = rDistributionOf(facts);
    d.planAdherence = planFollowedVsBrokenOf(facts);
    d.insights = edgeInsightsOf(facts, order, setups, currency);
    return d;
}

} // namespace qm
