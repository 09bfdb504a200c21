#include "engine/closed_trade_facts.h"

#include "engine/local_day_reader.h"
#include "engine/rule_checks.h"
#include "engine/time_order.h"

#include <cmath>
#include <unordered_map>

namespace qm {

namespace {

std::string_view trimmedView(std::string_view s)
{
    constexpr std::string_view blanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

} // namespace

std::vector<ClosedTradeFacts> closedTradeFacts(TradeList trades)
{
    std::vector<ClosedTradeFacts> facts;
    facts.reserve(trades.size());
    LocalDayReader days;
    forEachTrade<kTimeFields | kFigureFields | kSessionField>(trades, [&](const TradePtr& p) {
        if (!p || !p->pnl) {
            return;
        }
        const Trade& t = *p;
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
        const std::string_view setup = trimmedView(t.setup);
        f.setup = setup.empty() ? std::string_view("Unlabeled") : setup;
        f.session = t.session;
        facts.push_back(f);
    });
    return facts;
}

std::vector<std::uint32_t> factsTimeOrder(const std::vector<ClosedTradeFacts>& facts)
{
    std::vector<TimedIndex> keyed;
    keyed.reserve(facts.size());
    for (std::uint32_t i = 0; i < facts.size(); ++i) {
        keyed.push_back({facts[i].millis, i});
    }
    sortByTime(keyed);
    std::vector<std::uint32_t> order;
    order.reserve(keyed.size());
    for (const auto& k : keyed) {
        order.push_back(k.index);
    }
    return order;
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
