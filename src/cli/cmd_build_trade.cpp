// build-trade: the trade builder over a JSON object, giving the trade exactly as the journal
// would store it.

#include "cli/commands.h"
#include "cli/json_input.h"
#include "cli/json_output.h"

#include "engine/trade_builder.h"
#include "model/json_codec.h"

#include <CLI/CLI.hpp>

namespace qm::cli {
namespace {

namespace dom = simdjson::dom;

// Reads one JSON object from standard input, turns it into a trade with buildTrade and writes the
// result as JSON. The fields are first collected into locals, since they may come in any order,
// and only "input" has to be there. A field of the wrong kind ends the run with a Failure that
// names it, while an unknown key only draws a warning. The command is set up in
// addBuildTradeCommand, whose callback stores the run in session.action instead of running it
// during parsing.
int runBuildTrade(const Session& session)
{
    // The parser owns the memory that request and its values point into, so it has to stay alive
    // until the loop below is done.
    dom::parser parser;
    const dom::object request = parseObject(parser, readInput("-"), "the build-trade request");

    TradeInput input;
    bool hasInput = false;
    std::optional<Plan> plan;
    std::vector<TradePtr> preceding;
    std::vector<InstrumentAssumption> assumptions;
    std::optional<Instant> now;
    std::vector<std::string> ignored;

    for (dom::key_value_pair field : request) {
        const std::string_view key = field.key;
        if (key == "input") {
            dom::object object;
            // get() returns an error code, so a true condition means the value was not an object.
            if (field.value.get_object().get(object)) {
                throw Failure("\"input\" must be an object of trade fields");
            }
            warnIgnoredKeys(readTradeInput(object, input), "\"input\"");
            hasInput = true;
        } else if (key == "plan") {
            if (!field.value.is_null()) {
                // A plan that is present but cannot be decoded is refused rather than dropped,
                // because building without it would quietly give a trade judged as having no plan.
                // Null skips this branch and leaves plan empty.
                plan = field.value.is_object() ? decodePlan(rawJson(field.value)) : std::nullopt;
                if (!plan) {
                    throw Failure("\"plan\" must be a trading plan or null");
                }
            }
        } else if (key == "preceding") {
            preceding = tradesOf(field.value, "\"preceding\"");
        } else if (key == "assumptions") {
            assumptions = assumptionsOf(field.value, "\"assumptions\"");
        } else if (key == "now") {
            std::string_view text;
            // The order matters: parseIso runs only once text holds a string. The assignment
            // inside the condition keeps the parsed time, so a good value needs no further step.
            if (field.value.get_string().get(text) || !(now = parseIso(text))) {
                throw Failure("\"now\" must be an ISO date-time such as 2026-03-10T14:30:00.000Z");
            }
        } else {
            ignored.emplace_back(key);
        }
    }
    warnIgnoredKeys(ignored, "the build-trade request");
    // This can only be tested after the loop, as "input" may be the last key. An empty object
    // passes, since hasInput records that the key was there and not what it held.
    if (!hasInput) {
        throw Failure("the build-trade request needs \"input\", an object of trade fields");
    }

    // A missing plan is passed as a null pointer. The request's own time wins over session.now().
    const Trade trade =
        buildTrade(input, plan ? &*plan : nullptr, preceding, assumptions, now ? *now : session.now());
    writeOut(encodeTrade(trade, session.compact ? JsonStyle::Compact : JsonStyle::Indented) + "\n");
    return 0;
}

} // namespace

void addBuildTradeCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("build-trade", "Build a trade record as the journal stores it");
    sub->footer(
        "Reads one JSON object on standard input:\n"
        "  {\"input\": {trade fields}, \"plan\": plan or null, \"preceding\": [trades],\n"
        "   \"assumptions\": [instrument assumptions], \"now\": \"ISO time\"}\n"
        "Only \"input\" is needed. Its fields are those of a trade (symbol, instrumentProfile, "
        "positionMode, direction, entryPrice, stopLoss, takeProfit, exitPrice, positionInput, "
        "accountSize, riskPercent, leverage, fees, openedAt, closedAt, setup, session, ...); numbers may "
        "be numeric text. Without a plan the trade fails the \"Trading Plan\" check. \"preceding\" "
        "feeds the loss streak. \"now\" (else --now, else the clock) stamps every time of the build.\n"
        "Writes the built trade, fields in stored order.\n\n"
        "Example:\n"
        "  echo '{\"input\":{\"symbol\":\"NQ\",\"entryPrice\":18000,\"stopLoss\":17990,"
        "\"positionInput\":1}}' | quellmark-cli build-trade");
    addNowOption(*sub, session);
    addCompactOption(*sub, session);
    sub->callback([&session] { session.action = [&session] { return runBuildTrade(session); }; });
}

} // namespace qm::cli
