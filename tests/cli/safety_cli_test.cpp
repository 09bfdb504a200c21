// Hostile and broken input and output: junk records, invalid JSON and UTF-8, endless input, and
// report targets that are not regular files.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include <sys/stat.h>

namespace qm::clitest {
namespace {

using simdjson::dom::element;
namespace fs = std::filesystem;

// Runs the command-line program on damaged input and on awkward output targets, and checks its
// exit code and what it writes to standard output and standard error. Each test builds its own
// CliRunner, and the input files and the pipe go into its scratch folder, so the tests share
// nothing but the fixtures and this fixed clock. Success must still yield parseable output with
// the damage named, while a refusal must exit with 1 and say why.
constexpr const char* kNow = "2026-03-10T18:00:00Z";

// The fixture journal with a null after its last trade and before its first account.
std::string journalWithJunk()
{
    std::string text = readFile(fixture("journal_bare.json"));
    // The closing bracket is found by its two-space indent, so the deeper brackets of nested lists
    // do not match. The comma goes before this null and after the one below, which gives valid
    // JSON only while both lists have a record.
    const auto tradesEnd = text.find("\n  ]", text.find("\"trades\": ["));
    text.insert(tradesEnd, ",\n    null");
    // Searched only after the first insertion, so the position is right whichever list comes first
    // in the file.
    const auto accountsStart = text.find("\"accounts\": [") + std::string_view("\"accounts\": [").size();
    text.insert(accountsStart, "\n    null,");
    return text;
}

TEST(JunkRecords, OneNullHidesNoTradeAndCheckSaysWhatWasDropped)
{
    CliRunner cli;
    const fs::path file = cli.scratch() / "junk.json";
    writeFile(file, journalWithJunk());

    const RunResult status = cli.run(
        {"status", "--exit-code", "--journal", file.string(), "--account", "acct_prop", "--now", kNow});
    EXPECT_EQ(status.exitCode, 4) << status.out << status.err; // Stop, as without the nulls

    const RunResult check = cli.run({"check", file.string()});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(check.out.substr(0, check.out.find('\n')), "ok: 5 trades, 2 accounts");
    // The five real trades hold indexes 0 to 4, so the null added at the end is trades[5]; the one
    // put in front is accounts[0]. Indexes count the list as it stands in the file, junk included.
    EXPECT_NE(check.out.find("accounts[0] (null), trades[5] (null)"), std::string::npos) << check.out;

    const RunResult json = cli.run({"check", "--json", file.string()});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, json.out);
    EXPECT_EQ(int64_t(doc["trades"]), 5);
    EXPECT_EQ(simdjson::dom::array(doc["dropped"]).size(), 2u);
    // Dropped records are listed accounts first, so entry 1 is the trade.
    EXPECT_EQ(std::string_view(doc["dropped"].at(1)["list"]), "trades");
    EXPECT_EQ(int64_t(doc["dropped"].at(1)["index"]), 5);
}

TEST(BrokenInput, InvalidJsonNamesTheByteWhereItBreaks)
{
    CliRunner cli;
    const fs::path file = cli.scratch() / "broken.json";
    const std::string text = "{\"version\": 3, \"trades\": [}";
    writeFile(file, text);
    const RunResult r = cli.run({"check", file.string()});
    EXPECT_EQ(r.exitCode, 1);
    // The brace closes the object while the list is still open. It sits at byte 26, counted from
    // 0.
    EXPECT_NE(r.err.find("is not valid JSON (at byte " + std::to_string(text.find('}')) + ")"),
              std::string::npos)
        << r.err;
}

TEST(BrokenInput, ImportCheckWritesValidJsonForBytesThatAreNotUtf8)
{
    CliRunner cli;
    const fs::path file = cli.scratch() / "latin1.csv";
    // Neither byte is valid here: 0xE9 would need two continuation bytes but a space follows, and
    // 0xFF never occurs in UTF-8.
    writeFile(file, "Symbol,Side,Qty,Entry,Exit,Open Time,Close Time,Notes\n"
                    "ES,Buy,1,5000,5010,2026-03-02 10:00,2026-03-02 11:00,caf\xE9 \xFF\n");
    const RunResult r = cli.run({"import-check", file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out); // fails on invalid UTF-8
    // Each bad byte becomes one U+FFFD (EF BF BD), and the space between them survives.
    EXPECT_EQ(std::string_view(doc["rows"].at(0)["notes"]), "caf\xEF\xBF\xBD \xEF\xBF\xBD");
}

TEST(BrokenInput, UnbalancedQuoteIsReportedWithTheRowItOpenedIn)
{
    CliRunner cli;
    const fs::path file = cli.scratch() / "quote.csv";
    writeFile(file, "Symbol,Side,Qty,Notes\nES,Buy,1,fine\nNQ,Sell,2,\"never closed\nGC,Buy,1,swallowed\n");
    const RunResult r = cli.run({"import-check", file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    simdjson::dom::parser parser;
    const element doc = parseJson(parser, r.out);
    const simdjson::dom::array warnings = doc["warnings"];
    ASSERT_EQ(warnings.size(), 1u) << r.out;
    EXPECT_NE(std::string_view(warnings.at(0)).find("row 2 (line 3)"), std::string_view::npos) << r.out;
}

TEST(BrokenInput, EndlessInputStopsAtTheSizeLimit)
{
    CliRunner cli;
    const RunResult r = cli.run({"import-check", "/dev/zero"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot read /dev/zero: it is larger than"), std::string::npos) << r.err;
}

TEST(ReportOutput, SpecialFilesAreWrittenDirectlyOrRefusedNeverReplaced)
{
    CliRunner cli;
    // Ends with the bare option, so that run() can append the target as its value.
    const std::vector<std::string> report{"report", "account", "--journal", fixture("journal_bare.json"),
                                          "--now",  kNow,      "--output"};
    const auto run = [&](const std::string& output) {
        std::vector<std::string> args = report;
        args.push_back(output);
        return cli.run(args);
    };

    const RunResult toStdout = run("/dev/stdout");
    ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
    EXPECT_EQ(toStdout.out.rfind("<!DOCTYPE html>", 0), 0u) << toStdout.out.substr(0, 80);

    const fs::path fifo = cli.scratch() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until someone opens it for reading, so the reader must
    // already have a thread of its own. A deferred task would start only at get(), after the run
    // that waits for it.
    auto reader = std::async(std::launch::async, [&fifo] { return readFile(fifo); });
    const RunResult toFifo = run(fifo.string());
    EXPECT_EQ(toFifo.exitCode, 0) << toFifo.err;
    EXPECT_NE(reader.get().find("Account Report - Main"), std::string::npos);
    // Still a pipe: the report went through it and no regular file was moved into its place.
    EXPECT_TRUE(fs::is_fifo(fifo));

    const RunResult toDevice = run("/dev/null");
    EXPECT_EQ(toDevice.exitCode, 1);
    EXPECT_NE(toDevice.err.find("/dev/null: it is a device, not a file"), std::string::npos) << toDevice.err;
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const fs::path missing = cli.scratch() / "no-such-folder";
    const RunResult toMissing = run((missing / "report.html").string());
    EXPECT_EQ(toMissing.exitCode, 1);
    EXPECT_NE(toMissing.err.find("the folder " + missing.string() + " does not exist"), std::string::npos)
        << toMissing.err;
    // The message must speak of the folder the user named, not of a temporary file.
    EXPECT_EQ(toMissing.err.find(".tmp"), std::string::npos) << toMissing.err;
}

} // namespace
} // namespace qm::clitest
