// The charts and edge insights taken from the facts gathered in one walk equal what the former
// per-chart and per-rule walks over the trades gave. The reference below is that former code.
#include "engine/closed_trade_facts.h"

#include "engine/breakdowns.h"
#include "engine/chart_data.h"
#include "engine/format.h"
#include "engine/insights.h"
#include "engine/rule_checks.h"
#include "engine/time_order.h"
#include "engine/trading_time.h"
#include "review_fixtures.h"
#include "scoped_tz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <unordered_map>

namespace qm {
namespace {

using test::makeAll;
using test::ScopedTz;
using test::TradeShape;

namespace reference {

// The reference versions use the plain library formula, independent of the engine's own rounding.
double roundCents(double v)
{
    const double r = std::round(v * 100) / 100;
    // Turns a negative zero, such as -0.004 gives, into plain 0.0.
    return r == 0 ? 0.0 : r;
}

// Takes the order and running sums from equityPath and rounds each sum only for display, so
// rounding errors do not build up along the curve. Numbering starts at #1.
std::vector<EquityCurvePoint> equityCurve(TradeList closed)
{
    const auto path = equityPath(closed);
    std::vector<EquityCurvePoint> points;
    for (std::size_t i = 0; i < path.size(); ++i) {
        points.push_back(
            {"#" + std::to_string(i + 1), tradeShortDate(*path[i].trade), roundCents(path[i].cumulative)});
    }
    return points;
}

// Sums results per local day, unrounded. The map sorts its keys, and year-month-day keys sort by
// date, so the sums come out in the order of the daily chart.
std::map<std::string, double> dailySums(TradeList closed)
{
    std::map<std::string, double> days;
    for (const auto& t : closed) {
        if (t && t->pnl) {
            // A trade whose time cannot be read has no day and stays out of the sums.
            if (auto key = localDayKey(*t); !key.empty()) {
                days[key] += *t->pnl;
            }
        }
    }
    return days;
}

// Keeps the sums in a vector in first-met order, with the map holding only each label's position
// in it. Walking the unordered map instead would leave the order of ties undefined.
std::vector<std::pair<std::string, double>> pnlBySetup(TradeList closed)
{
    std::unordered_map<std::string, std::size_t> index;
    std::vector<std::pair<std::string, double>> points;
    for (const auto& t : closed) {
        if (!t || !t->pnl) {
            continue;
        }
        auto label = chartSetupLabel(*t);
        auto [it, inserted] = index.try_emplace(label, points.size());
        if (inserted) {
            points.emplace_back(label, *t->pnl);
        } else {
            points[it->second].second += *t->pnl;
        }
    }
    // Rounding comes before sorting, so setups equal to the cent count as ties: 10.001 and 10.004
    // both become 10 and keep their first-met order.
    for (auto& p : points) {
        p.second = roundCents(p.second);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return points;
}

// A running average, used by the insight rules below to compare two groups of trades.
struct Mean {
    double sum = 0;
    int count = 0;
    void add(double v)
    {
        sum += v;
        ++count;
    }
    // An empty group has the average 0 rather than a division by zero.
    double value() const { return count > 0 ? sum / count : 0; }
};

std::string plural(int n, std::string_view word)
{
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// Finds the best and the weakest setup by total P&L and can add a sentence for each. Like the
// other rules here, it dereferences each trade and the rules that need a result read it unchecked,
// so edgeInsights must filter the list first.
void setupInsights(const std::vector<TradePtr>& trades, std::string_view currency,
                   std::vector<std::string>& out)
{
    struct Setup {
        std::string name;
        double pnl = 0;
        int count = 0;
    };
    std::unordered_map<std::string, std::size_t> index;
    std::vector<Setup> setups;
    for (const auto& t : trades) {
        auto name = chartSetupLabel(*t);
        auto [it, inserted] = index.try_emplace(name, setups.size());
        if (inserted) {
            // The name can be moved here because try_emplace was given an lvalue and copied it for
            // its key.
            setups.push_back({std::move(name)});
        }
        setups[it->second].pnl += *t->pnl;
        ++setups[it->second].count;
    }
    // With a single setup there is nothing to compare.
    if (setups.size() < 2) {
        return;
    }
    std::size_t best = 0;
    std::size_t worst = 0;
    // Strict comparisons leave the first-met setup in place on ties.
    for (std::size_t i = 1; i < setups.size(); ++i) {
        best = setups[i].pnl > setups[best].pnl ? i : best;
        worst = setups[i].pnl < setups[worst].pnl ? i : worst;
    }
    if (setups[best].pnl > 0) {
        out.push_back("Based on current trades: \"" + setups[best].name + "\" is your best setup at " +
                      money(setups[best].pnl, currency) + " across " + plural(setups[best].count, "trade") +
                      ".");
    }
    // When all setups share the same negative total, best and worst both stay at position 0, and
    // no sentence is added.
    if (setups[worst].pnl < 0 && worst != best) {
        out.push_back("Based on current trades: \"" + setups[worst].name + "\" is your weakest setup at " +
                      money(setups[worst].pnl, currency) + " across " + plural(setups[worst].count, "trade") +
                      ".");
    }
}

// Compares average R of winners and losers and needs two of each. A trade without R counts as 0
// and still raises the count; breakeven trades belong to neither side.
void winnerLoserInsight(const std::vector<TradePtr>& trades, std::vector<std::string>& out)
{
    Mean winners, losers;
    for (const auto& t : trades) {
        if (isWinner(*t)) {
            winners.add(t->rMultiple.value_or(0));
        } else if (isLoser(*t)) {
            losers.add(t->rMultiple.value_or(0));
        }
    }
    if (winners.count >= 2 && losers.count >= 2) {
        out.push_back("Early signal: your average winner is +" + toFixed(winners.value(), 2) +
                      "R and your average loser is " + toFixed(losers.value(), 2) + "R.");
    }
}

// Splits the trades by whether they broke the rules and compares the average result per trade, not
// the totals, so groups of different size remain comparable.
void planInsight(const std::vector<TradePtr>& trades, std::string_view currency,
                 std::vector<std::string>& out)
{
    Mean followed, broken;
    for (const auto& t : trades) {
        (isRuleBreaking(*t) ? broken : followed).add(*t->pnl);
    }
    if (followed.count < 2 || broken.count < 2) {
        return;
    }
    const double f = followed.value();
    const double b = broken.value();
    // The stronger wording needs a gain on one side and a loss on the other; any other pair of
    // averages gets the neutral comparison.
    if (f > 0 && b < 0) {
        out.push_back("Based on current trades: you are profitable when following your plan (avg " +
                      money(f, currency) + ") and negative when breaking it (avg " + money(b, currency) +
                      ").");
    } else {
        out.push_back("Based on current trades: trades that followed your plan averaged " +
                      money(f, currency) + " per trade vs " + money(b, currency) +
                      " when the plan was broken.");
    }
}

// Adds up violations, not trades, per session: one trade with two violations weighs as much as two
// trades with one each. Sessions stay in first-met order, which settles ties for the top one.
void sessionInsight(const std::vector<TradePtr>& trades, std::vector<std::string>& out)
{
    std::unordered_map<std::string, std::size_t> index;
    std::vector<std::pair<std::string, int>> sessions;
    int total = 0;
    for (const auto& t : trades) {
        const int n = violationCount(*t);
        if (n == 0) {
            continue;
        }
        std::string session = t->session.empty() ? std::string("Unspecified session") : t->session;
        auto [it, inserted] = index.try_emplace(session, sessions.size());
        if (inserted) {
            sessions.emplace_back(std::move(session), 0);
        }
        sessions[it->second].second += n;
        total += n;
    }
    // A share says little with fewer than three violations or with one session, which would hold
    // them all.
    if (total < 3 || sessions.size() < 2) {
        return;
    }
    std::size_t top = 0;
    for (std::size_t i = 1; i < sessions.size(); ++i) {
        top = sessions[i].second > sessions[top].second ? i : top;
    }
    // The cast avoids integer division, which would turn 2 of 5 into 0. As 0.4 it just passes.
    if (static_cast<double>(sessions[top].second) / total >= 0.4) {
        out.push_back("Early signal: most rule violations happen during your " + sessions[top].first +
                      " session (" + std::to_string(sessions[top].second) + " of " + std::to_string(total) +
                      ").");
    }
}

// Splits the trades at their median planned risk and reports when the higher risks earn the lower
// average R.
void riskSizeInsight(const std::vector<TradePtr>& trades, std::vector<std::string>& out)
{
    std::vector<TradePtr> sized;
    for (const auto& t : trades) {
        // Values that are not finite are left out; a not-a-number among them would break the
        // ordering that std::sort requires.
        if (t->plannedRiskPct && std::isfinite(*t->plannedRiskPct)) {
            sized.push_back(t);
        }
    }
    if (sized.size() < 6) {
        return;
    }
    std::vector<double> risks;
    risks.reserve(sized.size());
    for (const auto& t : sized) {
        risks.push_back(*t->plannedRiskPct);
    }
    std::sort(risks.begin(), risks.end());
    // For an even count this is the upper of the two middle values: of six, the fourth smallest.
    // Values equal to it go to the low side, so for 1, 1, 1, 2, 2, 2 the median is 2, the high
    // side is empty and the rule says nothing.
    const double median = risks[risks.size() / 2];
    Mean low, high;
    for (const auto& t : sized) {
        (*t->plannedRiskPct <= median ? low : high).add(t->rMultiple.value_or(0));
    }
    if (low.count >= 2 && high.count >= 2 && high.value() < low.value()) {
        out.push_back("Early signal: risking above " + toFixed(median, 1) +
                      "% of account shows lower average R (" + toFixed(high.value(), 2) +
                      "R) than risking at or below it (" + toFixed(low.value(), 2) + "R).");
    }
}

// Compares trades that follow a loss with those that follow a winner or a breakeven trade.
void afterLossInsight(const std::vector<TradePtr>& trades, std::string_view currency,
                      std::vector<std::string>& out)
{
    // Positions into trades sorted by time; the list itself may be in any order.
    const auto order = timeOrder(trades);
    Mean afterLoss, other;
    // Starts at 1 because the first trade has no predecessor and belongs to neither group.
    for (std::size_t k = 1; k < order.size(); ++k) {
        const Trade& previous = *trades[order[k - 1]];
        (isLoser(previous) ? afterLoss : other).add(*trades[order[k]]->pnl);
    }
    if (afterLoss.count < 3 || other.count < 3) {
        return;
    }
    const double a = afterLoss.value();
    const double o = other.value();
    out.push_back("Early signal: trades placed right after a loss perform " +
                  std::string(a < o ? "worse" : "better") + " than average (" + money(a, currency) + " vs " +
                  money(o, currency) + " per trade).");
}

// Filters out null and open trades once, so the rules can dereference freely, and then runs the
// rules in a fixed order. That order is part of the result, since the test compares the list of
// sentences as a whole.
std::vector<std::string> edgeInsights(TradeList closed, std::string_view currency)
{
    std::vector<TradePtr> trades;
    for (const auto& t : closed) {
        if (t && t->pnl) {
            trades.push_back(t);
        }
    }
    std::vector<std::string> out;
    // The count is taken after filtering, so open trades do not help to reach the threshold.
    if (static_cast<int>(trades.size()) < kAnalyticsThreshold) {
        return out;
    }
    setupInsights(trades, currency, out);
    winnerLoserInsight(trades, out);
    planInsight(trades, currency, out);
    sessionInsight(trades, out);
    riskSizeInsight(trades, out);
    afterLossInsight(trades, currency, out);
    return out;
}

// Returns a view into the given text, which must outlive it. For "  ORB " the first kept position
// is 2 and the last 4, so the length is 4 - 2 + 1 = 3.
std::string_view trimmedText(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\n\r\f\v") - first + 1);
}

// Prefers the setup and turns to the strategy when the setup is blank. The result is empty if both
// are.
std::string_view setupWithoutFallback(const Trade& t)
{
    const auto setup = trimmedText(t.setup);
    return setup.empty() ? trimmedText(t.strategy) : setup;
}

// First sorts the trades into one list per playbook, then walks each list for its figures. The
// engine function under test should give the same rows without building these lists.
std::vector<PlaybookStats> playbookPerformance(TradeList closed, const std::vector<Playbook>& playbooks)
{
    // The keys are views into the playbooks' names, which stay unchanged for the whole call. Each
    // name holds a list of positions, so playbooks that share a name receive the same trades.
    std::unordered_map<std::string_view, std::vector<std::size_t>> byName;
    for (std::size_t i = 0; i < playbooks.size(); ++i) {
        byName[trimmedText(playbooks[i].name)].push_back(i);
    }
    std::vector<std::vector<TradePtr>> members(playbooks.size());
    for (const auto& t : closed) {
        if (!t || !t->pnl) {
            continue;
        }
        const auto it = byName.find(setupWithoutFallback(*t));
        if (it == byName.end()) {
            continue;
        }
        for (const auto i : it->second) {
            members[i].push_back(t);
        }
    }
    std::vector<PlaybookStats> rows;
    for (std::size_t i = 0; i < playbooks.size(); ++i) {
        const auto& trades = members[i];
        // A retired playbook is kept only if it has trades; others show up even with none.
        if (trades.empty() && hasStatus(playbooks[i], PlaybookStatus::Retired)) {
            continue;
        }
        const auto s = summarizeTrades(trades);
        PlaybookStats row;
        row.playbook = playbooks[i];
        row.trades = s.trades;
        row.winRate = s.winRate;
        row.pnl = s.netPnl;
        row.avgR = s.avgR;
        row.expectancy = s.expectancy;
        row.discipline = s.avgDiscipline;
        row.largestLoss = s.largestLoss;
        for (const auto& t : trades) {
            // A trade counts once, even when it both needs review and carries warnings.
            const bool flagged = setupFitOf(*t) == SetupFitStatus::NeedsReview ||
                                 (t->setupFitWarnings && !t->setupFitWarnings->empty());
            row.fitWarnings += flagged ? 1 : 0;
            const auto at = resultTimeText(*t);
            // Times are compared as stored text, and an equal text leaves the present one in
            // place.
            if (!row.lastTraded || at > *row.lastTraded) {
                row.lastTraded = std::string(at);
            }
        }
        if (auto tags = mistakeTagCounts(trades); !tags.empty()) {
            row.topMistake = tags.front();
        }
        rows.push_back(std::move(row));
    }
    // Playbooks with equal P&L keep the order in which they were given.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.pnl > b.pnl; });
    return rows;
}

} // namespace reference

// A journal's worth of varied closed trades (and some open ones): times in several stored forms,
// out of order, with ties; setups with blanks around them; risks, violations and sessions.
std::vector<TradePtr> variedTrades(std::uint32_t seed, int count)
{
    // A small generator whose unsigned arithmetic wraps around by definition, so a seed gives the
    // same trades everywhere. Each call advances the state: adding, removing or moving a call
    // changes all values after it.
    std::uint32_t state = seed;
    const auto next = [&state](std::uint32_t below) {
        state = state * 1664525u + 1013904223u;
        // Drops the low bits, which vary least in such a generator. The 24 bits left cover the
        // largest range asked for, 60 * 24 * 700 = 1,008,000 minutes.
        return (state >> 8) % below;
    };
    const char* setups[] = {"ORB", " ORB ", "Pullback", "", "  ", "VWAP fade", "Breakout"};
    const char* sessions[] = {"", "London", "New York", "Asia"};
    std::vector<TradeShape> shapes;
    for (int i = 0; i < count; ++i) {
        TradeShape s;
        // 0 to 40000 becomes -200.00 to 200.00 in whole cents; the next lines turn about a tenth
        // into exact breakeven.
        s.pnl = (static_cast<double>(next(40001)) - 20000) / 100.0;
        if (next(10) == 0) {
            s.pnl = 0;
        }
        const Instant t = test::at("2024-01-01T00:00:00.000Z") + std::chrono::minutes(next(60 * 24 * 700));
        s.at = toIso(t);
        switch (next(40)) {
        case 0:
            // The first 19 characters end with the seconds, so this drops the milliseconds and the
            // Z. The same digits with another offset name another instant.
            s.at = s.at.substr(0, 19) + "+05:30";
            break;
        case 1:
            s.at = s.at.substr(0, 19); // no zone designator
            break;
        case 2:
            s.at = "not a time";
            break;
        default:
            break;
        }
        // About a third of the trades stay without R, so the handling of a missing R is exercised
        // too.
        if (next(3) != 0) {
            s.r = (static_cast<double>(next(801)) - 300) / 100.0;
        }
        s.setup = setups[next(7)];
        s.session = sessions[next(4)];
        if (next(4) == 0) {
            s.violations = {"Max Risk Per Trade"};
            // Gives London a clear lead in violations, which sessionInsight needs to reach its 40
            // percent.
            s.session = next(3) == 0 ? s.session : "London"; // most violations in one session
        }
        if (next(9) == 0) {
            s.violations.push_back("Min R:R");
        }
        s.followedPlan = next(5) != 0;
        if (next(2) == 0) {
            s.riskPct = static_cast<double>(next(300)) / 100.0;
            // Risks run from 0.00 to 2.99, so 1.5 is near their median. Lowering R above it gives
            // riskSizeInsight a difference to report.
            if (*s.riskPct > 1.5 && s.r) {
                *s.r -= 1; // risking more earns less R
            }
        }
        shapes.push_back(s);
    }
    auto trades = makeAll(shapes);
    // A few open trades, which every figure leaves out.
    Trade open = test::tradeRecord(std::nullopt, "2024-06-01T10:00:00.000Z");
    // Inserted at position 3, so count must be at least 3. From there on, list positions differ
    // from positions among the closed trades.
    trades.insert(trades.begin() + 3, std::make_shared<const Trade>(open));
    return trades;
}

// Gathers the charts once and compares each with its own reference walk. Sums are compared
// exactly, so they must be added in the same order as in the reference: floating-point addition in
// another order can differ in the last bits.
TEST(ClosedTradeFacts, ChartsAndInsightsEqualTheFormerWalks)
{
    // One zone behind UTC, one ahead by a half-hour offset and UTC itself, so that trades near
    // midnight change days between runs.
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        ScopedTz tz(zone);
        for (const std::uint32_t seed : {1u, 7u, 42u}) {
            const auto trades = variedTrades(seed, 3000);
            const ChartsData d = chartsData(trades);
            // While locked, the charts are empty and the comparisons below would say nothing.
            ASSERT_TRUE(d.unlocked);

            EXPECT_EQ(d.equity.points(), reference::equityCurve(trades)) << zone << " " << seed;
            const auto sums = reference::dailySums(trades);
            // Stops here on a mismatch, because the loop reads the daily points by position
            // alongside the sorted map.
            ASSERT_EQ(d.daily.size(), sums.size());
            std::size_t i = 0;
            for (const auto& [key, pnl] : sums) {
                EXPECT_EQ(d.daily[i].value, reference::roundCents(pnl)) << key;
                ++i;
            }
            const auto setups = reference::pnlBySetup(trades);
            ASSERT_EQ(d.bySetup.size(), setups.size());
            for (std::size_t k = 0; k < setups.size(); ++k) {
                EXPECT_EQ(d.bySetup[k].label, setups[k].first);
                EXPECT_EQ(d.bySetup[k].value, setups[k].second);
            }
            int wins = 0, losses = 0, even = 0;
            double followed = 0, broken = 0;
            for (const auto& t : trades) {
                if (t->pnl) {
                    wins += isWinner(*t);
                    losses += isLoser(*t);
                    even += isBreakeven(*t);
                    (isRuleBreaking(*t) ? broken : followed) += *t->pnl;
                }
            }
            EXPECT_EQ(d.winLoss[0].value, wins);
            EXPECT_EQ(d.winLoss[1].value, losses);
            // The breakeven point is present only when there are such trades.
            EXPECT_EQ(d.winLoss.size(), even > 0 ? 3u : 2u);
            EXPECT_EQ(d.planAdherence[0].value, reference::roundCents(followed));
            EXPECT_EQ(d.planAdherence[1].value, reference::roundCents(broken));

            EXPECT_EQ(d.insights, reference::edgeInsights(trades, "USD")) << zone << " " << seed;
            // The rules can add at most seven sentences, two of them about setups. Without this
            // check, two empty lists would also compare equal.
            EXPECT_GE(d.insights.size(), 6u); // every rule but at most one speaks
        }
    }
}

// Rebuilds the varied trades with tags and fit flags, then compares each playbook row with the
// reference.
TEST(ClosedTradeFacts, PlaybookPerformanceInOneWalkEqualsTheFormerLists)
{
    auto trades = variedTrades(5, 2000);
    // Mistake tags with ties, and fit flags.
    std::vector<TradePtr> tagged;
    int i = 0;
    for (const TradePtr& t : trades) {
        // The records are const and shared, so each change is made on a copy that becomes a new
        // record.
        Trade copy = *t;
        if (copy.pnl) {
            const char* tags[] = {"FOMO", "Late entry", "Moved stop"};
            // Cycling through three tags keeps their counts close. The extra FOMO lands on some
            // trades that already have it, such as number 21, so a tag repeated within one trade
            // is covered.
            copy.mistakeTags = {tags[i % 3]};
            if (i % 7 == 0) {
                copy.mistakeTags.push_back("FOMO");
            }
            if (i % 11 == 0) {
                copy.setupFitStatus = std::string(toString(SetupFitStatus::NeedsReview));
            }
            if (i % 13 == 0) { // more tags than the facts keep beside the record
                // Replaces the tags set above, so it has to come after them. One of the six is a
                // repeat.
                copy.mistakeTags = {"Late entry", "Oversized", "FOMO", "No stop", "Late entry", "Revenge"};
            }
        }
        tagged.push_back(std::make_shared<const Trade>(std::move(copy)));
        ++i;
    }
    std::vector<Playbook> playbooks(5);
    playbooks[0].name = "ORB";
    playbooks[1].name = " Pullback";
    playbooks[2].name = "ORB"; // a second playbook of the same name counts the same trades
    playbooks[3].name = "Unused";
    playbooks[4].name = "Retired and unused";
    playbooks[4].status = "retired";
    const auto rows = playbookPerformance(tagged, playbooks);
    const auto expected = reference::playbookPerformance(tagged, playbooks);
    ASSERT_EQ(rows.size(), expected.size());
    // Five playbooks, of which the retired one has no trades. Fixing the number keeps the test
    // from passing on two equally short lists.
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].playbook.name, expected[k].playbook.name);
        EXPECT_EQ(rows[k].trades, expected[k].trades);
        EXPECT_EQ(rows[k].winRate, expected[k].winRate);
        EXPECT_EQ(rows[k].pnl, expected[k].pnl);
        EXPECT_EQ(rows[k].avgR, expected[k].avgR);
        EXPECT_EQ(rows[k].expectancy, expected[k].expectancy);
        EXPECT_EQ(rows[k].discipline, expected[k].discipline);
        EXPECT_EQ(rows[k].fitWarnings, expected[k].fitWarnings);
        EXPECT_EQ(rows[k].topMistake, expected[k].topMistake);
        EXPECT_EQ(rows[k].largestLoss, expected[k].largestLoss);
        EXPECT_EQ(rows[k].lastTraded, expected[k].lastTraded);
    }
}

