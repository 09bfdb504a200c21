// The log-trade gate without a window: every step's dialog (title, message, tone, buttons, whether
// the calculator opens again), the order of the steps, the run that answers every question
// "Log Anyway", and the fields' own constraints checked before the first step.

#include "engine/log_trade_gate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {

// A stock trade that passes everything: 50 shares of ABC at 10, stop 9, target 13 (risk $50,
// R:R 3) on a $10,000 account whose plan allows 1% a trade and asks for 2R.
struct Fixture {
    // What the user typed, kept as text. The cases change these fields and leave the figures to be
    // worked out in run().
    LogTradeValues values;
    TradeFormContext context;
    // Left as constructed, the guard raises no objection; the Clear case relies on that.
    BehaviorGuardResult guard;
    // These two flags stand beside the values and are handed to the gate separately. Each adds its
    // own line to the list of missing details.
    bool instrumentMissing = false;
    bool modeMissing = false;

    // Starts from a trade that clears the gate, so that a dialog in a case can be traced to the
    // change the case made.
    Fixture()
    {
        values.symbol = "ABC";
        values.entryPrice = "10";
        values.stopLoss = "9";
        values.takeProfit = "13";
        values.positionInput = "50";
        context.activePlan = Plan{};
        context.currentBalance = 10000;
    }

    // Works out the figures afresh on each call, after the case has changed the values or the
    // context. Figures stored in the fixture would go stale and the gate would judge the old
    // trade.
    GateRun run() const
    {
        const LogTradeFigures figures = computeLogTradeFigures(values, context);
        return runLogTradeGate({values, figures, context, guard, instrumentMissing, modeMissing});
    }
};

// The mode decides whether the message is shown when the guard blocks: "block" reasons are listed
// and "warn" reasons are left out. The rule name is the same for each reason, as the expected
// texts do not depend on it.
GuardReason reason(const char* mode, const char* message)
{
    GuardReason r;
    r.rule = "cooldownAfterLoss";
    r.mode = mode;
    r.message = message;
    return r;
}

// One row: a change to the passing fixture and the run it must lead to. Rows that end Clear have
// no dialog, so their title and message are empty placeholders that are not compared.
struct GateCase {
    const char* name;
    // Receives a fresh fixture and edits it in place before the run.
    std::function<void(Fixture&)> change;
    // Refused means that a step ended the run, Asks that there were questions but no refusal, and
    // Clear that no dialog came up.
    GateVerdict verdict;
    std::vector<GateStep> steps; // of the dialogs, in order
    const char* title;           // of the last dialog
    const char* message;         // of the last dialog
    // Warning and reopening the calculator are the defaults, so a row spells out tone and reopen
    // just where they differ. To set reopen, a row must also give the tone before it.
    GateTone tone = GateTone::Warning;
    bool reopen = true; // the last dialog opens the calculator again
};

class GateTable : public ::testing::TestWithParam<GateCase>
{
};

// Runs the changed fixture through the whole gate, compares the steps that spoke, then looks
// closely at the last dialog. Earlier dialogs are checked for their step and kind.
TEST_P(GateTable, StopsAtTheFirstRefusalWithItsOwnDialog)
{
    const GateCase& c = GetParam();
    Fixture f;
    c.change(f);
    const GateRun run = f.run();
    EXPECT_EQ(run.verdict, c.verdict);
    // Reduces the dialogs to their steps, so one comparison covers their number, their identity
    // and their order.
    std::vector<GateStep> steps;
    for (const GateDialog& d : run.dialogs) {
        steps.push_back(d.step);
    }
    EXPECT_EQ(steps, c.steps);
    // Without this return, back() would be called on an empty vector, which is undefined.
    if (run.dialogs.empty()) {
        return;
    }
    const GateDialog& last = run.dialogs.back();
    EXPECT_EQ(last.title, c.title);
    EXPECT_EQ(last.message, c.message);
    EXPECT_EQ(last.tone, c.tone);
    EXPECT_EQ(last.reopenCalculator, c.reopen);
    // A refusal leaves the run at the step that refused. A run of questions alone is answered "Log
    // Anyway" throughout and reaches Submit.
    EXPECT_EQ(run.stoppedAt, c.verdict == GateVerdict::Refused ? last.step : GateStep::Submit);
    // Only the refusal that ends a run is an alert; everything before it was a question.
    for (std::size_t i = 0; i < run.dialogs.size(); ++i) {
        // Written as i + 1 == size rather than i == size - 1, so the unsigned subtraction is
        // avoided altogether.
        const bool refusal = c.verdict == GateVerdict::Refused && i + 1 == run.dialogs.size();
        EXPECT_EQ(run.dialogs[i].kind, refusal ? GateDialogKind::Alert : GateDialogKind::Confirm)
            << toString(run.dialogs[i].step);
    }
}

