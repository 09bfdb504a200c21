// quellmark-cli: the journal's engine without the window, for scripts and integrations. It reads
// the journal and never writes it, so it is safe to run while the application is open.

#include "cli/commands.h"
#include "cli/session.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/auxv.h>
#include <unistd.h>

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
    "standard error; 2 a usage error; status --exit-code adds 3 for Caution and 4 for Stop.\n"
    "JSON output is one object on standard output, numbers written as the journal writes them.\n"
    "Run quellmark-cli SUBCOMMAND --help for each subcommand's input and output.";

// Loading a long journal builds a great many small records. With the heap on transparent huge
// pages it takes a fraction of the page faults and address-translation misses (a 100k-trade
// journal loads in about a third of the processor time). The C library reads this setting only
// when a program starts, so the program starts itself once more with it; a setting the user gave
// is left alone, and nothing changes when the restart is not possible. A program run under
// another one (a memory checker or profiler preloading its libraries, the dynamic loader called by
// hand) is not restarted, so that the tool keeps watching it.
void preferHugePages(char** argv)
{
#if defined(__linux__) && defined(__GLIBC__)
    if (std::getenv("LD_PRELOAD") != nullptr) {
        return;
    }
    std::error_code ec;
    const char* launched = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (launched == nullptr) {
        return;
    }
    const std::filesystem::path program = std::filesystem::canonical(launched, ec);
    if (ec || program != std::filesystem::read_symlink("/proc/self/exe", ec) || ec) {
        return;
    }
    constexpr std::string_view kSetting = "glibc.malloc.hugetlb";
    const char* given = std::getenv("GLIBC_TUNABLES");
    const std::string current = given != nullptr ? given : "";
    if (current.find(kSetting) != std::string::npos) {
        return;
    }
    const std::string wanted = (current.empty() ? "" : current + ":") + std::string(kSetting) + "=1";
    if (setenv("GLIBC_TUNABLES", wanted.c_str(), 1) != 0) {
        return;
    }
    execv(program.c_str(), argv);
    if (given != nullptr) {
        setenv("GLIBC_TUNABLES", current.c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
#else
    (void)argv;
#endif
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qm::cli;
    preferHugePages(argv);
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
        const int code = app.exit(e);
        return code == 0 ? 0 : kExitUsage;
    }
    try {
        return session.action ? session.action() : kExitUsage;
    } catch (const UsageError& e) {
        std::cerr << "quellmark-cli: " << e.what() << "\n";
        return kExitUsage;
    } catch (const Failure& e) {
        std::cerr << "quellmark-cli: " << e.what() << "\n";
        return kExitFailure;
    } catch (const std::exception& e) {
        std::cerr << "quellmark-cli: " << e.what() << "\n";
        return kExitFailure;
    }
}
