#pragma once
// Bringing a journal back: from a full backup, an automatic backup of the data folder or a bare
// journal file. A document is first recognised (it must hold a valid journal), then described to
// the trader in a confirm dialog; only after a yes is a safety backup written, the embedded
// images put back and the journal handed over to be committed.

#include "model/records.h"
#include "model/time.h"
#include "store/journal_store.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm {

class ScreenshotStore;

inline constexpr std::string_view kRestoreNotJson =
    "That file isn't valid JSON. Select a Quellmark backup (.json).";
inline constexpr std::string_view kRestoreUnreadableFile = "Could not read that file. Try again.";
inline constexpr std::string_view kRestoreNotABackup = "That file isn't a valid Quellmark backup.";
inline constexpr std::string_view kRestoreBackupNotJson = "That backup file isn't valid JSON.";
inline constexpr std::string_view kRestoreUnreadableBackup =
    "Could not read that backup file. Check the backups folder.";
inline constexpr std::string_view kRestoreDone = "Backup restored.";

enum class RestoreKind { FullBackupWithScreenshots, Envelope, LegacyJournal };
// "full backup with embedded screenshots", "Quellmark backup", "legacy journal file"
std::string_view restoreKindText(RestoreKind kind);

struct ConfirmRequest {
    std::string title;
    std::string message;
    std::string confirmLabel;
    std::string cancelLabel;
    AlertTone tone = AlertTone::Warning;
};

// A document recognised as holding a valid journal, and what the trader is told about it.
struct RestorePlan {
    Journal journal; // validated and normalised: what the restore commits
    RestoreKind kind = RestoreKind::LegacyJournal;
    std::optional<std::string> version;   // the backup's application version
    std::optional<std::string> savedAt;   // when the backup was made
    std::optional<std::string> lastTrade; // the greatest close (else open) time of its trades
    std::size_t screenshotEntries = 0;    // entries of its `screenshots` object
    bool hasScreenshotsObject = false;
    // The `screenshots` entries that may be written: a plain file name with an image extension
    // and a text value. Every other entry is left out here.
    std::vector<std::pair<std::string, std::string>> screenshots;
    std::string contents; // "3 trades · account \"Main\" · ..."
    std::vector<std::string> notes;
    ConfirmRequest confirm;
};

struct RestoreContext {
    std::string appVersion;
    bool storeActive = false; // the journal store's status is `active`
};

struct Recognised {
    std::optional<RestorePlan> plan;
    std::string error; // the error toast when there is no plan
};

// The text of a chosen file. `fromBackupsFolder` selects the words for an automatic backup.
Recognised recogniseRestoreText(std::string text, const RestoreContext& context, Instant now,
                                bool fromBackupsFolder = false);

// The plain file name with an image extension that a backup may bring back.
bool isRestorableImageName(std::string_view name);

// The local date ("7/9/2026") and date and time ("7/9/2026, 3:05:00 PM") the description uses.
std::string restoreLocalDate(Instant t);
std::string restoreLocalDateTime(Instant t);

// After the trader confirmed: the safety backup of the current journal (its failure does not
// stop the restore), the images written back when file images are available, and the journal to
// commit. The restored document's preferences are not applied.
struct RestoreApplied {
    Journal journal;
    std::optional<std::string> safetyBackupName;
    int imagesWritten = 0;
};
RestoreApplied applyRestore(RestorePlan plan, const Journal& current, JournalStore& store,
                            ScreenshotStore* screenshots);

// The whole flow for a text: recognise, ask, apply. `confirm` is never asked about a document
// that is not a journal. The journal to commit comes back only when the trader confirmed.
struct RestoreOutcome {
    std::optional<RestoreApplied> applied;
    std::string error; // the error toast, when the document was refused
    bool asked = false;
};
using ConfirmFunction = std::function<bool(const ConfirmRequest&)>;
RestoreOutcome restoreFromText(std::string text, const Journal& current, JournalStore& store,
                               ScreenshotStore* screenshots, const ConfirmFunction& confirm, Instant now,
                               bool fromBackupsFolder = false);

// ---- Automatic backups ---------------------------------------------------------------------

struct AutomaticBackup {
    std::string name;
    std::optional<Instant> time;
    bool readable = false;
    std::size_t tradeCount = 0;
    std::size_t accountCount = 0; // `accounts`, else 1 when it has an `account`
};

// The store's backups, newest first, each read to count its trades and accounts.
std::vector<AutomaticBackup> listAutomaticBackups(JournalStore& store);

// Reads the backup again and runs the restore flow over it.
RestoreOutcome restoreFromAutomaticBackup(std::string_view name, const Journal& current, JournalStore& store,
                                          ScreenshotStore* screenshots, const ConfirmFunction& confirm,
                                          Instant now);

} // namespace qm
