/*
 * Decides whether a filled-in trade may be logged, by judging a fixed sequence of steps against
 * the computed figures, the settings and the typed values. Each step yields either nothing or one
 * dialog: an alert refuses the trade, a confirmation lets the trader go on. runLogTradeGate walks
 * the steps in order, gathers confirmations and ends at the first alert. firstFieldProblem is a
 * separate check that looks at the typed fields alone and reports a single problem.
 */
#include "engine/log_trade_gate.h"

#include "engine/format.h"
#include "engine/risk_protocol.h"
#include "engine/text.h"
#include "model/number_text.h"

#include <array>

namespace qm {

namespace {

constexpr std::string_view kLogAnyway = "Log Anyway";

// Builds an Alert, the kind runLogTradeGate treats as final. No button labels are set, since there
// is nothing to choose.
GateDialog refuse(GateStep step, std::string title, std::string message, GateTone tone, bool reopen)
{
    GateDialog d;
    d.step = step;
    d.kind = GateDialogKind::Alert;
    d.title = std::move(title);
    d.message = std::move(message);
    d.tone = tone;
    d.reopenCalculator = reopen;
    return d;
}

// Builds a Confirm, which does not end the run. `reopenOnCancel` lands in the same field that
// `refuse` fills, but here it concerns the cancel choice.
GateDialog ask(GateStep step, std::string title, std::string message, std::string cancelLabel,
               bool reopenOnCancel)
{
    GateDialog d;
    d.step = step;
    d.kind = GateDialogKind::Confirm;
    d.title = std::move(title);
    d.message = std::move(message);
    d.tone = GateTone::Warning;
    d.confirmLabel = std::string(kLogAnyway);
    d.cancelLabel = std::move(cancelLabel);
    d.reopenCalculator = reopenOnCancel;
    return d;
}

bool blank(const std::string& text)
{
    return trimmed(text).empty();
}

// The negated comparison makes NaN count as not above zero, along with a missing value.
bool notAboveZero(const std::optional<double>& v)
{
    return !v || !(*v > 0);
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines) {
        // The newline goes in front of later lines, so the text ends without one and callers can
        // add their own blank line.
        if (!out.empty()) {
            out += '\n';
        }
        out += line;
    }
    return out;
}

std::optional<GateDialog> behaviorGuard(const BehaviorGuardResult& guard)
{
    // A block lists only the reasons that block, whereas a warning lists every reason, because
    // there none of them stops the trade.
    if (guard.status == GuardStatus::Block) {
        std::vector<std::string> lines;
        for (const GuardReason& r : guard.reasons) {
            if (r.blocks()) {
                lines.push_back(r.message);
            }
        }
        std::string message = joinLines(lines) + "\n\nBased on your Active Discipline settings.";
        if (guard.reviewRequired) {
            message += " Complete your review to continue.";
        }
        GateDialog d = refuse(GateStep::BehaviorGuard, "Behavior Guard active", std::move(message),
                              GateTone::Warning, false);
        // The flag accompanies the extra sentence above, so a message asking for a review also
        // carries the request to open it.
        d.openReviewPrompt = guard.reviewRequired;
        return d;
    }
    if (guard.status == GuardStatus::Warn) {
        std::vector<std::string> lines;
        for (const GuardReason& r : guard.reasons) {
            lines.push_back(r.message);
        }
        return ask(GateStep::BehaviorGuard, "Behavior Guard heads-up",
                   joinLines(lines) + "\n\nBased on your Active Discipline settings. Log this trade anyway?",
                   "Hold Off", false);
    }
    return std::nullopt;
}

std::optional<GateDialog> completeness(const GateInput& in)
{
    const LogTradeFigures& f = in.figures;
    // Problems are collected rather than returned one at a time, so a single alert names
    // everything still to fill in.
    std::vector<std::string> problems;
    const auto check = [&problems](bool failed, const char* problem) {
        if (failed) {
            problems.emplace_back(problem);
        }
    };
    check(blank(in.values.symbol), "Symbol / ticker is required.");
    check(notAboveZero(f.entry), "Entry price is required.");
    check(notAboveZero(f.stop), "Stop loss / risk level is required.");
    check(notAboveZero(f.target), "Target / take profit is required.");
    check(notAboveZero(f.size), "Position size is required.");
    check(!(in.context.currentBalance > 0),
          "Set your account balance in My Account > Initial Account Setup.");
    check(notAboveZero(f.leverage), "Leverage must be at least 1.");
    check(in.instrumentProfileMissing, "Instrument type is required.");
    check(in.positionModeMissing, "Position mode is required.");
    // Can appear next to a missing-field line, and also alone: with every field filled, a planned
    // risk, reward or ratio that is not above zero still fails.
    check(f.checks.mathIncomplete, "Risk/reward math is incomplete. Check entry, stop, target, and size.");
    if (problems.empty()) {
        return std::nullopt;
    }
    return refuse(GateStep::Completeness, "Trade math incomplete",
                  "Complete Trade Math before logging this trade.\n\n" + joinLines(problems),
                  GateTone::Warning, true);
}

// Blank passes because these fields are optional; "0", "-1" and unreadable text fail.
bool validOptionNumber(const std::string& text)
{
    if (blank(text)) {
        return true;
    }
    const std::optional<double> v = typedNumber(text);
    return v && *v > 0;
}

} // namespace

