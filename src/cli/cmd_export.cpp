// export-csv and backup: the two exports of the Data & Backups tab, from the command line. The
// backup is written to a file of the trader's choosing, never over the live journal.

#include "cli/commands.h"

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
#include <unistd.h>

namespace qm::cli {
namespace {

namespace fs = std::filesystem;

int runExportCsv(const Session& session)
{
    const LoadedJournal loaded = session.loadJournal();
    // Byte for byte the file the application exports: no line feed after the last line.
    writeOut(tradesCsv(loaded.journal.trades, loaded.journal.accounts));
    return 0;
}

// The same file, whichever way its path is written; for a path that does not exist yet, its
// folder resolved and the name appended.
fs::path resolvedPath(const fs::path& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) {
        return path;
    }
    if (fs::exists(absolute, ec)) {
        return fs::canonical(absolute, ec);
    }
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    return ec ? absolute : folder / absolute.filename();
}

// Files the application owns in its data folder, which a backup must never replace.
void refuseDataFolderFiles(const fs::path& target)
{
    Expected<fs::path> folder = dataFolderPath();
    if (!folder) {
        return;
    }
    const fs::path root = resolvedPath(*folder);
    for (const char* name : {"journal.json", "journal.tmp.json", "backup-manifest.json"}) {
        if (target == root / name) {
            throw Failure("refusing to write over " + target.string() +
                          ": the application owns that file; choose another output path");
        }
    }
    if (target.parent_path() == root / "backups") {
        throw Failure("refusing to write into " + target.parent_path().string() +
                      ": the application rotates the files there; choose another folder");
    }
}

// Written beside the target and renamed over it, so that a failed write leaves no half file.
void writeFileAtomically(const fs::path& target, const std::string& text)
{
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        throw Failure("cannot write " + temp.string() + ": " + std::strerror(errno));
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool flushed = std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    const int savedErrno = errno;
    std::fclose(file);
    if (!written || !flushed) {
        std::remove(temp.c_str());
        throw Failure("cannot write " + target.string() + ": " + std::strerror(savedErrno));
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::remove(temp.c_str());
        throw Failure("cannot write " + target.string() + ": " + ec.message());
    }
}

struct BackupFlags {
    std::string output;
};

int runBackup(const Session& session, const BackupFlags& f)
{
    const Instant now = session.now();
    const LoadedJournal loaded = session.loadJournal();

    // Images come from the data folder's screenshots, read only; nothing there is written.
    std::unique_ptr<ScreenshotStore> screenshots;
    if (Expected<fs::path> folder = dataFolderPath()) {
        std::error_code ec;
        if (fs::is_directory(*folder / std::string(kScreenshotsFolderName), ec)) {
            screenshots = std::make_unique<ScreenshotStore>(std::make_shared<LocalFileAccess>(*folder),
                                                            [] { return StorageStatus::Active; });
        }
    }

    BackupExportInput input;
    input.appVersion = QM_VERSION;
    input.fileCreatedAt = loaded.createdAt;
    input.localPrefs = loaded.localPrefs;
    input.now = now;
    const FullBackup backup = buildFullBackup(loaded.journal, input, screenshots.get());

    fs::path target = f.output;
    std::error_code ec;
    if (fs::is_directory(target, ec)) {
        target /= backup.fileName;
    }
    target = resolvedPath(target);
    refuseDataFolderFiles(target);
    if (!loaded.path.empty() && loaded.path != "-" && target == resolvedPath(loaded.path)) {
        throw Failure("refusing to write the backup over the journal it was made from: " + target.string());
    }
    writeFileAtomically(target, backup.text);

    std::string line = "wrote " + target.string() + ": " + std::to_string(loaded.journal.trades.size()) +
                       (loaded.journal.trades.size() == 1 ? " trade" : " trades") + ", " +
                       std::to_string(backup.embedded) + " of " + std::to_string(backup.referenced) +
                       " screenshots embedded\n";
    writeOut(line);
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
    sub->callback(
        [&session, flags] { session.action = [&session, flags] { return runBackup(session, *flags); }; });
}

} // namespace qm::cli
