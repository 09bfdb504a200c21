/*
 * Turns a trade and its plan into a list of passed or failed checks, and reads such a list back as
 * a score, violations and badges. The readers work from the checks alone and do not look at the
 * plan again, so their answers change only when the checks are built anew. Rule name texts tie the
 * two halves together: deductions and the exclusion from violations are both looked up by name.
 * The playbook fit, the mode presets and the two gate functions stand apart and use none of the
 * checks.
 */
#include "engine/rule_checks.h"

#include "engine/decimal.h"
#include "engine/format.h"
#include "engine/number_format.h"
#include "engine/text.h"
#include "engine/trade_math.h"
#include "model/ids.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qm {
namespace {

// The rule names as texts every check of every trade built in this session shares.
SharedText ruleNameText(std::string_view rule)
{
    // Built on the first call and kept. The lookup compares texts, so the order of the table does
    // not matter; a name missing from it gets a text of its own at the end of the function.
    static const std::array<SharedText, 8> names = {
        SharedText(kRuleMaxRisk),          SharedText(kRuleMinimumRR),   SharedText(kRuleAllowedSession),
        SharedText(kRuleAllowedSetup),     SharedText(kRuleConsecutiveLosses), SharedText(kRuleStopLoss),
        SharedText(kRuleTakeProfit),       SharedText(kRuleTradingPlan)};
    for (const SharedText& name : names) {
        if (name == rule) {
            return name;
        }
    }
    return SharedText(rule);
}

// A passed check is stored with severity Low whatever failSeverity says, so severity means
// something only together with the passed flag.
RuleCheck makeCheck(const SharedText& tradeId, std::string_view rule, bool passed, Severity failSeverity,
                    std::string message, const SharedText& createdAt)
{
    RuleCheck c;
    c.id = newId("check");
    c.tradeId = tradeId;
    c.ruleName = ruleNameText(rule);
    c.passed = passed;
    c.severity = passed ? Severity::Low : failSeverity;
    c.message = std::move(message);
    c.createdAt = createdAt;
    return c;
}

// Trims and ignores case on both sides, which is looser than the session and setup checks against
// a plan.
bool containsTrimmedLower(std::span<const std::string> list, std::string_view value)
{
    const std::string_view wanted = trimmed(value);
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& entry) { return equalsIgnoringCase(trimmed(entry), wanted); });
}

} // namespace

// Stored times are almost always in the canonical form yyyy-MM-ddTHH:mm:ss.sssZ: read those
// directly (a streak scans the account's whole history on every build), anything else through
// the general reader.
std::optional<Instant> streakTimeOf(std::string_view text)
{
    // A character below '0' gives a negative difference that becomes a huge unsigned value, so the
    // single test for at most 9 rejects characters on both sides of the digit range.
    const auto digit = [&](std::size_t i) { return static_cast<unsigned>(text[i] - '0'); };
    // The length is tested first because the indexes that follow, up to 23, rely on it.
    if (text.size() == 24 && text[4] == '-' && text[7] == '-' && text[10] == 'T' && text[13] == ':' &&
        text[16] == ':' && text[19] == '.' && text[23] == 'Z') {
        bool digits = true;
        for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 20, 21, 22}) {
            digits = digits && digit(i) <= 9;
        }
        if (digits) {
            using namespace std::chrono;
            const year_month_day date{
                year{static_cast<int>(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3))},
                month{digit(5) * 10 + digit(6)}, day{digit(8) * 10 + digit(9)}};
            const unsigned h = digit(11) * 10 + digit(12);
            const unsigned mi = digit(14) * 10 + digit(15);
            const unsigned sec = digit(17) * 10 + digit(18);
            // A text with the right shape but impossible values, such as February 30 or hour 24,
            // is not rejected here; it falls through to parseIso, which has the last word.
            if (date.ok() && h < 24 && mi < 60 && sec < 60) {
                return Instant{sys_days{date}} + hours{h} + minutes{mi} + seconds{sec} +
                       milliseconds{digit(20) * 100 + digit(21) * 10 + digit(22)};
            }
        }
    }
    return parseIso(text);
}

