#pragma once
// The log-trade gate: the fixed sequence of guards, blocks, confirmations and validations that
// decides whether a planned trade may be logged. Each step is judged on its own from the form's
// values and figures, so the form can stop at a refusal, wait for an answer to a question and go
// on from the next step with whatever is current then. `runLogTradeGate` walks every step at once
// for callers that cannot ask (the command line), answering each question "Log Anyway".

#include "engine/behavior_guard.h"
#include "engine/log_trade_figures.h"
#include "engine/log_trade_values.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The step's name as written by the command line: "behaviorGuard", "completeness", ...
std::string_view toString(GateStep step);

// An alert has one button and stops the attempt; a confirm asks and stops only when declined.
enum class GateDialogKind { Alert, Confirm };
enum class GateTone { Warning, Destructive };

std::string_view toString(GateDialogKind kind); // "alert" or "confirm"
std::string_view toString(GateTone tone);       // "warning" or "destructive"

// What a step has to say; a step that lets the trade through says nothing.
struct GateDialog {
    GateStep step = GateStep::Submit;
    GateDialogKind kind = GateDialogKind::Alert;
    std::string title;
    std::string message; // line breaks kept
    GateTone tone = GateTone::Warning;
    std::string confirmLabel; // confirm only
    std::string cancelLabel;  // confirm only
    // Open the calculator section again: on a refusal, or when a question is declined.
    bool reopenCalculator = false;
    // Open the review prompt once the refusal is dismissed.
    bool openReviewPrompt = false;
    bool operator==(const GateDialog&) const = default;
};

struct GateInput {
    const LogTradeValues& values;
    const LogTradeFigures& figures;
    const TradeFormContext& context;
    const BehaviorGuardResult& guard; // for now and the trade's session
    // The form always holds an instrument type and a position mode; a trade described elsewhere
    // may lack either.
    bool instrumentProfileMissing = false;
    bool positionModeMissing = false;
};

std::optional<GateDialog> judgeGateStep(GateStep step, const GateInput& input);

// clear: nothing to say; asks: only questions, each answered "Log Anyway"; refused: an alert.
enum class GateVerdict { Clear, Asks, Refused };
std::string_view toString(GateVerdict verdict); // "clear", "asks" or "refused"

struct GateRun {
    GateVerdict verdict = GateVerdict::Clear;
    std::vector<GateDialog> dialogs; // in the order they would be shown
    GateStep stoppedAt = GateStep::Submit;
};

// Every step in order on the same figures; the first refusal stops.
GateRun runLogTradeGate(const GateInput& input);

// ---- The fields' own constraints, checked before the first step -----------------------------------

enum class FormField {
    Symbol,
    EntryPrice,
    StopLoss,
    TakeProfit,
    PositionSize,
    Leverage,
    Fees,
    OptionStrike,
    OptionPremium,
    OptionContracts,
};

struct FieldProblem {
    FormField field = FormField::Symbol;
    std::string label;   // "Entry Price"
    std::string message; // "Please enter a number."
    bool operator==(const FieldProblem&) const = default;
};

// The first field, in form order, whose text breaks its constraint: Symbol and Entry Price not
// blank, numbers readable, Leverage from 1 to 200, Fees and the option numbers not negative.
std::optional<FieldProblem> firstFieldProblem(const LogTradeValues& values);

} // namespace qm