// Compares two fact lists field by field. The size check ends only this helper, not the calling
// test, so callers that must stop have to ask for failures themselves.
void expectSameFacts(const std::vector<ClosedTradeFacts>& got, const std::vector<ClosedTradeFacts>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("fact " + std::to_string(i));
        const ClosedTradeFacts& a = got[i];
        const ClosedTradeFacts& b = want[i];
        EXPECT_EQ(a.trade, b.trade);
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.millis, b.millis);
        // The day carries no meaning when the time could not be read, so it is left uncompared
        // then.
        if (b.millis != kUnreadableMillis) {
            EXPECT_EQ(a.day, b.day);
        }
        EXPECT_EQ(a.pnl, b.pnl);
        EXPECT_EQ(a.r, b.r);
        EXPECT_EQ(a.riskPct, b.riskPct);
        EXPECT_EQ(a.sized, b.sized);
        EXPECT_EQ(a.canonical, b.canonical);
        EXPECT_EQ(a.ruleBreaking, b.ruleBreaking);
        EXPECT_EQ(a.violations, b.violations);
        EXPECT_EQ(a.setup, b.setup);
        EXPECT_EQ(a.session, b.session);
        EXPECT_EQ(a.playbookSetup, b.playbookSetup);
        EXPECT_EQ(a.tagCount, b.tagCount);
        EXPECT_EQ(a.tagIds, b.tagIds);
        // The label ids name the same texts.
        EXPECT_EQ(factLabelText(a.setupId), a.setup);
        EXPECT_EQ(factLabelText(a.sessionId), a.session);
        EXPECT_EQ(factLabelText(a.playbookSetupId), a.playbookSetup);
        // Ids must also agree between lists gathered separately, so a label has to keep the id it
        // was given.
        EXPECT_EQ(a.setupId, b.setupId);
        EXPECT_EQ(a.sessionId, b.sessionId);
        EXPECT_EQ(a.playbookSetupId, b.playbookSetupId);
    }
}