// Adds one to the enumerator's value, so the steps must be numbered consecutively in the order
// they run, with Submit last. Submit returns itself, which keeps the cast inside the enum.
GateStep nextGateStep(GateStep step)
{
    return step == GateStep::Submit ? GateStep::Submit : static_cast<GateStep>(static_cast<int>(step) + 1);
}

std::string_view toString(GateStep step)
{
    // Indexed by the enumerator's value: the names must keep the order of GateStep, and a new step
    // needs its entry at the same position.
    static constexpr std::array<std::string_view, 14> kNames{
        "behaviorGuard",      "completeness",  "hardStop",       "dailyBuffer",
        "riskProtocol",       "maxRiskBlock",  "minimumRRBlock", "ruleFlag",
        "noteAfterViolation", "planBreakNote", "checklist",      "fees",
        "optionDetails",      "submit"};
    return kNames[static_cast<std::size_t>(step)];
}

std::string_view toString(GateDialogKind kind)
{
    return kind == GateDialogKind::Confirm ? "confirm" : "alert";
}

std::string_view toString(GateTone tone)
{
    return tone == GateTone::Destructive ? "destructive" : "warning";
}

std::string_view toString(GateVerdict verdict)
{
    switch (verdict) {
    case GateVerdict::Asks:
        return "asks";
    case GateVerdict::Refused:
        return "refused";
    case GateVerdict::Clear:
        break;
    }
    return "clear";
}

