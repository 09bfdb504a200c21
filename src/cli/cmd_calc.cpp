// calc: the position & risk calculator over a JSON object. size: the same from flags, answered
// in words.

#include "cli/commands.h"
#include "cli/json_input.h"
#include "cli/json_output.h"

#include "engine/account_status.h"
#include "engine/format.h"
#include "engine/instruments.h"
#include "engine/number_format.h"
#include "engine/text.h"
#include "engine/trade_builder.h"
#include "engine/trade_math.h"
#include "model/journal_ops.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <iostream>
#include <optional>

namespace qm::cli {
namespace {

namespace dom = simdjson::dom;

// The calculator's input with the assumptions it looks at (its span points into them).
struct Sizing {
    // The userAssumptions span in here stays unset until runCalculator fills it in on its own
    // copy. A Sizing can therefore be copied, as runSize does, without the copy's span pointing
    // into the vector of the first one.
    TradeMathInput input;
    std::vector<InstrumentAssumption> assumptions;
};

// Keeps the figures together with the assumption behind them, so that the JSON and the worded
// answer can both name the multiplier's source without resolving it again.
struct SizingResult {
    TradeMath math;
    ContractAssumption assumption; // the resolved one; an override changes only the figures
};

// Does one calculation without changing its argument, which lets runSize call it repeatedly on the
// same Sizing with another position size in between.
SizingResult runCalculator(const Sizing& sizing)
{
    TradeMathInput input = sizing.input;
    // The span points into the caller's vector, which outlives the two calls below. Assumptions
    // put into a Sizing take effect through this line alone.
    input.userAssumptions = sizing.assumptions;
    // Both calls get the same symbol, profile, mode and assumptions, so the reported assumption
    // matches the figures unless a multiplier override is set.
    return {computeTradeMath(input),
            resolveContractAssumption(input.symbol, input.profile, input.mode, sizing.assumptions)};
}

// Shared by calc and by size --json, so a key added or renamed here changes the output of both
// commands. Keys appear in the order of these calls.
void writeSizing(JsonWriter& w, const SizingResult& r)
{
    const TradeMath& m = r.math;
    w.beginObject();
    w.key("units").value(m.units);
    w.key("notionalValue").value(m.notionalValue);
    w.key("marginRequired").value(m.marginRequired);
    w.key("effectiveLeverage").value(m.effectiveLeverage);
    w.key("plannedRisk").value(m.plannedRisk);
    w.key("plannedReward").value(m.plannedReward);
    w.key("plannedRR").value(m.plannedRR);
    // The next three figures may be absent, for example pnl for a trade without an exit. The key
    // is handed to the writer before the value is looked at, so it stays in the output either way.
    optionalNumber(w.key("pnl"), m.pnl);
    optionalNumber(w.key("rMultiple"), m.rMultiple);
    optionalNumber(w.key("riskPct"), m.riskPct);
    w.key("maxRiskDollars").value(m.maxRiskDollars);
    w.key("suggestedPositionInput").value(m.suggestedPositionInput);
    w.key("assumption").beginObject();
    w.key("multiplier").value(r.assumption.multiplier);
    w.key("source").value(r.assumption.source);
    w.key("label").value(r.assumption.label);
    w.endObject();
    w.endObject();
}

// Enumerations are read without regard to case or surrounding blanks.
template <class E> std::optional<E> enumOf(const Loose& v)
{
    const std::optional<std::string> text = looseText(v);
    // The text is trimmed and put in upper case before the lookup, so " futures " is looked up as
    // "FUTURES". Unknown text gives none, and the callers then choose their own default with
    // value_or.
    return text ? parseEnum<E>(asciiUpper(trimmed(*text))) : std::nullopt;
}

// Missing, null and anything that is not a finite number give none.
std::optional<double> optionalNumberOf(const Loose& v)
{
    // Missing and null are sorted out before the conversion, so whatever number they might convert
    // to is not taken for a price or size.
    if (v.isMissing() || v.isNull()) {
        return std::nullopt;
    }
    const double n = looseNumber(v);
    return std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

// The fields the calculator takes, coerced the way the trade builder coerces a stored trade's:
// FUTURES and LONG when missing, anything but LONG a short. A missing or unknown position mode
// is the profile's default, as the Log Trade form sets it when the instrument type is chosen.
Sizing sizingFromJson(dom::object object)
{
    Sizing s;
    TradeMathInput& in = s.input;
    // These three are only kept during the loop and read after it. The default mode depends on the
    // profile, and JSON keys may come in any order, so "mode" can arrive before "profile".
    Loose profile, mode, direction;
    std::vector<std::string> ignored;
    for (dom::key_value_pair field : object) {
        const std::string_view key = field.key;
        const Loose v = looseOf(field.value);
        if (key == "symbol") {
            in.symbol = looseText(v).value_or("");
        } else if (key == "profile") {
            profile = v;
        } else if (key == "mode") {
            mode = v;
        } else if (key == "direction") {
            direction = v;
        } else if (key == "entryPrice") {
            // An entry that is missing or not a number becomes 0, whereas the stop, target and
            // exit below stay empty, so the calculator can tell an absent price from a zero one.
            in.entryPrice = optionalNumberOf(v).value_or(0);
        } else if (key == "stopLoss") {
            in.stopLoss = optionalNumberOf(v);
        } else if (key == "takeProfit") {
            in.takeProfit = optionalNumberOf(v);
        } else if (key == "exitPrice") {
            in.exitPrice = optionalNumberOf(v);
        } else if (key == "positionInput") {
            in.positionInput = optionalNumberOf(v).value_or(0);
        } else if (key == "accountSize") {
            in.accountSize = optionalNumberOf(v);
        } else if (key == "riskPercent") {
            in.riskPercent = optionalNumberOf(v);
        } else if (key == "leverage") {
            // Leverage falls back to 1 only when it is given but unusable; when the key is absent
            // the field keeps its initial value.
            in.leverage = optionalNumberOf(v).value_or(1);
        } else if (key == "userAssumptions") {
            // This key is read from the JSON value itself, since it holds a list of records and
            // not a single loose value.
            s.assumptions = assumptionsOf(field.value, "userAssumptions");
        } else if (key == "multiplierOverride") {
            in.multiplierOverride = optionalNumberOf(v);
        } else {
            // Unknown keys are gathered here and reported together after the loop; they do not
            // stop the calculation.
            ignored.emplace_back(key);
        }
    }
    warnIgnoredKeys(ignored, "the calculator input");
    // The profile has to be settled before the mode, because the next line asks for that profile's
    // default mode.
    in.profile = enumOf<InstrumentProfile>(profile).value_or(InstrumentProfile::Futures);
    in.mode = enumOf<PositionMode>(mode).value_or(defaultPositionMode(in.profile));
    const std::optional<std::string> directionText = looseText(direction);
    // Blank text counts as missing, so "  " gives a long and " long " does too, while a word such
    // as "sell" gives a short. Without the test for blank text, an empty direction would turn into
    // a short.
    in.direction =
        !directionText || trimmed(*directionText).empty() || enumOf<Direction>(direction) == Direction::Long
            ? Direction::Long
            : Direction::Short;
    return s;
}

// Answers from the request alone: no journal is loaded, so the only user assumptions are those
// listed in the JSON itself. The size command is the one that fills gaps from the journal.
int runCalc(const Session& session)
{
    simdjson::dom::parser parser;
    // The parser is a local of this function because the object handed to sizingFromJson points
    // into its memory.
    const Sizing sizing = sizingFromJson(parseObject(parser, readInput("-"), "the calculator input"));
    JsonOutput out(session);
    writeSizing(out.writer(), runCalculator(sizing));
    out.print();
    return 0;
}

// ---- size -------------------------------------------------------------------------------------

struct SizeFlags {
    std::string symbol;
    std::string profile = "FUTURES";
    // Empty means the flag was not given; parsing it then yields nothing and runSize takes the
    // default mode of the profile.
    std::string mode;
    std::string direction = "LONG";
    double entry = 0;
    double stop = 0;
    // Left empty without --target, in which case the R:R line shows "-".
    std::optional<double> target;
    // Empty here and in risk means that the journal's value is used, if there is one. A value
    // given as a flag, even 0, is set and wins.
    std::optional<double> account;
    std::optional<double> risk;
    double leverage = 1;
    // When set, the figures are worked out for this size; the suggested size is still calculated
    // and shown next to it.
    std::optional<double> size;
    bool json = false;
    bool noJournal = false;
};

// What the journal adds when there is one: its assumptions, and the account balance and plan
// risk the Log Trade form would size with.
struct JournalDefaults {
    std::vector<InstrumentAssumption> assumptions;
    // Stays empty when the computed balance is not finite or not above zero, so a used-up account
    // is not offered as an account size.
    std::optional<double> balance;
    std::optional<double> maxRiskPct;
    std::string accountName;
    // Used to format money when no journal is read, as amounts need some currency then.
    std::string currency = "USD";
};

// Returns the plain defaults both when the journal is skipped and when there is none, so callers
// need not tell the two apart. The result holds copies and does not point into the loaded journal.
JournalDefaults journalDefaults(const Session& session, bool skip)
{
    JournalDefaults d;
    if (skip) {
        return d;
    }
    const LoadedJournal* const loaded = session.loadJournalIfAny();
    if (!loaded) {
        return d;
    }
    const Journal& journal = loaded->journal;
    d.assumptions = journal.instrumentAssumptions.value_or(std::vector<InstrumentAssumption>{});
    d.accountName = journal.account.name;
    d.currency = journal.account.currency;
    // Only the active account's trades count towards the balance; those of other accounts would
    // distort the size that can be risked.
    const std::vector<TradePtr> trades = tradesOfAccount(journal, journal.activeAccountId);
    const AccountStatus status =
        computeAccountStatus(trades, journal.account, journal.settings, session.now());
    if (std::isfinite(status.currentBalance) && status.currentBalance > 0) {
        d.balance = status.currentBalance;
    }
    // A plan whose risk per trade is 0 sets no default, so it does not act as a cap of zero that
    // would rule out each size.
    if (const Plan* plan = activePlan(journal); plan && plan->maxRiskPerTradePct > 0) {
        d.maxRiskPct = plan->maxRiskPerTradePct;
    }
    return d;
}

std::string sizeText(double size, PositionMode mode)
{
    return plainNumber(size) + " " + std::string(positionModeLabel(mode));
}

// Runs the calculator once for the suggestion and again for the size to be shown, which is --size
// or else that suggestion. A third run may follow for the R:R alone. The answer is either the JSON
// of calc or lines of text.
int runSize(const Session& session, const SizeFlags& f)
{
    const JournalDefaults defaults = journalDefaults(session, f.noJournal);

    Sizing s;
    TradeMathInput& in = s.input;
    in.symbol = f.symbol;
    // The flags were checked against these sets, in any letter case.
    in.profile = parseEnum<InstrumentProfile>(asciiUpper(f.profile)).value_or(InstrumentProfile::Futures);
    in.mode = parseEnum<PositionMode>(asciiUpper(f.mode)).value_or(defaultPositionMode(in.profile));
    // Anything but SHORT is a long here, the reverse of sizingFromJson, but the option's check
    // lets only the two words through.
    in.direction = asciiUpper(f.direction) == "SHORT" ? Direction::Short : Direction::Long;
    in.entryPrice = f.entry;
    in.stopLoss = f.stop;
    in.takeProfit = f.target;
    // A flag wins over the journal. If neither gives a value the field stays empty, and the same
    // holds for the risk percent below.
    in.accountSize = f.account ? f.account : defaults.balance;
    in.riskPercent = f.risk ? f.risk : defaults.maxRiskPct;
    in.leverage = f.leverage;
    s.assumptions = defaults.assumptions;

    // Only the suggested size is used from this run, as the position size has not been set yet.
    const SizingResult suggestion = runCalculator(s);
    // This changes s through the reference in, so the next run sees the new size. With a
    // suggestion of 0 and no --size the figures are those of an empty position.
    in.positionInput = f.size.value_or(suggestion.math.suggestedPositionInput);
    const SizingResult sized = runCalculator(s);

    if (f.json) {
        JsonOutput out(session);
        writeSizing(out.writer(), sized);
        out.print();
        return 0;
    }

    // The ratio of reward to risk does not depend on the size; it is read at one size step
    // when no size fits, so that a trade too large for the cap still shows its R:R.
    Sizing oneStep = s;
    // Works on a copy, so that s and the figures already taken from it keep the real size.
    oneStep.input.positionInput = sizeStep(in.mode, in.profile);
    const TradeMath& m = sized.math;
    // With entry 18000, stop 17990 and target 18030 the reward is 30 points against a risk of 10,
    // a ratio of 3 at whatever size. A size of 0 has no risk to divide by, hence the figure for
    // one step.
    const double rr = in.positionInput > 0 ? m.plannedRR : runCalculator(oneStep).math.plannedRR;

    const std::string& currency = defaults.currency;
    std::string text;
    // Each label is padded to 17 characters so the values line up; a new label has to keep that
    // width.
    const auto line = [&text](std::string_view label, const std::string& value) {
        text.append(label).append(value).append("\n");
    };
    line("Suggested size:  ", sizeText(suggestion.math.suggestedPositionInput, in.mode));
    if (f.size) {
        line("Size:            ", sizeText(*f.size, in.mode));
    }
    std::string risk = money(m.plannedRisk, currency);
    if (m.riskPct) {
        risk += " (" + percent(m.riskPct, 2) + " of " + money(in.accountSize, currency) + ")";
    }
    line("Planned risk:    ", risk);
    // Reading *in.riskPercent below relies on the cap being above zero only when a risk percent
    // was passed in. Keep this test if the text changes.
    if (m.maxRiskDollars > 0) {
        line("Risk cap:        ", money(m.maxRiskDollars, currency) + " (" + plainNumber(*in.riskPercent) +
                                      "% of " + money(in.accountSize, currency) + ")");
    } else {
        line("Risk cap:        ", "none (give --account and --risk)");
    }
    // Both conditions are needed: without a target there is no reward to compare, and a ratio of
    // zero or less is not worth showing as one.
    line("R:R:             ", f.target && rr > 0 ? ratio(rr) : std::string("-"));
    line("Multiplier:      ", sized.assumption.label);
    // Explains a suggestion of 0 only when there is a cap. Without one, the "Risk cap" line
    // already says which flags are needed.
    if (suggestion.math.suggestedPositionInput <= 0 && m.maxRiskDollars > 0) {
        // For a long at 18000 a stop at 17990 is on the losing side and one at 18010 is not; for a
        // short it is the other way round. A stop equal to the entry fails in both directions.
        const bool stopOnLosingSide = in.direction == Direction::Long ? f.stop < f.entry : f.stop > f.entry;
        // A misplaced stop or an entry of zero or less is named first, as the step size says
        // nothing useful then. Otherwise the prices make sense and the smallest step is what
        // exceeds the cap.
        line("Note:            ",
             !stopOnLosingSide || f.entry <= 0
                 ? "no size fits: the stop must be on the losing side of a positive entry"
                 : "no size fits: one step (" + sizeText(sizeStep(in.mode, in.profile), in.mode) +
                       ") already risks more than the cap");
    }
    writeOut(text);
    return 0;
}

} // namespace

// Offers neither the journal nor the --now option, since runCalc uses neither of them.
void addCalcCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("calc", "Position & risk calculator: JSON object in, JSON object out");
    sub->footer(
        "Reads one JSON object on standard input with any of: symbol, profile (STOCK OPTION FUTURES FOREX "
        "METAL CRYPTO CFD; default FUTURES), mode (USD LOT CONTRACT UNIT; default: the profile's own), "
        "direction (LONG or SHORT; default LONG), entryPrice, stopLoss, takeProfit, exitPrice, "
        "positionInput, "
        "accountSize, riskPercent, leverage, userAssumptions (a list of instrument assumptions as the "
        "journal "
        "stores them), multiplierOverride. Numbers may be given as numeric text.\n"
        "Writes units, notionalValue, marginRequired, effectiveLeverage, plannedRisk, plannedReward, "
        "plannedRR, pnl, rMultiple, riskPct, maxRiskDollars, suggestedPositionInput and "
        "assumption {multiplier, source, label}.\n\n"
        "Example:\n"
        "  echo '{\"symbol\":\"NQ\",\"entryPrice\":18000,\"stopLoss\":17990,\"positionInput\":1}' | "
        "quellmark-cli calc");
    addCompactOption(*sub, session);
    // Parsing only stores the action. It refers to session, which must therefore outlive the
    // stored function.
    sub->callback([&session] { session.action = [&session] { return runCalc(session); }; });
}

void addSizeCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("size", "Suggested position size for a planned trade, in words");
    // The options below write into this struct by reference during parsing, long after this
    // function has returned. Shared ownership keeps it alive; a local struct would leave them
    // writing to dead memory.
    auto flags = std::make_shared<SizeFlags>();
    sub->add_option("--symbol", flags->symbol, "Symbol, e.g. NQ, EURUSD, AAPL");
    // The default shown in the help is read from the struct at this point, so it follows the
    // initial value in SizeFlags.
    sub->add_option("--profile", flags->profile, "Instrument type")
        ->check(CLI::IsMember({"STOCK", "OPTION", "FUTURES", "FOREX", "METAL", "CRYPTO", "CFD"},
                              CLI::ignore_case))
        ->capture_default_str();
    sub->add_option("--mode", flags->mode, "Unit of the size (default: the instrument type's own)")
        ->check(CLI::IsMember({"USD", "LOT", "CONTRACT", "UNIT"}, CLI::ignore_case));
    // This check is what allows runSize to treat anything but SHORT as a long; a further word
    // added here needs handling there too.
    sub->add_option("--direction", flags->direction, "LONG or SHORT")
        ->check(CLI::IsMember({"LONG", "SHORT"}, CLI::ignore_case))
        ->capture_default_str();
    sub->add_option("--entry", flags->entry, "Entry price")->required();
    sub->add_option("--stop", flags->stop, "Stop price")->required();
    sub->add_option("--target", flags->target, "Target price");
    sub->add_option("--account", flags->account,
                    "Account size (default: the active account's current balance in the journal)");
    sub->add_option("--risk", flags->risk, "Risk cap in percent of the account (default: the active plan's)");
    sub->add_option("--leverage", flags->leverage, "Leverage, 1 to 200")->capture_default_str();
    sub->add_option("--size", flags->size, "Show the figures for this size instead of the suggested one");
    sub->add_flag("--json", flags->json, "Write the calc JSON object instead of words");
    sub->add_flag("--no-journal", flags->noJournal,
                  "Do not read a journal for assumptions, balance and risk");
    addJournalOption(*sub, session);
    addNowOption(*sub, session);
    addCompactOption(*sub, session);
    sub->footer("Without --no-journal, the journal (if there is one) supplies the instrument assumptions and "
                "the defaults of --account and --risk.\n\n"
                "Example:\n"
                "  quellmark-cli size --symbol NQ --entry 18000 --stop 17990 --target 18030 "
                "--account 50000 --risk 1");
    // The copy of flags held by the stored action keeps the values alive until runSize reads them.
    sub->callback(
        [&session, flags] { session.action = [&session, flags] { return runSize(session, *flags); }; });
}

} // namespace qm::cli