// The Charts tab carries the facts from one version of the trade list to the next: after any run
// of adds, edits, deletes, reopened and duplicated records, the carried facts and the charts made
// from them equal those gathered afresh.
TEST(ClosedTradeFacts, CarriedThroughRandomChangesEqualFreshOnes)
{
    ScopedTz tz("America/New_York");
    // The fixed seed makes a failing step come up again at the same number.
    std::mt19937_64 g(17);
    // Gives a position from 0 to n - 1. The count must not be 0, as n - 1 would wrap around.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(g); };
    const auto pool = variedTrades(9, 400);
    std::vector<TradePtr> trades(pool.begin(), pool.begin() + 120);
    // Gathered in full only here. After that each step builds on the facts of the one before, so
    // an error would carry into later steps.
    std::vector<ClosedTradeFacts> facts = closedTradeFacts(trades);
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::vector<TradePtr> next = trades;
        // Steps 49, 99 and so on up to 399 make 200 changes at once; the others make one to three.
        const std::size_t changes = step % 50 == 49 ? 200 : 1 + pick(3); // now and then most of the list
        for (std::size_t c = 0; c < changes; ++c) {
            // An empty list allows nothing but an insertion.
            const std::size_t kind = next.empty() ? 0 : pick(5);
            if (kind == 0) {
                // The added 1 makes the end of the list a possible place too. The pool is drawn
                // from repeatedly, so a record may enter a list that already holds it.
                next.insert(next.begin() + static_cast<std::ptrdiff_t>(next.empty() ? 0 : pick(next.size() + 1)),
                            pool[pick(pool.size())]);
            } else if (kind == 1) {
                next.erase(next.begin() + static_cast<std::ptrdiff_t>(pick(next.size())));
            } else if (kind == 2) {
                // The argument refers to an element of the same vector, which this form of insert
                // is required to handle even when it moves the elements.
                next.insert(next.begin(), next[pick(next.size())]); // the same record twice
            } else {
                const std::size_t at = pick(next.size());
                // Works on a copy, because the record is still part of trades, the list that the
                // update compares against.
                Trade edited = *next[at];
                // An open trade gets a result and so closes, whichever edit was drawn. Only a
                // closed one can be reopened below.
                if (kind == 3 || !edited.pnl) {
                    edited.pnl = static_cast<double>(pick(400)) - 200;
                    // Both forms test the day across zones: 04:30 UTC is 23:30 the evening before
                    // in New York, and 01:30 at +05:00 on the 2nd is 15:30 there on the 1st.
                    edited.closedAt = pick(2) == 0 ? "2025-03-0" + std::to_string(1 + pick(9)) + "T04:30:00.000Z"
                                                   : std::string("2025-03-02T01:30:00+05:00");
                } else {
                    edited.pnl.reset(); // reopened
                }
                edited.setup = pick(2) == 0 ? " Breakout " : "";
                next[at] = std::make_shared<const Trade>(std::move(edited));
            }
        }
        // Needs the old facts together with the list they came from, so trades may be replaced
        // only afterwards.
        facts = updateClosedTradeFacts(facts, trades, next);
        trades = std::move(next);
        const auto fresh = closedTradeFacts(trades);
        expectSameFacts(facts, fresh);
        // Below the threshold there are no charts to compare, while the facts above are checked at
        // any size.
        if (static_cast<int>(fresh.size()) >= kAnalyticsThreshold) {
            EXPECT_EQ(chartsDataOf(facts).equity, chartsData(trades).equity);
            EXPECT_EQ(chartsDataOf(facts).insights, chartsData(trades).insights);
        }
        // Later steps start from the same facts, so going on after a failure would only repeat it.
        if (::testing::Test::HasFailure()) {
            return;
        }
    }
}

} // namespace
} // namespace qm
