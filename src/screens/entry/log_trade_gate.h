#pragma once
// The log-trade gate: the fixed sequence of guards, blocks, confirmations and validations that
// decides whether the form's trade may be logged. Each step is judged on its own from the form's
// values and figures, so the form can stop at a refusal, wait for an answer to a question and go
// on from the next step with whatever is current then.

#include "app/screen_props.h"
#include "app/ui/dialogs.h"
#include "engine/behavior_guard.h"
#include "screens/entry/log_trade_figures.h"
#include "screens/entry/log_trade_values.h"

#include <QString>

namespace qm {

enum class GateStep {
    BehaviorGuard,
    Completeness,
    HardStop,
    DailyBuffer,
    RiskProtocol,
    MaxRiskBlock,
    MinimumRRBlock,
    RuleFlag,
    NoteAfterViolation,
    PlanBreakNote,
    Checklist,
    Fees,
    OptionDetails,
    Submit, // past every check: hand the trade to the root
};

GateStep nextGateStep(GateStep step);

struct GateOutcome {
    enum class Kind { Pass, Refuse, Ask };
    Kind kind = Kind::Pass;
    QString title;
    QString message;
    ui::DialogTone tone = ui::DialogTone::Warning;
    QString confirmLabel; // Ask only
    QString cancelLabel;  // Ask only
    // Open the calculator section again: on a refusal, or when an Ask is declined.
    bool reopenCalculator = false;
    // Open the review prompt once the refusal is dismissed.
    bool openReviewPrompt = false;
};

struct GateInput {
    const LogTradeValues& values;
    const LogTradeFigures& figures;
    const LogTradeProps& props;
    const BehaviorGuardResult& guard; // for now and the form's session
};

GateOutcome judgeGateStep(GateStep step, const GateInput& input);

} // namespace qm
