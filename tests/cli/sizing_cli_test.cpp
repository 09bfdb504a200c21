// calc, size and build-trade: JSON or flags in, the engine's figures out.

#include "cli_runner.h"

#include <gtest/gtest.h>

namespace qm::clitest {
namespace {

using simdjson::dom::element;

// Feeds calc and build-trade JSON on standard input and size its figures as flags, then compares
// the answers with numbers worked out by hand. Two tables drive the parameterized tests: one of
// inputs with their expected figures, one of inputs that must be refused. The rest are single
// tests for exact output text, defaults taken from a journal, and the stored trade record. Bad
// JSON input exits with 1, wrong flags with 2.
struct CalcCase {
    const char* name;
    const char* input;
    double units;
    double plannedRisk;
    double plannedRR;
    double suggested;
    const char* source;
    const char* label;
};

class CalcTest : public ::testing::TestWithParam<CalcCase>
{
};

TEST_P(CalcTest, GivesTheCalculatorFigures)
{
    const CalcCase& c = GetParam();
    CliRunner cli;
    const RunResult r = cli.run({"calc"}, c.input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    // The figures are compared exactly, without a tolerance, so a new case needs results that come
    // out as the very double written in the table.
    EXPECT_EQ(double(doc["units"]), c.units);
    EXPECT_EQ(double(doc["plannedRisk"]), c.plannedRisk);
    EXPECT_EQ(double(doc["plannedRR"]), c.plannedRR);
    EXPECT_EQ(double(doc["suggestedPositionInput"]), c.suggested);
    EXPECT_EQ(std::string_view(doc["assumption"]["source"]), c.source);
    EXPECT_EQ(std::string_view(doc["assumption"]["label"]), c.label);
}

// NqShort: 2 contracts at 20 per point are 40 units, and a stop 10 points away risks 400. The
// target is 30 points away, so R:R is 3. The cap is 1% of 50,000, or 500; one contract risks 200,
// and 2.5 is cut down to 2. StockDefaultsToMoney: 5000 buys 50 shares at 100, each risking 2; the
// cap of 100 allows the same 50 shares, so 5000 is suggested. UserAssumption: 25 times 10 points
// is 250, and with no account size the suggestion is 0.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CalcTest,
    ::testing::Values(
        CalcCase{
            "NqShort",
            R"({"symbol":"NQ","profile":"FUTURES","mode":"CONTRACT","direction":"SHORT","entryPrice":18000,
                     "stopLoss":18010,"takeProfit":17970,"exitPrice":17995,"positionInput":2,"accountSize":50000,
                     "riskPercent":1})",
            40, 400, 3, 2, "built_in", "20 per point - built-in NQ assumption"},
        // Numeric text, lower case and blanks read as the numbers and values they spell.
        CalcCase{"NqShortAsText",
                 R"({"symbol":" nq ","profile":"futures","direction":"short","entryPrice":"18000",
                     "stopLoss":"18010","takeProfit":"17970","exitPrice":"17995","positionInput":"2",
                     "accountSize":"50000","riskPercent":"1"})",
                 40, 400, 3, 2, "built_in", "20 per point - built-in NQ assumption"},
        CalcCase{"NothingGiven", "{}", 0, 0, 0, 0, "fallback", "Using fallback x1 multiplier"},
        // Without a mode a stock is sized in money, as the form does when the type is chosen.
        CalcCase{"StockDefaultsToMoney",
                 R"({"symbol":"AAPL","profile":"STOCK","entryPrice":100,"stopLoss":98,"positionInput":5000,
                     "accountSize":10000,"riskPercent":1})",
                 50, 100, 0, 5000, "fixed", "Capital-based sizing - no contract multiplier applied"},
        CalcCase{"UserAssumption",
                 R"({"symbol":"NQ","entryPrice":18000,"stopLoss":17990,"positionInput":1,
                     "userAssumptions":[{"id":"assume_1","symbol":"nq","instrumentProfile":"FUTURES",
                     "multiplier":25,"multiplierLabel":"per tick","createdAt":"","updatedAt":"","archived":false}]})",
                 25, 250, 0, 0, "user", "25 per tick - user-entered NQ assumption"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalcOutput, NumbersAreWrittenAsTheJournalWritesThem)
{
    CliRunner cli;
    const RunResult r = cli.run({"calc", "--compact"},
                                R"({"symbol":"EURUSD","profile":"FOREX","mode":"LOT","direction":"LONG",
                                    "entryPrice":1.1,"stopLoss":1.095,"takeProfit":1.11,"exitPrice":1.105,
                                    "positionInput":1,"accountSize":10000,"riskPercent":1,"leverage":1})");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole line is compared, so key order and number format count too. One lot is 100,000
    // units: 110,000 notional, 11 times the 10,000 account. The stop 0.005 away risks 500, or 5%,
    // and the 100 cap gives 0.2 lots. Prices such as 1.095 have no exact binary form, so the plain
    // 500 also shows that no rounding noise gets into the output.
    EXPECT_EQ(r.out,
              R"({"units":100000,"notionalValue":110000,"marginRequired":110000,"effectiveLeverage":11,)"
              R"("plannedRisk":500,"plannedReward":1000,"plannedRR":2,"pnl":500,"rMultiple":1,"riskPct":5,)"
              R"("maxRiskDollars":100,"suggestedPositionInput":0.2,"assumption":{"multiplier":100000,)"
              R"("source":"built_in","label":"100,000 units per lot - standard lot convention"}})"
              "\n");
}

