/*
 * Computes the dashboard's figures in a single pass over the trades: recent trades, 30-day P&L,
 * average R, range cuts, the most broken rule, insight and attention. snapshotDashboard reads the
 * Trade objects themselves, or hands over to snapshotIndexed when the inputs carry an index of
 * prepared rows. Both loops feed the same kinds of tallies and turn them into results only after
 * the last trade. They apply the same rules in separate code, so a change to a figure has to be
 * made in both or the result will depend on the route.
 */
#include "engine/dashboard_snapshot.h"

#include "engine/newest_trades.h"
#include "engine/rule_checks.h"
#include "engine/time_order.h"

#include <cmath>
#include <string_view>
#include <utility>

namespace qm {
namespace {

// Violations by rule name: most frequent first, the first met on a tie. Few distinct names, so a
// short list beats a map.
class RuleTally
{
public:
    // The list stores views, not copies, so the rule names must outlive the tally. top() returns a
    // string of its own.
    void add(std::string_view rule)
    {
        for (auto& [name, count] : counts_) {
            if (name == rule) {
                ++count;
                return;
            }
        }
        counts_.emplace_back(rule, 1);
    }
    std::optional<std::string> top() const
    {
        const std::pair<std::string_view, int>* best = nullptr;
        for (const auto& entry : counts_) {
            // Strictly greater, so with counts of 2 and 2 the rule met first stays on top.
            if (!best || entry.second > best->second) {
                best = &entry;
            }
        }
        return best ? std::optional<std::string>(std::string(best->first)) : std::nullopt;
    }

private:
    std::vector<std::pair<std::string_view, int>> counts_;
};

// The same tally over rule name ids, for the index.
class RuleIdTally
{
public:
    // One counter for each name id. Ids are used as indexes without a check, so they must be below
    // the number of names given here.
    explicit RuleIdTally(std::size_t names) : counts_(names, 0) {}
    void add(std::uint32_t id)
    {
        // The count before the increment is 0 only at the first meeting, so each id enters order_
        // once.
        if (counts_[id]++ == 0) {
            order_.push_back(id);
        }
    }
    std::optional<std::string> top(const NameIds& names) const
    {
        std::optional<std::uint32_t> best;
        // Walks the ids in the order they were met rather than by number, so a tie is settled the
        // same way as in RuleTally.
        for (const std::uint32_t id : order_) {
            if (!best || counts_[id] > counts_[*best]) {
                best = id;
            }
        }
        return best ? std::optional<std::string>(names.name(*best)) : std::nullopt;
    }

private:
    std::vector<int> counts_;
    std::vector<std::uint32_t> order_; // first met first
};

Instant instantOf(std::int64_t millis)
{
    // An unreadable time becomes the earliest possible instant and so compares as older than any
    // real date.
    return millis == kUnreadableMillis ? Instant::min() : Instant{std::chrono::milliseconds(millis)};
}

DashboardSnapshot snapshotIndexed(const DashboardSnapshotInputs& in)
{
    static const AccountStatus noStatus;
    static const RiskProtocol noProtocol;
    static const OpenedViolations noneOpened;
    const AccountStatus& status = in.status ? *in.status : noStatus;
    const RiskProtocol& protocol = in.protocol ? *in.protocol : noProtocol;
    const TradeIndex& index = *in.index;
    const NameIds& names = index.names;

    DashboardSnapshot out;
    std::array<std::optional<Instant>, kEquityRanges.size()> starts{};
    for (std::size_t r = 0; r < kEquityRanges.size(); ++r) {
        starts[r] = equityRangeStart(kEquityRanges[r], in.now);
    }
    std::array<std::size_t, kEquityRanges.size()> before{};
    std::size_t closedWithPnl = 0;
    // 30 days of 86,400,000 milliseconds each.
    const Instant thirtyDaysAgo = in.now - std::chrono::milliseconds(2'592'000'000);
    double rSum = 0;
    bool anyTrades = false;

    NewestTrades recentClosed(5);
    NewestTrades latestOpened(6);
    RuleIdTally rules(names.size());
    AttentionTally attention(in.opened ? *in.opened : noneOpened);
    const bool anyOpened = attention.anyOpened();
    InsightTally insight(in.plan);
    // By name id, resolved at first use: a setup's insight group, a rule's attention group.
    std::vector<std::optional<InsightTally::SetupSlot>> setupSlots(names.size());
    std::vector<std::optional<std::size_t>> groups(names.size()); // attention slots

    for (const TradeRow& row : index.rows) {
        // The index may cover more trades than are asked for; rows outside the selection add to no
        // figure.
        if (!in.rows.holds(row)) {
            continue;
        }
        anyTrades = true;
        const TradePtr& p = in.indexed[row.at];
        const Instant time = instantOf(row.resultMs);
        const bool readable = row.resultMs != kUnreadableMillis;
        if ((row.flags & kTradeOpen) == 0) {
            recentClosed.offer(time, row.at, p);
        }
        latestOpened.offer(instantOf(row.openedMs), row.at, p);
        const std::uint32_t* violations = index.violations.data() + row.violationsAt;
        for (std::uint32_t v = 0; v < row.violationCount; ++v) {
            rules.add(violationName(violations[v]));
        }
        // When there are opened violations, the attention tally gets the whole trade. Otherwise
        // the flags and violations in the row are enough, and each rule name's group is looked up
        // once and then kept in groups.
        if (anyOpened) {
            attention.add(*row.trade, row.at, time);
        } else {
            attention.addCounts((row.flags & kTradeOpen) != 0, (row.flags & kTradeNotesBlank) != 0);
            for (std::uint32_t v = 0; v < row.violationCount; ++v) {
                const std::uint32_t name = violationName(violations[v]);
                if (!groups[name]) {
                    groups[name] = attention.groupSlot(attentionGroup(names.name(name)), row.at, time);
                }
                attention.addViolationAt(*groups[name], row.trade, violationCritical(violations[v]), row.at, time);
            }
        }
        if ((row.flags & kTradeHasPnl) != 0) {
            ++closedWithPnl;
            for (std::size_t r = 0; r < starts.size(); ++r) {
                // A trade with an unreadable time lies before the start of each range that has
                // one.
                before[r] += (starts[r] && time < *starts[r]) ? 1 : 0;
            }
            // Both ends are inclusive, and a trade dated after now is left out.
            if (readable && time >= thirtyDaysAgo && time <= in.now) {
                out.last30DaysPnl += row.pnl;
            }
            // Sits inside the P&L branch, so a trade with an R value but no P&L does not enter the
            // average.
            if ((row.flags & kTradeFiniteR) != 0) {
                rSum += row.r;
                ++out.averageR.trades;
            }
        }
        if ((row.flags & kTradeHasCloseTime) != 0 && (row.flags & kTradeFiniteR) != 0) {
            std::optional<InsightTally::SetupSlot>& slot = setupSlots[row.setup];
            if (!slot) {
                slot = insight.setupSlot(names.name(row.setup));
            }
            insight.addClosed(row.r, (row.flags & kTradeFollowedPlan) != 0, row.plannedRR, *slot);
        }
    }

    for (std::size_t r = 0; r < starts.size(); ++r) {
        // The cut is the number of P&L trades older than the range's start. With 10 such trades
        // and 4 older, it is 4. It falls back to 0 when the range has no start or when all 10 are
        // older.
        out.rangeCuts[r] = !starts[r] || before[r] >= closedWithPnl ? 0 : before[r];
    }
    if (out.averageR.trades > 0) {
        out.averageR.value = rSum / out.averageR.trades;
    }
    out.op = operationalStatusFrom(recentClosed.trades(), rules.top(names), anyTrades, status, protocol, in.plan);
    out.insight = insight.finish(in.focus);
    out.attention = attention.finish(status.safeToTrade, in.now);
    out.recentTrades = latestOpened.trades();
    return out;
}

} // namespace

// The route over the index needs in.index and in.indexed to belong together, as each row finds its
// trade by position. Without an index the loop below parses times and checks rules trade by trade.
DashboardSnapshot snapshotDashboard(const DashboardSnapshotInputs& in)
{
    if (in.index) {
        return snapshotIndexed(in);
    }
    static const AccountStatus noStatus;
    static const RiskProtocol noProtocol;
    static const OpenedViolations noneOpened;
    const AccountStatus& status = in.status ? *in.status : noStatus;
    const RiskProtocol& protocol = in.protocol ? *in.protocol : noProtocol;
    const TradeList scope = in.scope;

    DashboardSnapshot out;
    std::array<std::optional<Instant>, kEquityRanges.size()> starts{};
    for (std::size_t r = 0; r < kEquityRanges.size(); ++r) {
        starts[r] = equityRangeStart(kEquityRanges[r], in.now);
    }
    std::array<std::size_t, kEquityRanges.size()> before{};
    std::size_t closedWithPnl = 0;
    const Instant thirtyDaysAgo = in.now - std::chrono::milliseconds(2'592'000'000);
    double rSum = 0;

    NewestTrades recentClosed(5);
    NewestTrades latestOpened(6);
    RuleTally rules;
    AttentionTally attention(in.opened ? *in.opened : noneOpened);
    InsightTally insight(in.plan);

    for (std::size_t i = 0; i < scope.size(); ++i) {
        const TradePtr& p = scope[i];
        // Empty entries are skipped, but i still counts them, so the positions given to the
        // tallies are positions in scope.
        if (!p) {
            continue;
        }
        const Trade& t = *p;
        // Both forms are needed: parsed tells whether the time could be read, while time always
        // has a value for ordering.
        const std::optional<Instant> parsed = resultTime(t);
        const Instant time = parsed.value_or(Instant::min());
        if (t.exitPrice) {
            recentClosed.offer(time, i, p);
        }
        latestOpened.offer(parseIso(t.openedAt).value_or(Instant::min()), i, p);
        for (const RuleCheck& c : t.ruleChecks) {
            // Only failed checks count, and rules excluded from violations are left out even when
            // they failed.
            if (!c.passed && !isExcludedFromViolations(c.ruleName)) {
                rules.add(c.ruleName);
            }
        }
        attention.add(t, i, time);
        if (t.pnl) {
            ++closedWithPnl;
            for (std::size_t r = 0; r < starts.size(); ++r) {
                before[r] += (starts[r] && time < *starts[r]) ? 1 : 0;
            }
            if (parsed && *parsed >= thirtyDaysAgo && *parsed <= in.now) {
                out.last30DaysPnl += *t.pnl;
            }
            // One infinite or NaN value would spoil the whole sum, so only finite R values are
            // added and counted.
            if (t.rMultiple && std::isfinite(*t.rMultiple)) {
                rSum += *t.rMultiple;
                ++out.averageR.trades;
            }
        }
        insight.add(t);
    }

    for (std::size_t r = 0; r < starts.size(); ++r) {
        out.rangeCuts[r] = !starts[r] || before[r] >= closedWithPnl ? 0 : before[r];
    }
    if (out.averageR.trades > 0) {
        out.averageR.value = rSum / out.averageR.trades;
    }
    out.op = operationalStatusFrom(recentClosed.trades(), rules.top(), !scope.empty(), status, protocol, in.plan);
    out.insight = insight.finish(in.focus);
    out.attention = attention.finish(status.safeToTrade, in.now);
    out.recentTrades = latestOpened.trades();
    return out;
}

} // namespace qm