// Judges one step from the input alone and changes nothing, so a step can be judged again on its
// own. nullopt means the step raises no objection.
std::optional<GateDialog> judgeGateStep(GateStep step, const GateInput& in)
{
    const LogTradeFigures& f = in.figures;
    const LogTradeChecks& c = f.checks;
    const Settings& settings = in.context.settings;
    const RiskProtocol& protocol = in.context.recoveryMode;
    // Shared by RuleFlag and NoteAfterViolation, so both agree on what a violation is: the plan's
    // R:R rule or the calculator's risk budget failing.
    const bool violation = !c.rrRule || !c.riskBudget;
    switch (step) {
    case GateStep::BehaviorGuard:
        return behaviorGuard(in.guard);
    case GateStep::Completeness:
        return completeness(in);
    case GateStep::HardStop:
        // No setting softens this step: a Stop status refuses the trade whatever the enforcement
        // options say.
        if (in.context.safeToTrade == SafeToTrade::Stop) {
            return refuse(step, "Daily loss limit reached",
                          "Trading is paused. Daily or total loss limit reached.\n\n"
                          "This resets automatically at your next daily reset.",
                          GateTone::Destructive, true);
        }
        break;
    case GateStep::DailyBuffer:
        // Applies to Caution only, and only while the daily loss setting is Block; under any other
        // setting the step passes.
        if (settings.dailyLossEnforcement == Enforcement::Block &&
            in.context.safeToTrade == SafeToTrade::Caution) {
            return refuse(
                step, "Daily loss buffer critical",
                "Your daily loss buffer is critically low. New trades are blocked until your next "
                "daily reset.\n\nSwitch Daily Loss Limit to Warn in Settings to allow trading with a "
                "caution instead.",
                GateTone::Destructive, true);
        }
        break;
    case GateStep::RiskProtocol:
        // The message dereferences riskPct, so riskProtocolRefuses must return true only when a
        // percentage is present.
        if (riskProtocolRefuses(protocol, f.math.riskPct)) {
            return refuse(step, "Risk Protocol active",
                          "This trade risks " + toFixed(*f.math.riskPct, 2) +
                              "% of account. Current cap is " + jsNumber(protocol.maxRiskPct) + "%.",
                          GateTone::Destructive, true);
        }
        break;
    case GateStep::MaxRiskBlock:
        // Skipped while the protocol is active: effectiveMaxRiskPct is then the protocol's
        // percentage, and the step before this one has already applied it.
        if (!protocol.active && settings.maxRiskEnforcement == Enforcement::Block && !c.riskBudget) {
            // The budget check compares dollar amounts, so it can fail without a percentage; the
            // message then shows "?".
            const std::string risk = f.math.riskPct ? toFixed(*f.math.riskPct, 2) : std::string("?");
            return refuse(step, "Risk check failed",
                          "Planned risk is " + risk + "% of account. Your max risk rule is " +
                              toFixed(f.effectiveMaxRiskPct, 1) + "%.",
                          GateTone::Destructive, true);
        }
        break;
    case GateStep::MinimumRRBlock:
        if (settings.minRREnforcement == Enforcement::Block && !c.rrRule) {
            return refuse(step, "Plan check failed",
                          "Planned R:R is " + toFixed(f.math.plannedRR, 2) + ". Your minimum is " +
                              toFixed(f.minimumRR, 2) + ".",
                          GateTone::Destructive, true);
        }
        break;
    case GateStep::RuleFlag:
        // In a full run this is reached only when the blocking steps let the violation through,
        // for instance because enforcement is not Block. It asks instead of refusing, so later
        // steps still run.
        if (violation) {
            return ask(step, "Rule violation detected",
                       "This trade currently breaks at least one risk rule.\n\nYou can still log it for "
                       "accuracy, but it will be treated as a rule flag. Continue?",
                       "Review Trade", true);
        }
        break;
    case GateStep::NoteAfterViolation:
        // Follows RuleFlag, so a violation with blank notes yields the confirmation first and then
        // this alert, which ends the run.
        if (settings.requireNoteAfterViolation && violation && blank(in.values.notes)) {
            return refuse(step, "Review required",
                          "Add notes explaining the rule issue before saving this trade.", GateTone::Warning,
                          true);
        }
        break;
    case GateStep::PlanBreakNote:
        // Depends on the trader's own followedPlan answer, not on the computed rules, so a trade
        // that breaks no rule can still need a note.
        if (settings.requirePlanBreakReview && !in.values.followedPlan && blank(in.values.notes)) {
            return refuse(step, "Review required",
                          "Add a note explaining why this trade did not follow your plan.", GateTone::Warning,
                          true);
        }
        break;
    case GateStep::Checklist:
        // Looks at the trader's confirmations only; the computed checks have had their own steps
        // above.
        if (settings.requireChecklistBeforeSave && !c.confirmationsComplete) {
            return refuse(step, "Checklist required",
                          "Checklist required: complete the pre-trade checklist before logging this trade.",
                          GateTone::Warning, true);
        }
        break;
    case GateStep::Fees:
        if (!blank(in.values.fees)) {
            const std::optional<double> fees = typedNumber(in.values.fees);
            // Blank and 0 pass. Unreadable text has to be refused here because logTradeInput would
            // otherwise leave the fees out without a word.
            if (!fees || *fees < 0) {
                return refuse(step, "Invalid fees", "Fees / commission must be a non-negative number.",
                              GateTone::Warning, false);
            }
        }
        break;
    case GateStep::OptionDetails:
        // Other profiles skip this, as logTradeInput copies no option fields for them.
        if (in.values.instrumentProfile == InstrumentProfile::Option &&
            !(validOptionNumber(in.values.optionStrike) && validOptionNumber(in.values.optionPremium) &&
              validOptionNumber(in.values.optionContracts))) {
            return refuse(step, "Invalid options details",
                          "Strike, premium, and contracts must be positive numbers (or left blank).",
                          GateTone::Warning, false);
        }
        break;
    case GateStep::Submit:
        break;
    }
    return std::nullopt;
}

