#pragma once
// The journal store: keeps the one journal safe in two places, the local mirror (written at
// every commit) and journal.json in the data folder (written 800 ms after the last commit by an
// atomic write on a worker thread), with rotating backups, an informational manifest and the
// start-up decision between the two.
//
// Call everything from one thread (the interface thread); the scheduler's tasks must run on that
// thread too. File writes happen on the store's own worker, one at a time and in order.

#include "model/json_codec.h"
#include "model/records.h"
#include "store/backup_export.h"
#include "store/envelope.h"
#include "store/expected.h"
#include "store/file_access.h"
#include "store/local_store.h"
#include "store/serial_worker.h"
#include "store/timing.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class StorageStatus { Browser, Active, Error };
enum class BootSource { Fresh, Mirror, File };
std::string_view storageStatusName(StorageStatus status); // "browser", "active", "error"
std::string_view bootSourceName(BootSource source);       // "fresh", "mirror", "file"

struct StoreStatus {
    StorageStatus status = StorageStatus::Browser;
    std::string statusError;
    std::string folderPath; // empty without file access
    BootSource bootSource = BootSource::Fresh;
    std::string bootWarning;
    std::optional<Instant> lastSaved;
    std::optional<Instant> lastBackup;
};

struct BackupEntry {
    std::string name;
    std::optional<Instant> time; // unknown for names with the extra number
    bool operator==(const BackupEntry&) const = default;
};

struct StorageUsage {
    bool available = false;
    std::optional<std::uint64_t> journalBytes;
    std::uint64_t backupCount = 0;
    std::optional<std::uint64_t> backupsBytes;
    bool backupsReadable = false;
    std::uint64_t screenshotCount = 0;
    std::optional<std::uint64_t> screenshotsBytes;
    bool screenshotsReadable = false;
    std::optional<std::uint64_t> totalBytes;
};

enum class AlertTone { Warning, Destructive };
struct StoreAlert {
    std::string title;
    std::string message;
    AlertTone tone = AlertTone::Destructive;
};
using AlertSink = std::function<void(const StoreAlert&)>;
using FileAccessSource = std::function<Expected<std::shared_ptr<FileAccess>>()>;

struct StartupJournal {
    Journal journal;
    std::optional<Journal> preMigration; // for the "-premigration" safety backup
    // The journal as read, enveloped, when elements that are not records were left out of it: it
    // is written as a safety backup before the first save can replace what was read.
    std::optional<std::string> asReadBackup;
    std::string droppedDescription; // what was left out, for the boot warning
};

inline constexpr std::string_view kNoFileStorage = "File storage is not available in this environment.";
inline constexpr std::chrono::milliseconds kFileWriteDelay{800};
inline constexpr std::chrono::milliseconds kAutomaticBackupInterval{20 * 60 * 1000};

class JournalStore
{
public:
    JournalStore(LocalStore& local, const Clock& clock, Scheduler& scheduler, FileAccessSource fileAccess,
                 AlertSink alert = {}, std::string appVersion = QM_VERSION);
    // Writes nothing new: a file write that is not yet due is dropped (the mirror has it and wins
    // at the next start); one already handed to the worker finishes.
    ~JournalStore();
    JournalStore(const JournalStore&) = delete;
    JournalStore& operator=(const JournalStore&) = delete;

    // Decides where the start-up journal comes from. Runs once; never fails (failures set the
    // status).
    void initialise();
    // The journal read from the file when the boot source is `file` (decoded and normalised with
    // now, or with the reason it is not a journal); nothing otherwise or when already taken.
    std::optional<DecodedJournal> takeAdoptedFileJournal();
    // Sets the boot warning and moves journal.json aside.
    void rejectFileJournal();
    // The start-up journal: the adopted file journal if valid, else the mirror, else a fresh one.
    StartupJournal loadJournal();

    // Writes the mirror at once and the file 800 ms later. False when the mirror could not be
    // written, after the alert was shown. The store keeps this same journal for the file write:
    // a copy of a journal would touch every trade's shared record.
    bool saveJournal(std::shared_ptr<const Journal> journal);

    Expected<std::string> createBackup(const Journal& journal, const std::string& label);
    // Writes the journal as read at start (an envelope text) as a safety backup and says in the
    // boot warning what was left out of it. When the backup fails, journal.json is not written
    // this session: what was read is not replaced before a copy of it exists.
    void preserveAsRead(const std::string& envelopeText, const std::string& droppedDescription);
    std::optional<std::string> safetyBackup(const Journal& journal, const std::string& label);
    std::vector<BackupEntry> listBackups();
    std::optional<std::string> readBackup(std::string_view name);
    Expected<void> openDataFolder();
    // False while the journal file, passed over at start on its header, is still being read whole
    // after start; its boot warning (if any) is in status() once this is true.
    bool startChecksDone() const { return fileChecked_.load(); }
    // Starts that reading, on the worker (once; later calls do nothing). The application asks for it
    // once its window is built, so that it does not compete with the start for the processor and
    // memory; the first file write of the session asks for it in any case, and waits for it.
    void startFileCheck();

