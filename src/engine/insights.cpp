/*
 * Turns facts about closed trades into short sentences, each backed by a minimum number of
 * samples. edgeInsights derives the facts, their time order and the setup totals, then
 * edgeInsightsOf runs the rules one after another. Each rule appends to the same list or leaves it
 * untouched, so the order of the calls is the order of the sentences. The rules do not depend on
 * each other's output.
 */
#include "engine/insights.h"
#include "engine/rule_checks.h"

#include "engine/chart_data.h"
#include "engine/closed_trade_facts.h"
#include "engine/format.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qm {
namespace {

struct Mean {
    double sum = 0;
    int count = 0;
    void add(double v)
    {
        sum += v;
        ++count;
    }
    // An empty mean reads as 0 instead of dividing by zero, so the rules check count before they
    // quote an average.
    double value() const { return count > 0 ? sum / count : 0; }
};

std::string plural(int n, std::string_view word)
{
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// Finds the highest and lowest total in one walk and can add a sentence for each. Totals of 300,
// -50 and 120 name the first setup as best and the second as weakest. The comparisons are strict,
// so the earlier of two equal totals stays.
void setupInsights(const std::vector<SetupPnlTotal>& setups, std::string_view currency,
                   std::vector<std::string>& out)
{
    if (setups.size() < 2) {
        return;
    }
    std::size_t best = 0;
    std::size_t worst = 0;
    for (std::size_t i = 1; i < setups.size(); ++i) {
        best = setups[i].pnl > setups[best].pnl ? i : best;
        worst = setups[i].pnl < setups[worst].pnl ? i : worst;
    }
    if (setups[best].pnl > 0) {
        out.push_back("Based on current trades: \"" + std::string(setups[best].label) +
                      "\" is your best setup at " + money(setups[best].pnl, currency) + " across " +
                      plural(setups[best].count, "trade") + ".");
    }
    // Both indexes stay at 0 when all totals are equal; the second test then keeps a setup from
    // being called weakest when nothing sets it apart.
    if (setups[worst].pnl < 0 && worst != best) {
        out.push_back("Based on current trades: \"" + std::string(setups[worst].label) +
                      "\" is your weakest setup at " + money(setups[worst].pnl, currency) + " across " +
                      plural(setups[worst].count, "trade") + ".");
    }
}

// Sorts trades by the sign of their P&L but averages their R. A trade that closed at exactly 0
// counts on neither side, and both sides need two trades before anything is said.
void winnerLoserInsight(const std::vector<ClosedTradeFacts>& trades, std::vector<std::string>& out)
{
    Mean winners, losers;
    for (const ClosedTradeFacts& t : trades) {
        if (t.pnl > 0) {
            winners.add(t.r);
        } else if (t.pnl < 0) {
            losers.add(t.r);
        }
    }
    if (winners.count >= 2 && losers.count >= 2) {
        out.push_back("Early signal: your average winner is +" + toFixed(winners.value(), 2) +
                      "R and your average loser is " + toFixed(losers.value(), 2) + "R.");
    }
}

// Compares the average P&L of trades that kept the plan with those that broke it. Averages of 75
// and -30 get the profitable and negative wording; 75 and 10 get the neutral comparison, since
// that wording needs the signs to differ in this direction.
void planInsight(const std::vector<ClosedTradeFacts>& trades, std::string_view currency,
                 std::vector<std::string>& out)
{
    Mean followed, broken;
    for (const ClosedTradeFacts& t : trades) {
        (t.ruleBreaking ? broken : followed).add(t.pnl);
    }
    if (followed.count < 2 || broken.count < 2) {
        return;
    }
    const double f = followed.value();
    const double b = broken.value();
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

void sessionInsight(const std::vector<ClosedTradeFacts>& trades, std::vector<std::string>& out)
{
    // Grouped by the session's label id; a blank session counts under the name it is shown by.
    const std::uint32_t unspecified = factLabelId("Unspecified session");
    const std::optional<std::uint32_t> blank = knownFactLabelId("");
    // Maps a label id to its place in sessions, with -1 for a session not met yet. It is sized
    // after the id of the unspecified label was fetched, so an id newly given out by that call
    // still has a slot.
    std::vector<std::int32_t> slot(factLabelCount(), -1);
    std::vector<std::pair<std::string_view, int>> sessions;
    int total = 0;
    for (const ClosedTradeFacts& t : trades) {
        const int n = t.violations;
        // Trades without violations are passed over before a session is entered, so
        // sessions.size() below counts just the sessions that have violations.
        if (n == 0) {
            continue;
        }
        const std::uint32_t id = blank && t.sessionId == *blank ? unspecified : t.sessionId;
        // A reference, so that the assignment below records the new place in slot for later trades
        // of the same session.
        std::int32_t& at = slot[id];
        if (at < 0) {
            at = static_cast<std::int32_t>(sessions.size());
            sessions.emplace_back(factLabelText(id), 0);
        }
        sessions[static_cast<std::size_t>(at)].second += n;
        total += n;
    }
    if (total < 3 || sessions.size() < 2) {
        return;
    }
    std::size_t top = 0;
    for (std::size_t i = 1; i < sessions.size(); ++i) {
        top = sessions[i].second > sessions[top].second ? i : top;
    }
    // The cast avoids integer division, which would give 0 for any share below the whole. Five
    // violations split 3 and 2 give 0.6 for the first session, which passes.
    if (static_cast<double>(sessions[top].second) / total >= 0.4) {
        out.push_back("Early signal: most rule violations happen during your " +
                      std::string(sessions[top].first) + " session (" + std::to_string(sessions[top].second) +
                      " of " + std::to_string(total) + ").");
    }
}

// Splits the sized trades at the median risk and compares the average R of the two halves. It
// speaks only when the higher risks did worse, and stays silent on fewer than six sized trades.
void riskSizeInsight(const std::vector<ClosedTradeFacts>& trades, std::vector<std::string>& out)
{
    std::vector<double> risks;
    for (const ClosedTradeFacts& t : trades) {
        if (t.sized) {
            risks.push_back(t.riskPct);
        }
    }
    if (risks.size() < 6) {
        return;
    }
    // Only the middle value is needed, not the whole order.
    const auto middle = risks.begin() + static_cast<std::ptrdiff_t>(risks.size() / 2);
    std::nth_element(risks.begin(), middle, risks.end());
    // With an even count this is the upper of the two middle values: 0.5, 0.5, 1, 1, 2, 3 gives
    // index 3 and so 1. Four trades then fall in low and two in high. If all risks are equal, high
    // stays empty and no sentence follows.
    const double median = *middle;
    Mean low, high;
    for (const ClosedTradeFacts& t : trades) {
        if (t.sized) {
            (t.riskPct <= median ? low : high).add(t.r);
        }
    }
    if (low.count >= 2 && high.count >= 2 && high.value() < low.value()) {
        out.push_back("Early signal: risking above " + toFixed(median, 1) +
                      "% of account shows lower average R (" + toFixed(high.value(), 2) +
                      "R) than risking at or below it (" + toFixed(low.value(), 2) + "R).");
    }
}

// Groups each trade by the result of the one before it in time, not by its own. P&Ls of -50, 20,
// -10 and 30 put 20 and 30 in afterLoss and -10 in other. The first trade has no predecessor and
// is left out, and a predecessor at 0 counts as no loss.
void afterLossInsight(const std::vector<ClosedTradeFacts>& trades, const std::vector<std::uint32_t>& order,
                      std::string_view currency, std::vector<std::string>& out)
{
    Mean afterLoss, other;
    for (std::size_t k = 1; k < order.size(); ++k) {
        (trades[order[k - 1]].pnl < 0 ? afterLoss : other).add(trades[order[k]].pnl);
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

} // namespace

// The numbers in timeOrder are used as positions in facts without a range check, so both must come
// from the same set of trades.
std::vector<std::string> edgeInsightsOf(const std::vector<ClosedTradeFacts>& facts,
                                        const std::vector<std::uint32_t>& timeOrder,
                                        const std::vector<SetupPnlTotal>& setups, std::string_view currency)
{
    std::vector<std::string> out;
    if (static_cast<int>(facts.size()) < kAnalyticsThreshold) {
        return out;
    }
    setupInsights(setups, currency, out);
    winnerLoserInsight(facts, out);
    planInsight(facts, currency, out);
    sessionInsight(facts, out);
    riskSizeInsight(facts, out);
    afterLossInsight(facts, timeOrder, currency, out);
    return out;
}

std::vector<std::string> edgeInsights(TradeList closed, std::string_view currency)
{
    const auto facts = closedTradeFacts(closed);
    return edgeInsightsOf(facts, factsTimeOrder(facts), setupTotals(facts), currency);
}

} // namespace qm
