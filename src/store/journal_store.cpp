#include "store/journal_store.h"

#include "model/journal_ops.h"
#include "model/json_writer.h"
#include "store/backup_names.h"
#include "store/diagnostic_log.h"
#include "store/envelope.h"
#include "store/store_keys.h"

#include <simdjson.h>

#include <algorithm>

namespace qm {
namespace {

constexpr std::string_view kJournalFile = "journal.json";
// Enough for the header any envelope carries in front of its journal.
constexpr std::size_t kEnvelopeStartBytes = 4096;
constexpr std::string_view kJournalTempFile = "journal.tmp.json";
constexpr std::string_view kBackupsFolder = "backups";
constexpr std::string_view kScreenshotsFolder = "screenshots";
constexpr std::string_view kManifestFile = "backup-manifest.json";
// Replaced pending journals held until the next file write releases them on the worker.
constexpr std::size_t kRetiredKept = 8;
// Changed trades from which a replaced journal is released at once instead of with the next write.
constexpr std::size_t kLargeChange = 256;

constexpr std::string_view kUnreadableWarning =
    "The journal file on disk was unreadable. A copy was saved to backups and the app continued from its "
    "internal storage.";
constexpr std::string_view kInvalidWarning =
    "The journal file on disk was not a valid Quellmark journal. A copy was saved to backups and the app "
    "continued from its internal storage.";
constexpr std::string_view kUnreadableKeptWarning =
    "The journal file on disk was unreadable and could not be moved to backups. It was left in place "
    "and will not be written over; the app continued from its internal storage.";
constexpr std::string_view kInvalidKeptWarning =
    "The journal file on disk was not a valid Quellmark journal and could not be moved to backups. It "
    "was left in place and will not be written over; the app continued from its internal storage.";
constexpr std::string_view kMigrationWarning =
    "Automatic migration to the journal file could not complete. Your data is still in app storage; "
    "Quellmark will retry on the next save.";

std::string inFolder(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    path += '/';
    path += name;
    return path;
}

void log(std::string_view prefix, const std::string& error)
{
    std::string line(prefix);
    line += ' ';
    line += error;
    logDiagnostic(line);
}

// The time in the meta key's {"updatedAt": ...}; nothing when it cannot be read.
std::optional<Instant> metaTime(std::string_view json)
{
    simdjson::ondemand::parser parser;
    const simdjson::padded_string padded(json);
    simdjson::ondemand::document doc;
    simdjson::ondemand::object object;
    if (parser.iterate(padded).get(doc) || doc.get_object().get(object)) {
        return std::nullopt;
    }
    std::optional<Instant> found;
    for (auto field : object) {
        std::string_view key;
        if (field.unescaped_key().get(key) || key != "updatedAt") {
            continue;
        }
        std::string_view text;
        found.reset();
        if (!field.value().get_string().get(text)) {
            found = parseIso(text);
        }
    }
    return found;
}

std::string metaJson(Instant savedAt)
{
    std::string out;
    JsonWriter(out, JsonStyle::Compact).beginObject().key("updatedAt").value(toIso(savedAt)).endObject();
    return out;
}

bool isSafeScreenshotName(std::string_view name)
{
    return !name.empty() && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find("..") == std::string_view::npos;
}

} // namespace

std::string_view storageStatusName(StorageStatus status)
{
    switch (status) {
    case StorageStatus::Active:
        return "active";
    case StorageStatus::Error:
        return "error";
    case StorageStatus::Browser:
        break;
    }
    return "browser";
}

std::string_view bootSourceName(BootSource source)
{
    switch (source) {
    case BootSource::Mirror:
        return "mirror";
    case BootSource::File:
        return "file";
    case BootSource::Fresh:
        break;
    }
    return "fresh";
}

JournalStore::JournalStore(LocalStore& local, const Clock& clock, Scheduler& scheduler,
                           FileAccessSource fileAccess, AlertSink alert, std::string appVersion)
    : local_(local), clock_(clock), scheduler_(scheduler), fileAccessSource_(std::move(fileAccess)),
      alert_(std::move(alert)), appVersion_(std::move(appVersion))
{
}

JournalStore::~JournalStore()
{
    if (timer_) {
        scheduler_.cancel(*timer_);
    }
    // The worker finishes what it was given when it is destroyed, before the other members.
}

// ---------------------------------------------------------------------------------------------
// Start-up

void JournalStore::initialise()
{
    if (initialised_) {
        return;
    }
    initialised_ = true;
    // The interface waits for the decision; doing it on the worker keeps every disk write there.
    worker_.call([this] { initialiseOnWorker(); });
    if (fileCheckPending_) {
        fileChecked_ = false;
        const Instant now = clock_.now();
        worker_.post([this, now] { checkFileAfterStart(now); });
    }
}

std::optional<UnwrappedFile> JournalStore::readWholeFile()
{
    auto text = files_->readTextFile(kJournalFile);
    if (!text) {
        return std::nullopt;
    }
    auto unwrapped = unwrapJournalFile(std::move(*text));
    if (!unwrapped) {
        return std::nullopt;
    }
    return std::move(*unwrapped);
}

void JournalStore::checkFileAfterStart(Instant now)
{
    // Runs before any file write of the session (the worker takes jobs in order), so an
    // unreadable file is preserved before the first save replaces it.
    if (!readWholeFile()) {
        const bool moved = moveAside(now);
        addBootWarning(std::string(moved ? kUnreadableWarning : kUnreadableKeptWarning));
        if (!moved) {
            keepUnusableFile();
        }
    }
    fileChecked_ = true;
}

void JournalStore::initialiseOnWorker()
{
    const Instant now = clock_.now();
    std::optional<std::string> mirror;
    if (auto read = local_.readMirror(); read.ok() && *read && !(*read)->empty()) {
        mirror = std::move(**read);
    }
    {
        std::lock_guard lock(mutex_);
        state_.bootSource = mirror ? BootSource::Mirror : BootSource::Fresh;
    }

    auto access = fileAccessSource_
                      ? fileAccessSource_()
                      : Expected<std::shared_ptr<FileAccess>>(Failure{std::string(kNoFileStorage)});
    if (!access || !*access) {
        std::lock_guard lock(mutex_);
        state_.statusError = access ? std::string(kNoFileStorage) : access.error();
        return;
    }
    files_ = *access;
    {
        std::lock_guard lock(mutex_);
        state_.folderPath = files_->folderPath();
    }

    auto booted = bootFromDisk(mirror, now);
    if (!booted) {
        // What was read stays what the window opens on (the file when it won, else the mirror);
        // the store only stops writing journal.json until the data folder works.
        std::lock_guard lock(mutex_);
        state_.status = StorageStatus::Error;
        state_.statusError = booted.error();
        if (!adoptedFile_) {
            state_.bootSource = mirror ? BootSource::Mirror : BootSource::Fresh;
        }
    }
    if (!adoptedFile_) {
        bootMirror_ = std::move(mirror); // the first load reads it from here, not once more
    }
    if (!booted) {
        log("Quellmark journal storage init failed:", booted.error());
        addBootWarning("Quellmark could not use its data folder (" + booted.error() +
                       "). The journal file was left as it is; your changes are kept in app storage and "
                       "written to the file once the folder works again.");
        holdFileWrites(booted.error());
    }
}

void JournalStore::addBootWarning(const std::string& warning)
{
    std::lock_guard lock(mutex_);
    if (!state_.bootWarning.empty()) {
        state_.bootWarning += ' ';
    }
    state_.bootWarning += warning;
}

void JournalStore::holdFileWrites(const std::string& reason)
{
    std::lock_guard lock(mutex_);
    writesHeld_ = true;
    if (files_) {
        state_.status = StorageStatus::Error;
        if (state_.statusError.empty()) {
            state_.statusError = reason;
        }
    }
}

void JournalStore::keepUnusableFile()
{
    {
        std::lock_guard lock(mutex_);
        unusableFileKept_ = true;
    }
    holdFileWrites("The journal file could not be used or moved aside; it is not written over.");
}

bool JournalStore::fileWritesAllowed(Instant now)
{
    bool keptFile = false;
    {
        std::lock_guard lock(mutex_);
        if (!writesHeld_) {
            return true;
        }
        if (heldForSession_) {
            return false;
        }
        keptFile = unusableFileKept_;
    }
    // Works again when the backups folder can be made and listed, and an unusable journal file
    // that was left in place has now been moved aside.
    bool readable = files_->makeFolder(kBackupsFolder, true).ok();
    if (readable) {
        (void)backupNamesNewestFirst(readable);
    }
    if (!readable || (keptFile && !moveAside(now))) {
        return false;
    }
    std::lock_guard lock(mutex_);
    writesHeld_ = false;
    unusableFileKept_ = false;
    return true;
}

Expected<void> JournalStore::bootFromDisk(const std::optional<std::string>& mirror, Instant now)
{
    const auto untouchable = [this](const std::string& error) -> Expected<void> {
        std::lock_guard lock(mutex_);
        heldForSession_ = true; // journal.json was not even looked at: never write over it blindly
        return Failure{error};
    };
    if (auto made = files_->makeFolder("", true); !made) {
        return untouchable(made.error());
    }
    // A broken backups folder (a file, a link out of the data folder) does not stop the journal
    // file from being read: start-up fails after the decision, with what was read kept.
    std::optional<std::string> backupsError;
    if (auto made = files_->makeFolder(kBackupsFolder, true); !made) {
        backupsError = made.error();
    }

    std::optional<Instant> metaSaved;
    if (auto meta = local_.get(kJournalMetaKey); meta.ok() && *meta) {
        metaSaved = metaTime(**meta);
    }
    const Instant mirrorTime = metaSaved.value_or(Instant{});

    std::optional<UnwrappedFile> file;
    // The file's header alone, when it shows the mirror is the newer copy: a long journal's file
    // then need not be read before the window opens. It is still read whole, right after start,
    // and moved aside if it turns out unreadable (see checkFileAfterStart).
    std::optional<EnvelopeStart> olderFile;
    auto present = files_->exists(kJournalFile);
    if (!present) {
        return untouchable(present.error());
    }
    if (*present && mirror) {
        if (auto head = files_->readTextFileStart(kJournalFile, kEnvelopeStartBytes)) {
            if (auto start = readEnvelopeStart(*head)) {
                if (parseIso(start->updatedAt).value_or(Instant{}) <= mirrorTime) {
                    olderFile = std::move(*start);
                }
            }
        }
    }
    if (*present && !olderFile) {
        auto text = files_->readTextFile(kJournalFile);
        auto unwrapped =
            text ? unwrapJournalFile(std::move(*text)) : Expected<UnwrappedFile>(Failure{text.error()});
        if (unwrapped) {
            file = std::move(*unwrapped);
        } else if (moveAside(now)) {
            addBootWarning(std::string(kUnreadableWarning));
        } else {
            addBootWarning(std::string(kUnreadableKeptWarning));
            keepUnusableFile();
        }
    }

    const Instant fileTime =
        !file ? Instant{}
        : !file->isEnvelope
            ? Instant::max()
            : (file->updatedAt ? parseIso(*file->updatedAt) : std::nullopt).value_or(Instant{});

    const auto adopt = [&] {
        {
            std::lock_guard lock(mutex_);
            fileCreated_ = file->createdAt;
            state_.bootSource = BootSource::File;
        }
        writePreferencesBack(file->localPrefs);
        adoptedFile_ = std::move(*file);
    };

    if (file && !mirror) {
        adopt();
    } else if (file && mirror && fileTime > mirrorTime) {
        if (isJsonText(*mirror)) {
            const std::string stamp = toIso(now);
            const EnvelopeHeader header{"pre-adopt", file->createdAt.value_or(stamp),
                                        metaSaved ? toIso(*metaSaved) : stamp};
            (void)writeBackup(buildEnvelopeAround(header, *mirror, readPreferences()), now);
        }
        adopt();
    } else if (file && mirror) {
        std::lock_guard lock(mutex_);
        fileCreated_ = file->createdAt;
        fallbackFile_ = std::move(*file);
    } else if (olderFile) {
        std::lock_guard lock(mutex_);
        fileCreated_ = olderFile->createdAt;
        fileCheckPending_ = true;
    } else if (mirror) {
        const auto migrated = [&]() -> Expected<void> {
            if (!isJsonText(*mirror)) {
                return Failure{"the local mirror is not valid JSON"};
            }
            const std::string stamp = toIso(now);
            const std::string text =
                buildEnvelopeAround(EnvelopeHeader{"migration", stamp, stamp}, *mirror, readPreferences());
            if (auto backup = writeBackup(text, now); !backup) {
                return Failure{backup.error()};
            }
            if (auto written = writeJournalText(text); !written) {
                return written;
            }
            {
                std::lock_guard lock(mutex_);
                fileCreated_ = stamp;
            }
            (void)local_.set(kJournalMetaKey, metaJson(now));
            metaSaved = now;
            return {};
        }();
        if (!migrated) {
            {
                std::lock_guard lock(mutex_);
                if (state_.bootWarning.empty()) {
                    state_.bootWarning = kMigrationWarning;
                }
            }
            log("Quellmark migration:", migrated.error());
        }
    }

    bool readable = false;
    const auto names = backupsError ? std::vector<std::string>{} : backupNamesNewestFirst(readable);
    std::lock_guard lock(mutex_);
    if (metaSaved) {
        state_.lastSaved = metaSaved;
    }
    if (backupsError || !readable) {
        return Failure{backupsError.value_or("Could not list the backups folder.")};
    }
    if (!names.empty()) {
        // A name dated in the future (a clock that was once ahead) is no last backup: automatic
        // backups would otherwise stop until that date.
        if (auto newest = parseBackupName(names.front()); newest && *newest <= now) {
            state_.lastBackup = newest;
        }
    }
    if (!writesHeld_) {
        state_.status = StorageStatus::Active;
    }
    return {};
}

std::string JournalStore::asReadEnvelope(std::string_view journalText,
                                         const std::optional<std::string>& createdAt,
                                         const std::optional<std::string>& updatedAt,
                                         const Preferences& prefs, Instant now)
{
    const std::string stamp = toIso(now);
    return buildEnvelopeAround(
        EnvelopeHeader{appVersion_ + "-premigration", createdAt.value_or(stamp), updatedAt.value_or(stamp)},
        journalText, prefs);
}

// The journal a file holds, read in place from the file's own text; the text is kept for a
// safety backup when elements had to be left out of it.
StartupJournal JournalStore::fromFile(UnwrappedFile&& file, Instant now, bool& usable)
{
    DecodedJournal decoded =
        decodeJournalWithin(file.journalText(), file.text.capacity() - file.journalBegin, now);
    usable = decoded.journal.has_value();
    StartupJournal start;
    if (!usable) {
        return start;
    }
    start.journal = std::move(*decoded.journal);
    start.preMigration = std::move(decoded.preMigration);
    if (!decoded.dropped.empty()) {
        start.asReadBackup =
            asReadEnvelope(file.journalText(), file.createdAt, file.updatedAt, file.localPrefs, now);
        start.droppedDescription = describeDropped(decoded.dropped);
    }
    return start;
}

std::optional<DecodedJournal> JournalStore::takeAdoptedFileJournal()
{
    if (!adoptedFile_ || status().bootSource != BootSource::File) {
        return std::nullopt;
    }
    UnwrappedFile file = std::move(*adoptedFile_);
    adoptedFile_.reset();
    return decodeJournalWithin(file.journalText(), file.text.capacity() - file.journalBegin, clock_.now());
}

void JournalStore::rejectFileJournal()
{
    adoptedFile_.reset();
    const Instant now = clock_.now();
    const bool moved = files_ && worker_.call([this, now] { return moveAside(now); });
    addBootWarning(std::string(moved || !files_ ? kInvalidWarning : kInvalidKeptWarning));
    if (files_ && !moved) {
        keepUnusableFile();
    }
}

void JournalStore::preserveAsRead(const std::string& envelopeText, const std::string& droppedDescription)
{
    std::optional<std::string> name;
    if (files_ && status().status != StorageStatus::Browser) {
        const Instant now = clock_.now();
        auto written = worker_.call([&] { return writeBackup(envelopeText, now); });
        if (written) {
            name = std::move(*written);
        } else {
            log("Quellmark pre-restore backup failed:", written.error());
        }
    }
    std::string warning =
        "Entries that are not records were left out of the journal: " + droppedDescription + ".";
    if (name) {
        warning += " The journal as read was saved to backups as " + *name + ".";
    } else if (files_) {
        warning += " No copy of the journal as read could be saved, so the journal file is not written over.";
        holdFileWrites(
            "The journal as read could not be saved to backups; the journal file is not written over.");
        std::lock_guard lock(mutex_);
        heldForSession_ = true;
    }
    addBootWarning(warning);
}

StartupJournal JournalStore::loadJournal()
{
    const Instant now = clock_.now();
    if (adoptedFile_ && status().bootSource == BootSource::File) {
        UnwrappedFile file = std::move(*adoptedFile_);
        adoptedFile_.reset();
        bool usable = false;
        StartupJournal start = fromFile(std::move(file), now, usable);
        if (usable) {
            return start;
        }
        rejectFileJournal();
    }

    std::optional<std::string> mirror = std::move(bootMirror_);
    bootMirror_.reset();
    if (!mirror) {
        if (auto read = local_.readMirror(); read.ok() && *read && !(*read)->empty()) {
            mirror = std::move(**read);
        }
    }
    if (!mirror) {
        auto fresh = std::make_shared<const Journal>(freshJournal(now));
        (void)saveJournal(fresh);
    return {*fresh, std::nullopt, std::nullopt, {}};
    }
    DecodedJournal decoded = decodeJournalWithin(*mirror, mirror->capacity(), now);
    if (decoded.journal) {
        fallbackFile_.reset();
        StartupJournal start{std::move(*decoded.journal), std::move(decoded.preMigration), std::nullopt, {}};
        if (!decoded.dropped.empty()) {
            std::optional<std::string> savedAt;
            if (auto meta = local_.get(kJournalMetaKey); meta.ok() && *meta) {
                if (auto time = metaTime(**meta)) {
                    savedAt = toIso(*time);
                }
            }
            start.asReadBackup = asReadEnvelope(*mirror, fileCreatedAt(), savedAt, readPreferences(), now);
            start.droppedDescription = describeDropped(decoded.dropped);
        }
        return start;
    }
    // The mirror won at start on its time but cannot be used: the journal file read at start is
    // the trader's latest data, not a fresh journal.
    if (!fallbackFile_ && fileCheckPending_) {
        fallbackFile_ = worker_.call([this] { return readWholeFile(); });
    }
    if (fallbackFile_) {
        UnwrappedFile file = std::move(*fallbackFile_);
        fallbackFile_.reset();
        bool usable = false;
        StartupJournal start = fromFile(std::move(file), now, usable);
        if (usable) {
            logDiagnostic("Quellmark: the local mirror could not be used; continuing from the journal file.");
            return start;
        }
    }
    auto fresh = std::make_shared<const Journal>(freshJournal(now));
    if (!isJsonText(*mirror)) {
        (void)saveJournal(fresh);
    }
    return {*fresh, std::nullopt, std::nullopt, {}};
}

Journal openStartupJournal(JournalStore& store)
{
    StartupJournal start = store.loadJournal();
    if (start.asReadBackup) {
        // Before the first save replaces what was read.
        store.preserveAsRead(*start.asReadBackup, start.droppedDescription);
    }
    // Once at start, not through the commit (the start-up journal is already normalised).
    (void)store.saveJournal(std::make_shared<const Journal>(start.journal));
    if (start.preMigration) {
        (void)store.safetyBackup(*start.preMigration, store.appVersion() + "-premigration");
    }
    return std::move(start.journal);
}

// ---------------------------------------------------------------------------------------------
// Saving

std::shared_ptr<const Journal> commitJournal(JournalStore& store, Journal next, Instant now)
{
    auto synced = std::make_shared<const Journal>(syncActiveAccount(std::move(next), now));
    if (!store.saveJournal(synced)) {
        return nullptr;
    }
    return synced;
}

bool JournalStore::saveJournal(std::shared_ptr<const Journal> journal)
{
    const LocalWrite written = local_.writeMirror(*journal);
    if (!written.ok) {
        if (alert_) {
            alert_(written.full
                       ? StoreAlert{"Storage full",
                                    "Quellmark could not save because local storage is full. Remove "
                                    "large trade screenshots or export a backup before adding more data.",
                                    AlertTone::Destructive}
                       : StoreAlert{"Save failed",
                                    "Quellmark could not save your latest change. Please export a "
                                    "backup and try again.",
                                    AlertTone::Destructive});
        }
        log("Quellmark save failed:", written.error);
        return false;
    }
    const Instant now = clock_.now();
    bool browser = false;
    {
        std::lock_guard lock(mutex_);
        state_.lastSaved = now;
        browser = state_.status == StorageStatus::Browser;
    }
    (void)local_.set(kJournalMetaKey, metaJson(now));

    if (files_ && !browser) {
        if (pending_) {
            // The journal it replaces may be the last holder of many records. Releasing them
            // touches every record; the worker does it with the next file write, off the commit
            // path (and without waking it at every commit). After a large change (a restore, an
            // import) it does so at once: the replaced journal holds records of its own.
            retired_.push_back(std::move(pending_));
            if (retired_.size() >= kRetiredKept || written.tradesWritten >= kLargeChange) {
                worker_.post([retired = std::move(retired_)] {});
                retired_.clear();
            }
        }
        pending_ = std::move(journal);
        pendingSavedAt_ = now;
        if (timer_) {
            scheduler_.cancel(*timer_);
        }
        timer_ = scheduler_.schedule(kFileWriteDelay, [this] { onWriteTimer(); });
    }
    return true;
}

void JournalStore::onWriteTimer()
{
    timer_.reset();
    if (!files_ || !pending_) {
        return;
    }
    FileJob job{std::move(pending_), pendingSavedAt_, clock_.now(), readPreferences(), std::move(retired_)};
    pending_.reset();
    retired_.clear();
    {
        // A write still waiting for the worker is replaced: only the newest journal is written.
        std::lock_guard lock(mutex_);
        if (queuedWrite_) {
            job.retired.push_back(std::move(queuedWrite_->journal));
            std::move(queuedWrite_->retired.begin(), queuedWrite_->retired.end(),
                      std::back_inserter(job.retired));
        }
        queuedWrite_ = std::move(job);
    }
    worker_.post([this] { runQueuedWrite(); });
}

void JournalStore::runQueuedWrite()
{
    std::optional<FileJob> job;
    {
        std::lock_guard lock(mutex_);
        job.swap(queuedWrite_);
    }
    if (job) {
        writeJournalFile(*job);
    }
}

void JournalStore::writeJournalFile(const FileJob& job)
{
    std::string createdAt;
    bool backupDue = false;
    {
        std::lock_guard lock(mutex_);
        if (!fileCreated_) {
            fileCreated_ = toIso(job.savedAt);
        }
        createdAt = *fileCreated_;
        // A last backup in the future (the clock was set back since) counts as none.
        backupDue = !state_.lastBackup || *state_.lastBackup > job.dueAt ||
                    job.dueAt - *state_.lastBackup > kAutomaticBackupInterval;
    }
    if (!fileWritesAllowed(job.dueAt)) {
        std::string reason;
        {
            std::lock_guard lock(mutex_);
            state_.status = StorageStatus::Error;
            if (state_.statusError.empty()) {
                state_.statusError = "The journal file is not written over until the data folder works.";
            }
            reason = state_.statusError;
        }
        log("Quellmark journal file write failed:", "held back: " + reason);
        return;
    }
    const std::string& text = fileEnvelope_.build(EnvelopeHeader{appVersion_, createdAt, toIso(job.savedAt)},
                                                  *job.journal, job.prefs);
    if (auto written = writeJournalText(text); !written) {
        markWriteFailed(written.error());
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (state_.status == StorageStatus::Error) {
            state_.status = StorageStatus::Active;
            state_.statusError.clear();
        }
    }
    if (backupDue) {
        if (auto backup = writeBackup(text, job.dueAt); !backup) {
            markWriteFailed(backup.error());
        }
    }
}

void JournalStore::markWriteFailed(const std::string& error)
{
    {
        std::lock_guard lock(mutex_);
        state_.status = StorageStatus::Error;
        state_.statusError = error;
    }
    log("Quellmark journal file write failed:", error);
}

Expected<void> JournalStore::writeJournalText(const std::string& text)
{
    // The file is replaced whole or not at all: the new text goes to a temporary file that is
    // flushed before it is moved over the old one.
    return files_->replaceFile(kJournalFile, kJournalTempFile, text);
}

void JournalStore::drainFileWork()
{
    worker_.drain();
}

// ---------------------------------------------------------------------------------------------
// Backups

Expected<std::string> JournalStore::freeName(std::string_view prefix, Instant now)
{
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
    if (auto made = files_->makeFolder(kBackupsFolder, true); !made) {
        return Failure{made.error()};
    }
    auto name = freeName(kBackupPrefix, now);
    if (!name) {
        return name;
    }
    if (auto written = files_->writeTextFile(inFolder(kBackupsFolder, *name), text); !written) {
        return Failure{written.error()};
    }
    bool readable = false;
    const auto names = backupNamesNewestFirst(readable);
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
    if (!files_ || status().status == StorageStatus::Browser) {
        return Failure{std::string(kNoFileStorage)};
    }
    const Instant now = clock_.now();
    const Preferences prefs = readPreferences();
    return worker_.call([&]() -> Expected<std::string> {
        std::string createdAt;
        {
            std::lock_guard lock(mutex_);
            createdAt = fileCreated_.value_or(toIso(now));
        }
        return writeBackup(buildEnvelope(EnvelopeHeader{label, createdAt, toIso(now)}, journal, prefs), now);
    });
}

std::optional<std::string> JournalStore::safetyBackup(const Journal& journal, const std::string& label)
{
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
        const auto time = parseBackupName(name);
        entries.push_back({std::move(name), time});
    }
    return entries;
}

