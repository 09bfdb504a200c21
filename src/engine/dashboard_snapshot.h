#pragma once
// Every figure the dashboard derives from the trades in scope, from a single walk over them: the
// same results as operationalStatus, mainInsight, needsAttention, realizedPnlLast30Days,
// averageClosedR, equityRangeCut and latestOpenedTrades called one by one, at a fraction of the
// cost on a long journal (each of those walks touches every trade again).

#include "engine/dashboard_status.h"
#include "engine/equity_range.h"
#include "engine/index_figures.h"
#include "engine/main_insight.h"
#include "engine/needs_attention.h"

#include <array>
#include <vector>

namespace qm {

struct DashboardSnapshot {
    OperationalStatus op;
    Insight insight;
    NeedsAttention attention;
    double last30DaysPnl = 0;
    AverageR averageR;
    std::array<std::size_t, kEquityRanges.size()> rangeCuts{}; // by kEquityRanges
    std::vector<TradePtr> recentTrades;                         // the 6 latest opened
    bool operator==(const DashboardSnapshot&) const = default;
};

struct DashboardSnapshotInputs {
    TradeList scope;
    const AccountStatus* status = nullptr;
    const RiskProtocol* protocol = nullptr;
    const Plan* plan = nullptr;
    MainInsightFocus focus = MainInsightFocus::Auto;
    const OpenedViolations* opened = nullptr;
    Instant now{};
    // Read instead of `scope` when set: the rows of `index` that `rows` holds, whose records are
    // `indexed` (the trades of the journal the index was built for). The same figures as `scope`
    // holding those records, without touching them.
    const TradeIndex* index = nullptr;
    RowScope rows{};
    TradeList indexed{};
};

DashboardSnapshot snapshotDashboard(const DashboardSnapshotInputs& in);

} // namespace qm
