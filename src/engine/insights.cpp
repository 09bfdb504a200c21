#include "engine/rule_checks.h"
#include "engine/insights.h"

#include "engine/chart_data.h"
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
    double value() const { return count > 0 ? sum / count : 0; }
};

std::string plural(int n, std::string_view word)
{
    return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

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
            setups.push_back({std::move(name)});
        }
        setups[it->second].pnl += *t->pnl;
        ++setups[it->second].count;
    }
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
        out.push_back("Based on current trades: \"" + setups[best].name + "\" is your best setup at " +
                      money(setups[best].pnl, currency) + " across " + plural(setups[best].count, "trade") +
                      ".");
    }
    if (setups[worst].pnl < 0 && worst != best) {
        out.push_back("Based on current trades: \"" + setups[worst].name + "\" is your weakest setup at " +
                      money(setups[worst].pnl, currency) + " across " + plural(setups[worst].count, "trade") +
                      ".");
    }
}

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
    if (total < 3 || sessions.size() < 2) {
        return;
    }
    std::size_t top = 0;
    for (std::size_t i = 1; i < sessions.size(); ++i) {
        top = sessions[i].second > sessions[top].second ? i : top;
    }
    if (static_cast<double>(sessions[top].second) / total >= 0.4) {
        out.push_back("Early signal: most rule violations happen during your " + sessions[top].first +
                      " session (" + std::to_string(sessions[top].second) + " of " + std::to_string(total) +
                      ").");
    }
}

void riskSizeInsight(const std::vector<TradePtr>& trades, std::vector<std::string>& out)
{
    std::vector<TradePtr> sized;
    for (const auto& t : trades) {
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

void afterLossInsight(const std::vector<TradePtr>& trades, std::string_view currency,
                      std::vector<std::string>& out)
{
    const auto order = timeOrder(trades);
    Mean afterLoss, other;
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

} // namespace

std::vector<std::string> edgeInsights(TradeList closed, std::string_view currency)
{
    std::vector<TradePtr> trades;
    for (const auto& t : closed) {
        if (t && t->pnl) {
            trades.push_back(t);
        }
    }
    std::vector<std::string> out;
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

} // namespace qm
