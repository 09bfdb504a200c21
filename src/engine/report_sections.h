#pragma once
// The sections shared by the printable reports, as HTML fragments, and the figures behind them.
// Every text from the journal is escaped; money is written in the report's dollar format.

#include "engine/prop_review.h"
#include "engine/stats.h"
#include "model/records.h"

#include <span>
#include <string>
#include <vector>

namespace qm {

struct ReportSetupRow {
    std::string label; // setup label, "Unlabeled" when blank
    int trades = 0;
    int winners = 0;
    double pnl = 0;
    double totalR = 0;
};

struct ReportMonthRow {
    std::string month; // UTC month key
    int trades = 0;
    double pnl = 0;
    double disciplineSum = 0;
    int ruleBreaking = 0;
};

// The closed trades in time order and what the report sections say about them. Ties of best and
// worst trade, of tags and of setups follow time order.
struct ReportFigures {
    std::vector<TradePtr> closed;
    TradeSetStats stats;
    DayCounts days;
    TradePtr best;
    TradePtr worst;
    TradePtr biggestRuleBreakingLoss;
    std::vector<TallyEntry> mistakeTags;
    std::vector<TallyEntry> violationsByRule;
    int flaggedTrades = 0;              // a violation or a manual violation
    std::vector<ReportSetupRow> setups; // P&L descending, ties in first-met order
    std::vector<ReportMonthRow> months; // ascending
};
ReportFigures reportFigures(TradeList trades);

struct ReportSections {
    std::string statsHtml;
    std::string highlightsHtml;
    std::string setupTableHtml;
    std::string trendTableHtml;
    std::string violationsTableHtml;
    std::string playbookHtml;
    std::string reviewsHtml;
};
ReportSections buildReportSections(const ReportFigures& figures, std::span<const DisciplineReview> reviews,
                                   std::span<const Playbook> playbooks);
ReportSections buildReportSections(TradeList trades, std::span<const DisciplineReview> reviews,
                                   std::span<const Playbook> playbooks);

// The entered-limit events table, in the order given.
std::string eventsTableHtml(std::span<const PropRuleEvent> events);

// --- Building blocks ----------------------------------------------------------------------------

struct StatBox {
    std::string value; // plain text, escaped when written
    std::string label;
    const char* tone = nullptr; // "pos", "neg" or none
};
std::string statsRowHtml(const std::vector<StatBox>& boxes);

struct Cell {
    std::string text; // plain text, escaped when written
    const char* tone = nullptr;
};
// A first row of headers (none for a header-less table), then the rows; without rows a single
// muted cell spanning every column holds `emptyText`.
std::string tableHtml(const std::vector<std::string>& headers, const std::vector<std::vector<Cell>>& rows,
                      std::string_view emptyText = {}, int columns = 0);

// "{symbol} {money}", or the fallback when there is no trade.
StatBox tradeBox(const TradePtr& trade, const char* tone, std::string_view fallback, std::string label);
// Green at 0 and above, red below.
inline const char* signTone(double v)
{
    return v >= 0 ? "pos" : "neg";
}

} // namespace qm
