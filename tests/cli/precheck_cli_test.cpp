// precheck: a planned trade judged by the Log Trade form's gate against the fixture journal
// (account "Main", 10,000 with a 2 % daily limit and a loss of 160 today, so its status is
// Caution; plan 1 % a trade and 2R; a 15-minute warning cooldown after a loss and at most two
// trades a session, blocking).

#include "cli_runner.h"

#include <gtest/gtest.h>

namespace qm::clitest {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;

// Three hours after the loss: the 15-minute cooldown is over, but the trading day runs until
// 21:00Z, so the loss still counts as today's.
const std::string kEvening = "2026-03-10T18:00:00Z";

std::vector<std::string> stockTrade(const std::string& size, const std::string& now = kEvening)
{
    return {"precheck", "--journal", fixture("journal_bare.json"),
            "--now",    now,         "--symbol",
            "abc",      "--profile", "STOCK",
            "--mode",   "UNIT",      "--entry",
            "10",       "--stop",    "9",
            "--target", "13",        "--size",
            size};
}

std::vector<std::string> with(std::vector<std::string> args, std::initializer_list<std::string> more)
{
    args.insert(args.end(), more);
    return args;
}

struct PrecheckCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* verdict;
    std::vector<std::string> steps;
    // The three last fields describe the final dialog of steps and are not compared when steps is
    // empty.
    const char* lastTitle;
    const char* lastKind;
    const char* lastTone;
};

class PrecheckTable : public ::testing::TestWithParam<PrecheckCase>
{
};

TEST_P(PrecheckTable, VerdictDialogsAndExitCode)
{
    const PrecheckCase& c = GetParam();
    CliRunner cli;
    const RunResult r = cli.run(c.args);
    // A refusal is a result and not an error, so its explanation is in the JSON on standard
    // output; both streams are printed on a mismatch.
    ASSERT_EQ(r.exitCode, c.exitCode) << r.err << r.out;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_EQ(std::string_view(doc["verdict"]), c.verdict);
    std::vector<std::string> steps;
    element last;
    for (element d : array(doc["dialogs"])) {
        steps.emplace_back(std::string_view(d["step"]));
        last = d;
    }
    EXPECT_EQ(steps, c.steps);
    // Without a dialog last was never assigned and refers to no document, so reading it must be
    // skipped.
    if (!steps.empty()) {
        EXPECT_EQ(std::string_view(last["title"]), c.lastTitle);
        EXPECT_EQ(std::string_view(last["kind"]), c.lastKind);
        EXPECT_EQ(std::string_view(last["tone"]), c.lastTone);
    }
}