GateRun runLogTradeGate(const GateInput& input)
{
    GateRun run;
    // The loop ends on reaching Submit, which is never judged. Order matters because the first
    // refusal hides all later steps.
    for (GateStep step = GateStep::BehaviorGuard; step != GateStep::Submit; step = nextGateStep(step)) {
        std::optional<GateDialog> dialog = judgeGateStep(step, input);
        if (!dialog) {
            continue;
        }
        const bool refusal = dialog->kind == GateDialogKind::Alert;
        // The dialog's kind is read before this move, and a refusal is stored too, so it is the
        // last entry after any confirmations.
        run.dialogs.push_back(std::move(*dialog));
        if (refusal) {
            run.verdict = GateVerdict::Refused;
            run.stoppedAt = step;
            return run;
        }
        // Stays Asks through later steps that pass. A guard warning plus a rule flag gives two
        // dialogs and Asks; if the fees are then "abc", a third is added, the verdict becomes
        // Refused and stoppedAt is Fees.
        run.verdict = GateVerdict::Asks;
    }
    return run;
}

std::optional<FieldProblem> firstFieldProblem(const LogTradeValues& v)
{
    static constexpr std::string_view kFill = "Please fill out this field.";
    static constexpr std::string_view kNumber = "Please enter a number.";
    static constexpr std::string_view kNotNegative = "Value must be greater than or equal to 0.";
    std::optional<FieldProblem> problem;
    // Keeps the first failure and ignores the rest, so the order of the calls below decides which
    // field is reported.
    const auto check = [&problem](bool failed, FormField field, std::string_view label,
                                  std::string_view message) {
        if (!problem && failed) {
            problem = FieldProblem{field, std::string(label), std::string(message)};
        }
    };
    // Blank text does not count as unreadable. An empty stop, target or size therefore passes here
    // and is left to the gate's Completeness step.
    const auto unreadable = [](const std::string& text) { return !blank(text) && !typedNumber(text); };
    const auto negative = [](const std::string& text) {
        const std::optional<double> n = typedNumber(text);
        return n && *n < 0;
    };
    check(blank(v.symbol), FormField::Symbol, "Symbol / Ticker", kFill);
    check(blank(v.entryPrice), FormField::EntryPrice, "Entry Price", kFill);
    check(unreadable(v.entryPrice), FormField::EntryPrice, "Entry Price", kNumber);
    check(unreadable(v.stopLoss), FormField::StopLoss, "Stop Loss / Risk Level", kNumber);
    check(unreadable(v.takeProfit), FormField::TakeProfit, "Target / Take Profit", kNumber);
    check(unreadable(v.positionInput), FormField::PositionSize, "Position Size", kNumber);
    const std::optional<double> leverage = typedNumber(v.leverage);
    check(unreadable(v.leverage), FormField::Leverage, "Leverage", kNumber);
    // The allowed range is 1 to 200 with both ends included: 0.5 and 250 fail, 200 passes, and a
    // blank field skips both tests.
    check(leverage && *leverage < 1, FormField::Leverage, "Leverage",
          "Value must be greater than or equal to 1.");
    check(leverage && *leverage > 200, FormField::Leverage, "Leverage",
          "Value must be less than or equal to 200.");
    // Unreadable fees are not negative, so they pass here and are refused by the gate's Fees step.
    check(negative(v.fees), FormField::Fees, "Fees / Commission (USD)", kNotNegative);
    // These tests let 0 through, while validOptionNumber in the gate accepts only blank or values
    // above zero.
    if (v.instrumentProfile == InstrumentProfile::Option) {
        check(negative(v.optionStrike), FormField::OptionStrike, "Strike", kNotNegative);
        check(negative(v.optionPremium), FormField::OptionPremium, "Premium", kNotNegative);
        check(negative(v.optionContracts), FormField::OptionContracts, "Contracts", kNotNegative);
    }
    return problem;
}

} // namespace qm
