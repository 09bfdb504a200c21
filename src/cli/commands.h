#pragma once
// The subcommands. Each adds itself to the application and sets the session's action when it is
// the one chosen; main() lists them in the order --help shows them.

#include "cli/session.h"

namespace CLI {
class App;
}

namespace qm::cli {

void addCalcCommand(CLI::App& app, Session& session);
void addSizeCommand(CLI::App& app, Session& session);
void addBuildTradeCommand(CLI::App& app, Session& session);
void addStatusCommand(CLI::App& app, Session& session);
void addStatsCommand(CLI::App& app, Session& session);
void addImportCheckCommand(CLI::App& app, Session& session);
void addExportCsvCommand(CLI::App& app, Session& session);
void addBackupCommand(CLI::App& app, Session& session);
void addCheckCommand(CLI::App& app, Session& session);
void addReportCommand(CLI::App& app, Session& session);
void addPrecheckCommand(CLI::App& app, Session& session);

using AddCommand = void (*)(CLI::App& app, Session& session);

inline constexpr AddCommand kCommands[] = {
    addCalcCommand,   addSizeCommand,        addPrecheckCommand,  addBuildTradeCommand, addStatusCommand,
    addStatsCommand,  addImportCheckCommand, addExportCsvCommand, addBackupCommand,     addReportCommand,
    addCheckCommand,
};

} // namespace qm::cli
