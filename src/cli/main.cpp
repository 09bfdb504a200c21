// quellmark-cli: the journal's engine without the window, for scripts and integrations. It reads
// the journal and never writes it, so it is safe to run while the application is open.

#include "cli/commands.h"
#include "cli/session.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kDescription =
    "quellmark-cli: Quellmark's sizing, risk status, statistics, import check and exports from the "
    "command line.\n"
    "It only reads the journal (by default journal.json in the Quellmark data folder, the same one the "
    "application uses), so it is safe to run while the application is open.";

constexpr const char* kFooter =
    "Exit codes: 0 success; 1 an error (unreadable file, not a journal, bad JSON), with one line on "
    "standard error; 2 a usage error; status --exit-code adds 3 for Caution and 4 for Stop, precheck "
    "--exit-code 3 when the Log Trade form would ask and 4 when it would refuse.\n"
    "JSON output is one object on standard output, numbers written as the journal writes them.\n"
    "Run quellmark-cli SUBCOMMAND --help for each subcommand's input and output.";

} // namespace

int main(int argc, char** argv)
{
    using namespace qm::cli;
    // Declared before the parser because the options registered below are bound to its fields,
    // which must outlive the parser.
    Session session;
    CLI::App app(kDescription, "quellmark-cli");
    app.set_version_flag("--version", QM_VERSION, "Print the application version and exit");
    app.footer(kFooter);
    app.require_subcommand(1);
    // Shared options may also come before the subcommand.
    addJournalOption(app, session);
    addNowOption(app, session);
    addZoneOption(app, session);
    addCompactOption(app, session);
    for (const AddCommand add : kCommands) {
        add(app, session);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help and --version through this exception too, with code 0, so those
        // stay a success. Its other codes are folded into one: a missing subcommand, over 100 in
        // CLI11, ends as 2.
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }
    try {
        // Run only after parsing has succeeded, when every option has its final value. The
        // action's own result passes through unchanged, which lets 3 and 4 reach the shell; an
        // empty function would throw if called, hence the test.
        return session.action ? session.action() : kExitUsage;
    } catch (const UsageError& e) {
        std::cerr << "quellmark-cli: " << e.what() << "\n";
        return kExitUsage;
    } catch (const Failure& e) {
        std::cerr << "quellmark-cli: " << e.what() << "\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        // Must stay the last handler: UsageError also derives from std::exception, and caught here
        // it would end with 1 instead of 2.
        std::cerr << "quellmark-cli: " << e.what() << "\n";
        return kExitFailure;
    }
}
