#pragma once
// The Review page as data: a period's summary, the all-time risk review, the monthly discipline
// trend, the drawdown curve, the discipline review notes and the account comparison. Every figure
// is recomputed from the journal and the clock; nothing here is kept between calls.

#include "engine/periods.h"
#include "engine/review_scope.h"
#include "engine/stats.h"
#include "engine/time_order.h"
#include "model/records.h"
#include "model/time.h"

#include <optional>
#include <string>
#include <vector>

namespace qm {

struct ReviewIndex;

struct SetupTotal {
    std::string setup;
    double pnl = 0;
    bool operator==(const SetupTotal&) const = default;
};

struct PeriodSummary {
    std::vector<TradePtr> trades; // the period's closed trades, stored order
    TradeSetStats stats;          // open profit factor; winners, losers, netPnl, totalR, winRate, avgR
    TradePtr best;                // null when there is none
    TradePtr worst;
    TradePtr biggestBrokenLoss;
    std::optional<SetupTotal> bestSetup;  // may hold a negative P&L
    std::optional<SetupTotal> worstSetup; // only with at least two setups
    std::optional<TallyEntry> topTag;
    double avgDiscipline = 0;
    std::vector<TallyEntry> topViolations; // at most three
};
// From a period's closed trades in stored order. Setups are `setup`, else `strategy`, trimmed;
// trades where both are blank take part in no setup.
PeriodSummary summarizePeriod(std::vector<TradePtr> periodTrades);

struct RiskReview {
    double maxDD = 0;     // positive
    double currentDD = 0; // positive
    int longestLossStreak = 0;
    std::optional<DayTotal> worstDay; // UTC day
    double largestViolationLoss = 0;  // negative, 0 when none
};
RiskReview riskReview(TradeList scopedClosed);

struct TrendPoint {
    std::string month;  // UTC month key yyyy-MM
    std::string label;  // "Mar 25"
    int discipline = 0; // rounded average score
    int followed = 0;   // rounded percentage of plan-following trades
    bool operator==(const TrendPoint&) const = default;
};
// Months with trades ascending, the last twelve of them.
std::vector<TrendPoint> disciplineTrend(TradeList scopedClosed);

struct DrawdownPoint {
    std::string label;   // "#1", "#2", ...
    double drawdown = 0; // cumulative P&L minus its running peak, two decimals, 0 or negative
    bool operator==(const DrawdownPoint&) const = default;
};
std::vector<DrawdownPoint> drawdownCurve(TradeList scopedClosed);

struct AccountComparisonRow {
    std::string accountId;
    std::string name; // trimmed, "Unnamed account" when blank
    std::string type; // account type display name
    bool archived = false;
    bool isActive = false;
    int trades = 0; // closed
    double netPnl = 0;
    double totalR = 0;
    double winRate = 0;
    double avgR = 0;
    double maxDrawdown = 0; // positive
    double avgDiscipline = 0;
    int ruleBreakLosses = 0;
    std::optional<std::string> lastTradeAt; // over all its trades, open ones included
    bool operator==(const AccountComparisonRow&) const = default;
};
// One row per account of the journal, archived ones included, in account order.
std::vector<AccountComparisonRow> accountComparison(const Journal& journal);

// The discipline reviews of one account (every account's for none), newest createdAt first
// (compared as text); with a period, only those whose createdAt is a valid time within it.
std::vector<DisciplineReview> reviewsOf(const Journal& journal, std::optional<std::string_view> accountId,
                                        const ReviewPeriod* period = nullptr);
// The scope's discipline reviews, newest createdAt first (compared as text), at most `limit`.
std::vector<DisciplineReview> scopedReviews(const Journal& journal, ReviewScope scope,
                                            std::size_t limit = 10);
// The scope's reviews whose createdAt is a valid time within the period, newest first.
std::vector<DisciplineReview> reviewsInPeriod(const Journal& journal, ReviewScope scope,
                                              const ReviewPeriod& period);

// What the page shows whatever the period. It depends only on the journal and the scope, so a
// screen keeps it while those stay the same and only the period summary follows the navigator.
struct ReviewScopeData {
    ReviewScope scope = ReviewScope::Active;
    std::string scopeName;            // active account name, "All accounts" in the all scope
    bool showScopeChoice = false;     // more than one account, archived ones included
    std::vector<TradePtr> closed;     // the scope's closed trades, stored order; none: the first-trades panel
    std::vector<TimedIndex> timeline; // readable result times with positions in `closed`, ascending
    RiskReview risk;
    std::vector<TrendPoint> trend;
    std::vector<DrawdownPoint> drawdown;
    std::vector<DisciplineReview> reviews;        // follows the scope only, not the period
    std::vector<AccountComparisonRow> comparison; // empty below two accounts
};
ReviewScopeData reviewScopeData(const Journal& journal, ReviewScope scope);
// The same from an index built from this very journal (buildReviewIndex, review_index.h). The
// index serves both scopes: a screen builds it once per journal version and switches scope
// without walking the trades again.
ReviewScopeData reviewScopeData(const Journal& journal, const ReviewIndex& index, ReviewScope scope);
// The same, written over `data`: its lists keep their storage, so a screen that works a scope out
// again after each commit neither allocates nor faults in the long lists afresh.
void fillReviewScopeData(ReviewScopeData& data, const Journal& journal, const ReviewIndex& index,
                         ReviewScope scope);

// The summary of the scope's closed trades whose result time lies in the period.
PeriodSummary periodSummary(const ReviewScopeData& data, const ReviewPeriod& period);

struct ReviewPageData {
    ReviewPeriod period;
    PeriodSummary summary; // no trades: the "No closed trades in this period." panel
    ReviewScopeData scopeData;
    bool hasScopedTrades() const { return !scopeData.closed.empty(); }
};
ReviewPageData reviewPageData(const Journal& journal, PeriodKind kind, int offset, ReviewScope scope,
                              Instant now);
// The same from the journal's index. The screen keeps one index per journal version (built when
// the journal it shows changes), calls this when the scope changes or the page is drawn, and
// periodSummary alone when only the period moves.
ReviewPageData reviewPageData(const Journal& journal, const ReviewIndex& index, PeriodKind kind, int offset,
                              ReviewScope scope, Instant now);

// --- Texts the page writes from these figures ---------------------------------------------------

// Max and current drawdown: the negative amount when above 0.005, else the money of 0.
std::string drawdownText(double drawdown, std::string_view currency = "USD");
// "1 trade", "3 trades"
std::string tradeCountText(int n);
// "Based on logged trades in Main." / "... across all accounts."
std::string riskReviewNote(const ReviewScopeData& data);
// "{creation time} · {trigger}", and " · Chose to stop for the day" when so.
std::string reviewCardHeading(const DisciplineReview& review);

} // namespace qm
