/*
 * Words the state of backups and storage for display and prepares a journal reset. The text
 * functions work only from the figures they are given and read no files themselves; an unknown
 * size or time arrives as an empty optional and gets a text of its own. prepareReset is the one
 * function here that acts on the store.
 */
#include "store/data_health.h"

#include "engine/format.h"
#include "engine/local_dates.h"
#include "engine/text.h"
#include "model/journal_ops.h"
#include "store/restore.h"
#include "store/screenshot_store.h"

#include <cmath>

namespace qm {

namespace {

constexpr double kMegabyte = 1048576;

// Only a count of exactly 1 goes without the s: "1 file", but "0 files" and "2 files".
std::string plural(std::uint64_t count, std::string_view word)
{
    return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

} // namespace

BackupHealth backupHealth(std::optional<Instant> lastBackup, Instant now)
{
    if (!lastBackup) {
        return BackupHealth::None;
    }
    // A backup exactly kRecentBackupAge old already counts as Old. One stamped later than `now`
    // gives a negative age and counts as Good.
    return now - *lastBackup < kRecentBackupAge ? BackupHealth::Good : BackupHealth::Old;
}

std::string_view backupHealthText(BackupHealth health)
{
    switch (health) {
    case BackupHealth::Good:
        return "Good - a recent local backup exists.";
    case BackupHealth::Old:
        return "Last backup is over a week old.";
    case BackupHealth::None:
        // Leaves the switch for the return below, which also gives the function a result for a
        // value outside the enum.
        break;
    }
    return "No backup yet - create one below.";
}

std::string estimatedSizeText(std::optional<std::uint64_t> bytes)
{
    if (!bytes) {
        return "-";
    }
    const double size = static_cast<double>(*bytes);
    // Below one megabyte the size is given in KB, so 1536 bytes read "1.5 KB" and 1048576 bytes
    // read "1.0 MB".
    if (size < kMegabyte) {
        return toFixed(size / 1024, 1) + " KB";
    }
    return toFixed(size / kMegabyte, 1) + " MB";
}

std::string storageSizeText(std::optional<std::uint64_t> bytes)
{
    return screenshotSizeText(bytes);
}

// The journal, backups, screenshots and total lines are present whatever the figures; warnings are
// added only where they apply, and the closing note comes last. An empty `lastSaved` or
// `lastBackup` means that there is none to show.
std::vector<StorageLine> storageCheckLines(const StorageUsage& usage, std::string_view lastSaved,
                                           std::string_view lastBackup)
{
    constexpr std::string_view kDot = " \xC2\xB7 ";
    constexpr std::string_view kUnreadable = "Could not read folder";
    std::vector<StorageLine> lines;
    lines.push_back({"Journal file: " + storageSizeText(usage.journalBytes) + std::string(kDot) + "Last saved: " +
                         (lastSaved.empty() ? std::string("-") : std::string(lastSaved)),
                     false,
                     {}});

    StorageLine backups;
    backups.text = "Automatic backups: ";
    if (usage.backupsReadable) {
        backups.text += plural(usage.backupCount, "file") + std::string(kDot) + storageSizeText(usage.backupsBytes);
    } else {
        backups.text += std::string(kUnreadable);
        // Repeats the very words put into `text`, so the two must stay identical for the part to
        // be found within the line.
        backups.amberPart = std::string(kUnreadable);
    }
    backups.text +=
        " \xC2\xB7 Last backup: " + (lastBackup.empty() ? std::string("not yet") : std::string(lastBackup));
    lines.push_back(std::move(backups));

    StorageLine screenshots;
    screenshots.text = "Screenshots: ";
    if (usage.screenshotsReadable) {
        screenshots.text +=
            plural(usage.screenshotCount, "file") + std::string(kDot) + storageSizeText(usage.screenshotsBytes);
    } else {
        screenshots.text += std::string(kUnreadable);
        screenshots.amberPart = std::string(kUnreadable);
    }
    lines.push_back(std::move(screenshots));

    lines.push_back({"Estimated data folder total: " + storageSizeText(usage.totalBytes), false, {}});

    // An unknown size gives no warning, and neither does one exactly at the limit. The three
    // checks are independent, so several warnings can appear together.
    if (usage.journalBytes && *usage.journalBytes > kLargeJournalBytes) {
        lines.push_back({"Large journal file. Backups may take longer to export or restore.", true, {}});
    }
    if (usage.screenshotsBytes && *usage.screenshotsBytes > kLargeScreenshotsBytes) {
        lines.push_back(
            {"Large screenshots folder. Consider moving unused screenshots to screenshots_unused.", true, {}});
    }
    if (usage.backupsBytes && *usage.backupsBytes > kLargeBackupsBytes) {
        lines.push_back({"Large backups folder. Older automatic backups rotate out over time.", true, {}});
    }
    lines.push_back({"Local files, local backups, user-controlled. Backup health is informational - journal.json "
                     "and your backup files remain the source of truth.",
                     false,
                     {}});
    return lines;
}

std::string automaticBackupTitle(const AutomaticBackup& backup)
{
    // A backup without a time is shown under its file name instead, so the title still tells
    // entries apart.
    return backup.time ? localDateTimeText(*backup.time) : backup.name;
}

std::string automaticBackupContents(const AutomaticBackup& backup)
{
    if (!backup.readable) {
        return "unreadable";
    }
    std::string text = plural(backup.tradeCount, "trade");
    // A count of zero is left out rather than shown as "0 accounts".
    if (backup.accountCount > 0) {
        text += " \xC2\xB7 " + plural(backup.accountCount, "account");
    }
    return text;
}

std::string backupDownloadedToast(std::size_t backupChars)
{
    if (backupChars <= kLargeBackupChars) {
        return "Backup downloaded.";
    }
    // std::round takes halves away from zero, so 25.5 becomes 26 before the text is made. The
    // figure comes from the character count passed in.
    const double megabytes = std::round(static_cast<double>(backupChars) / kMegabyte);
    return "Backup downloaded (" + toFixed(megabytes, 0) +
           " MB). Large backups may take longer to export or restore.";
}

bool resetUnlocked(std::string_view typed)
{
    // Spaces around the word are forgiven, but the comparison is exact, so "reset" does not
    // unlock.
    return trimmed(typed) == "RESET";
}

ResetPreparation prepareReset(JournalStore& store, const Journal& current, Instant now)
{
    ResetPreparation prep;
    // The backup comes before the fresh journal is made. When it fails, the result carries the
    // error and `fresh` is not filled in, so callers must check `error` first. Putting the fresh
    // journal in place of the current one is left to the caller.
    auto written = store.createBackup(current, std::string(kPreResetLabel));
    if (!written) {
        prep.error = written.error();
        return prep;
    }
    prep.backupName = *written;
    prep.fresh = freshJournal(now);
    return prep;
}

std::string resetStoppedMessage(std::string_view reason)
{
    std::string message = "Quellmark could not save a safety backup of your current journal, so nothing was reset.";
    // The reason is added after a space as a sentence of its own; with an empty one the message
    // ends cleanly at its full stop.
    if (!reason.empty()) {
        message += " " + std::string(reason);
    }
    return message;
}

} // namespace qm