    // What a full backup carries beside the journal: the journal file's creation time as the
    // store holds it, and the interface preferences that have a value.
    std::optional<std::string> fileCreatedAt() const;
    BackupExportInput backupInput(Instant now);
    StoreStatus status() const;
    // Reads only the data folder: may be called from another thread.
    StorageUsage storageUsage();
    // The size of the local mirror's text in bytes; none when there is none or it cannot be read.
    std::optional<std::uint64_t> mirrorSize();

    // Waits until the file work handed to the worker so far is done (a pending write whose delay
    // has not run out is not started by this).
    void drainFileWork();

    const std::string& appVersion() const { return appVersion_; }
    // The data folder's access object, shared with the screenshot store; null without file access.
    std::shared_ptr<FileAccess> fileAccess() const { return files_; }

private:
    struct FileJob {
        std::shared_ptr<const Journal> journal;
        Instant savedAt;
        Instant dueAt;
        Preferences prefs;
        std::vector<std::shared_ptr<const Journal>> retired; // released by the worker
    };

    void initialiseOnWorker();
    Expected<void> bootFromDisk(bool mirror, Instant now);
    // Reads the mirror for the first load: row by row into bootDecoded_, or (when that way gives up)
    // its whole text into bootMirror_.
    void readBootMirror();
    // The mirror's whole text (read once, then kept in bootMirror_); null when it cannot be read.
    const std::string* bootMirrorText();
    void onWriteTimer();
    void runQueuedWrite();
    void writeJournalFile(const FileJob& job);
    Expected<void> writeJournalText(const std::string& text);
    Expected<std::string> writeBackup(const std::string& text, Instant now);
    Expected<std::string> writeBackup(const TextPieces& text, Instant now);
    void writeManifest(Instant now);
    bool moveAside(Instant now);
    // While the data folder did not work at start (or an unusable journal file could not be moved
    // aside), journal.json is left as it is. Each due file write checks again whether it works.
    void holdFileWrites(const std::string& reason);
    void keepUnusableFile(); // an unusable journal.json that could not be moved aside
    bool fileWritesAllowed(Instant now);
    void addBootWarning(const std::string& warning);
    StartupJournal fromFile(UnwrappedFile&& file, Instant now, bool& usable);
    std::string asReadEnvelope(std::string_view journalText, const std::optional<std::string>& createdAt,
                               const std::optional<std::string>& updatedAt, const Preferences& prefs,
                               Instant now);
    std::optional<UnwrappedFile> readWholeFile();
    void checkFileAfterStart(Instant now);
    Expected<std::string> freeName(std::string_view prefix, Instant now);
    std::vector<std::string> backupNamesNewestFirst(bool& readable);
    Preferences readPreferences();
    void writePreferencesBack(const Preferences& prefs);
    void markWriteFailed(const std::string& error);

    LocalStore& local_;
    const Clock& clock_;
    Scheduler& scheduler_;
    FileAccessSource fileAccessSource_;
    AlertSink alert_;
    std::string appVersion_;

    // Interface thread only.
    bool initialised_ = false;
    std::shared_ptr<FileAccess> files_;
    std::optional<UnwrappedFile> adoptedFile_;  // the journal file when it won at start
    std::optional<UnwrappedFile> fallbackFile_; // the journal file when the mirror won at start
    std::optional<std::string> bootMirror_;     // the mirror's text as read at start, for the first load
    std::optional<DecodedJournal> bootDecoded_; // or the mirror decoded row by row (not normalised)
    bool fileCheckPending_ = false;             // the mirror won on the file's header alone
    bool fileCheckStarted_ = false;
    std::atomic<bool> fileChecked_{true};       // cleared while that file waits for its check
    std::shared_ptr<const Journal> pending_;
    std::vector<std::shared_ptr<const Journal>> retired_;
    Instant pendingSavedAt_{};
    std::optional<Scheduler::TimerId> timer_;

    // Shared with the worker.
    mutable std::mutex mutex_;
    StoreStatus state_;
    std::optional<std::string> fileCreated_;
    std::optional<FileJob> queuedWrite_;
    std::mt19937 random_{std::random_device{}()};
    bool writesHeld_ = false;       // journal.json is not to be written (see holdFileWrites)
    bool heldForSession_ = false;   // the file could not even be looked at: it stays untouched
    bool unusableFileKept_ = false; // an unusable journal.json is still in place

    SerialWorker worker_; // last: it finishes its jobs before the members they use go away
};

// The commit's persistence step, as the application root takes it: the active account synced into
// the list, the journal made shared once and that same journal saved. Null when the save failed.
std::shared_ptr<const Journal> commitJournal(JournalStore& store, Journal next, Instant now);

// The application's start: loads the start-up journal, saves it once through the store, and
// writes the "-premigration" safety backup when normalisation kept an old layout aside.
Journal openStartupJournal(JournalStore& store);

} // namespace qm
