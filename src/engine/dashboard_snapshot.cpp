#include "engine/dashboard_snapshot.h"

#include "engine/newest_trades.h"
#include "engine/rule_checks.h"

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
            if (!best || entry.second > best->second) {
                best = &entry;
            }
        }
        return best ? std::optional<std::string>(std::string(best->first)) : std::nullopt;
    }

private:
    std::vector<std::pair<std::string_view, int>> counts_;
};

} // namespace

DashboardSnapshot snapshotDashboard(const DashboardSnapshotInputs& in)
{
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
        if (!p) {
            continue;
        }
        const Trade& t = *p;
        const std::optional<Instant> parsed = resultTime(t);
        const Instant time = parsed.value_or(Instant::min());
        if (t.exitPrice) {
            recentClosed.offer(time, i, p);
        }
        latestOpened.offer(parseIso(t.openedAt).value_or(Instant::min()), i, p);
        for (const RuleCheck& c : t.ruleChecks) {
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