// Collects the earlier trades with a readable time, then pops them newest first until one is not a
// loss. With P&L of -5, 3, -2, -1 from oldest to newest, it pops -1 and -2, stops at 3 and returns
// 2.
int lossStreakBefore(const Trade& trade, std::span<const TradePtr> preceding)
{
    const auto opened = streakTimeOf(trade.openedAt);
    // Without a readable time nothing can be ordered before this trade, so the streak counts as 0.
    if (!opened) {
        return 0;
    }
    struct Earlier {
        Instant openedAt;
        std::size_t order;
        const Trade* trade;
    };
    std::vector<Earlier> earlier;
    earlier.reserve(preceding.size());
    for (std::size_t i = 0; i < preceding.size(); ++i) {
        const Trade* t = preceding[i].get();
        // The history may contain the trade itself; matching by id keeps it out even if the stored
        // copy has a different opening time.
        if (t == nullptr || t->id == trade.id) {
            continue;
        }
        // Trades with an unreadable time are left out entirely, so they neither extend nor end the
        // streak.
        if (const auto at = streakTimeOf(t->openedAt); at && *at < *opened) {
            earlier.push_back({*at, i, t});
        }
    }
    // Newest first; trades opened at the same instant keep the order they were given in. Only the
    // head of the order is needed, so a heap serves without sorting the whole history.
    const auto later = [](const Earlier& a, const Earlier& b) {
        // The standard heap puts the greatest element at the front, so "less" here means opened
        // earlier or, at the same instant, given later. Among equal times the lowest index
        // therefore comes out first.
        return a.openedAt != b.openedAt ? a.openedAt < b.openedAt : a.order > b.order;
    };
    std::make_heap(earlier.begin(), earlier.end(), later);
    int streak = 0;
    while (!earlier.empty()) {
        std::pop_heap(earlier.begin(), earlier.end(), later);
        const Trade* newest = earlier.back().trade;
        earlier.pop_back();
        // A P&L of exactly 0 ends the run as well, and the negated comparison makes NaN end it
        // too.
        if (!newest->pnl || !(*newest->pnl < 0)) {
            break;
        }
        ++streak;
    }
    return streak;
}

std::vector<RuleCheck> runPlanRuleChecks(const Plan* plan, const Trade& trade,
                                         std::span<const TradePtr> preceding, Instant now)
{
    // The lambda holds only a view of the history, which is enough because the callback is used
    // within this call and not stored.
    return runPlanRuleChecksWithStreak(
        plan, trade, [preceding](const Trade& t) { return lossStreakBefore(t, preceding); }, now);
}