// With --exit-code, asks gives 3 and refused gives 4. At 15:05Z the cooldown only warns, so the
// gate goes on to the rule flag and both steps are listed, while the session cap, the recovery cap
// and the fees each end the list with an alert. In recovery mode 0.5 % of 10,140 is 50.70, so 80
// is refused although it is within the plan's 1 %. The comma in 4,50 makes the fees unreadable.
INSTANTIATE_TEST_SUITE_P(
    Precheck, PrecheckTable,
    ::testing::Values(
        PrecheckCase{"Clear", with(stockTrade("50"), {"--exit-code"}), 0, "clear", {}, "", "", ""},
        PrecheckCase{"RiskAboveThePlanAsks",
                     with(stockTrade("150"), {"--exit-code"}),
                     3,
                     "asks",
                     {"ruleFlag"},
                     "Rule violation detected",
                     "confirm",
                     "warning"},
        PrecheckCase{"WithoutExitCodeAQuestionStillExitsWithZero",
                     stockTrade("150"),
                     0,
                     "asks",
                     {"ruleFlag"},
                     "Rule violation detected",
                     "confirm",
                     "warning"},
        PrecheckCase{"TheSessionCapBlocks",
                     with(stockTrade("50"), {"--session", "NEW_YORK_AM", "--exit-code"}),
                     4,
                     "refused",
                     {"behaviorGuard"},
                     "Behavior Guard active",
                     "alert",
                     "warning"},
        PrecheckCase{"TheCooldownWarnsAndTheRestGoesOn",
                     with(stockTrade("150", "2026-03-10T15:05:00Z"), {"--exit-code"}),
                     3,
                     "asks",
                     {"behaviorGuard", "ruleFlag"},
                     "Rule violation detected",
                     "confirm",
                     "warning"},
        PrecheckCase{"RecoveryModeCapsAtHalfAPercent",
                     with(stockTrade("80"), {"--recovery-mode", "--exit-code"}),
                     4,
                     "refused",
                     {"riskProtocol"},
                     "Risk Protocol active",
                     "alert",
                     "destructive"},
        PrecheckCase{"UnreadableFees",
                     with(stockTrade("50"), {"--fees", "4,50", "--exit-code"}),
                     4,
                     "refused",
                     {"fees"},
                     "Invalid fees",
                     "alert",
                     "warning"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Precheck, WritesEveryDialogsTextsAndTheTradesFigures)
{
    CliRunner cli;
    const RunResult r = cli.run(with(stockTrade("80"), {"--recovery-mode"}));
    // The trade is refused, yet the exit code is 0 because --exit-code was not asked for.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    const element dialog = array(doc["dialogs"]).at(0);
    // 80 / 10,140 = 0.789 %, written 0.79 %; on the starting 10,000 it would be 0.8 %, so the text
    // also pins the balance used.
    EXPECT_EQ(std::string_view(dialog["message"]), "This trade risks 0.79% of account. Current cap is 0.5%.");
    const element trade = doc["trade"];
    EXPECT_EQ(std::string_view(trade["symbol"]), "ABC");
    EXPECT_EQ(std::string_view(trade["instrumentProfile"]), "STOCK");
    EXPECT_EQ(double(trade["accountBalance"]), 10140);
    EXPECT_EQ(std::string_view(trade["safeToTrade"]), "Caution");
    EXPECT_EQ(double(trade["plannedRisk"]), 80);
    EXPECT_EQ(double(trade["effectiveMaxRiskPct"]), 0.5);
    EXPECT_FALSE(bool(trade["checks"]["withinProtocolCap"]));
}

TEST(Precheck, WithoutASizeTheSuggestedOneIsJudged)
{
    CliRunner cli;
    const RunResult r =
        cli.run({"precheck", "--journal", fixture("journal_bare.json"), "--now", kEvening, "--symbol", "ABC",
                 "--profile", "STOCK", "--mode", "UNIT", "--entry", "10", "--stop", "9", "--target", "13"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_EQ(std::string_view(doc["verdict"]), "clear");
    EXPECT_EQ(double(doc["trade"]["positionInput"]), double(doc["trade"]["suggestedPositionInput"]));
    // Equality alone would also hold if both sizes were 0, so the size has to be positive as well.
    EXPECT_GT(double(doc["trade"]["positionInput"]), 0);
}

TEST(Precheck, ReadsBuildTradesJsonOnStandardInput)
{
    CliRunner cli;
    const std::vector<std::string> args = {"precheck", "--journal", fixture("journal_bare.json"),
                                           "--now",    kEvening,    "--exit-code"};
    // The second argument of run is the command's standard input. Prices come both as a string and
    // as numbers and both must be accepted; args holds no trade of its own.
    const RunResult clear =
        cli.run(args, R"({"input": {"symbol": "abc", "instrumentProfile": "STOCK", "positionMode": "UNIT",
                          "entryPrice": "10", "stopLoss": 9, "takeProfit": 13, "positionInput": 50,
                          "notes": "Planned at the open."}, "now": "2020-01-01T00:00:00Z"})");
    EXPECT_EQ(clear.exitCode, 0) << clear.err;
    EXPECT_NE(clear.err.find("now"), std::string::npos); // told that the request's own time is ignored

    const RunResult noType = cli.run(
        args,
        R"({"input": {"symbol": "ABC", "entryPrice": 10, "stopLoss": 9, "takeProfit": 13, "positionInput": 50}})");
    // Leaving out the instrument type is judged as an incomplete trade, with a dialog and 4, and
    // not as a malformed request, which the next test expects to end with 1.
    ASSERT_EQ(noType.exitCode, 4) << noType.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, noType.out);
    const element dialog = array(doc["dialogs"]).at(0);
    EXPECT_EQ(std::string_view(dialog["step"]), "completeness");
    EXPECT_EQ(std::string_view(dialog["message"]),
              "Complete Trade Math before logging this trade.\n\nInstrument type is required.");

    // The session of the input feeds the per-session cap like --session does.
    const RunResult session =
        cli.run(args, R"({"input": {"symbol": "ABC", "instrumentProfile": "STOCK", "positionMode": "UNIT",
                            "entryPrice": 10, "stopLoss": 9, "takeProfit": 13, "positionInput": 50,
                            "session": "NEW_YORK_AM"}})");
    EXPECT_EQ(session.exitCode, 4) << session.err;
}

TEST(Precheck, WhatCannotBeJudged)
{
    CliRunner cli;
    const std::vector<std::string> base = {"precheck", "--journal", fixture("journal_bare.json"), "--now",
                                           kEvening};
    // 2 stands for a command that was given no trade, 1 for input that was given but cannot be
    // used.
    EXPECT_EQ(cli.run(base, "").exitCode, 2);               // no trade at all
    EXPECT_EQ(cli.run(base, "{\"symbol\": 1").exitCode, 1); // broken JSON
    EXPECT_EQ(cli.run(base, "{}").exitCode, 1);             // no "input"
    // A leverage above 200 is an input error with exit code 1, not a refused verdict, so no
    // --exit-code is needed to see it.
    const RunResult leverage = cli.run(with(stockTrade("50"), {"--leverage", "500"}));
    EXPECT_EQ(leverage.exitCode, 1);
    EXPECT_NE(leverage.err.find("Leverage: Value must be less than or equal to 200."), std::string::npos);
    // Without --exit-code a verdict would end with 0, so the 1 shows that the run stopped at the
    // missing journal.
    const RunResult noJournal = cli.run({"precheck", "--journal", (cli.scratch() / "none.json").string(),
                                         "--entry", "10", "--stop", "9", "--target", "13", "--symbol", "A"});
    EXPECT_EQ(noJournal.exitCode, 1);
}

} // namespace
} // namespace qm::clitest
