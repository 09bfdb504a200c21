// report: the three HTML reports from the fixture journal (see journal_cli_test.cpp for what it
// holds), to standard output or a file, and the requests that must be refused.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qm::clitest {
namespace {

const std::string kNow = "2026-03-10T18:00:00Z";

std::string titleOf(const std::string& html)
{
    // Both tags must be found, otherwise the result is empty and the comparison with a title
    // fails. 7 is the length of the opening tag, so with from at 0 and to at 11 the 4 characters
    // from position 7 are taken.
    const auto from = html.find("<title>");
    const auto to = html.find("</title>");
    return from == std::string::npos || to == std::string::npos ? "" : html.substr(from + 7, to - from - 7);
}

struct ReportCase {
    std::vector<std::string> args;
    std::string title;
    std::string mustHold; // a figure of the report's own
};

class Reports : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(Reports, WritesTheChosenReportToStandardOutput)
{
    CliRunner cli;
    std::vector<std::string> args{"report"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    // The case lists only what it varies; the journal and the time are appended here, so a case
    // that named them itself would pass them twice.
    for (const std::string& extra :
         {std::string("--journal"), fixture("journal_bare.json"), std::string("--now"), kNow}) {
        args.push_back(extra);
    }
    const RunResult r = cli.run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("<!DOCTYPE html>", 0), 0U);
    EXPECT_EQ(titleOf(r.out), GetParam().title);
    EXPECT_NE(r.out.find(GetParam().mustHold), std::string::npos) << GetParam().mustHold;
}

// Main's 300 - 160 gives 140, and Apex's -600 - 450 brings both accounts to -910. --at may be a
// day inside the period: the 5th selects the whole of March. 10 March 2026 is a Tuesday, so the
// default week runs from Monday the 9th to Sunday the 15th and holds both of Main's closed trades.
// The 2025 report has no trades and must still be written, so only its heading is looked for.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Reports,
    ::testing::Values(
        // Main's March: the win of 300 and the loss of 160.
        ReportCase{{"period", "--period", "monthly", "--at", "2026-03-05"},
                   "Monthly Review - March 2026",
                   "$140.00"},
        // Every account's March: Apex's two losses as well.
        ReportCase{{"period", "--period", "monthly", "--at", "2026-03-05", "--scope", "all"},
                   "Monthly Review - March 2026",
                   "-$910.00"},
        // Without --at, the week holding --now.
        ReportCase{{"period"}, "Weekly Review - Mar 9 - Mar 15, 2026", "$140.00"},
        ReportCase{
            {"period", "--period", "yearly", "--at", "2025-06-01"}, "Yearly Review - 2025", "Yearly Review"},
        ReportCase{{"account"}, "Account Report - Main", "$140.00"},
        ReportCase{{"account", "--account", "acct_prop"}, "Account Report - Apex 50K", "-$1,050.00"},
        ReportCase{{"prop", "--account", "acct_prop"}, "Prop Account Summary - Apex 50K", "-$1,050.00"}));

TEST(Report, WritesItsOwnFileNameIntoAFolder)
{
    CliRunner cli;
    const std::filesystem::path folder = cli.scratch() / "reports";
    std::filesystem::create_directories(folder);
    // --output names an existing folder, so the command has to build the file name itself from the
    // kind, the account's name and --now, with hyphens for the colons, and then print the full
    // path.
    const RunResult r = cli.run({"report", "account", "--journal", fixture("journal_bare.json"), "--now",
                                 kNow, "--output", folder.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::filesystem::path written = folder / "quellmark-account-Main-2026-03-10-18-00-00.html";
    EXPECT_EQ(r.out, "wrote " + written.string() + "\n");
    EXPECT_EQ(titleOf(readFile(written)), "Account Report - Main");
    // Nothing but the report: no temporary file left beside it.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator{}), 1);
}

struct RefusalCase {
    std::string name;
    std::vector<std::string> args;
    // 2 marks a request that is wrong in itself, such as an unknown kind, and 1 a request that
    // only fails against this journal, such as an unknown account.
    int exitCode;
    std::string message;
};

class ReportRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(ReportRefusals, EndWithAMessageAndNoReport)
{
    CliRunner cli;
    std::vector<std::string> args = GetParam().args;
    // The word JOURNAL in a case becomes the fixture's path here. The loop goes on after the first
    // match because OverTheJournalItself uses the word twice and needs source and target to be the
    // same file.
    for (std::string& a : args) {
        if (a == "JOURNAL") {
            a = fixture("journal_bare.json");
        }
    }
    const RunResult r = cli.run(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

// 30 February has the right pattern but is no day of the calendar, so checking the digits alone
// would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportRefusals,
    ::testing::Values(RefusalCase{"UnknownAccount",
                                  {"report", "account", "--account", "acct_gone", "--journal", "JOURNAL"},
                                  1,
                                  "no account has the id \"acct_gone\""},
                      RefusalCase{"PropOfAPersonalAccount",
                                  {"report", "prop", "--journal", "JOURNAL"},
                                  1,
                                  "\"Main\" is neither"},
                      RefusalCase{"OverTheJournalItself",
                                  {"report", "account", "--journal", "JOURNAL", "--output", "JOURNAL"},
                                  1,
                                  "refusing to write the report over the journal"},
                      RefusalCase{"NotADate",
                                  {"report", "period", "--at", "2026-02-30", "--journal", "JOURNAL"},
                                  2,
                                  "is not a date yyyy-MM-dd"},
                      RefusalCase{"UnknownKind", {"report", "summary", "--journal", "JOURNAL"}, 2, "kind"},
                      RefusalCase{"UnknownPeriod",
                                  {"report", "period", "--period", "daily", "--journal", "JOURNAL"},
                                  2,
                                  "--period"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace qm::clitest