// For the row that sends the fixture through unchanged.
const auto nothing = [](Fixture&) {};

// Rows come in pairs where a border matters: the same status with enforcement at warn and at
// block, a risk just inside and just outside the cap, a note that is blank and one with text. A
// change to one side of such a pair should be checked against the other. The row name becomes the
// test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    LogTradeGate, GateTable,
    ::testing::Values(
        GateCase{"Clear", nothing, GateVerdict::Clear, {}, "", ""},
        GateCase{"BlockingGuardSpeaksBeforeAnEmptyStop",
                 [](Fixture& f) {
                     // An empty stop would be a completeness problem on its own. Since just the
                     // guard's dialog is expected, this shows that the guard is asked first and
                     // ends the run.
                     f.values.stopLoss.clear();
                     f.guard.status = GuardStatus::Block;
                     // Mixes modes on purpose: the "warn" text must be missing from the message,
                     // and the two "block" texts follow in their given order, one per line.
                     f.guard.reasons = {reason("warn", "Only a heads-up."), reason("block", "Cooling down."),
                                        reason("block", "Daily cap reached.")};
                 },
                 GateVerdict::Refused,
                 {GateStep::BehaviorGuard},
                 "Behavior Guard active",
                 "Cooling down.\nDaily cap reached.\n\nBased on your Active Discipline settings.",
                 GateTone::Warning,
                 false},
        GateCase{
            "BlockingGuardWantsAReview",
            [](Fixture& f) {
                f.guard.status = GuardStatus::Block;
                f.guard.reasons = {reason("block", "Review your large loss.")};
                // Adds the sentence about completing the review to the end of the message; the
                // reasons are printed as before.
                f.guard.reviewRequired = true;
            },
            GateVerdict::Refused,
            {GateStep::BehaviorGuard},
            "Behavior Guard active",
            "Review your large loss.\n\nBased on your Active Discipline settings. Complete your review to "
            "continue.",
            GateTone::Warning,
            false},
        GateCase{"WarningGuardAsksFirst",
                 [](Fixture& f) {
                     // Under a warning the "warn" reasons are the ones listed, and the dialog
                     // becomes a question, so the run goes on to the end with the verdict Asks.
                     f.guard.status = GuardStatus::Warn;
                     f.guard.reasons = {reason("warn", "One."), reason("warn", "Two.")};
                 },
                 GateVerdict::Asks,
                 {GateStep::BehaviorGuard},
                 "Behavior Guard heads-up",
                 "One.\nTwo.\n\nBased on your Active Discipline settings. Log this trade anyway?",
                 GateTone::Warning,
                 false},
        GateCase{
            "EmptyFormListsEveryProblemInOrder",
            [](Fixture& f) {
                // Blank values bring up the symbol, entry, stop, target and size lines, and with
                // them the closing line about the math.
                f.values = LogTradeValues{};
                // A new form already holds an acceptable leverage, so it has to be cleared to get
                // the leverage line.
                f.values.leverage.clear();
                // The account comes from the context, not the form, so emptying the values alone
                // would not produce the balance line.
                f.context.currentBalance = 0;
            },
            GateVerdict::Refused,
            {GateStep::Completeness},
            "Trade math incomplete",
            "Complete Trade Math before logging this trade.\n\nSymbol / ticker is required.\nEntry price is "
            "required.\nStop loss / risk level is required.\nTarget / take profit is required.\nPosition "
            "size is required.\nSet your account balance in My Account > Initial Account Setup.\nLeverage "
            "must be at least 1.\nRisk/reward math is incomplete. Check entry, stop, target, and size."},
        GateCase{
            "AStopOnTheWinningSideLeavesTheMathIncomplete",
            [](Fixture& f) { f.values.stopLoss = "11"; },
            GateVerdict::Refused,
            {GateStep::Completeness},
            "Trade math incomplete",
            "Complete Trade Math before logging this trade.\n\nRisk/reward math is incomplete. Check entry, "
            "stop, target, and size."},
        GateCase{"ATradeFromElsewhereMayLackTypeAndMode",
                 [](Fixture& f) {
                     // The values are still complete, so the message holds just the two lines for
                     // the type and the mode, in that order.
                     f.instrumentMissing = true;
                     f.modeMissing = true;
                 },
                 GateVerdict::Refused,
                 {GateStep::Completeness},
                 "Trade math incomplete",
                 "Complete Trade Math before logging this trade.\n\nInstrument type is required.\nPosition "
                 "mode is "
                 "required."},
        GateCase{
            "StopStatusRefusesWithEveryEnforcementAtWarn",
            [](Fixture& f) { f.context.safeToTrade = SafeToTrade::Stop; },
            GateVerdict::Refused,
            {GateStep::HardStop},
            "Daily loss limit reached",
            "Trading is paused. Daily or total loss limit reached.\n\nThis resets automatically at your next "
            "daily reset.",
            GateTone::Destructive},
        GateCase{"CautionWithDailyLossAtWarnGoesOn",
                 [](Fixture& f) { f.context.safeToTrade = SafeToTrade::Caution; },
                 GateVerdict::Clear,
                 {},
                 "",
                 ""},
        GateCase{
            "CautionWithDailyLossAtBlockRefuses",
            [](Fixture& f) {
                f.context.safeToTrade = SafeToTrade::Caution;
                // Caution alone lets the trade through, as the row before shows. It takes this
                // setting to turn the same status into a refusal.
                f.context.settings.dailyLossEnforcement = Enforcement::Block;
            },
            GateVerdict::Refused,
            {GateStep::DailyBuffer},
            "Daily loss buffer critical",
            "Your daily loss buffer is critically low. New trades are blocked until your next daily "
            "reset.\n\nSwitch Daily Loss Limit to Warn in Settings to allow trading with a caution instead.",
            GateTone::Destructive},
        GateCase{"TheProtocolCapsRiskAtItsOwnPercentage",
                 [](Fixture& f) {
                     f.context.recoveryMode = activateRiskProtocol(Instant{});
                     // 80 shares at $1 risk make $80, or 0.80% of $10,000. That is inside the
                     // plan's 1% but above the protocol's 0.5%, so the refusal is the protocol's
                     // own.
                     f.values.positionInput = "80";
                 },
                 GateVerdict::Refused,
                 {GateStep::RiskProtocol},
                 "Risk Protocol active",
                 "This trade risks 0.80% of account. Current cap is 0.5%.",
                 GateTone::Destructive},
        GateCase{"WithinTheProtocolsCapOnlyTheRRIsFlagged",
                 [](Fixture& f) {
                     f.context.recoveryMode = activateRiskProtocol(Instant{});
                     f.context.settings.maxRiskEnforcement = Enforcement::Block;
                     // $50 is exactly 0.5% of the account. Meeting the cap is allowed, so neither
                     // the protocol nor the max risk block stops the trade.
                     f.values.positionInput = "50";
                     // A target of 11 earns $1 for $1 of risk. The R:R of 1 is under the plan's 2,
                     // which leaves the rule flag as the one question.
                     f.values.takeProfit = "11";
                 },
                 GateVerdict::Asks,
                 {GateStep::RuleFlag},
                 "Rule violation detected",
                 "This trade currently breaks at least one risk rule.\n\nYou can still log it for accuracy, "
                 "but it "
                 "will be treated as a rule flag. Continue?"},
        GateCase{"MaxRiskBlockRefusesAFractionOfACentAbove",
                 [](Fixture& f) {
                     f.context.settings.maxRiskEnforcement = Enforcement::Block;
                     // $100.006 rounds to 10,001 cents against a cap of 10,000. As a share of the
                     // account it is 1.00006%, which is why the refusal prints 1.00% beside a
                     // limit of 1.0%.
                     f.values.positionInput = "100.006";
                 },
                 GateVerdict::Refused,
                 {GateStep::MaxRiskBlock},
                 "Risk check failed",
                 "Planned risk is 1.00% of account. Your max risk rule is 1.0%.",
                 GateTone::Destructive},
        GateCase{"MaxRiskBlockLetsTheSameCentThrough",
                 [](Fixture& f) {
                     f.context.settings.maxRiskEnforcement = Enforcement::Block;
                     // $100.004 rounds to 10,000 cents and so equals the cap. The rule flag stays
                     // silent too, since it relies on the same comparison.
                     f.values.positionInput = "100.004";
                 },
                 GateVerdict::Clear,
                 {},
                 "",
                 ""},
        GateCase{"MinimumRRBlock",
                 [](Fixture& f) {
                     // With this enforcement at block the low ratio is refused outright, and the
                     // rule-flag question is not reached.
                     f.context.settings.minRREnforcement = Enforcement::Block;
                     f.values.takeProfit = "11";
                 },
                 GateVerdict::Refused,
                 {GateStep::MinimumRRBlock},
                 "Plan check failed",
                 "Planned R:R is 1.00. Your minimum is 2.00.",
                 GateTone::Destructive},
        GateCase{"RiskAboveTheBudgetAtWarnAsks",
                 [](Fixture& f) { f.values.positionInput = "150"; },
                 GateVerdict::Asks,
                 {GateStep::RuleFlag},
                 "Rule violation detected",
                 "This trade currently breaks at least one risk rule.\n\nYou can still log it for accuracy, "
                 "but it "
                 "will be treated as a rule flag. Continue?"},
        GateCase{"AViolationWithoutANoteIsRefusedAfterTheQuestion",
                 [](Fixture& f) {
                     // Adds a second step behind the rule flag: the question is answered "Log
                     // Anyway" first, and then the lack of a note refuses the trade. Hence two
                     // steps are expected.
                     f.context.settings.requireNoteAfterViolation = true;
                     f.values.takeProfit = "11";
                     // Blanks and a line break are not a note; the text is judged without its
                     // surrounding white space.
                     f.values.notes = " \n ";
                 },
                 GateVerdict::Refused,
                 {GateStep::RuleFlag, GateStep::NoteAfterViolation},
                 "Review required",
                 "Add notes explaining the rule issue before saving this trade."},
        GateCase{"AViolationWithANoteOnlyAsks",
                 [](Fixture& f) {
                     f.context.settings.requireNoteAfterViolation = true;
                     f.values.takeProfit = "11";
                     // Any real text satisfies the step, so what remains is the question about the
                     // violation.
                     f.values.notes = "Took it small on purpose.";
                 },
                 GateVerdict::Asks,
                 {GateStep::RuleFlag},
                 "Rule violation detected",
                 "This trade currently breaks at least one risk rule.\n\nYou can still log it for accuracy, "
                 "but it "
                 "will be treated as a rule flag. Continue?"},
        GateCase{"APlanBreakNeedsANote",
                 [](Fixture& f) {
                     f.context.settings.requirePlanBreakReview = true;
                     // The figures still meet the plan, so no rule flag comes up. Breaking the
                     // plan is the user's own statement and is judged apart from the risk rules.
                     // The notes are empty in the fixture, which is what gets this refused.
                     f.values.followedPlan = false;
                 },
                 GateVerdict::Refused,
                 {GateStep::PlanBreakNote},
                 "Review required",
                 "Add a note explaining why this trade did not follow your plan."},
        GateCase{"TheChecklistWhenRequired",
                 [](Fixture& f) {
                     f.context.settings.requireChecklistBeforeSave = true;
                     // Three out of four is not enough; one open confirmation refuses the trade.
                     f.values.confirmations = {true, true, true, false};
                 },
                 GateVerdict::Refused,
                 {GateStep::Checklist},
                 "Checklist required",
                 "Checklist required: complete the pre-trade checklist before logging this trade."},
        GateCase{"AllFourConfirmationsPassTheChecklist",
                 [](Fixture& f) {
                     f.context.settings.requireChecklistBeforeSave = true;
                     // The counterpart to the row above. With the setting still on, the full set
                     // lets the trade through without a dialog.
                     f.values.confirmations = {true, true, true, true};
                 },
                 GateVerdict::Clear,
                 {},
                 "",
                 ""},
        GateCase{"UnreadableFeesKeepTheCalculatorAsItIs",
                 [](Fixture& f) { f.values.fees = "4,50"; },
                 GateVerdict::Refused,
                 {GateStep::Fees},
                 "Invalid fees",
                 "Fees / commission must be a non-negative number.",
                 GateTone::Warning,
                 false},
        GateCase{"FeesOfZeroPass", [](Fixture& f) { f.values.fees = " 0 "; }, GateVerdict::Clear, {}, "", ""},
        GateCase{"OptionNumbersMustBeAboveZero",
                 [](Fixture& f) {
                     f.values.instrumentProfile = InstrumentProfile::Option;
                     f.values.positionMode = PositionMode::Contract;
                     // Half a contract covers 50 shares at 100 shares a contract, so the risk is
                     // still $50 and the R:R 3. The earlier steps pass and the run gets as far as
                     // the option details.
                     f.values.positionInput = "0.5";
                     // Zero is a readable number but not a positive one. A blank strike would have
                     // been accepted.
                     f.values.optionStrike = "0";
                 },
                 GateVerdict::Refused,
                 {GateStep::OptionDetails},
                 "Invalid options details",
                 "Strike, premium, and contracts must be positive numbers (or left blank).",
                 GateTone::Warning,
                 false},
        GateCase{"BlankOptionNumbersPass",
                 [](Fixture& f) {
                     f.values.instrumentProfile = InstrumentProfile::Option;
                     f.values.positionMode = PositionMode::Contract;
                     f.values.positionInput = "0.5";
                     // Sets the premium and leaves the strike blank, to show that a missing option
                     // number is no problem while a given one is above zero.
                     f.values.optionPremium = "1.25";
                 },
                 GateVerdict::Clear,
                 {},
                 "",
                 ""},
        GateCase{"StrikeIsOnlyAnOptionsField",
                 [](Fixture& f) { f.values.optionStrike = "0"; },
                 GateVerdict::Clear,
                 {},
                 "",
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two questions in one run, from the guard and from the rule flag. The first being answered must
// not end the run, and the wording of the refusing button differs between the two.
TEST(LogTradeGate, QuestionsCarryTheirButtonsAndTheRestOfTheRunGoesOn)
{
    Fixture f;
    f.guard.status = GuardStatus::Warn;
    f.guard.reasons = {reason("warn", "Slow down.")};
    f.values.takeProfit = "11"; // R:R 1
    const GateRun run = f.run();
    // Stops the test here if the number is wrong, because the lines below index into the vector.
    ASSERT_EQ(run.dialogs.size(), 2u);
    EXPECT_EQ(run.dialogs[0].confirmLabel, "Log Anyway");
    EXPECT_EQ(run.dialogs[0].cancelLabel, "Hold Off");
    // Holding off at the guard has nothing to correct in the form, whereas the rule flag below
    // leads back to the calculator.
    EXPECT_FALSE(run.dialogs[0].reopenCalculator);
    EXPECT_EQ(run.dialogs[1].confirmLabel, "Log Anyway");
    EXPECT_EQ(run.dialogs[1].cancelLabel, "Review Trade");
    EXPECT_TRUE(run.dialogs[1].reopenCalculator);
    EXPECT_EQ(run.verdict, GateVerdict::Asks);
    EXPECT_EQ(run.stoppedAt, GateStep::Submit);
}

TEST(LogTradeGate, OnlyAReviewDemandOpensTheReviewPrompt)
{
    Fixture f;
    f.guard.status = GuardStatus::Block;
    f.guard.reasons = {reason("block", "Cooling down.")};
    // at(0) throws if the run has no dialog, which fails the test instead of reading past the end.
    EXPECT_FALSE(f.run().dialogs.at(0).openReviewPrompt);
    // The reasons stay the same, so the flag alone must make the difference in the next run.
    f.guard.reviewRequired = true;
    EXPECT_TRUE(f.run().dialogs.at(0).openReviewPrompt);
}

// Calls the judgement of single steps directly, without the loop of a full run. An empty result
// means that the step lets the trade pass.
TEST(LogTradeGate, OneStepAtATimeAsTheFormAsks)
{
    Fixture f;
    f.values.takeProfit = "11";
    const LogTradeFigures figures = computeLogTradeFigures(f.values, f.context);
    // The two flags for a missing type and mode are left out and keep their defaults, as for a
    // trade typed into the form.
    const GateInput in{f.values, figures, f.context, f.guard};
    EXPECT_FALSE(judgeGateStep(GateStep::BehaviorGuard, in));
    EXPECT_FALSE(judgeGateStep(GateStep::MinimumRRBlock, in)); // minimum R:R at warn
    const auto flag = judgeGateStep(GateStep::RuleFlag, in);
    // Must hold before the dialog is dereferenced on the next line.
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->kind, GateDialogKind::Confirm);
    // Submit is the end of the sequence and has no objection of its own.
    EXPECT_FALSE(judgeGateStep(GateStep::Submit, in));

    // While the protocol runs its own cap is the only risk block; a failed Risk budget is then
    // left to the rule-flag question, whatever the max risk enforcement says.
    f.context.recoveryMode = activateRiskProtocol(Instant{});
    f.context.settings.maxRiskEnforcement = Enforcement::Block;
    LogTradeFigures overBudget = computeLogTradeFigures(f.values, f.context);
    // The $50 planned is just inside the protocol's $50, so the check would pass by itself. It is
    // set to false by hand to get a failed budget without changing the trade.
    overBudget.checks.riskBudget = false;
    // A new input is built after each change of the context, so the judgements below see the
    // protocol's current state whether the input copies or refers to it.
    const GateInput protocol{f.values, overBudget, f.context, f.guard};
    EXPECT_FALSE(judgeGateStep(GateStep::MaxRiskBlock, protocol));
    EXPECT_TRUE(judgeGateStep(GateStep::RuleFlag, protocol));
    // Ends the protocol but keeps the over-budget figures. The max risk enforcement, already at
    // block, now takes effect, and the same failure becomes a refusal.
    f.context.recoveryMode.active = false;
    const GateInput noProtocol{f.values, overBudget, f.context, f.guard};
    EXPECT_TRUE(judgeGateStep(GateStep::MaxRiskBlock, noProtocol));
    EXPECT_EQ(nextGateStep(GateStep::OptionDetails), GateStep::Submit);
    // Submit follows itself, so code that walks the steps has to stop on reaching Submit; waiting
    // for an end value would loop forever.
    EXPECT_EQ(nextGateStep(GateStep::Submit), GateStep::Submit);
}

// Pins the written form of the names, lower camel case with "RR" kept in capitals, so a change in
// spelling shows up here.
TEST(LogTradeGate, WrittenNames)
{
    EXPECT_EQ(toString(GateStep::BehaviorGuard), "behaviorGuard");
    EXPECT_EQ(toString(GateStep::MinimumRRBlock), "minimumRRBlock");
    EXPECT_EQ(toString(GateStep::OptionDetails), "optionDetails");
    EXPECT_EQ(toString(GateStep::Submit), "submit");
    EXPECT_EQ(toString(GateDialogKind::Confirm), "confirm");
    EXPECT_EQ(toString(GateTone::Destructive), "destructive");
    EXPECT_EQ(toString(GateVerdict::Asks), "asks");
    EXPECT_EQ(toString(GateVerdict::Refused), "refused");
}

// ---- Field constraints -------------------------------------------------------------------------------

struct FieldCase {
    const char* name;
    std::function<void(LogTradeValues&)> change;
    // The field, its label and the message are compared together. An empty optional means that the
    // form is acceptable as it stands.
    std::optional<FieldProblem> problem;
};

class FieldTable : public ::testing::TestWithParam<FieldCase>
{
};

TEST_P(FieldTable, TheFirstBrokenFieldInFormOrder)
{
    // Symbol and entry price are filled because they may not be blank. The other fields stay as a
    // new form has them, and the Acceptable row shows that this is enough.
    LogTradeValues v;
    v.symbol = "ABC";
    v.entryPrice = "10";
    // Applied after the basic values, so a row can also clear the two required fields.
    GetParam().change(v);
    EXPECT_EQ(firstFieldProblem(v), GetParam().problem);
}

// Blank and out of range are separate matters here. A blank stop or leverage passes, since
// completeness is judged by the gate, but text that is no number or a value beyond the bounds is
// reported. Leverage runs from 1 to 200, tried with 0.5 and 200.5, and fees start at 0.
INSTANTIATE_TEST_SUITE_P(
    LogTradeFields, FieldTable,
    ::testing::Values(
        FieldCase{"Acceptable", [](LogTradeValues&) {}, std::nullopt},
        FieldCase{"BlankSymbolComesFirst",
                  [](LogTradeValues& v) {
                      // Both required fields are broken, yet one problem is returned: the
                      // symbol's, as it comes first in the form. Two blanks count as not filled
                      // in.
                      v.symbol = "  ";
                      v.entryPrice.clear();
                  },
                  FieldProblem{FormField::Symbol, "Symbol / Ticker", "Please fill out this field."}},
        FieldCase{"NoEntry", [](LogTradeValues& v) { v.entryPrice.clear(); },
                  FieldProblem{FormField::EntryPrice, "Entry Price", "Please fill out this field."}},
        FieldCase{"UnreadableStop", [](LogTradeValues& v) { v.stopLoss = "nine"; },
                  FieldProblem{FormField::StopLoss, "Stop Loss / Risk Level", "Please enter a number."}},
        FieldCase{"LeverageBelowOne", [](LogTradeValues& v) { v.leverage = "0.5"; },
                  FieldProblem{FormField::Leverage, "Leverage", "Value must be greater than or equal to 1."}},
        FieldCase{"LeverageAbove200", [](LogTradeValues& v) { v.leverage = "200.5"; },
                  FieldProblem{FormField::Leverage, "Leverage", "Value must be less than or equal to 200."}},
        FieldCase{"BlankLeverageIsTheGatesBusiness", [](LogTradeValues& v) { v.leverage.clear(); },
                  std::nullopt},
        FieldCase{"NegativeFees", [](LogTradeValues& v) { v.fees = "-1"; },
                  FieldProblem{FormField::Fees, "Fees / Commission (USD)",
                               "Value must be greater than or equal to 0."}},
        FieldCase{
            "NegativePremiumOfAnOption",
            [](LogTradeValues& v) {
                // The premium is checked for options alone. The last row types the same -2 under
                // the form's default profile and expects no problem, so the profile must be set
                // here for the constraint to apply.
                v.instrumentProfile = InstrumentProfile::Option;
                v.optionPremium = "-2";
            },
            FieldProblem{FormField::OptionPremium, "Premium", "Value must be greater than or equal to 0."}},
        FieldCase{"OptionNumbersOfAStockAreIgnored", [](LogTradeValues& v) { v.optionPremium = "-2"; },
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
