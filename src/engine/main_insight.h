#pragma once
// The dashboard's main insight: one plain sentence about where the trader's R comes from or goes,
// from the closed trades in scope, the active plan and the focus the trader chose.

#include "engine/stats.h"
#include "model/enums.h"
#include "model/records.h"

#include <array>
#include <string>
#include <string_view>

namespace qm {

struct Insight {
    std::string headline;
    std::string detail;
    bool enoughData = false;
    bool operator==(const Insight&) const = default;
};

// The minimum number of closed trades before a pattern is looked for.
inline constexpr int kInsightMinimumTrades = 5;

Insight mainInsight(TradeList scope, const Plan* plan, MainInsightFocus focus);

// The focus values in the order offered, and their chip labels ("Auto", "Account Killer", ...).
inline constexpr std::array<MainInsightFocus, 5> kInsightFocuses{
    MainInsightFocus::Auto, MainInsightFocus::Discipline, MainInsightFocus::Risk,
    MainInsightFocus::Performance, MainInsightFocus::AccountKiller};
std::string_view insightFocusLabel(MainInsightFocus focus);

// An R figure as the insight writes it: one decimal, halves towards positive infinity, in the
// shortest form (1, -0.5, 2.3).
std::string insightR(double value);

} // namespace qm
