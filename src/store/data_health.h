#pragma once
// What the Data & Backups tab says about the data folder: the backup health of the last
// automatic backup, the figures of a storage check and their warnings, the automatic backup list's
// lines, and the Danger Zone's word and its safety backup.

#include "model/records.h"
#include "model/time.h"
#include "store/expected.h"
#include "store/journal_store.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct AutomaticBackup;

// A backup is recent while it is less than 8 days old.
inline constexpr std::chrono::milliseconds kRecentBackupAge{691'200'000};

enum class BackupHealth { Good, Old, None };
BackupHealth backupHealth(std::optional<Instant> lastBackup, Instant now);
// "Good - a recent local backup exists.", "Last backup is over a week old.",
// "No backup yet - create one below."
std::string_view backupHealthText(BackupHealth health);

// The "Estimated size" of the journal line: KB with 1 decimal below 1,048,576 bytes, else MB with
// 1 decimal; "-" when unknown.
std::string estimatedSizeText(std::optional<std::uint64_t> bytes);
// "Unknown", "1.5 MB" from 1,048,576 bytes, else whole KB and at least "1 KB".
std::string storageSizeText(std::optional<std::uint64_t> bytes);

// The lines of a finished storage check, in order; `warning` lines are shown in amber.
struct StorageLine {
    std::string text;
    bool warning = false;
    // A part of the line shown in amber ("Could not read folder"); empty when none.
    std::string amberPart;
};
// `lastSaved` and `lastBackup` are already written as local date and time (empty for none).
std::vector<StorageLine> storageCheckLines(const StorageUsage& usage, std::string_view lastSaved,
                                           std::string_view lastBackup);

inline constexpr std::uint64_t kLargeJournalBytes = 10ULL * 1024 * 1024;
inline constexpr std::uint64_t kLargeScreenshotsBytes = 250ULL * 1024 * 1024;
inline constexpr std::uint64_t kLargeBackupsBytes = 500ULL * 1024 * 1024;

// An automatic backup in the restore list: its time (else its file name) and what it holds
// ("unreadable", "12 trades · 2 accounts").
std::string automaticBackupTitle(const AutomaticBackup& backup);
std::string automaticBackupContents(const AutomaticBackup& backup);

// "Backup downloaded." or, above 50 MiB, the line with its size in whole MB.
inline constexpr std::size_t kLargeBackupChars = 52'428'800;
std::string backupDownloadedToast(std::size_t backupChars);

// The Danger Zone's Reset is enabled only for exactly RESET, blanks around it allowed.
bool resetUnlocked(std::string_view typed);

// Before a reset the journal it replaces is kept as a backup labelled "pre-reset"; the fresh
// journal to commit, or why the backup could not be written (and nothing may be reset).
inline constexpr std::string_view kPreResetLabel = "pre-reset";
struct ResetPreparation {
    std::optional<Journal> fresh;
    std::string backupName; // the safety backup written
    std::string error;      // why there is no fresh journal
};
ResetPreparation prepareReset(JournalStore& store, const Journal& current, Instant now);
// The alert when the safety backup failed.
inline constexpr std::string_view kResetStoppedTitle = "Reset stopped";
std::string resetStoppedMessage(std::string_view reason);

} // namespace qm
