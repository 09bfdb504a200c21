// export-csv and backup: the two exports of the Data & Backups tab, from the command line. The
// backup is written to a file of the trader's choosing, never over the live journal.

#include "cli/commands.h"
#include "cli/output_file.h"

#include "store/backup_export.h"
#include "store/csv_export.h"
#include "store/data_folder.h"
#include "store/file_access.h"
#include "store/screenshot_store.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

// Provides two ways to get data out of a loaded journal: its trades as CSV on standard output, and
// a full backup written to a chosen target. Both run from actions that the add functions store
// during parsing. The backup is built in memory first, then its target is worked out and compared
// with the journal's own path, and only then is it written. That order must stay, because the
// comparison is what keeps the journal from being replaced by its own backup.
int runExportCsv(const Session& session)
{
    const LoadedJournal& loaded = session.loadJournal();
    // Byte for byte the file the application exports: no line feed after the last line.
    writeOut(tradesCsv(loaded.journal.trades, loaded.journal.accounts));
    return 0;
}

struct BackupFlags {
    std::string output;
};

// Builds the backup text, settles where it goes, writes it and reports the counts. Missing
// screenshots do not stop it; they show up as a lower "embedded" number in the final line.
int runBackup(const Session& session, const BackupFlags& f)
{
    const Instant now = session.now();
    const LoadedJournal& loaded = session.loadJournal();

    // Images come from the data folder's screenshots, read only; nothing there is written.
    std::unique_ptr<ScreenshotStore> screenshots;
    // Without a data folder the backup goes on with no image source, since the journal itself may
    // have come from elsewhere.
    if (Expected<fs::path> folder = dataFolderPath()) {
        std::error_code ec;
        // The error code version returns false for a folder that is missing or cannot be examined,
        // where the other one could throw and end the backup.
        if (fs::is_directory(*folder / std::string(kScreenshotsFolderName), ec)) {
            // The store is rooted at the data folder itself, not at the screenshots folder tested
            // above.
            screenshots = std::make_unique<ScreenshotStore>(std::make_shared<LocalFileAccess>(*folder),
                                                            [] { return StorageStatus::Active; });
        }
    }

    BackupExportInput input;
    input.appVersion = QM_VERSION;
    // The creation time and local preferences come from the loaded file, so the backup carries
    // them on instead of starting afresh.
    input.fileCreatedAt = loaded.createdAt;
    input.localPrefs = loaded.localPrefs;
    input.now = now;
    // The pointer is null when no screenshots folder was found.
    const FullBackup backup = buildFullBackup(loaded.journal, input, screenshots.get());

    // Can only be worked out after the backup is built, because its file name is needed when the
    // output is a folder.
    const fs::path target = outputTarget(f.output, backup.fileName);
    // An empty path or "-" means the journal did not come from a named file, so there is nothing
    // to compare. Otherwise the path is resolved first, so that a different spelling of the same
    // file is still recognised.
    if (!loaded.path.empty() && loaded.path != "-" && target == resolvedPath(loaded.path)) {
        throw Failure("refusing to write the backup over the journal it was made from: " + target.string());
    }
    // The result tells whether the text went into a regular file, which decides below where the
    // report goes.
    const bool intoFile = writeFileAtomically(target, backup.text);

    std::string line = "wrote " + target.string() + ": " + std::to_string(loaded.journal.trades.size()) +
                       (loaded.journal.trades.size() == 1 ? " trade" : " trades") + ", " +
                       std::to_string(backup.embedded) + " of " + std::to_string(backup.referenced) +
                       " screenshots embedded\n";
    if (intoFile) {
        writeOut(line);
    } else {
        std::cerr << line; // standard output may be where the backup itself went
    }
    return 0;
}

} // namespace

void addExportCsvCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("export-csv", "Write every trade as CSV on standard output");
    addJournalOption(*sub, session);
    addNowOption(*sub, session);
    sub->footer(
        "The same CSV as the application's trade export: every trade of every account in stored order.\n\n"
        "Example (a nightly export):\n"
        "  quellmark-cli export-csv > \"trades-$(date +%F).csv\"");
    sub->callback([&session] { session.action = [&session] { return runExportCsv(session); }; });
}

void addBackupCommand(CLI::App& app, Session& session)
{
    CLI::App* sub = app.add_subcommand("backup", "Write a full backup file of the journal");
    // Holds the output path from parsing until the action runs; the stored lambda keeps its own
    // share of it.
    auto flags = std::make_shared<BackupFlags>();
    sub->add_option("output", flags->output,
                    "File to write, or an existing folder to write quellmark-backup-<stamp>.json into")
        ->required();
    addJournalOption(*sub, session);
    addNowOption(*sub, session);
    sub->footer(
        "The file is the application's full backup: the journal envelope, the trade screenshots found "
        "in the data folder's screenshots folder, and the export note. It can be restored from the "
        "application's Data & Backups tab. The live journal and the automatic backups are never "
        "written.\n\n"
        "Example:\n"
        "  quellmark-cli backup ~/Backups/");
    // The action is only stored here, so the journal is not loaded while the command line is still
    // being parsed.
    sub->callback(
        [&session, flags] { session.action = [&session, flags] { return runBackup(session, *flags); }; });
}

} // namespace qm::cli
