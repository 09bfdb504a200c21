#pragma once
// The dashboard's main insight: one plain sentence about where the trader's R comes from or goes,
// from the closed trades in scope, the active plan and the focus the trader chose.

#include "engine/stats.h"
#include "model/enums.h"
#include "model/records.h"

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The same, fed one trade at a time: every pattern is a running sum, so a single walk over the
// scope (with the dashboard's other figures) is enough. Only trades with a close time and a finite
// R-multiple count. The trades must outlive the tally (setup names are viewed, not copied).
class InsightTally
{
public:
    explicit InsightTally(const Plan* plan);
    void add(const Trade& trade);

    // The same in two steps, for callers that read a trade's figures elsewhere: the setup's group
    // (made on first use, so call it where add would meet the trade) and the closed trade's R.
    // The setup text must outlive the tally.
    struct SetupSlot {
        std::size_t group = 0;
        bool allowed = false; // one of the plan's allowed setups
    };
    SetupSlot setupSlot(std::string_view setup);
    void addClosed(double r, bool followedPlan, double plannedRR, SetupSlot slot);
    Insight finish(MainInsightFocus focus) const;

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

private:
    const Plan* plan_;
    std::vector<std::string> allowed_; // trimmed, lower-cased
    Side all_, followed_, broke_, losers_, belowMinimum_, inPlan_, outside_;
    std::vector<std::pair<std::string_view, Side>> setups_; // in first-met order
    std::unordered_map<std::string_view, std::size_t> setupIndex_;
};

// The focus values in the order offered, and their chip labels ("Auto", "Account Killer", ...).
inline constexpr std::array<MainInsightFocus, 5> kInsightFocuses{
    MainInsightFocus::Auto, MainInsightFocus::Discipline, MainInsightFocus::Risk,
    MainInsightFocus::Performance, MainInsightFocus::AccountKiller};
std::string_view insightFocusLabel(MainInsightFocus focus);

// An R figure as the insight writes it: one decimal, halves towards positive infinity, in the
// shortest form (1, -0.5, 2.3).
std::string insightR(double value);

} // namespace qm
