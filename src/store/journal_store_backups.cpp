// The journal store: backups, their rotation and manifest, and moving a bad file aside.

#include "store/journal_store.h"

#include "model/journal_ops.h"
#include "model/json_writer.h"
#include "store/backup_names.h"
#include "store/diagnostic_log.h"
#include "store/envelope.h"
#include "store/journal_store_files.h"
#include "store/store_keys.h"

#include <algorithm>

namespace qm {
using namespace journal_files;
namespace {

// Creates backups of the journal, prunes old ones, lists and reads them back, and moves an
// unusable journal file out of the way. A new backup goes from createBackup to the worker, where
// writeBackup picks a free name, writes the text, prunes and then rewrites the manifest. Listing
// and reading go straight to the folder on the caller's thread. The mutex covers the state shared
// with the worker and is held only for short copies or updates, not during file access.
constexpr std::string_view kManifestFile = "backup-manifest.json";

} // namespace

// Backups

Expected<std::string> JournalStore::freeName(std::string_view prefix, Instant now)
{
    // The stamp is taken once, so all attempts share it: the first tries the plain name, later
    // ones add a suffix from 100 to 999. An error from the existence check ends the search, since
    // a name that could not be checked might be taken.
    const std::string stamp = localFileStamp(now);
    std::string name = stampedFileName(prefix, stamp);
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto taken = files_->exists(inFolder(kBackupsFolder, name));
        if (!taken) {
            return Failure{taken.error()};
        }
        if (!*taken) {
            return name;
        }
        // Another file of the same second: a random number tells them apart; never overwrite one.
        int suffix = 0;
        {
            std::lock_guard lock(mutex_);
            suffix = std::uniform_int_distribution<int>(100, 999)(random_);
        }
        name = stampedFileName(prefix, stamp, suffix);
    }
    return Failure{"Could not find a free backup name."};
}

Expected<std::string> JournalStore::writeBackup(const std::string& text, Instant now)
{
    return writeBackup([&text](const PieceSink& put) { return put(text); }, now);
}

// Pruning comes after the successful write, so a failed write costs no older backup and leaves
// lastBackup unchanged. Once the text is written the backup counts as made, even if a deletion or
// the manifest fails.
Expected<std::string> JournalStore::writeBackup(const TextPieces& text, Instant now)
{
    if (auto made = files_->makeFolder(kBackupsFolder, true); !made) {
        return Failure{made.error()};
    }
    auto name = freeName(kBackupPrefix, now);
    if (!name) {
        return name;
    }
    if (auto written = files_->writeTextFileWith(inFolder(kBackupsFolder, *name), text); !written) {
        return Failure{written.error()};
    }
    bool readable = false;
    const auto names = backupNamesNewestFirst(readable);
    // The list is newest first and already includes the new file, so indexes from kBackupsKept on
    // are the oldest: with two files too many, the last two go. An unreadable folder gives an
    // empty list and nothing is deleted.
    for (std::size_t i = kBackupsKept; i < names.size(); ++i) {
        (void)files_->remove(inFolder(kBackupsFolder, names[i])); // a failed deletion is retried next time
    }
    {
        std::lock_guard lock(mutex_);
        state_.lastBackup = now;
    }
    writeManifest(now);
    return name;
}

