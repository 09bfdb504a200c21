// precheck: a planned trade judged by the Log Trade form's gate against the journal's active
// account, plan, settings and behaviour guard, before the order is placed.

#include "cli/commands.h"
#include "cli/json_input.h"
#include "cli/json_output.h"

#include "engine/account_snapshot.h"
#include "engine/log_trade_gate.h"
#include "engine/risk_protocol.h"
#include "engine/text.h"
#include "model/journal_ops.h"
#include "model/number_text.h"

#include <CLI/CLI.hpp>

#include <optional>

namespace qm::cli {
namespace {

namespace dom = simdjson::dom;

// Judges one planned trade against the journal and prints the verdict, the dialogs on the way to
// it and the figures behind it as JSON. The trade comes from the flags or from a JSON request on
// standard input, and both are turned into the same form values, so everything after that point is
// shared. The run then takes a snapshot of the active account, builds the form's context, fills in
// a suggested size when the flags gave none, refuses values the form's fields would not accept,
// computes the figures and passes them to the gate. These steps build on one another and must keep
// their order.
constexpr int kExitAsks = 3;
// Like the code for asking, this is returned only with --exit-code; without that flag a refused
// trade still exits with 0 and the verdict is found in the JSON.
constexpr int kExitRefused = 4;

// The prices, size and leverage are optional so that "not given" stays distinct from 0. Whether
// entry is present also decides where the trade is read from.
struct PrecheckFlags {
    std::string symbol;
    std::string profile = "FUTURES";
    std::string mode;
    std::string direction = "LONG";
    std::optional<double> entry;
    std::optional<double> stop;
    std::optional<double> target;
    std::optional<double> leverage;
    std::optional<double> size;
    std::string fees;
    std::string notes;
    std::vector<std::string> setups;
    bool planBroken = false;
    bool confirmed = false;
    std::string session;
    bool recoveryMode = false;
    bool exitCode = false;
};

// The planned trade as the form would hold it, and what it lacks that the form always has.
struct PlannedTrade {
    LogTradeValues values;
    // Turned off only by fromFlags when --size is absent. A JSON trade without a size keeps true,
    // so its size stays blank and no suggestion is filled in.
    bool sizeGiven = true;
    // This and the next flag are handed to the gate beside the values, because the values
    // themselves always hold some profile and mode and cannot show that a default was used.
    bool instrumentProfileMissing = false;
    bool positionModeMissing = false;
};

// The form holds its numbers as text, so a missing number becomes an empty field and not "0".
std::string numberText(const std::optional<double>& v)
{
    return v ? jsNumber(*v) : std::string();
}

PlannedTrade fromFlags(const PrecheckFlags& f)
{
    PlannedTrade p;
    LogTradeValues& v = p.values;
    v.symbol = asciiUpper(f.symbol);
    // The flags were checked against these sets, in any letter case.
    v.instrumentProfile =
        parseEnum<InstrumentProfile>(asciiUpper(f.profile)).value_or(InstrumentProfile::Futures);
    // The profile has to be set first, because a mode left out is derived from it.
    v.positionMode =
        parseEnum<PositionMode>(asciiUpper(f.mode)).value_or(defaultPositionMode(v.instrumentProfile));
    v.direction = asciiUpper(f.direction) == "SHORT" ? Direction::Short : Direction::Long;
    v.entryPrice = numberText(f.entry);
    v.stopLoss = numberText(f.stop);
    v.takeProfit = numberText(f.target);
    v.positionInput = numberText(f.size);
    // Leverage is the one number with a default here: left out it becomes "1", while a missing
    // stop or target stays blank.
    v.leverage = f.leverage ? jsNumber(*f.leverage) : std::string("1");
    v.fees = f.fees;
    v.notes = f.notes;
    v.setups = f.setups;
    v.followedPlan = !f.planBroken;
    // One flag stands for four ticks, so on the command line the confirmations are either all
    // given or all missing; ticking them singly takes the JSON form.
    v.confirmations = {f.confirmed, f.confirmed, f.confirmed, f.confirmed};
    p.sizeGiven = f.size.has_value();
    return p;
}

// A value that has no text becomes an empty string, the same as a field left blank.
std::string textOf(const Loose& v)
{
    return looseText(v).value_or("");
}

// Spaces around the text and its letter case do not matter, so " short " reads as SHORT. A value
// without text and a word that is no member both give nullopt; a caller that must tell them apart
// has to look at the value itself.
template <class E> std::optional<E> enumOf(const Loose& v)
{
    const std::optional<std::string> text = looseText(v);
    return text ? parseEnum<E>(asciiUpper(trimmed(*text))) : std::nullopt;
}

// The fields of a trade input that the form has, read the way the form's own fields read them.
PlannedTrade fromInput(const TradeInput& in)
{
    PlannedTrade p;
    LogTradeValues& v = p.values;
    v.symbol = asciiUpper(textOf(in.symbol));
    const std::optional<InstrumentProfile> profile = enumOf<InstrumentProfile>(in.instrumentProfile);
    // Set when the profile is absent as well as when it is unknown. The Futures fallback below
    // only gives the later steps something to work with; the gate still learns that it was not
    // chosen.
    p.instrumentProfileMissing = !profile;
    v.instrumentProfile = profile.value_or(InstrumentProfile::Futures);
    const std::optional<PositionMode> mode = enumOf<PositionMode>(in.positionMode);
    // A mode left out is the instrument's own, as choosing the instrument sets it on the form.
    p.positionModeMissing = !mode && !in.positionMode.isMissing() && !in.positionMode.isNull();
    v.positionMode = mode.value_or(defaultPositionMode(v.instrumentProfile));
    // Anything that does not read as SHORT counts as long, including a missing direction.
    v.direction = enumOf<Direction>(in.direction) == Direction::Short ? Direction::Short : Direction::Long;
    v.entryPrice = textOf(in.entryPrice);
    v.stopLoss = textOf(in.stopLoss);
    v.takeProfit = textOf(in.takeProfit);
    v.positionInput = textOf(in.positionInput);
    // Only a leverage that is left out becomes "1". One that is present is passed on as its text,
    // which is empty if it has none, for the later checks to judge.
    v.leverage = in.leverage.isMissing() ? std::string("1") : textOf(in.leverage);
    v.fees = textOf(in.fees);
    v.notes = textOf(in.notes);
    v.followedPlan = looseFlag(in.followedPlan, true);
    v.session = textOf(in.session);
    v.timeframe = textOf(in.timeframe);
    // A list with entries takes precedence, and the single setup is then not looked at. Entries
    // without text are dropped, so they cannot take the first place, which is the primary setup.
    if (in.setups && !in.setups->empty()) {
        for (const Loose& s : *in.setups) {
            if (std::string text = textOf(s); !text.empty()) {
                v.setups.push_back(std::move(text));
            }
        }
    } else if (std::string setup = textOf(in.setup); !setup.empty()) {
        v.setups = {setup};
    }
    if (in.checklist) {
        // The ticks go by position, so this order has to stay as it is. Without a checklist the
        // values keep the confirmations they start with.
        v.confirmations = {in.checklist->matchesPlaybook, in.checklist->stopLossPlacedBeforeEntry,
                           in.checklist->notRevengeTrade, in.checklist->willingToAcceptLoss};
    }
    if (in.setupChecklist) {
        for (const SetupChecklistEntry& entry : *in.setupChecklist) {
            // Ticks are stored by item, so if an item is listed twice its last entry counts.
            v.setupChecklistTicks[entry.item] = entry.checked;
        }
    }
    v.optionType = asciiUpper(textOf(in.optionType));
    v.optionStrike = textOf(in.optionStrike);
    v.optionExpiry = textOf(in.optionExpiry);
    v.optionPremium = textOf(in.optionPremium);
    v.optionContracts = textOf(in.optionContracts);
    v.optionNotes = textOf(in.optionNotes);
    return p;
}

// Reads the whole of standard input before parsing, so at a terminal it waits until the input
// ends. Blank input is a usage error, as the likely cause is a forgotten --entry, while a request
// of the wrong shape is a Failure.
PlannedTrade fromStandardInput()
{
    // simdjson's objects refer to memory owned by the parser, so it must live as long as the
    // request and its fields are in use.
    dom::parser parser;
    const std::string text = readInput("-");
    if (trimmed(text).empty()) {
        throw UsageError(
            "give the trade as flags (--entry, --stop, ...) or as build-trade's JSON on standard "
            "input");
    }
    const dom::object request = parseObject(parser, text, "the precheck request");
    std::optional<TradeInput> input;
    std::vector<std::string> ignored;
    for (dom::key_value_pair field : request) {
        if (field.key == "input") {
            dom::object object;
            // get() returns an error code, and a non-zero one means the value is not an object.
            if (field.value.get_object().get(object)) {
                throw Failure("\"input\" must be an object of trade fields");
            }
            // Starts from an empty trade each time, so if "input" appears twice the last one
            // counts and nothing of the first is left in it.
            input.emplace();
            warnIgnoredKeys(readTradeInput(object, *input), "\"input\"");
        } else {
            // "plan", "preceding", "assumptions" and "now" of a build-trade request: the journal and
            // --now stand in for them here.
            ignored.emplace_back(field.key);
        }
    }
    // Reported before the test for "input", so a misspelt key such as "inputs" is named as ignored
    // ahead of the error that the trade is missing.
    warnIgnoredKeys(ignored, "the precheck request");
    if (!input) {
        throw Failure("the precheck request needs \"input\", an object of trade fields");
    }
    return fromInput(*input);
}

// The journal may lack a list altogether, while the form's context needs one; absent becomes
// empty, and a list that is present is copied.
template <class T> std::vector<T> listOf(const std::optional<std::vector<T>>& list)
{
    return list ? *list : std::vector<T>{};
}

void writeDialog(JsonWriter& w, const GateDialog& d)
{
    w.beginObject();
    w.key("step").value(toString(d.step));
    w.key("kind").value(toString(d.kind));
    w.key("title").value(d.title);
    w.key("message").value(d.message);
    w.key("tone").value(toString(d.tone));
    w.endObject();
}

// Prices, size and leverage come from the parsed figures and not from the typed text, so the
// report shows the numbers that were judged. The profile, mode and direction are the ones in
// effect after defaults.
void writeTrade(JsonWriter& w, const LogTradeValues& v, const LogTradeFigures& f, const TradeFormContext& c)
{
    const TradeMath& m = f.math;
    w.beginObject();
    w.key("symbol").value(std::string(trimmed(v.symbol)));
    w.key("instrumentProfile").value(toString(v.instrumentProfile));
    w.key("positionMode").value(toString(v.positionMode));
    w.key("direction").value(toString(v.direction));
    optionalNumber(w.key("entryPrice"), f.entry);
    optionalNumber(w.key("stopLoss"), f.stop);
    optionalNumber(w.key("takeProfit"), f.target);
    optionalNumber(w.key("positionInput"), f.size);
    optionalNumber(w.key("leverage"), f.leverage);
    w.key("accountBalance").value(c.currentBalance);
    w.key("safeToTrade").value(toString(c.safeToTrade));
    w.key("plannedRisk").value(m.plannedRisk);
    w.key("plannedReward").value(m.plannedReward);
    w.key("plannedRR").value(m.plannedRR);
    optionalNumber(w.key("riskPct"), m.riskPct);
    w.key("maxRiskDollars").value(m.maxRiskDollars);
    w.key("suggestedPositionInput").value(m.suggestedPositionInput);
    w.key("effectiveMaxRiskPct").value(f.effectiveMaxRiskPct);
    w.key("riskCap").value(f.riskCap);
    w.key("minimumRR").value(f.minimumRR);
    w.key("checks").beginObject();
    w.key("rrRule").value(f.checks.rrRule);
    w.key("riskBudget").value(f.checks.riskBudget);
    w.key("riskInsideCap").value(f.checks.riskInsideCap);
    w.key("rrAtMinimum").value(f.checks.rrAtMinimum);
    w.key("stopsDefined").value(f.checks.stopsDefined);
    w.key("withinLossLimits").value(f.checks.withinLossLimits);
    w.key("withinProtocolCap").value(f.checks.withinProtocolCap);
    w.key("confirmationsComplete").value(f.checks.confirmationsComplete);
    w.endObject();
    w.endObject();
}

// Clear leaves the switch and shares the final 0 with any value not listed.
int exitCodeOf(GateVerdict verdict)
{
    switch (verdict) {
    case GateVerdict::Asks:
        return kExitAsks;
    case GateVerdict::Refused:
        return kExitRefused;
    case GateVerdict::Clear:
        break;
    }
    return 0;
}

// Field problems, a missing trade and bad JSON leave by exception, so a returned code means that
// the gate gave a verdict.
int runPrecheck(const Session& session, const PrecheckFlags& f)
{
    session.applyZone();
    // --entry alone decides the source. Without it the other trade flags, such as --stop or
    // --size, are not used and standard input is read; --session, --recovery-mode and --exit-code
    // work with both.
    PlannedTrade planned = f.entry ? fromFlags(f) : fromStandardInput();
    // Taken once and used for both the snapshot and recovery mode, so the two are judged at the
    // same moment.
    const Instant now = session.now();
    const Journal& journal = session.loadJournal().journal;
    LogTradeValues& values = planned.values;
    // fromFlags does not copy the session, so this serves both sources; for a JSON trade the flag
    // replaces the session named in the request. It has to come before the snapshot, which takes
    // the session as input.
    if (!f.session.empty()) {
        values.session = f.session;
    }

    // An empty session is passed as nullopt, so that no session of that name is looked for.
    const AccountSnapshot snapshot = snapshotAccount(
        journal, journal.activeAccountId, now,
        values.session.empty() ? std::nullopt : std::optional<std::string_view>(values.session));
    TradeFormContext context;
    // Without an active plan the context keeps its empty default.
    if (const Plan* plan = activePlan(journal)) {
        context.activePlan = *plan;
    }
    context.currentBalance = snapshot.status.currentBalance;
    context.safeToTrade = snapshot.status.safeToTrade;
    context.settings = journal.settings;
    if (f.recoveryMode) {
        context.recoveryMode = activateRiskProtocol(now);
    }
    context.playbooks = listOf(journal.playbooks);
    context.instrumentAssumptions = listOf(journal.instrumentAssumptions);

    // The figures are computed once with a blank size just to obtain the suggestion, then again
    // below with the size filled in. A suggestion of 0 is not written, so the size stays blank and
    // is judged that way.
    if (!planned.sizeGiven) {
        // Like size: without --size the suggested size is the one judged.
        const double suggested = computeLogTradeFigures(values, context).math.suggestedPositionInput;
        if (suggested > 0) {
            values.positionInput = jsNumber(suggested);
        }
    }
    // The form's fields refuse these before any step; a script gets the field's own complaint.
    if (const std::optional<FieldProblem> problem = firstFieldProblem(values)) {
        throw Failure("the trade cannot be entered as given: " + problem->label + ": " + problem->message);
    }
    const LogTradeFigures figures = computeLogTradeFigures(values, context);
    // Gets the same values, figures and context that writeTrade prints afterwards, so the verdict
    // and the reported numbers belong together. None of them may change between the two.
    const GateRun run = runLogTradeGate({values, figures, context, snapshot.guard,
                                         planned.instrumentProfileMissing, planned.positionModeMissing});

    JsonOutput out(session);
    JsonWriter& w = out.writer();
    w.beginObject();
    w.key("verdict").value(toString(run.verdict));
    w.key("dialogs").beginArray();
    for (const GateDialog& d : run.dialogs) {
        writeDialog(w, d);
    }
    w.endArray();
    w.key("trade");
    writeTrade(w, values, figures, context);
    w.endObject();
    out.print();
    // The verdict reaches the exit code only on request, and the JSON has been printed by then in
    // every case.
    return f.exitCode ? exitCodeOf(run.verdict) : 0;
}

} // namespace

// None of the options is marked as required, since the whole trade may come from standard input
// instead.
void addPrecheckCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand(
        "precheck", "Would the Log Trade form take this trade now? The referee's answer before the order");
    // Shared because CLI11 fills these fields after this function has returned; the callback and
    // the stored action each keep them alive. Defaults shown in the help, such as FUTURES and
    // LONG, are read from this object when the options are declared.
    auto flags = std::make_shared<PrecheckFlags>();
    sub->add_option("--symbol", flags->symbol, "Symbol, e.g. NQ, EURUSD, AAPL");
    sub->add_option("--profile", flags->profile, "Instrument type")
        ->check(CLI::IsMember({"STOCK", "OPTION", "FUTURES", "FOREX", "METAL", "CRYPTO", "CFD"},
                              CLI::ignore_case))
        ->capture_default_str();
    sub->add_option("--mode", flags->mode, "Unit of the size (default: the instrument type's own)")
        ->check(CLI::IsMember({"USD", "LOT", "CONTRACT", "UNIT"}, CLI::ignore_case));
    sub->add_option("--direction", flags->direction, "LONG or SHORT")
        ->check(CLI::IsMember({"LONG", "SHORT"}, CLI::ignore_case))
        ->capture_default_str();
    sub->add_option("--entry", flags->entry, "Entry price; without it the trade is read from standard input");
    sub->add_option("--stop", flags->stop, "Stop price");
    sub->add_option("--target", flags->target, "Target price");
    sub->add_option("--size", flags->size, "Position size (default: the suggested size, as size gives it)");
    sub->add_option("--leverage", flags->leverage, "Leverage, 1 to 200 (default 1)");
    sub->add_option("--fees", flags->fees, "Fees / commission as typed on the form");
    sub->add_option("--notes", flags->notes, "Reason for the trade / notes");
    sub->add_option("--setup", flags->setups,
                    "A setup of the trade; repeat for more, the first is the primary");
    sub->add_flag("--plan-broken", flags->planBroken, "The trade does not follow the trading plan");
    sub->add_flag("--confirmed", flags->confirmed, "All four pre-trade confirmations are ticked");
    sub->add_option("--session", flags->session,
                    "The trade's session (e.g. NEW_YORK_AM), for the per-session trade cap")
        ->option_text("CODE");
    sub->add_flag("--recovery-mode", flags->recoveryMode,
                  "Judge as if recovery mode were on (0.5% cap); it lives only in the open application");
    sub->add_flag("--exit-code", flags->exitCode,
                  "Exit with 3 when the form would ask, 4 when it would refuse");
    addJournalOption(*sub, session);
    addNowOption(*sub, session);
    addZoneOption(*sub, session);
    addCompactOption(*sub, session);
    sub->footer(
        "The trade comes as flags (like size's) or, without --entry, as build-trade's JSON on standard "
        "input: "
        "{\"input\": {trade fields}} with symbol, instrumentProfile, positionMode, direction, entryPrice, "
        "stopLoss, takeProfit, positionInput, leverage, fees, notes, followedPlan, setup/setups, session, "
        "checklist, option fields. The journal's active account, plan, settings and behaviour guard judge it "
        "at --now, step by step as the Log Trade form does; every question is answered \"Log Anyway\" and "
        "listed, the first refusal stops.\n"
        "Writes {\"verdict\": \"clear\" | \"asks\" | \"refused\", \"dialogs\": [{step, kind (alert or "
        "confirm), title, message, tone}], \"trade\": {the figures and checks}}.\n\n"
        "Example:\n"
        "  quellmark-cli precheck --symbol MNQ --entry 18000 --stop 17990 --target 18030 --size 2 "
        "--session NEW_YORK_AM --exit-code");
    // Parsing only stores the action. The session is held by reference and must still exist when
    // the action is called.
    sub->callback(
        [&session, flags] { session.action = [&session, flags] { return runPrecheck(session, *flags); }; });
}

} // namespace qm::cli
