// The command line itself: version, help, and usage errors (exit code 2).

#include "cli_runner.h"

#include <gtest/gtest.h>

namespace qm::clitest {
namespace {

// Checks how the program treats its arguments: version and help go to standard output with exit
// code 0, while a command line it cannot accept exits with 2 and says something on standard error.
// Two parameterized tests walk through the subcommands and the kinds of mistake. The last test
// makes sure that shared options also work in front of the subcommand.
TEST(Usage, VersionIsTheApplicationVersion)
{
    CliRunner cli;
    const RunResult r = cli.run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    // Exact match: the version and a line break, with no program name.
    EXPECT_EQ(r.out, std::string(QM_CLI_VERSION) + "\n");
}

class SubcommandHelp : public ::testing::TestWithParam<const char*>
{
};

TEST_P(SubcommandHelp, ExplainsItselfAndSucceeds)
{
    CliRunner cli;
    const RunResult r = cli.run({GetParam(), "--help"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(GetParam()), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Example"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Subcommands, SubcommandHelp,
                         ::testing::Values("calc", "size", "precheck", "build-trade", "status", "stats",
                                           "import-check", "export-csv", "backup", "check"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // GoogleTest allows no hyphens in test names, so "build-trade"
                             // becomes "buildtrade".
                             std::erase(name, '-');
                             return name;
                         });

TEST(Usage, TopLevelHelpListsEverySubcommand)
{
    CliRunner cli;
    const RunResult r = cli.run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // "Exit codes" is not a subcommand but a part of the help that must be there as well.
    for (const char* name : {"calc", "size", "precheck", "build-trade", "status", "stats", "import-check",
                             "export-csv", "backup", "check", "Exit codes"}) {
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    }
}

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
};

class UsageErrorTest : public ::testing::TestWithParam<UsageCase>
{
};

TEST_P(UsageErrorTest, ExitsWithTwo)
{
    CliRunner cli;
    const RunResult r = cli.run(GetParam().args);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_FALSE(r.err.empty());
}

// Where a case names a journal it is the good fixture, so the bad value is the only thing to
// object to.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageErrorTest,
    ::testing::Values(
        UsageCase{"NoSubcommand", {}}, UsageCase{"UnknownSubcommand", {"report-all"}},
        UsageCase{"UnknownOption", {"status", "--colour"}},
        UsageCase{"BadNow", {"status", "--journal", fixture("journal_bare.json"), "--now", "today"}},
        UsageCase{"BadZone", {"status", "--journal", fixture("journal_bare.json"), "--tz", "Mars/Olympus"}},
        UsageCase{"BadScope", {"stats", "--scope", "some"}},
        UsageCase{"BadDate", {"stats", "--journal", fixture("journal_bare.json"), "--from", "03/09/2026"}},
        UsageCase{"BackupWithoutOutput", {"backup"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Usage, SharedOptionsMayPrecedeTheSubcommand)
{
    CliRunner cli;
    // The journal and the time stand before "status", and --exit-code, which belongs to it, after.
    // The time is fixed because status is judged as of that moment.
    const RunResult r = cli.run({"--journal", fixture("journal_bare.json"), "--now", "2026-03-11T18:00:00Z",
                                 "status", "--exit-code"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

} // namespace
} // namespace qm::clitest
