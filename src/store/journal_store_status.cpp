// The journal store: its status, the storage used, the data folder and the preferences kept with the journal.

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

// Names come from a folder listing and are joined to the folder with inFolder, so one that could
// lead elsewhere is refused. The ".." test matches anywhere: "a..b.png" is skipped too.
bool isSafeScreenshotName(std::string_view name)
{
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

} // namespace

// Status, usage, folder

StoreStatus JournalStore::status() const
{
    // The worker changes state_ during file writes, so callers get a copy taken under the lock.
    std::lock_guard lock(mutex_);
    return state_;
}

Expected<void> JournalStore::openDataFolder()
{
    if (!files_) {
        return Failure{std::string(kNoFileStorage)};
    }
    return files_->openFolder(files_->folderPath());
}

// Reports sizes only while the status is Active; otherwise the result keeps its defaults. status()
// has released the lock by the time the files are read, so slow disk access does not hold up the
// worker.
StorageUsage JournalStore::storageUsage()
{
    StorageUsage usage;
    if (!files_ || status().status != StorageStatus::Active) {
        return usage;
    }
    usage.available = true;

    // From the file's metadata, else from the length of its content.
    const auto sizeOf = [this](const std::string& path) -> std::optional<std::uint64_t> {
        if (auto size = files_->fileSize(path)) {
            return *size;
        }
        if (auto bytes = files_->readFile(path)) {
            return bytes->size();
        }
        return std::nullopt;
    };
    const auto sum = [](std::optional<std::uint64_t>& total, std::optional<std::uint64_t> part) {
        // One unknown part makes the total unknown for good: 100 plus unknown is unknown, and
        // adding 50 later does not bring it back. The file counts still go up.
        total = total && part ? std::optional(*total + *part) : std::nullopt;
    };

    if (auto present = files_->exists(kJournalFile); present && *present) {
        usage.journalBytes = sizeOf(std::string(kJournalFile));
    }

    if (auto listed = files_->listFolder(kBackupsFolder)) {
        usage.backupsReadable = true;
        // Set before the loop because sum() keeps an empty total empty; an empty folder thus
        // reports 0 bytes.
        usage.backupsBytes = 0;
        for (const auto& name : *listed) {
            if (name.ends_with(".json")) {
                ++usage.backupCount;
                sum(usage.backupsBytes, sizeOf(inFolder(kBackupsFolder, name)));
            }
        }
    }

    // A missing folder counts as readable with nothing in it. When the check itself fails, the
    // listing below decides.
    if (auto present = files_->exists(kScreenshotsFolder); present && !*present) {
        usage.screenshotsReadable = true;
        usage.screenshotsBytes = 0;
    } else if (auto listed = files_->listFolder(kScreenshotsFolder)) {
        usage.screenshotsReadable = true;
        usage.screenshotsBytes = 0;
        for (const auto& name : *listed) {
            if (isSafeScreenshotName(name)) {
                ++usage.screenshotCount;
                sum(usage.screenshotsBytes, sizeOf(inFolder(kScreenshotsFolder, name)));
            }
        }
    }

    // The total is known only when all three parts are.
    usage.totalBytes = usage.journalBytes;
    sum(usage.totalBytes, usage.backupsBytes);
    sum(usage.totalBytes, usage.screenshotsBytes);
    return usage;
}

// A failed read and a mirror that does not exist both come back as nullopt.
std::optional<std::uint64_t> JournalStore::mirrorSize()
{
    auto size = local_.mirrorSize();
    return size.ok() ? *size : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Preferences

std::optional<std::string> JournalStore::fileCreatedAt() const
{
    // The worker sets fileCreated_ under this lock at its first file write.
    std::lock_guard lock(mutex_);
    return fileCreated_;
}

BackupExportInput JournalStore::backupInput(Instant now)
{
    return BackupExportInput{appVersion_, fileCreatedAt(), readPreferences(), now};
}

// Keys that are unset or cannot be read are left out. onWriteTimer calls this before queueing a
// job, so the worker writes from a copy.
Preferences JournalStore::readPreferences()
{
    Preferences prefs;
    for (const auto key : kPreferenceKeys) {
        if (auto value = local_.get(key); value.ok() && *value) {
            prefs.emplace_back(std::string(key), std::move(**value));
        }
    }
    return prefs;
}

void JournalStore::writePreferencesBack(const Preferences& prefs)
{
    for (const auto& [key, value] : prefs) {
        // Unknown keys are skipped so that they cannot overwrite other entries in local_.
        // Preferences missing from the list keep their stored value.
        if (std::find(kPreferenceKeys.begin(), kPreferenceKeys.end(), key) != kPreferenceKeys.end()) {
            (void)local_.set(key, value); // a failure leaves the preference as it was
        }
    }
}

} // namespace qm