TEST(CalcOutput, AbsentResultsAreNull)
{
    CliRunner cli;
    // No exit price means no pnl, no stop means no R multiple, and no account size means no risk
    // percentage. These three are null rather than 0, unlike plannedRR, which the table above
    // expects as 0 when there is no target.
    const RunResult r = cli.run({"calc"}, R"({"entryPrice":100,"positionInput":1})");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_TRUE(doc["pnl"].is_null());
    EXPECT_TRUE(doc["rMultiple"].is_null());
    EXPECT_TRUE(doc["riskPct"].is_null());
}

struct BadInput {
    const char* name;
    const char* command;
    const char* input;
};

class RefusedInputTest : public ::testing::TestWithParam<BadInput>
{
};

TEST_P(RefusedInputTest, ExitsWithOneLineOnStandardError)
{
    CliRunner cli;
    const RunResult r = cli.run({GetParam().command}, GetParam().input);
    EXPECT_EQ(r.exitCode, 1);
    // A refused request leaves standard output empty, so a program reading it never gets half an
    // answer.
    EXPECT_TRUE(r.out.empty());
    // Must come before the next check: on an empty string size() - 1 wraps round to npos, which is
    // also what find() returns, and the comparison would pass.
    ASSERT_FALSE(r.err.empty());
    // The first line break is the last character, so the message is exactly one line and is
    // terminated.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// Only the first input fails to parse; the others are valid JSON of the wrong shape. In
// BuildWithoutInput the null plan is not the reason for the refusal, since build-trade accepts
// one; the absent input is.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RefusedInputTest,
    ::testing::Values(BadInput{"CalcNotJson", "calc", "entryPrice=100"},
                      BadInput{"CalcNotAnObject", "calc", "[1,2]"},
                      BadInput{"CalcBadAssumptions", "calc", R"({"userAssumptions":"NQ"})"},
                      BadInput{"BuildWithoutInput", "build-trade", R"({"plan":null})"},
                      BadInput{"BuildPlanNotAPlan", "build-trade", R"({"input":{},"plan":"main"})"},
                      BadInput{"BuildBadNow", "build-trade", R"({"input":{},"now":"yesterday"})"},
                      BadInput{"BuildPrecedingNotTrades", "build-trade", R"({"input":{},"preceding":[1]})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Size, AnswersInWords)
{
    CliRunner cli;
    const RunResult r = cli.run({"size", "--symbol", "NQ", "--entry", "18000", "--stop", "17990", "--target",
                                 "18030", "--account", "50000", "--risk", "1", "--no-journal"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // One contract risks 10 points at 20, or 200, so the 500 cap allows 2. Those risk 400, which
    // is 0.80% of the account, and 30 points against 10 give 3.00.
    EXPECT_EQ(r.out, "Suggested size:  2 Contracts\n"
                     "Planned risk:    $400.00 (0.80% of $50,000.00)\n"
                     "Risk cap:        $500.00 (1% of $50,000.00)\n"
                     "R:R:             3.00\n"
                     "Multiplier:      20 per point - built-in NQ assumption\n");
}

TEST(Size, JsonIsTheCalcObjectAtTheSuggestedSize)
{
    CliRunner cli;
    const RunResult r =
        cli.run({"size", "--symbol", "EURUSD", "--profile", "forex", "--entry", "1.1", "--stop", "1.095",
                 "--account", "10000", "--risk", "1", "--json", "--no-journal"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    // The cap is 100 and one lot risks 0.005 times 100,000, or 500, hence 0.2 lots. That is 20,000
    // units, which use up the cap exactly.
    EXPECT_EQ(double(doc["suggestedPositionInput"]), 0.2); // lots: the profile's own unit
    EXPECT_EQ(double(doc["units"]), 20000);
    EXPECT_EQ(double(doc["plannedRisk"]), 100);
}

TEST(Size, TakesBalanceRiskAndAssumptionsFromTheJournal)
{
    CliRunner cli;
    // With neither --journal nor --no-journal, size reads journal.json from the data folder. The
    // run below also leaves out --account and --risk, so both have to come from this file.
    writeFile(cli.dataFolder() / "journal.json", readFile(fixture("journal_envelope.json")));
    const RunResult r = cli.run({"size", "--symbol", "NQ", "--entry", "18000", "--stop", "17990"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Balance 10,000 - 160 + 300; the plan risks 1 %; the archived NQ assumption is not used.
    EXPECT_NE(r.out.find("Risk cap:        $101.40 (1% of $10,140.00)\n"), std::string::npos) << r.out;
    // One contract risks 10 points at 20, or 200, against a cap of 101.40. The size is cut to 0,
    // not raised to 1, and the last check wants the reason given as well.
    EXPECT_NE(r.out.find("Suggested size:  0 Contracts\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("20 per point - built-in NQ assumption"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("already risks more than the cap"), std::string::npos) << r.out;
}

TEST(Size, WrongFlagsAreUsageErrors)
{
    CliRunner cli;
    // In turn: no entry price, an unknown profile, and a price that is not a number.
    EXPECT_EQ(cli.run({"size", "--symbol", "NQ", "--stop", "17990"}).exitCode, 2);
    EXPECT_EQ(cli.run({"size", "--entry", "1", "--stop", "2", "--profile", "BONDS"}).exitCode, 2);
    EXPECT_EQ(cli.run({"size", "--entry", "abc", "--stop", "2"}).exitCode, 2);
}

// Pasted unquoted into the request below as its plan value, so it must stay a complete JSON
// object. Its limits are set so that the trade there keeps them.
constexpr const char* kPlan =
    R"({"id":"plan_main","name":"Plan","maxRiskPerTradePct":1,"maxDailyLossPct":3,"maxTradesPerDay":3,
        "maxConsecutiveLosses":2,"minRiskRewardRatio":2,"allowedSessions":["NEW_YORK_AM"],
        "allowedSetups":["Breakout Retest"],"newsTradingAllowed":false,"isActive":true,
        "createdAt":"2026-01-01T00:00:00.000Z","updatedAt":"2026-01-01T00:00:00.000Z"})";

TEST(BuildTrade, BuildsTheStoredRecord)
{
    CliRunner cli;
    // Mixes numbers with numeric text and gives the symbol in lower case; the record must come out
    // the same as from clean input.
    const std::string request =
        std::string(R"({"input":{"symbol":"nq","direction":"LONG","entryPrice":18000,"stopLoss":"17990",
                     "takeProfit":18030,"exitPrice":18015,"positionInput":"2","accountSize":50000,
                     "openedAt":"2026-03-10T14:30:00.000Z","closedAt":"2026-03-10T15:00:00.000Z",
                     "session":"NEW_YORK_AM","setup":"Breakout Retest"},
                     "plan":)") +
        kPlan + R"(,"now":"2026-03-10T15:01:00.000Z"})";
    const RunResult r = cli.run({"build-trade"}, request);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element trade = parseJson(parser, r.out);
    EXPECT_EQ(std::string_view(trade["symbol"]), "NQ");
    // 2 contracts at 20 per point are 40 units: 10 points to the stop make 400, 15 points to the
    // exit make 600, and 600 / 400 is 1.5.
    EXPECT_EQ(double(trade["plannedRisk"]), 400);
    EXPECT_EQ(double(trade["pnl"]), 600);
    EXPECT_EQ(double(trade["rMultiple"]), 1.5);
    EXPECT_EQ(double(trade["contractMultiplierUsed"]), 20);
    EXPECT_EQ(std::string_view(trade["tradingPlanId"]), "plan_main");
    // The creation time is the request's own "now", a minute after the close, not the machine's
    // clock.
    EXPECT_EQ(std::string_view(trade["createdAt"]), "2026-03-10T15:01:00.000Z");
    // The risk of 400 is 0.8% of the account, below the plan's 1%, and R:R is 3 against a minimum
    // of 2. Session and setup are both on the allowed lists.
    EXPECT_TRUE(bool(trade["followedPlan"]));
    // Only the prefix is fixed; the test leaves the rest of the id open.
    EXPECT_EQ(std::string_view(trade["id"]).substr(0, 6), "trade_");

    // Stored order: identity first, then instrument and direction.
    std::vector<std::string_view> keys;
    // Fields come in the order in which they were written. The keys are views into the parser's
    // document, so the parser has to outlive them.
    for (auto field : simdjson::dom::object(trade)) {
        keys.push_back(field.key);
    }
    ASSERT_GE(keys.size(), 4U);
    EXPECT_EQ(keys[0], "id");
    EXPECT_EQ(keys[1], "tradingPlanId");
    EXPECT_EQ(keys[2], "symbol");
    EXPECT_EQ(keys[3], "instrumentProfile");
}

TEST(BuildTrade, WithoutAPlanFailsTheTradingPlanCheck)
{
    CliRunner cli;
    const RunResult r = cli.run({"build-trade", "--now", "2026-03-10T15:00:00Z"},
                                R"({"input":{"symbol":"ES","entryPrice":5000},"plan":null})");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element trade = parseJson(parser, r.out);
    const simdjson::dom::array checks = trade["ruleChecks"];
    // Without a plan there are no limits to test, so the failed plan check stands alone.
    ASSERT_EQ(checks.size(), 1U);
    EXPECT_EQ(std::string_view((*checks.begin())["ruleName"]), "Trading Plan");
    EXPECT_FALSE(bool((*checks.begin())["passed"]));
    // Here the time comes from --now instead of the request, and it is stored with milliseconds
    // although it was given without.
    EXPECT_EQ(std::string_view(trade["updatedAt"]), "2026-03-10T15:00:00.000Z");
}

} // namespace
} // namespace qm::clitest