std::vector<std::string> JournalStore::backupNamesNewestFirst(bool& readable)
{
    auto listed = files_->listFolder(kBackupsFolder);
    readable = listed.ok();
    if (!listed) {
        return {};
    }
    std::vector<std::string> names;
    for (auto& name : *listed) {
        if (isBackupFileName(name)) {
            names.push_back(std::move(name));
        }
    }
    // Descending text order stands in for newest first, so pruning and the manifest's latest
    // backup depend on the stamp in the name sorting as text in time order.
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

void JournalStore::writeManifest(Instant now)
{
    bool readable = false;
    const auto names = backupNamesNewestFirst(readable);
    std::optional<Instant> lastSaved;
    {
        std::lock_guard lock(mutex_);
        lastSaved = state_.lastSaved;
    }
    std::optional<std::size_t> screenshots;
    // A missing folder counts as 0 screenshots, while a folder that cannot be listed leaves the
    // count empty and is written as null.
    if (auto exists = files_->exists(kScreenshotsFolder); exists && !*exists) {
        screenshots = 0;
    } else if (auto listed = files_->listFolder(kScreenshotsFolder)) {
        screenshots = listed->size();
    }

    std::string out;
    JsonWriter w(out, JsonStyle::Indented);
    w.beginObject();
    w.key("app").value(kEnvelopeApp);
    w.key("manifestVersion").value(1);
    w.key("updatedAt").value(toIso(now));
    w.key("journalFile").value(kJournalFile);
    w.key("backupsFolder").value(kBackupsFolder);
    w.key("backupCount").value(static_cast<double>(names.size()));
    w.key("latestBackupName");
    names.empty() ? w.null() : w.value(names.front());
    // Can be null although latestBackupName is set, because a name with the extra number yields no
    // time.
    const auto latestAt = names.empty() ? std::nullopt : parseBackupName(names.front());
    w.key("latestBackupAt");
    latestAt ? w.value(toIso(*latestAt)) : w.null();
    w.key("latestJournalUpdatedAt");
    lastSaved ? w.value(toIso(*lastSaved)) : w.null();
    w.key("screenshotCount");
    screenshots ? w.value(static_cast<double>(*screenshots)) : w.null();
    w.key("note").value(
        "This manifest is informational. journal.json and backup files remain the source of truth.");
    w.endObject();
    (void)files_->writeTextFile(kManifestFile, out); // informational: a failure is ignored
}

// Returns true when journal.json is out of the way, which includes the case where there was none.
// Any failed step is logged and gives false.
bool JournalStore::moveAside(Instant now)
{
    const auto attempt = [&]() -> Expected<void> {
        auto present = files_->exists(kJournalFile);
        if (!present || !*present) {
            return present ? Expected<void>() : Expected<void>(Failure{present.error()});
        }
        if (auto made = files_->makeFolder(kBackupsFolder, true); !made) {
            return made;
        }
        auto name = freeName(kCorruptPrefix, now);
        if (!name) {
            return Failure{name.error()};
        }
        return files_->rename(kJournalFile, inFolder(kBackupsFolder, *name));
    }();
    if (!attempt) {
        log("Quellmark: could not preserve corrupt journal file:", attempt.error());
    }
    return attempt.ok();
}

Expected<std::string> JournalStore::createBackup(const Journal& journal, const std::string& label)
{
    // Only the Browser status is refused here; after an Error a backup is still attempted.
    if (!files_ || status().status == StorageStatus::Browser) {
        return Failure{std::string(kNoFileStorage)};
    }
    const Instant now = clock_.now();
    // The clock and preferences are read before the job is handed over. The job captures these
    // locals by reference, which works because call waits for its result.
    const Preferences prefs = readPreferences();
    return worker_.call([&]() -> Expected<std::string> {
        std::string createdAt;
        {
            std::lock_guard lock(mutex_);
            // Without a known creation time for the journal file, the backup's own time is used.
            createdAt = fileCreated_.value_or(toIso(now));
        }
        const EnvelopeHeader header{label, createdAt, toIso(now)};
        return writeBackup([&](const PieceSink& put) { return writeEnvelopePieces(header, journal, prefs, put); },
                           now);
    });
}

std::optional<std::string> JournalStore::safetyBackup(const Journal& journal, const std::string& label)
{
    // Checked here as well so that absent file storage returns nothing without logging a failure.
    if (!files_ || status().status == StorageStatus::Browser) {
        return std::nullopt;
    }
    auto name = createBackup(journal, label);
    if (!name) {
        log("Quellmark pre-restore backup failed:", name.error());
        return std::nullopt;
    }
    return std::move(*name);
}

std::vector<BackupEntry> JournalStore::listBackups()
{
    if (status().status != StorageStatus::Active) {
        return {};
    }
    bool readable = false;
    std::vector<BackupEntry> entries;
    for (auto& name : backupNamesNewestFirst(readable)) {
        // The time must be parsed before the name is moved into the entry.
        const auto time = parseBackupName(name);
        entries.push_back({std::move(name), time});
    }
    return entries;
}

std::optional<std::string> JournalStore::readBackup(std::string_view name)
{
    // The name becomes part of a path, so it must look like a backup name and contain no separator
    // that could lead out of the backups folder. A refused name and a failed read both return
    // nothing.
    if (status().status != StorageStatus::Active || !isBackupFileName(name) ||
        name.find_first_of("/\\") != std::string_view::npos) {
        return std::nullopt;
    }
    auto text = files_->readTextFile(inFolder(kBackupsFolder, name));
    if (!text) {
        return std::nullopt;
    }
    return std::move(*text);
}

} // namespace qm
