#pragma once
// How well one trade followed the plan: the plan's rule checks stored in the trade, the
// discipline score they produce, the derived notions every report reads (counted checks,
// violations, rule-breaking trades), the playbook fit of a setup, the discipline mode presets and
// the two checks of the log-trade gate.

#include "model/enums.h"
#include "model/records.h"
#include "model/time.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Rule names: fixed texts that also identify the rules for grouping and filtering.
inline constexpr std::string_view kRuleMaxRisk = "Max Risk Per Trade";
inline constexpr std::string_view kRuleMinimumRR = "Minimum R:R";
inline constexpr std::string_view kRuleAllowedSession = "Allowed Session";
inline constexpr std::string_view kRuleAllowedSetup = "Allowed Setup";
inline constexpr std::string_view kRuleConsecutiveLosses = "Max Consecutive Losses";
inline constexpr std::string_view kRuleStopLoss = "Stop Loss";
inline constexpr std::string_view kRuleTakeProfit = "Take Profit";
inline constexpr std::string_view kRuleTradingPlan = "Trading Plan";

// The loss streak before a trade, asked only when a plan's checks need it.
using LossStreakOf = std::function<int(const Trade&)>;

// The checks of `trade` against `plan` (or the single failed "Trading Plan" check without one),
// each with a new `check` id, the trade's id and `now` as its time. `preceding` feeds only the
// loss streak.
std::vector<RuleCheck> runPlanRuleChecks(const Plan* plan, const Trade& trade,
                                         std::span<const TradePtr> preceding, Instant now);
// The same with the loss streak given by `streakOf` (see lossStreakBefore).
std::vector<RuleCheck> runPlanRuleChecksWithStreak(const Plan* plan, const Trade& trade,
                                                   const LossStreakOf& streakOf, Instant now);

// Losing trades in a row right before `trade`: the other trades opened strictly earlier, newest
// first (trades opened at the same instant in the order given), counted while their P&L is below
// 0 (an open trade ends the run).
int lossStreakBefore(const Trade& trade, std::span<const TradePtr> preceding);

// A trade's time as the loss streak reads it; none when the text is not a time.
std::optional<Instant> streakTimeOf(std::string_view text);

// 100 less the deduction of every failed check, clamped to 0..100.
int ruleDeduction(std::string_view ruleName);
int disciplineScore(std::span<const RuleCheck> checks);

// Rules that are stored and scored but never count as violations.
bool isExcludedFromViolations(std::string_view ruleName);
std::vector<const RuleCheck*> countedChecks(const Trade& trade);
std::vector<const RuleCheck*> violations(const Trade& trade);
int violationCount(const Trade& trade);
// followedPlan is false or there is at least one violation.
bool isRuleBreaking(const Trade& trade);

enum class CheckStatus { Pass, Warn, Fail };
CheckStatus checkStatus(const RuleCheck& check);
std::string_view checkStatusBadge(CheckStatus status); // "Pass", "Warn", "Fail"

struct ScoreBand {
    std::string_view label;  // "Good", "Fair", "Poor", "N/A"
    std::string_view colour; // #34d399, #facc15, #f87171, #71717a
};
ScoreBand disciplineScoreBand(std::optional<double> score);

// The first active playbook whose trimmed, lower-cased name equals the trimmed, lower-cased
// setup; none for an empty setup.
const Playbook* findPlaybook(std::span<const Playbook> playbooks, std::string_view setup);

struct SetupFit {
    SetupFitStatus status = SetupFitStatus::NoPlaybook;
    std::vector<std::string> warnings;
    bool operator==(const SetupFit&) const = default;
};
// `plannedRR` is none when the trade has no target (the form passes none for an R:R of 0).
SetupFit setupFit(const Playbook* playbook, std::string_view symbol, std::string_view session,
                  std::string_view timeframe, std::optional<double> plannedRR,
                  std::span<const std::string> mistakeTags);

// The six enforcement settings a discipline mode writes at once.
struct DisciplinePreset {
    Enforcement maxRiskEnforcement = Enforcement::Warn;
    Enforcement minRREnforcement = Enforcement::Warn;
    Enforcement dailyLossEnforcement = Enforcement::Warn;
    bool requireNoteAfterViolation = false;
    bool requireChecklistBeforeSave = false;
    bool requirePlanBreakReview = false;
    bool operator==(const DisciplinePreset&) const = default;
};
// GUIDED and LOCK have their own presets; any other mode gives FLEXIBLE's.
DisciplinePreset disciplinePreset(RiskMode mode);
// The settings with the preset written and `riskMode` set to the preset chosen.
Settings applyDisciplinePreset(Settings settings, RiskMode mode);

// The gate's R:R rule: the planned R:R meets the plan's minimum (2 without a plan).
bool rrRulePasses(double plannedRR, const Plan* plan);
// The gate's risk budget: passes unless both figures are above 0 and the risk exceeds the cap in
// whole cents.
bool riskBudgetPasses(double maxRiskDollars, double plannedRisk);

} // namespace qm
