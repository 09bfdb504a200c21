#include "engine/closed_trade_facts.h"

#include "engine/local_day_reader.h"
#include "engine/rule_checks.h"
#include "engine/carried_rows.h"
#include "engine/text.h"
#include "engine/time_order.h"

#include <cmath>
#include <unordered_map>

namespace qm {

namespace {

// The facts of one closed record: a function of the record alone.
ClosedTradeFacts factsOf(const Trade& t, LocalDayReader& days)
{
    ClosedTradeFacts f{};
    f.trade = &t;
    const std::string_view text = resultTimeText(t);
    const auto canonical = canonicalMillis(text);
    f.canonical = canonical.has_value();
    f.millis = canonical ? *canonical : isoMillis(text).value_or(kUnreadableMillis);
    if (f.millis != kUnreadableMillis) {
        f.day = days.dayNumber(f.millis);
    }
    f.pnl = *t.pnl;
    f.r = t.rMultiple.value_or(0);
    f.sized = t.plannedRiskPct && std::isfinite(*t.plannedRiskPct);
    f.riskPct = f.sized ? *t.plannedRiskPct : 0;
    f.violations = violationCount(t);
    f.ruleBreaking = !t.followedPlan || f.violations > 0;
    const std::string_view setup = trimmed(t.setup);
    f.setup = setup.empty() ? std::string_view("Unlabeled") : setup;
    f.session = t.session;
    f.discipline = t.disciplineScore;
    f.playbookSetup = setup.empty() ? trimmed(t.strategy) : setup;
    f.resultText = text;
    f.mistakeTags = &t.mistakeTags;
    f.fitFlagged = setupFitOf(t) == SetupFitStatus::NeedsReview || (t.setupFitWarnings && !t.setupFitWarnings->empty());
    return f;
}

} // namespace

std::vector<ClosedTradeFacts> closedTradeFacts(TradeList trades)
{
    std::vector<ClosedTradeFacts> facts;
    facts.reserve(trades.size());
    LocalDayReader days;
    forEachTrade<kTimeFields | kFigureFields | kSessionField>(trades, [&](const TradePtr& p) {
        if (p && p->pnl) {
            facts.push_back(factsOf(*p, days));
        }
    });
    return facts;
}

std::vector<ClosedTradeFacts> updateClosedTradeFacts(const std::vector<ClosedTradeFacts>& previous, TradeList before,
                                                     TradeList after)
{
    std::vector<ClosedTradeFacts> facts;
    facts.reserve(previous.size() + 64);
    LocalDayReader days;
    const bool carried = carryRows(
        previous.size(), [&](std::size_t k) { return previous[k].trade; }, before, after,
        [&](std::size_t k) { facts.push_back(previous[k]); },
        [&](const TradePtr& p) {
            if (p->pnl) {
                facts.push_back(factsOf(*p, days));
            }
        });
    return carried ? facts : closedTradeFacts(after);
}

std::vector<std::uint32_t> factsTimeOrder(const std::vector<ClosedTradeFacts>& facts)
{
    std::vector<TimedIndex> keyed;
    keyed.reserve(facts.size());
    for (std::uint32_t i = 0; i < facts.size(); ++i) {
        keyed.push_back({facts[i].millis, i});
    }
    return indicesByTime(std::move(keyed));
}

std::vector<SetupPnlTotal> setupTotals(const std::vector<ClosedTradeFacts>& facts)
{
    std::unordered_map<std::string_view, std::size_t> index;
    std::vector<SetupPnlTotal> totals;
    for (const ClosedTradeFacts& f : facts) {
        auto [it, inserted] = index.try_emplace(f.setup, totals.size());
        if (inserted) {
            totals.push_back({f.setup});
        }
        totals[it->second].pnl += f.pnl;
        ++totals[it->second].count;
    }
    return totals;
}

} // namespace qm
