#include "engine/closed_trade_facts.h"

#include "engine/local_day_reader.h"
#include "engine/rule_checks.h"
#include "engine/shared_ends.h"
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
    // The records a commit left at both ends keep their facts by position; the records of the
    // middle are looked up by address.
    const std::size_t nb = before.size();
    const std::size_t na = after.size();
    const SharedEnds ends = sharedEnds(before, after);
    const std::size_t head = ends.head;
    const std::size_t tail = ends.tail;
    if ((nb - head - tail) + (na - head - tail) > na / 4 + 64) {
        return closedTradeFacts(after);
    }
    // The previous facts follow `before`'s closed records in order: walking both by address
    // finds each record's facts without reading any record.
    std::size_t k = 0;
    const auto factsAt = [&](std::size_t i) -> const ClosedTradeFacts* {
        if (k < previous.size() && before[i] && previous[k].trade == before[i].get()) {
            return &previous[k++];
        }
        return nullptr;
    };
    for (std::size_t i = 0; i < head; ++i) {
        factsAt(i);
    }
    const std::size_t headFacts = k;
    std::unordered_map<const Trade*, const ClosedTradeFacts*> middle;
    for (std::size_t i = head; i < nb - tail; ++i) {
        if (const ClosedTradeFacts* f = factsAt(i)) {
            middle.emplace(f->trade, f);
        }
    }
    std::vector<ClosedTradeFacts> facts;
    facts.reserve(previous.size() + (na - head - tail));
    facts.insert(facts.end(), previous.begin(), previous.begin() + static_cast<std::ptrdiff_t>(headFacts));
    LocalDayReader days;
    for (std::size_t i = head; i < na - tail; ++i) {
        const TradePtr& p = after[i];
        if (!p) {
            continue;
        }
        if (const auto found = middle.find(p.get()); found != middle.end()) {
            facts.push_back(*found->second);
        } else if (p->pnl) {
            facts.push_back(factsOf(*p, days));
        }
    }
    facts.insert(facts.end(), previous.begin() + static_cast<std::ptrdiff_t>(k), previous.end());
    return facts;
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
