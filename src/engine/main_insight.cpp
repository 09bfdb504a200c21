#include "engine/main_insight.h"

#include "engine/text.h"
#include "model/number_text.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qm {
namespace {

struct Sample {
    const Trade* trade;
    double r;
};

struct Side {
    double sum = 0;
    int count = 0;
    void add(double r)
    {
        sum += r;
        ++count;
    }
    double average() const { return count ? sum / count : 0; }
};

std::string count(int n)
{
    return std::to_string(n);
}

std::optional<Insight> disciplinePattern(const std::vector<Sample>& samples)
{
    Side followed;
    Side broke;
    for (const auto& s : samples) {
        (s.trade->followedPlan ? followed : broke).add(s.r);
    }
    if (followed.count < 2 || broke.count < 2 || !(followed.average() > broke.average())) {
        return std::nullopt;
    }
    return Insight{"Trades that broke your plan cost you the most.",
                   "Trades that followed your plan averaged " + insightR(followed.average()) + "R across " +
                       count(followed.count) + " trades, versus " + insightR(broke.average()) +
                       "R across " + count(broke.count) + " that broke it.",
                   true};
}

std::optional<Insight> riskPattern(const std::vector<Sample>& samples, const Plan* plan)
{
    if (!plan || !(plan->minRiskRewardRatio > 0)) {
        return std::nullopt;
    }
    const double minimum = plan->minRiskRewardRatio;
    Side losers;
    Side below;
    for (const auto& s : samples) {
        if (s.r < 0) {
            losers.add(s.r);
            if (s.trade->plannedRR > 0 && s.trade->plannedRR < minimum) {
                below.add(s.r);
            }
        }
    }
    if (losers.count < 3 || !(std::fabs(below.sum) >= std::fabs(losers.sum) / 2)) {
        return std::nullopt;
    }
    const double share = losers.sum != 0 ? below.sum / losers.sum * 100 : 0;
    return Insight{"Most losing R came from trades below your minimum R:R.",
                   jsNumber(std::floor(share + 0.5)) + "% of your losing R came from trades planned under " +
                       jsNumber(minimum) + "R.",
                   true};
}

std::optional<Insight> performancePattern(const std::vector<Sample>& samples, const Plan* plan)
{
    if (!plan) {
        return std::nullopt;
    }
    std::unordered_set<std::string> allowed;
    for (const auto& setup : plan->allowedSetups) {
        std::string key = asciiLower(trimmed(setup));
        if (!key.empty()) {
            allowed.insert(std::move(key));
        }
    }
    if (allowed.empty()) {
        return std::nullopt;
    }
    Side inPlan;
    Side outside;
    for (const auto& s : samples) {
        (allowed.count(asciiLower(trimmed(s.trade->setup))) ? inPlan : outside).add(s.r);
    }
    if (inPlan.count < 2 || outside.count < 2 || !(inPlan.average() > outside.average())) {
        return std::nullopt;
    }
    return Insight{"Your best results came from approved setups.",
                   "Approved setups averaged " + insightR(inPlan.average()) + "R across " + count(inPlan.count) +
                       " trades, versus " + insightR(outside.average()) + "R on " + count(outside.count) +
                       " trades outside your plan.",
                   true};
}

std::optional<Insight> accountKillerPattern(const std::vector<Sample>& samples)
{
    std::vector<std::pair<std::string, Side>> groups;
    std::unordered_map<std::string, std::size_t> index;
    for (const auto& s : samples) {
        std::string name(trimmed(s.trade->setup));
        if (name.empty()) {
            name = "(no setup)";
        }
        auto [it, added] = index.try_emplace(name, groups.size());
        if (added) {
            groups.emplace_back(name, Side{});
        }
        groups[it->second].second.add(s.r);
    }
    const std::pair<std::string, Side>* worst = nullptr;
    for (const auto& g : groups) {
        if (g.second.count >= 3 && g.second.sum <= -1 && (!worst || g.second.sum < worst->second.sum)) {
            worst = &g;
        }
    }
    if (!worst) {
        return std::nullopt;
    }
    return Insight{"Most losing R is concentrated in one setup: " + worst->first + ".",
                   worst->first + " produced a net " + insightR(worst->second.sum) + "R across " +
                       count(worst->second.count) + " closed trades \u2014 your single largest R drain.",
                   true};
}

Insight fallback(const std::vector<Sample>& samples)
{
    Side all;
    for (const auto& s : samples) {
        all.add(s.r);
    }
    return Insight{"Keep logging to sharpen your edge.",
                   "Across " + count(all.count) + " closed trades your average result is " +
                       insightR(all.average()) + "R. No single dominant pattern stands out yet.",
                   true};
}

} // namespace

std::string insightR(double value)
{
    const double rounded = std::floor(value * 10 + 0.5) / 10;
    return jsNumber(rounded == 0 ? 0.0 : rounded);
}

std::string_view insightFocusLabel(MainInsightFocus focus)
{
    switch (focus) {
    case MainInsightFocus::Discipline:
        return "Discipline";
    case MainInsightFocus::Risk:
        return "Risk";
    case MainInsightFocus::Performance:
        return "Performance";
    case MainInsightFocus::AccountKiller:
        return "Account Killer";
    case MainInsightFocus::Auto:
        break;
    }
    return "Auto";
}

Insight mainInsight(TradeList scope, const Plan* plan, MainInsightFocus focus)
{
    std::vector<Sample> samples;
    for (const auto& p : scope) {
        if (p && p->closedAt && !p->closedAt->empty() && p->rMultiple && std::isfinite(*p->rMultiple)) {
            samples.push_back({p.get(), *p->rMultiple});
        }
    }
    if (samples.empty()) {
        return {"Your first insight will appear after you log trades.",
                "Log or import trades to unlock discipline insights.", false};
    }
    const int n = static_cast<int>(samples.size());
    if (n < kInsightMinimumTrades) {
        return {"Not enough trade data yet.",
                "Log more trades to unlock discipline insights. " + count(n) + " of " +
                    count(kInsightMinimumTrades) + " closed trades so far.",
                false};
    }
    std::optional<Insight> found;
    switch (focus) {
    case MainInsightFocus::Discipline:
        found = disciplinePattern(samples);
        break;
    case MainInsightFocus::Risk:
        found = riskPattern(samples, plan);
        break;
    case MainInsightFocus::Performance:
        found = performancePattern(samples, plan);
        break;
    case MainInsightFocus::AccountKiller:
        found = accountKillerPattern(samples);
        break;
    case MainInsightFocus::Auto:
        found = disciplinePattern(samples);
        if (!found) {
            found = riskPattern(samples, plan);
        }
        if (!found) {
            found = performancePattern(samples, plan);
        }
        break;
    }
    return found ? *found : fallback(samples);
}

} // namespace qm
