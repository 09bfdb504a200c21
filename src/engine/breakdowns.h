#pragma once
// The Performance Breakdown (the scope's closed trades grouped by one dimension) and the
// Playbook Performance table (each playbook measured over the trades of its setup).

#include "engine/stats.h"
#include "model/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm {

struct ClosedTradeFacts;

enum class BreakdownDimension {
    Setup,
    Symbol,
    Instrument,
    Session,
    MistakeTag,
    RuleViolation,
    Timeframe,
    Direction,
    Emotion,
    DayOfWeek,
    Month,
};

// Every dimension in selector order.
const std::vector<BreakdownDimension>& breakdownDimensions();
// "setup", "mistakeTag", ...; nothing for any other text.
std::optional<BreakdownDimension> parseBreakdownDimension(std::string_view key);
std::string_view dimensionKey(BreakdownDimension d);
// "Setup", "Mistake Tag", "Day of Week", ... (the selector shows "By {label}").
std::string_view dimensionLabel(BreakdownDimension d);
// The group keys a trade falls in: one for most dimensions, one per tag or violation for the
// lists. Weekday and month read the result time on the computer's clock.
std::vector<std::string> groupKeys(const Trade& trade, BreakdownDimension d);
// Whether a row of that dimension and label can open the Closed Trades list filtered to it.
bool canDrillDown(BreakdownDimension d, std::string_view label);

struct GroupStats {
    std::string label;
    int trades = 0;
    double winRate = 0;
    double pnl = 0;
    double avgR = 0;
    double expectancy = 0;
    std::optional<double> profitFactor; // group form: none without losses
    double largestWin = 0;
    double largestLoss = 0;
    double discipline = 0;
};

enum class BreakdownColumn {
    Label,
    Trades,
    WinRate,
    Pnl,
    AvgR,
    Expectancy,
    ProfitFactor,
    LargestWin,
    LargestLoss,
    Discipline,
};

struct BreakdownSort {
    BreakdownColumn column = BreakdownColumn::Pnl;
    bool descending = true;
    bool operator==(const BreakdownSort&) const = default;
};

// Clicking the sorted column flips it; another column sorts descending.
BreakdownSort nextSort(BreakdownSort current, BreakdownColumn clicked);
// The column's title, with " ↓" or " ↑" when it is the sorted one; the label column takes the
// dimension's label.
std::string columnTitle(BreakdownColumn column, BreakdownDimension d, BreakdownSort sort);

// Groups in first-met order of their keys, unsorted (a screen keeps them to sort again).
std::vector<GroupStats> breakdownGroups(TradeList closed, BreakdownDimension d);

// The group keys of each closed trade for one dimension, as ids of their labels, in the order of
// the trades' facts (closed_trade_facts.h). A screen carries them from one version of the trade
// list to the next, as it carries the facts, so that a commit reads only the trades it changed.
struct BreakdownKeys {
    BreakdownDimension dimension = BreakdownDimension::Setup;
    std::vector<const Trade*> trades;      // per closed trade, the facts' order
    std::vector<std::uint32_t> keysAt;     // trade i's keys: keys[keysAt[i], keysAt[i + 1])
    std::vector<std::uint32_t> keys;       // label ids
    std::vector<std::string> labels;       // by id; an id keeps its label while the keys live
    struct LabelHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, std::uint32_t, LabelHash, std::equal_to<>> ids;
};
// `facts` are the closed trades' facts of a list.
BreakdownKeys breakdownKeys(const std::vector<ClosedTradeFacts>& facts, BreakdownDimension d);
// The keys of `after` from `previous`, the keys of `before`: the same keys and labels as
// breakdownKeys(facts, previous.dimension), where `facts` are after's facts. Records both lists hold
// keep their keys; only the others are read.
BreakdownKeys updateBreakdownKeys(BreakdownKeys previous, TradeList before, TradeList after,
                                  const std::vector<ClosedTradeFacts>& facts);
// breakdownGroups from the facts and their keys: the same groups, in the same order, with the same
// sums (taken in list order), read from the compact lists alone.
std::vector<GroupStats> breakdownGroupsOf(const std::vector<ClosedTradeFacts>& facts, const BreakdownKeys& keys);
// Groups in first-met order of their keys, then sorted; equal values keep that order.
std::vector<GroupStats> performanceBreakdown(TradeList closed, BreakdownDimension d, BreakdownSort sort = {});
// Stable sort of rows: text columns by a case-insensitive comparison, a missing profit factor
// below every number.
void sortBreakdown(std::vector<GroupStats>& rows, BreakdownSort sort);

struct PlaybookStats {
    Playbook playbook;
    int trades = 0;
    double winRate = 0;
    double pnl = 0;
    double avgR = 0;
    double expectancy = 0;
    double discipline = 0;
    int fitWarnings = 0;
    std::optional<TallyEntry> topMistake;
    double largestLoss = 0;                // negative, 0 without losers
    std::optional<std::string> lastTraded; // greatest result time text
};
// A playbook's trades are those whose setup (else strategy), trimmed, equals its trimmed name
// exactly. Retired playbooks without trades are left out. Highest P&L first, ties in playbook
// order.
std::vector<PlaybookStats> playbookPerformance(TradeList closed, const std::vector<Playbook>& playbooks);
// The same from the closed trades' facts, which a screen carries from one version of the list to
// the next.
std::vector<PlaybookStats> playbookPerformanceOf(const std::vector<ClosedTradeFacts>& facts,
                                                 const std::vector<Playbook>& playbooks);

} // namespace qm
