#pragma once
// Performance statistics over lists of trades: how a trade is classed, how lists are ordered,
// the set summary, extremes and tallies, the equity path, and one day's summary. Violations and
// rule-breaking trades are those of rule_checks.h.
//
// Every function takes the list as given (stored order decides ties) and never fails. Functions
// that summarise closed trades skip any trade without a P&L, so a mixed list can be passed.
// Sums and averages are unrounded; only the text helpers round.

#include "model/records.h"
#include "model/time.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

using TradeList = std::span<const TradePtr>;

// --- Classes of a trade -------------------------------------------------------------------------

inline bool isClosedTrade(const Trade& t)
{
    return t.pnl.has_value();
}
inline bool isWinner(const Trade& t)
{
    return t.pnl && *t.pnl > 0;
}
inline bool isLoser(const Trade& t)
{
    return t.pnl && *t.pnl < 0;
}
inline bool isBreakeven(const Trade& t)
{
    return t.pnl && *t.pnl == 0;
}

// closedAt when set and non-empty, else openedAt.
std::string_view resultTimeText(const Trade& t);
// The result time as an instant; nothing when the text does not read as one.
std::optional<Instant> resultTime(const Trade& t);

// yyyy-MM-dd and yyyy-MM of the stored result time (its first ten and seven characters).
std::string_view utcDayKey(const Trade& t);
std::string_view utcMonthKey(const Trade& t);
// The result time's date on the computer's clock; empty when the time is unreadable.
std::string localDayKey(const Trade& t);

// `setup`, else `strategy`, trimmed; "Unlabeled" when both are blank.
std::string setupLabel(const Trade& t);
// `setup` alone, trimmed; "Unlabeled" when blank.
std::string chartSetupLabel(const Trade& t);

// Positions 0..n-1 of the list in ascending result time; equal times keep their list order.
// Unreadable times count as the earliest.
std::vector<std::uint32_t> timeOrder(TradeList trades);

// --- Set summary --------------------------------------------------------------------------------

enum class ProfitFactorForm {
    Capped, // +infinity without losses but with profit, 0 with neither
    Open,   // none without losses
    Group,  // as Open; texts and sorting differ
};

// gross loss > 0: profit / loss; otherwise the capped form gives +infinity when there is any
// profit and 0 when not, the other forms give nothing.
std::optional<double> profitFactor(double grossProfit, double grossLoss, ProfitFactorForm form);

struct TradeSetStats {
    int trades = 0;
    // The winners and losers in list order. They point into the list summarised and stay valid
    // as long as its trades do (a journal's trades never change once made).
    std::vector<const Trade*> winners;
    std::vector<const Trade*> losers;
    double netPnl = 0;
    double totalR = 0;  // a missing R counts as 0
    double winRate = 0; // percent
    double avgR = 0;    // trades without R stay in the denominator
    double grossProfit = 0;
    double grossLoss = 0; // positive
    double avgWin = 0;
    double avgLoss = 0; // positive
    ProfitFactorForm profitFactorForm = ProfitFactorForm::Capped;
    std::optional<double> profitFactor; // always set in the capped form
    double expectancy = 0;              // breakeven trades weigh on the loss side
    double avgDiscipline = 0;
    double largestWin = 0;
    double largestLoss = 0; // negative
    double fees = 0;
};

TradeSetStats summarizeTrades(TradeList trades, ProfitFactorForm form = ProfitFactorForm::Capped);

// Sum of R over the closed trades that have one, divided by their number; nothing without any.
std::optional<double> averageROfTradesWithR(TradeList trades);

struct DayCounts {
    int tradingDays = 0; // distinct UTC day keys
    int greenDays = 0;   // UTC days whose P&L sums above 0
};
DayCounts countDays(TradeList trades);

// --- Texts specific to the metrics --------------------------------------------------------------

// Capped form: "N/A" when there was no closed trade, "∞" when infinite, else two decimals.
std::string cappedProfitFactorText(double value, int closedTrades);
// The text of the summary's own form: open gives "All wins" / "N/A" when none, group gives "-".
std::string profitFactorText(const TradeSetStats& stats);
// Sorting order of the group form: none ranks below every number.
bool groupProfitFactorLess(std::optional<double> a, std::optional<double> b);

// --- Extremes and tallies -----------------------------------------------------------------------

// Highest P&L, the first on a tie; null for a list without closed trades.
TradePtr bestTrade(TradeList trades);
// Lowest P&L, the last on a tie.
TradePtr worstTrade(TradeList trades);
// Lowest P&L among rule-breaking losers, the first on a tie; null when there is none.
TradePtr biggestRuleBreakingLoss(TradeList trades);
// Lowest P&L among rule-breaking trades when it is a loss, else 0.
double largestRuleBreakLoss(TradeList trades);

struct TallyEntry {
    std::string name;
    int count = 0;
    bool operator==(const TallyEntry&) const = default;
};
// Most frequent first; equal counts in the order first met.
std::vector<TallyEntry> mistakeTagCounts(TradeList trades);
std::vector<TallyEntry> violationCountsByRule(TradeList trades);

// --- Equity path --------------------------------------------------------------------------------

struct EquityPoint {
    const Trade* trade;    // points into the list given
    double cumulative = 0; // P&L from 0
    double peak = 0;       // highest cumulative so far, never below 0
    double drawdown = 0;   // cumulative - peak (0 or negative)
};
// One point per closed trade, in time order.
std::vector<EquityPoint> equityPath(TradeList trades);

struct DayTotal {
    std::string day; // UTC day key
    double pnl = 0;
    bool operator==(const DayTotal&) const = default;
};

struct EquitySummary {
    double maxDrawdown = 0;           // positive
    double currentDrawdown = 0;       // positive
    int longestLossStreak = 0;        // breakeven trades neither extend nor break a run
    std::optional<DayTotal> worstDay; // lowest day sum, the earliest day on a tie
};
EquitySummary equitySummary(TradeList trades);

// --- One day ------------------------------------------------------------------------------------

struct DayStats {
    double netPnl = 0;
    int count = 0;
    double winRate = 0;
    double profitFactor = 0; // capped form
    int violations = 0;      // sum of the trades' violation counts
};
DayStats dayStats(TradeList trades);

} // namespace qm