// Adds checks in a fixed order. Risk, session and setup are checked only when the trade has a
// value for them; R:R, loss streak, stop loss and take profit are checked whenever there is a
// plan. A skipped check is not a failure and costs no points.
std::vector<RuleCheck> runPlanRuleChecksWithStreak(const Plan* plan, const Trade& trade,
                                                   const LossStreakOf& streakOf, Instant now)
{
    const SharedText createdAt{toIso(now)};
    const SharedText tradeId{trade.id};
    std::vector<RuleCheck> checks;
    // Returns before streakOf is called, so a trade without a plan never pays for the history
    // scan. The single failed check falls under the default deduction of 5, giving a score of 95.
    if (plan == nullptr) {
        checks.push_back(makeCheck(tradeId, kRuleTradingPlan, false, Severity::High,
                                   "No trading plan was attached to this trade.", createdAt));
        return checks;
    }
    // Four checks that are made with any plan plus the three conditional ones.
    checks.reserve(7);

    if (trade.plannedRiskPct) {
        const std::string max = plainNumber(plan->maxRiskPerTradePct);
        // Risk equal to the limit passes. The message rounds the risk to two decimals, but the
        // comparison uses the unrounded value.
        const bool passed = *trade.plannedRiskPct <= plan->maxRiskPerTradePct;
        checks.push_back(makeCheck(tradeId, kRuleMaxRisk, passed, Severity::Critical,
                                   passed ? "Risk was within your " + max + "% limit."
                                          : "This trade risked " + toFixed(*trade.plannedRiskPct, 2) +
                                                "%, above your " + max + "% max risk rule.",
                                   createdAt));
    }

    {
        const std::string min = plainNumber(plan->minRiskRewardRatio);
        const bool passed = trade.plannedRR >= plan->minRiskRewardRatio;
        checks.push_back(makeCheck(tradeId, kRuleMinimumRR, passed, Severity::High,
                                   passed ? "Planned R:R met your " + min + ":1 minimum."
                                          : "This trade had a planned R:R of " + toFixed(trade.plannedRR, 2) +
                                                ", below your required " + min + ":1 minimum.",
                                   createdAt));
    }

    // Sessions are compared exactly, including case, unlike setups below. An empty list of allowed
    // sessions makes any named session fail.
    if (!trade.session.empty()) {
        const auto& allowed = plan->allowedSessions;
        const bool passed = std::find(allowed.begin(), allowed.end(), trade.session) != allowed.end();
        checks.push_back(
            makeCheck(tradeId, kRuleAllowedSession, passed, Severity::High,
                      passed ? std::string("Trade was taken during an allowed session.")
                             : "Trade was taken during " + trade.session + ", outside your allowed sessions.",
                      createdAt));
    }

    if (!trimmed(trade.setup).empty()) {
        // The setup is compared as typed (not trimmed), only without regard to case.
        const auto& allowed = plan->allowedSetups;
        const bool passed = std::any_of(allowed.begin(), allowed.end(), [&](const std::string& s) {
            return equalsIgnoringCase(s, trade.setup);
        });
        checks.push_back(makeCheck(tradeId, kRuleAllowedSetup, passed, Severity::High,
                                   passed ? std::string("Setup matched your trading plan.")
                                          : "\"" + trade.setup + "\" is not in your allowed setup list.",
                                   createdAt));
    }

    {
        const int streak = streakOf(trade);
        // The limit is the streak at which trading should have stopped: with a limit of 3, a trade
        // after two losses passes and one after three fails.
        const bool passed = streak < plan->maxConsecutiveLosses;
        checks.push_back(makeCheck(tradeId, kRuleConsecutiveLosses, passed, Severity::High,
                                   passed ? std::string("Consecutive losses remain within your limit.")
                                          : "You traded after " + std::to_string(streak) +
                                                " consecutive losses, violating your stop rule.",
                                   createdAt));
    }

    // Only the presence of a stop loss and a take profit is tested, not whether their prices make
    // sense for the trade.
    checks.push_back(makeCheck(
        tradeId, kRuleStopLoss, trade.stopLoss.has_value(), Severity::High,
        trade.stopLoss ? "Trade has a stop loss." : "This trade is missing a stop loss.", createdAt));
    checks.push_back(makeCheck(tradeId, kRuleTakeProfit, trade.takeProfit.has_value(), Severity::Medium,
                               trade.takeProfit ? "Trade has a take-profit target."
                                                : "This trade is missing a take-profit target.",
                               createdAt));
    return checks;
}

// Unknown names, and the check for a missing plan, fall through to 5. If all seven plan checks
// fail the deductions add up to 125, which is why the score needs a lower clamp.
int ruleDeduction(std::string_view rule)
{
    if (rule == kRuleMaxRisk) {
        return 25;
    }
    if (rule == kRuleMinimumRR || rule == kRuleAllowedSession || rule == kRuleAllowedSetup ||
        rule == kRuleConsecutiveLosses) {
        return 20;
    }
    if (rule == kRuleStopLoss || rule == kRuleTakeProfit) {
        return 10;
    }
    return 5;
}