std::optional<std::string> JournalStore::readBackup(std::string_view name)
{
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

// ---------------------------------------------------------------------------------------------
// Status, usage, folder

StoreStatus JournalStore::status() const
{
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
        total = total && part ? std::optional(*total + *part) : std::nullopt;
    };

    if (auto present = files_->exists(kJournalFile); present && *present) {
        usage.journalBytes = sizeOf(std::string(kJournalFile));
    }

    if (auto listed = files_->listFolder(kBackupsFolder)) {
        usage.backupsReadable = true;
        usage.backupsBytes = 0;
        for (const auto& name : *listed) {
            if (name.ends_with(".json")) {
                ++usage.backupCount;
                sum(usage.backupsBytes, sizeOf(inFolder(kBackupsFolder, name)));
            }
        }
    }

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

    usage.totalBytes = usage.journalBytes;
    sum(usage.totalBytes, usage.backupsBytes);
    sum(usage.totalBytes, usage.screenshotsBytes);
    return usage;
}

std::optional<std::uint64_t> JournalStore::mirrorSize()
{
    auto size = local_.mirrorSize();
    return size.ok() ? *size : std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Preferences

std::optional<std::string> JournalStore::fileCreatedAt() const
{
    std::lock_guard lock(mutex_);
    return fileCreated_;
}

BackupExportInput JournalStore::backupInput(Instant now)
{
    return BackupExportInput{appVersion_, fileCreatedAt(), readPreferences(), now};
}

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
        if (std::find(kPreferenceKeys.begin(), kPreferenceKeys.end(), key) != kPreferenceKeys.end()) {
            (void)local_.set(key, value); // a failure leaves the preference as it was
        }
    }
}

} // namespace qm
