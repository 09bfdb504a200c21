// Subcommands that read a journal: status, stats, check, export-csv and backup.
//
// The fixture journal: account "Main" (personal, 10,000, daily limit 2 %, a 15-minute cooldown
// after a loss, at most 2 trades per session) with a loss of 160 closed 2026-03-10 15:00Z, a win
// of 300 closed 2026-03-09 03:00Z and a trade opened 2026-03-10 16:00Z and still open; account
// "Apex 50K" (prop challenge, 50,000, daily limit 500, total limit 1,000) with losses of 600 on
// 2026-03-05 and 450 on 2026-03-06.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qm::clitest {
namespace {

using simdjson::dom::array;
using simdjson::dom::element;

// The same journal as a bare file, as the data folder's journal.json and as a full backup.
const std::vector<std::string> kJournalForms = {"journal_bare.json", "journal_envelope.json",
                                                "full_backup.json"};

// The parameter is the name of a fixture file. The tests below run once for each entry of
// kJournalForms and expect the same figures from each, so a form that loses a trade or picks
// another part of the file fails here. A new form of the journal only has to be added to that
// list.
class EveryJournalForm : public ::testing::TestWithParam<std::string>
{
};

TEST_P(EveryJournalForm, CheckCountsTradesAndAccounts)
{
    CliRunner cli;
    const RunResult r = cli.run({"check", fixture(GetParam())});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ok: 5 trades, 2 accounts\n");
}

TEST_P(EveryJournalForm, CheckReadsFilesEndingAtAndJustBeforeAPageBoundary)
{
    // A file is read in place with zeros after its end; its last bytes must still parse whatever
    // its size, including a whole number of memory pages.
    CliRunner cli;
    const std::string text = readFile(fixture(GetParam()));
    for (const std::size_t page : {std::size_t{4096}, std::size_t{16384}}) {
        // Adding 1 after the division leaves room for padding even when the text fills whole
        // pages. A text of 5,000 bytes with 4,096-byte pages gives 2 pages, so the sizes tried are
        // 8,192, ending on the boundary, and 8,182, ending 10 bytes before it.
        const std::size_t pages = text.size() / page + 1;
        for (const std::size_t size : {pages * page, pages * page - 10}) {
            const std::filesystem::path file = cli.scratch() / ("padded-" + std::to_string(size) + ".json");
            // Trailing spaces and a line feed are legal JSON whitespace, so the content stays the
            // same while the length becomes exactly size: 5,000 bytes of text, 3,191 spaces and 1
            // line feed make 8,192. The count is unsigned, so the fixture's own length has to be
            // at least 11 bytes below the boundary.
            writeFile(file, text + std::string(size - text.size() - 1, ' ') + "\n");
            const RunResult r = cli.run({"check", file.string()});
            EXPECT_EQ(r.exitCode, 0) << size << r.err;
            EXPECT_EQ(r.out, "ok: 5 trades, 2 accounts\n") << size;
        }
    }
}

// No --account is given, so the journal's own choice of account is read as well and has to survive
// in each form. The balance is 10,000 - 160 + 300 = 10,140; the trade still open adds nothing.
TEST_P(EveryJournalForm, StatusReadsTheSameAccount)
{
    CliRunner cli;
    const RunResult r =
        cli.run({"status", "--journal", fixture(GetParam()), "--now", "2026-03-10T18:00:00Z"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // simdjson's DOM elements point into memory that the parser owns, so the parser is declared in
    // the test and must outlive doc.
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_EQ(std::string_view(doc["accountId"]), "acct_main");
    EXPECT_EQ(double(doc["status"]["currentBalance"]), 10140);
    EXPECT_EQ(std::string_view(doc["status"]["safeToTrade"]), "Caution");
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryJournalForm, ::testing::ValuesIn(kJournalForms), [](const auto& info) {
    // GoogleTest names should hold letters and digits, so the extension and the underscores go:
    // journal_bare.json becomes journalbare. Two forms must not end up with the same name, since
    // duplicates are rejected.
    std::string name = info.param.substr(0, info.param.find('.'));
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name;
});

TEST(Status, WritesTheDayAndTheVerdict)
{
    CliRunner cli;
    const RunResult r =
        cli.run({"status", "--journal", fixture("journal_bare.json"), "--now", "2026-03-10T18:00:00Z"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    const element status = doc["status"];
    // The trading day turns at 17:00 New York time, 21:00Z on these dates. At 18:00Z on the 10th
    // the day has run since 21:00Z on the 9th, so it holds the loss of 160 and not the win of 300
    // from 03:00Z on the 9th.
    EXPECT_EQ(double(status["todayPnl"]), -160);
    // The daily limit is 2 % of the account's 10,000, so 200 - 160 = 40 is left. Taken from the
    // current balance of 10,140 it would be 42.80.
    EXPECT_EQ(double(status["dailyLossRemaining"]), 40);
    EXPECT_EQ(int64_t(status["closedTrades"]), 2);
    EXPECT_TRUE(status["maxLossFloor"].is_null());
    // The key names the date on which the trading day began, so it says the 9th while the clock
    // says the 10th; the next reset is that day's end, 24 hours after its start.
    EXPECT_EQ(std::string_view(doc["tradingDayKey"]), "NY_5PM_2026-03-09");
    EXPECT_EQ(std::string_view(doc["nextReset"]), "2026-03-10T21:00:00.000Z");
    EXPECT_EQ(std::string_view(doc["guard"]["status"]), "clear");
    EXPECT_TRUE(doc["guard"]["reviewTrigger"].is_null());
    EXPECT_EQ(simdjson::dom::array(doc["propEvents"]).size(), 0U);
}

TEST(Status, GuardReportsARunningCooldown)
{
    CliRunner cli;
    const RunResult r =
        cli.run({"status", "--journal", fixture("journal_bare.json"), "--now", "2026-03-10T15:05:00Z"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element guard = parseJson(parser, r.out)["guard"];
    EXPECT_EQ(std::string_view(guard["status"]), "warn");
    const element reason = *simdjson::dom::array(guard["reasons"]).begin();
    EXPECT_EQ(std::string_view(reason["rule"]), "cooldownAfterLoss");
    EXPECT_EQ(std::string_view(reason["cooldownEndsAt"]), "2026-03-10T15:15:00.000Z");
}

TEST(Status, SessionCapFiresOnlyForTheSessionGiven)
{
    // Main caps trades per session at 2 (block); it has two NEW_YORK_AM trades on 2026-03-10.
    CliRunner cli;
    const std::vector<std::string> base{
        "status", "--journal", fixture("journal_bare.json"), "--now", "2026-03-10T18:00:00Z", "--session"};
    simdjson::dom::parser parser;
    auto withSession = base;
    withSession.push_back("NEW_YORK_AM");
    const RunResult capped = cli.run(withSession);
    ASSERT_EQ(capped.exitCode, 0) << capped.err;
    const element guard = parseJson(parser, capped.out)["guard"];
    // Only one of Main's two trades of that day is closed, so the cap has to count the open one
    // too to reach 2.
    EXPECT_EQ(std::string_view(guard["status"]), "block");
    EXPECT_EQ(std::string_view((*array(guard["reasons"]).begin())["rule"]), "sessionMaxTrades");

    auto otherSession = base;
    otherSession.push_back("LONDON");
    const RunResult other = cli.run(otherSession);
    ASSERT_EQ(other.exitCode, 0) << other.err;
    // Parsing again with the same parser replaces the first document, so guard must not be read
    // after this point.
    EXPECT_EQ(std::string_view(parseJson(parser, other.out)["guard"]["status"]), "clear");
}

// The loss of 600 on the 5th passes the daily limit of 500 but leaves 49,400, above the floor of
// 50,000 - 1,000 = 49,000. The loss of 450 on the 6th is within the daily limit but leaves 48,950,
// below the floor. Each day therefore gives one event of a different type.
TEST(Status, PropAccountHasItsRuleEventsNewestFirst)
{
    CliRunner cli;
    const RunResult r = cli.run({"status", "--journal", fixture("journal_bare.json"), "--account",
                                 "acct_prop", "--now", "2026-03-10T18:00:00Z"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_EQ(double(doc["status"]["maxLossFloor"]), 49000);
    std::vector<std::pair<std::string, std::string>> events;
    for (element e : simdjson::dom::array(doc["propEvents"])) {
        events.emplace_back(std::string_view(e["type"]), std::string_view(e["date"]));
    }
    const std::vector<std::pair<std::string, std::string>> expected{{"maxLoss", "2026-03-06"},
                                                                    {"dailyLoss", "2026-03-05"}};
    EXPECT_EQ(events, expected);
    const element daily = *(++simdjson::dom::array(doc["propEvents"]).begin());
    EXPECT_EQ(std::string_view(daily["detail"]), "Day P&L -$600.00 vs entered limit -$500.00");
}

struct VerdictCase {
    const char* name;
    std::vector<std::string> extra;
    int exitCode;
};

class VerdictExitCode : public ::testing::TestWithParam<VerdictCase>
{
};

// --exit-code lets a script act on the verdict without reading the JSON: 0 for safe, 3 for
// caution, 4 for stop. The codes stay clear of 1, which the failing runs in these tests return,
// and the JSON is still written.
TEST_P(VerdictExitCode, FollowsSafeCautionStop)
{
    CliRunner cli;
    std::vector<std::string> args{"status", "--exit-code", "--journal", fixture("journal_bare.json")};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    const RunResult r = cli.run(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_FALSE(r.out.empty());
}

// The next day is safe because 18:00Z on the 11th belongs to the trading day that began at 21:00Z
// on the 10th, after the loss. The prop account stops because its 48,950 is below the floor of
// 49,000, though it lost nothing that day.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, VerdictExitCode,
    ::testing::Values(
        VerdictCase{"SafeNextDay", {"--now", "2026-03-11T18:00:00Z"}, 0},
        VerdictCase{"CautionAfterTodaysLoss", {"--now", "2026-03-10T18:00:00Z"}, 3},
        VerdictCase{"StopBelowTheFloor", {"--account", "acct_prop", "--now", "2026-03-10T18:00:00Z"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Status, UnknownAccountIsAnError)
{
    CliRunner cli;
    const RunResult r =
        cli.run({"status", "--journal", fixture("journal_bare.json"), "--account", "acct_none"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("acct_none"), std::string::npos);
}

struct StatsCase {
    const char* name;
    std::vector<std::string> args;
    int trades;
    double netPnl;
    double maxDrawdown;
    int longestLossStreak;
    const char* worstDay;
    const char* profitFactorText;
};

class StatsTest : public ::testing::TestWithParam<StatsCase>
{
};

TEST_P(StatsTest, SummarisesTheClosedTradesInScope)
{
    const StatsCase& c = GetParam();
    CliRunner cli;
    std::vector<std::string> args{"stats", "--journal", fixture("journal_bare.json")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = cli.run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    EXPECT_EQ(int64_t(doc["trades"]), c.trades);
    EXPECT_EQ(double(doc["netPnl"]), c.netPnl);
    EXPECT_EQ(double(doc["maxDrawdown"]), c.maxDrawdown);
    EXPECT_EQ(int64_t(doc["longestLossStreak"]), c.longestLossStreak);
    EXPECT_EQ(std::string_view(doc["profitFactorText"]), c.profitFactorText);
    if (c.worstDay == nullptr) {
        EXPECT_TRUE(doc["worstDay"].is_null());
    } else {
        EXPECT_EQ(std::string_view(doc["worstDay"]["day"]), c.worstDay);
    }
}

// The running total starts at 0. For Main it goes 300, 140: drawdown 160, profit factor 300 / 160
// = 1.875, written 1.88. For both accounts it goes -600, -1,050, -750, -910: drawdown 1,050, two
// losses in a row, and 300 / 1,210 written 0.25. --from and --to both count as included days. --tz
// moves the filter only: the win found under the 8th in Los Angeles keeps 2026-03-09 as its worst
// day.
INSTANTIATE_TEST_SUITE_P(
    Scopes, StatsTest,
    ::testing::Values(
        StatsCase{"ActiveAccount", {}, 2, 140, 160, 1, "2026-03-10", "1.88"},
        StatsCase{"AllAccounts", {"--scope", "all"}, 4, -910, 1050, 2, "2026-03-05", "0.25"},
        // Only the win of 300: infinite profit factor, written null with its text.
        StatsCase{
            "OneUtcDay", {"--from", "2026-03-09", "--to", "2026-03-09"}, 1, 300, 0, 0, "2026-03-09", "∞"},
        // 03:00Z on the 9th is the evening of the 8th in Los Angeles.
        StatsCase{"LocalDayOfAnotherZone",
                  {"--from", "2026-03-09", "--to", "2026-03-09", "--tz", "America/Los_Angeles"},
                  0,
                  0,
                  0,
                  0,
                  nullptr,
                  "N/A"},
        StatsCase{"PreviousLocalDay",
                  {"--from", "2026-03-08", "--to", "2026-03-08", "--tz", "America/Los_Angeles"},
                  1,
                  300,
                  0,
                  0,
                  "2026-03-09",
                  "∞"}),
    [](const auto& info) { return std::string(info.param.name); });

// JSON has no number for infinity, so a division by losses of 0 must arrive as null. StatsTest
// looks only at profitFactorText and would not notice a wrong number here.
TEST(Stats, InfiniteProfitFactorIsNull)
{
    CliRunner cli;
    const RunResult r = cli.run(
        {"stats", "--journal", fixture("journal_bare.json"), "--from", "2026-03-09", "--to", "2026-03-09"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    EXPECT_TRUE(parseJson(parser, r.out)["profitFactor"].is_null());
}

struct UnusableJournal {
    const char* name;
    std::string path;
    const char* reason;
};

class UnusableJournalTest : public ::testing::TestWithParam<UnusableJournal>
{
};

TEST_P(UnusableJournalTest, EveryReaderExitsWithTheReason)
{
    CliRunner cli;
    for (const char* command : {"check", "status", "stats", "export-csv"}) {
        const RunResult r = cli.run({command, "--journal", GetParam().path});
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_TRUE(r.out.empty()) << command;
        EXPECT_NE(r.err.find(GetParam().reason), std::string::npos) << command << ": " << r.err;
        // Exactly one line feed means one line of error text; a second message piled on the first
        // would fail.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableJournalTest,
    ::testing::Values(UnusableJournal{"Missing", fixture("no_such_file.json"), "cannot read"},
                      UnusableJournal{"Folder", fixture(""), "is a folder"},
                      UnusableJournal{"BadJson", fixture("broken.json"), "is not valid JSON"},
                      UnusableJournal{"OldVersion", fixture("old_version.json"),
                                      "is not a Quellmark journal"}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that are JSON only in part, or journals in an unexpected place, get the application's
// verdict whichever way they are read.
TEST(JournalFile, OddShapesGetTheApplicationsVerdict)
{
    CliRunner cli;
    const std::string envelope = readFile(fixture("journal_envelope.json"));
    const std::string bare = readFile(fixture("journal_bare.json"));
    struct Case {
        const char* name;
        std::string text;
        int exitCode;
        const char* output;
    };
    // The second case swaps the four characters of a quoted [] for an unfinished true, so the
    // journal itself stays whole and only a value beside it is broken. In the third the outer
    // trades list is empty, so a count of 5 proves that the inner journal was read. The array is
    // valid JSON, hence the other message.
    const std::vector<Case> cases{
        {"text after the envelope", envelope + "]", 1, "is not valid JSON"},
        {"broken value beside the journal", std::string(envelope).replace(envelope.find("\"[]\""), 4, "tru"),
         1, "is not valid JSON"},
        // A root "journal" object makes the file an envelope, even one that begins like a journal.
        {"journal inside a journal",
         "{\"version\": 3, \"trades\": [], \"plans\": [{}], \"journal\": " + bare + "}", 0,
         "ok: 5 trades, 2 accounts"},
        {"array", "[" + bare + "]", 1, "is not a Quellmark journal"},
    };
    for (const Case& c : cases) {
        const auto path = cli.scratch() / "odd.json";
        writeFile(path, c.text);
        const RunResult r = cli.run({"check", path.string()});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_NE((r.out + r.err).find(c.output), std::string::npos) << c.name << ": " << r.out << r.err;
    }
}

TEST(DataFolder, IsTheDefaultJournal)
{
    CliRunner cli;
    const RunResult none = cli.run({"check"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("journal.json"), std::string::npos) << none.err;

    writeFile(cli.dataFolder() / "journal.json", readFile(fixture("journal_envelope.json")));
    const RunResult found = cli.run({"check"});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_EQ(found.out, "ok: 5 trades, 2 accounts\n");
}

TEST(ExportCsv, WritesEveryTradeOfEveryAccount)
{
    CliRunner cli;
    const RunResult r = cli.run({"export-csv", "--journal", fixture("journal_envelope.json")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("openedAt,closedAt,symbol,direction,", 0), 0U);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 5); // header and five trades, no final line feed
    EXPECT_NE(r.out.find("\"trade_t5\""), std::string::npos);
    EXPECT_NE(r.out.find("\"acct_prop\",\"Apex 50K\""), std::string::npos);
}

TEST(Backup, WritesAFullBackupWithTheDataFolderImages)
{
    CliRunner cli;
    const auto folder = cli.dataFolder();
    writeFile(folder / "journal.json", readFile(fixture("journal_envelope.json")));
    std::filesystem::create_directories(folder / "screenshots");
    // These 8 bytes are the PNG signature. In base64 they give 12 characters with one = of
    // padding, the iVBORw0KGgo= expected below, so the check covers the image's bytes and not just
    // its name.
    writeFile(folder / "screenshots" / "trade_t1.png", "\x89PNG\r\n\x1a\n");
    const auto outDir = cli.scratch() / "out";
    std::filesystem::create_directories(outDir);

    const RunResult r = cli.run({"backup", outDir.string(), "--now", "2026-03-10T22:00:00Z"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("1 of 1 screenshots embedded"), std::string::npos) << r.out;
    const auto file = outDir / "quellmark-backup-2026-03-10-22-00-00.json";
    ASSERT_TRUE(std::filesystem::exists(file)) << r.out;

    simdjson::dom::parser parser;
    const element doc = parseJson(parser, readFile(file));
    EXPECT_EQ(std::string_view(doc["app"]), "Quellmark");
    EXPECT_EQ(std::string_view(doc["createdAt"]), "2026-01-01T00:00:00.000Z"); // the journal file's own
    EXPECT_EQ(std::string_view(doc["localPrefs"]["quellmark_trades_filters_v1"]), "[]");
    EXPECT_EQ(std::string_view(doc["screenshots"]["trade_t1.png"]), "data:image/png;base64,iVBORw0KGgo=");
    EXPECT_EQ(int64_t(doc["exportMeta"]["tradeCount"]), 5);

    const RunResult check = cli.run({"check", file.string()});
    EXPECT_EQ(check.out, "ok: 5 trades, 2 accounts\n");
}

TEST(Backup, NeverWritesOverTheLiveJournalOrItsSource)
{
    CliRunner cli;
    const auto live = cli.dataFolder() / "journal.json";
    const std::string original = readFile(fixture("journal_envelope.json"));
    writeFile(live, original);

    // Without --journal the source is the data folder's journal.json, so here the target is both
    // the live journal and the source.
    const RunResult overLive = cli.run({"backup", live.string()});
    EXPECT_EQ(overLive.exitCode, 1);
    EXPECT_NE(overLive.err.find("refusing"), std::string::npos) << overLive.err;

    const auto copy = cli.scratch() / "copy.json";
    writeFile(copy, original);
    // This source is not the live journal, so the refusal has to come from the target being the
    // very file that --journal names.
    const RunResult overSource = cli.run({"backup", "--journal", copy.string(), copy.string()});
    EXPECT_EQ(overSource.exitCode, 1);

    // Unchanged contents show that the refusal came before anything was written to either file.
    EXPECT_EQ(readFile(live), original);
    EXPECT_EQ(readFile(copy), original);
}

} // namespace
} // namespace qm::clitest
