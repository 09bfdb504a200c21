/*
 * Judges one step of the log-trade gate at a time and answers with pass, refuse or ask, along with
 * the dialog texts the form needs. judgeGateStep holds the rules and nextGateStep gives the order,
 * which is the order of the GateStep enum. No state is kept between calls: a step reads only its
 * GateInput, so the caller has to carry the current step and stop on a refusal or a declined
 * question. Hard blocks come before the question about a broken rule, and the checks of notes,
 * checklist, fees and option details follow it.
 */
#include "screens/entry/log_trade_gate.h"

#include "app/formatting.h"
#include "engine/format.h"
#include "engine/risk_protocol.h"
#include "model/number_text.h"

#include <QStringList>

#include <cmath>

namespace qm {

namespace {

GateOutcome pass()
{
    return {};
}

GateOutcome refuse(QString title, QString message, ui::DialogTone tone, bool reopen)
{
    GateOutcome o;
    o.kind = GateOutcome::Kind::Refuse;
    o.title = std::move(title);
    o.message = std::move(message);
    o.tone = tone;
    o.reopenCalculator = reopen;
    return o;
}

GateOutcome ask(QString title, QString message, QString confirmLabel, QString cancelLabel,
                bool reopenOnCancel)
{
    GateOutcome o;
    o.kind = GateOutcome::Kind::Ask;
    o.title = std::move(title);
    o.message = std::move(message);
    o.tone = ui::DialogTone::Warning;
    o.confirmLabel = std::move(confirmLabel);
    o.cancelLabel = std::move(cancelLabel);
    o.reopenCalculator = reopenOnCancel;
    return o;
}

// Empty text and text made only of spaces, tabs or line breaks both count as blank, so a note of a
// single space does not satisfy the note steps below.
bool blank(const std::string& text)
{
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// Written as !(v > 0) rather than v <= 0 so that NaN also counts as missing, along with no value,
// zero and negatives.
bool notAbovezero(const std::optional<double>& v)
{
    return !v || !(*v > 0);
}

QString fixed(double value, int decimals)
{
    return ui::qstr(toFixed(value, decimals));
}

// Turns the guard's verdict into an outcome. "block" refuses, "warn" asks, and any other status
// passes.
GateOutcome behaviorGuard(const BehaviorGuardResult& guard)
{
    if (guard.status == "block") {
        QStringList lines;
        for (const GuardReason& r : guard.reasons) {
            // A blocked guard may also carry reasons of other modes. Only the blocking ones are
            // listed, so the dialog names what actually stops the trade; the warn branch below
            // lists every reason.
            if (r.mode == "block") {
                lines << QString::fromStdString(r.message);
            }
        }
        QString message =
            lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nBased on your Active Discipline settings.");
        if (guard.reviewRequired) {
            message += QStringLiteral(" Complete your review to continue.");
        }
        GateOutcome o =
            refuse(QStringLiteral("Behavior Guard active"), message, ui::DialogTone::Warning, false);
        // When a review is due, the refusal also tells the form to open the review prompt, which
        // is the way the trader can clear this block.
        o.openReviewPrompt = guard.reviewRequired;
        return o;
    }
    if (guard.status == "warn") {
        QStringList lines;
        for (const GuardReason& r : guard.reasons) {
            lines << QString::fromStdString(r.message);
        }
        return ask(QStringLiteral("Behavior Guard heads-up"),
                   lines.join(QLatin1Char('\n')) +
                       QStringLiteral("\n\nBased on your Active Discipline settings. Log this trade anyway?"),
                   QStringLiteral("Log Anyway"), QStringLiteral("Hold Off"), false);
    }
    return pass();
}

// Collects every problem before refusing, so the trader sees the full list in one dialog instead
// of meeting the gaps one by one. With no symbol and no stop, for example, the message ends with
// those two lines.
GateOutcome completeness(const GateInput& in)
{
    const LogTradeFigures& f = in.figures;
    QStringList problems;
    if (blank(in.values.symbol)) {
        problems << QStringLiteral("Symbol / ticker is required.");
    }
    if (notAbovezero(f.entry)) {
        problems << QStringLiteral("Entry price is required.");
    }
    if (notAbovezero(f.stop)) {
        problems << QStringLiteral("Stop loss / risk level is required.");
    }
    if (notAbovezero(f.target)) {
        problems << QStringLiteral("Target / take profit is required.");
    }
    if (notAbovezero(f.size)) {
        problems << QStringLiteral("Position size is required.");
    }
    // Negated for the same reason as in notAbovezero: a NaN balance is treated as not set.
    if (!(in.props.currentBalance > 0)) {
        problems << QStringLiteral("Set your account balance in My Account > Initial Account Setup.");
    }
    if (notAbovezero(f.leverage)) {
        problems << QStringLiteral("Leverage must be at least 1.");
    }
    // Instrument type and position mode are choices that always hold a value here.
    if (f.checks.mathIncomplete) {
        problems << QStringLiteral("Risk/reward math is incomplete. Check entry, stop, target, and size.");
    }
    if (problems.isEmpty()) {
        return pass();
    }
    return refuse(QStringLiteral("Trade math incomplete"),
                  QStringLiteral("Complete Trade Math before logging this trade.\n\n") +
                      problems.join(QLatin1Char('\n')),
                  ui::DialogTone::Warning, true);
}

// Option details are optional, so blank is valid. Anything typed must parse and be above zero:
// "2.5" passes, "0" and "-1" do not.
bool validOptionNumber(const std::string& text)
{
    if (blank(text)) {
        return true;
    }
    const std::optional<double> v = typedNumber(text);
    return v && *v > 0;
}

} // namespace

// Relies on the GateStep values being consecutive with Submit last. Submit maps to itself, so
// stepping past the end cannot produce a value outside the enum.
GateStep nextGateStep(GateStep step)
{
    return step == GateStep::Submit ? GateStep::Submit : static_cast<GateStep>(static_cast<int>(step) + 1);
}

GateOutcome judgeGateStep(GateStep step, const GateInput& in)
{
    const LogTradeFigures& f = in.figures;
    const LogTradeChecks& c = f.checks;
    const Settings& settings = in.props.settings;
    const RiskProtocol& protocol = in.props.recoveryMode;
    // True when either the R:R rule or the risk budget is broken. RuleFlag and NoteAfterViolation
    // share it, so the note is demanded for exactly the trades the question was about.
    const bool violation = !c.rrRule || !c.riskBudget;
    switch (step) {
    case GateStep::BehaviorGuard:
        return behaviorGuard(in.guard);
    case GateStep::Completeness:
        return completeness(in);
    case GateStep::HardStop:
        // This stop applies whatever the enforcement settings say, unlike the daily buffer step
        // that follows.
        if (in.props.safeToTrade == "Stop") {
            return refuse(QStringLiteral("Daily loss limit reached"),
                          QStringLiteral("Trading is paused. Daily or total loss limit reached.\n\n"
                                         "This resets automatically at your next daily reset."),
                          ui::DialogTone::Destructive, true);
        }
        return pass();
    case GateStep::DailyBuffer:
        // "Caution" blocks only when the daily loss limit is set to Block. With any other
        // enforcement the trade goes on to the next step.
        if (settings.dailyLossEnforcement == Enforcement::Block && in.props.safeToTrade == "Caution") {
            return refuse(QStringLiteral("Daily loss buffer critical"),
                          QStringLiteral("Your daily loss buffer is critically low. New trades are blocked "
                                         "until your next daily reset.\n\nSwitch Daily Loss Limit to Warn in "
                                         "Settings to allow trading with a caution instead."),
                          ui::DialogTone::Destructive, true);
        }
        return pass();
    case GateStep::RiskProtocol:
        // The message dereferences riskPct, so this step depends on riskProtocolRefuses returning
        // true only when a risk percentage exists.
        if (riskProtocolRefuses(protocol, f.math.riskPct)) {
            return refuse(QStringLiteral("Risk Protocol active"),
                          QStringLiteral("This trade risks %1% of account. Current cap is %2%.")
                              .arg(fixed(*f.math.riskPct, 2), ui::qstr(jsNumber(protocol.maxRiskPct))),
                          ui::DialogTone::Destructive, true);
        }
        return pass();
    case GateStep::MaxRiskBlock:
        // An active Risk Protocol has its own cap in the step before, so the ordinary max risk
        // block stands aside. A broken risk budget still counts as a violation and is raised as a
        // question in RuleFlag.
        if (!protocol.active && settings.maxRiskEnforcement == Enforcement::Block && !c.riskBudget) {
            // The budget check can fail without a computed percentage, in which case the text
            // shows "?" in its place.
            const QString risk = f.math.riskPct ? fixed(*f.math.riskPct, 2) : QStringLiteral("?");
            return refuse(QStringLiteral("Risk check failed"),
                          QStringLiteral("Planned risk is %1% of account. Your max risk rule is %2%.")
                              .arg(risk, fixed(f.effectiveMaxRiskPct, 1)),
                          ui::DialogTone::Destructive, true);
        }
        return pass();
    case GateStep::MinimumRRBlock:
        // Unlike the max risk block, this one applies whether or not a Risk Protocol is active.
        if (settings.minRREnforcement == Enforcement::Block && !c.rrRule) {
            return refuse(QStringLiteral("Plan check failed"),
                          QStringLiteral("Planned R:R is %1. Your minimum is %2.")
                              .arg(fixed(f.math.plannedRR, 2), fixed(f.minimumRR, 2)),
                          ui::DialogTone::Destructive, true);
        }
        return pass();
    case GateStep::RuleFlag:
        // Catches the violations that no block refused, such as a low R:R when its enforcement is
        // not Block. Declining reopens the calculator.
        if (violation) {
            return ask(
                QStringLiteral("Rule violation detected"),
                QStringLiteral("This trade currently breaks at least one risk rule.\n\nYou can still log "
                               "it for accuracy, but it will be treated as a rule flag. Continue?"),
                QStringLiteral("Log Anyway"), QStringLiteral("Review Trade"), true);
        }
        return pass();
    case GateStep::NoteAfterViolation:
        if (settings.requireNoteAfterViolation && violation && blank(in.values.notes)) {
            return refuse(QStringLiteral("Review required"),
                          QStringLiteral("Add notes explaining the rule issue before saving this trade."),
                          ui::DialogTone::Warning, true);
        }
        return pass();
    case GateStep::PlanBreakNote:
        // Independent of the computed rules: it looks at the trader's own followedPlan answer, so
        // a trade that passes every figure can still need a note here.
        if (settings.requirePlanBreakReview && !in.values.followedPlan && blank(in.values.notes)) {
            return refuse(QStringLiteral("Review required"),
                          QStringLiteral("Add a note explaining why this trade did not follow your plan."),
                          ui::DialogTone::Warning, true);
        }
        return pass();
    case GateStep::Checklist:
        // Only the trader's confirmations are tested. The automatic rows of the checklist have
        // been dealt with through the earlier steps where the settings enforce them.
        if (settings.requireChecklistBeforeSave && !c.confirmationsComplete) {
            return refuse(
                QStringLiteral("Checklist required"),
                QStringLiteral("Checklist required: complete the pre-trade checklist before logging "
                               "this trade."),
                ui::DialogTone::Warning, true);
        }
        return pass();
    case GateStep::Fees:
        // No fee at all is fine and so is zero; text that does not parse or a negative number is
        // refused. The calculator stays as it is, because the fee field belongs to the review
        // section.
        if (!blank(in.values.fees)) {
            const std::optional<double> fees = typedNumber(in.values.fees);
            if (!fees || *fees < 0) {
                return refuse(QStringLiteral("Invalid fees"),
                              QStringLiteral("Fees / commission must be a non-negative number."),
                              ui::DialogTone::Warning, false);
            }
        }
        return pass();
    case GateStep::OptionDetails:
        // Details left over from an earlier choice of Option are ignored once another instrument
        // type is selected.
        if (in.values.instrumentProfile == InstrumentProfile::Option &&
            !(validOptionNumber(in.values.optionStrike) && validOptionNumber(in.values.optionPremium) &&
              validOptionNumber(in.values.optionContracts))) {
            return refuse(QStringLiteral("Invalid options details"),
                          QStringLiteral("Strike, premium, and contracts must be positive numbers (or left "
                                         "blank)."),
                          ui::DialogTone::Warning, false);
        }
        return pass();
    case GateStep::Submit:
        break;
    }
    return pass();
}

} // namespace qm