// Failing the risk and stop loss rules gives 100 - 25 - 10 = 65. The loss streak rule is deducted
// here even though it is not counted as a violation, and an empty list scores 100.
int disciplineScore(std::span<const RuleCheck> checks)
{
    int score = 100;
    for (const auto& c : checks) {
        if (!c.passed) {
            score -= ruleDeduction(c.ruleName);
        }
    }
    return std::clamp(score, 0, 100);
}

// The single place that decides which rule is left out; countedChecks, violations and
// violationCount all ask it, so they stay in agreement.
bool isExcludedFromViolations(std::string_view rule)
{
    return rule == kRuleConsecutiveLosses;
}

// The pointers refer into trade.ruleChecks, so they hold only while the trade lives and that
// vector is not changed.
std::vector<const RuleCheck*> countedChecks(const Trade& trade)
{
    std::vector<const RuleCheck*> out;
    for (const auto& c : trade.ruleChecks) {
        if (!isExcludedFromViolations(c.ruleName)) {
            out.push_back(&c);
        }
    }
    return out;
}

// Returns pointers into the trade, with the same lifetime limit as countedChecks.
std::vector<const RuleCheck*> violations(const Trade& trade)
{
    std::vector<const RuleCheck*> out;
    for (const auto& c : trade.ruleChecks) {
        if (!c.passed && !isExcludedFromViolations(c.ruleName)) {
            out.push_back(&c);
        }
    }
    return out;
}

// Counts without building the list; its condition must stay the same as the one in violations, or
// the count and the list would disagree.
int violationCount(const Trade& trade)
{
    return static_cast<int>(
        std::count_if(trade.ruleChecks.begin(), trade.ruleChecks.end(),
                      [](const RuleCheck& c) { return !c.passed && !isExcludedFromViolations(c.ruleName); }));
}

bool isRuleBreaking(const Trade& trade)
{
    return !trade.followedPlan || violationCount(trade) > 0;
}

// The passed flag has to be tested first, since passed checks carry severity Low and would
// otherwise show as Warn. Of the checks built above, only a failed take profit, at Medium, ends as
// Warn; the others fail outright.
CheckStatus checkStatus(const RuleCheck& check)
{
    if (check.passed) {
        return CheckStatus::Pass;
    }
    return check.severity == Severity::Low || check.severity == Severity::Medium ? CheckStatus::Warn
                                                                                 : CheckStatus::Fail;
}

std::string_view checkStatusBadge(CheckStatus status)
{
    switch (status) {
    case CheckStatus::Pass:
        return "Pass";
    case CheckStatus::Warn:
        return "Warn";
    case CheckStatus::Fail:
        // Leaves the switch so that the final return also covers a value outside the enumeration.
        break;
    }
    return "Fail";
}

ScoreBand disciplineScoreBand(std::optional<double> score)
{
    // NaN compares false with both thresholds and would otherwise be labelled Poor.
    if (!score || std::isnan(*score)) {
        return {"N/A", "#71717a"};
    }
    // The thresholds are inclusive: 80 is Good, 79.9 is Fair and 60 is still Fair.
    if (*score >= 80) {
        return {"Good", "#34d399"};
    }
    if (*score >= 60) {
        return {"Fair", "#facc15"};
    }
    return {"Poor", "#f87171"};
}

// The result points into the caller's playbooks and is valid only as long as they are. When
// several active playbooks share a name, the order of the span decides.
const Playbook* findPlaybook(std::span<const Playbook> playbooks, std::string_view setup)
{
    const std::string_view wanted = trimmed(setup);
    if (wanted.empty()) {
        return nullptr;
    }
    for (const auto& p : playbooks) {
        if (hasStatus(p, PlaybookStatus::Active) && equalsIgnoringCase(trimmed(p.name), wanted)) {
            return &p;
        }
    }
    return nullptr;
}

// Each test adds at most one warning, in a fixed order, and the status follows from whether the
// list stayed empty.
SetupFit setupFit(const Playbook* playbook, std::string_view symbol, std::string_view session,
                  std::string_view timeframe, std::optional<double> plannedRR,
                  std::span<const std::string> mistakeTags)
{
    SetupFit fit;
    if (playbook == nullptr) {
        fit.status = SetupFitStatus::NoPlaybook;
        return fit;
    }
    // Missing information is not a mismatch: a blank value or an empty playbook list gives no
    // warning.
    const auto outside = [](std::string_view value, const std::vector<std::string>& list) {
        return !trimmed(value).empty() && !list.empty() && !containsTrimmedLower(list, value);
    };
    if (outside(symbol, playbook->allowedSymbols)) {
        fit.warnings.emplace_back("Symbol outside your playbook list");
    }
    if (outside(session, playbook->preferredSessions)) {
        fit.warnings.emplace_back("Session outside your preferred sessions");
    }
    if (outside(timeframe, playbook->preferredTimeframes)) {
        fit.warnings.emplace_back("Timeframe outside your preferred timeframes");
    }
    const auto& minimum = playbook->minimumRR;
    // Compared only when both figures are above 0 and the planned one is finite. The small
    // tolerance keeps rounding noise quiet: against a minimum of 2, 1.9999999995 gives no warning
    // while 1.99 does.
    if (minimum && *minimum > 0 && plannedRR && std::isfinite(*plannedRR) && *plannedRR > 0 &&
        Decimal::fromDouble(*plannedRR) < Decimal::fromDouble(*minimum) - Decimal::fromDouble(0.000000001)) {
        fit.warnings.emplace_back("R:R below your playbook minimum");
    }
    // Blank tags are skipped, and several matching tags still produce one warning.
    if (std::any_of(mistakeTags.begin(), mistakeTags.end(), [&](const std::string& tag) {
            return !trimmed(tag).empty() && containsTrimmedLower(playbook->commonMistakes, tag);
        })) {
        fit.warnings.emplace_back("Common mistake tagged for this setup");
    }
    fit.status = fit.warnings.empty() ? SetupFitStatus::Good : SetupFitStatus::NeedsReview;
    return fit;
}

// The values are positional and follow the member order of DisciplinePreset, so reordering its
// members would silently change the presets. Guided differs from Lock in warning instead of
// blocking and in not requiring the checklist.
DisciplinePreset disciplinePreset(RiskMode mode)
{
    switch (mode) {
    case RiskMode::Guided:
        return {Enforcement::Warn, Enforcement::Warn, Enforcement::Warn, true, false, true};
    case RiskMode::Lock:
        return {Enforcement::Block, Enforcement::Block, Enforcement::Block, true, true, true};
    default:
        return {};
    }
}

Settings applyDisciplinePreset(Settings settings, RiskMode mode)
{
    const DisciplinePreset p = disciplinePreset(mode);
    // Any mode without a preset of its own, Custom included, is stored as Flexible, in line with
    // the default values disciplinePreset returns for it.
    settings.riskMode = mode == RiskMode::Guided || mode == RiskMode::Lock ? mode : RiskMode::Flexible;
    settings.maxRiskEnforcement = p.maxRiskEnforcement;
    settings.minRREnforcement = p.minRREnforcement;
    settings.dailyLossEnforcement = p.dailyLossEnforcement;
    settings.requireNoteAfterViolation = p.requireNoteAfterViolation;
    settings.requireChecklistBeforeSave = p.requireChecklistBeforeSave;
    settings.requirePlanBreakReview = p.requirePlanBreakReview;
    return settings;
}

bool rrRulePasses(double plannedRR, const Plan* plan)
{
    // The fallback of 2 applies only without a plan; a plan's own minimum is passed on as it is,
    // even if it is 0.
    return meetsMinimumRR(plannedRR, plan != nullptr ? plan->minRiskRewardRatio : 2);
}

bool riskBudgetPasses(double maxRiskDollars, double plannedRisk)
{
    // The negated comparisons let NaN through along with 0 and negative figures, so a missing cap
    // or risk never blocks a trade here.
    if (!(maxRiskDollars > 0) || !(plannedRisk > 0)) {
        return true;
    }
    return withinRiskBudget(plannedRisk, maxRiskDollars);
}

} // namespace qm
